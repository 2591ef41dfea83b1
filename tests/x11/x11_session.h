#pragma once
// What the live saver's tests need around it: a virtual X server of their own,
// the tool run as a child process with its own output files, xdotool, and the
// pixels of a window or of a PNG file to compare.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumetra {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, rows top-down
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The pixels of a PNG file; an empty picture when it cannot be read.
Picture readPng(const std::filesystem::path& path);
// The pixels of this rectangle of a window, as the server has them; a
// TrueColor visual's channels widened to eight bits with their low bits zero.
Picture readWindow(Display* display, Window window, int x, int y, int width, int height);
// Each channel cut to its top bits: a picture as a visual of those bits shows it.
Picture reducedTo(const Picture& picture, int redBits, int greenBits, int blueBits);
// How many pixels differ (every pixel when the sizes differ).
long differingPixels(const Picture& a, const Picture& b);

struct Child {
    pid_t pid = -1;
    std::filesystem::path out, err;
    int status = -1;       // exit status once it ended; -1 while running or when killed by a signal
    int signal = 0;        // the signal that ended it, 0 for none
    bool ended = false;
};

struct ChildOptions {
    std::vector<std::string> setEnvironment;   // NAME=VALUE
    std::vector<std::string> unsetEnvironment; // NAME
    std::vector<int> closedStreams;            // 0, 1, 2: closed, as a shell's <&- >&- 2>&- close them
};

class XvfbServer {
public:
    // Starts Xvfb with these arguments, e.g. {"-screen", "0", "1920x1080x24"},
    // through the launcher's words when there are any (a program that execs
    // the words after it, such as unshare), so that pid() is still Xvfb's.
    bool start(const std::vector<std::string>& args, std::string& error,
               const std::vector<std::string>& launcher = {});
    void stop();
    ~XvfbServer() { stop(); }
    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Runs a program with DISPLAY set to display (unless options unset it).
Child spawn(const std::vector<std::string>& argv, const std::string& display, const std::filesystem::path& dir,
            const std::string& tag, const ChildOptions& options = {});
// Waits up to this long for the child to end; false (the child still running) on time-out.
bool waitForExit(Child& child, double seconds);
bool stillRunning(Child& child);
void killChild(Child& child);
// Polls a file until a line satisfies the predicate; returns that line, or empty on time-out.
std::string waitForLine(const std::filesystem::path& path, const std::function<bool(const std::string&)>& match,
                        double seconds);
std::vector<std::string> linesOf(const std::filesystem::path& path);
std::string fileText(const std::filesystem::path& path);
void sleepSeconds(double seconds);

} // namespace lumetra
