#pragma once
// A seam under the settings file's save, for the interrupted-save suite: the
// file-system calls that a save makes (open, write, fsync, close, flock,
// fchown, fchmod, rename, unlink, mkdir) pass through wrappers in this test
// program, which count them and, once armed, kill the process before a chosen
// call, send it a signal there, or make that call fail with a chosen error,
// the way a power cut, Ctrl-C, a full disk or a failing device would.
#include <string>
#include <vector>

namespace lumetra {

enum class SeamAction {
    PassThrough,
    KillBefore,  // SIGKILL just before the chosen call
    SignalBefore, // the chosen signal (in error) just before the chosen call, which then goes ahead
    Fail,        // the chosen call does nothing and fails with the error
    ShortWrite,  // the chosen write puts half its bytes, the next write fails with the error
};

struct FileCallSeam {
    SeamAction action = SeamAction::PassThrough;
    int chosenCall = -1; // counted from 0 since the seam was armed
    int error = 0;
    // Each call since arming, as "rename" or "write", when recording.
    bool recording = false;
    std::vector<std::string> calls;
    int callCount = 0;
    bool renamed = false; // a rename went through since arming
};

// The seam of this process; a test arms it, usually in a forked child.
FileCallSeam& fileCallSeam();
void armFileCallSeam(SeamAction action, int chosenCall, int error, bool recording = false);
void disarmFileCallSeam();

} // namespace lumetra
