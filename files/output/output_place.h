#pragma once
// Where an output may go, worked out before anything is written, so that a
// long render is not wasted and nothing that is not a file is ever touched.
#include <string>

#include <sys/types.h>

namespace lumetra {

struct OutputPlace {
    bool standardOutput = false; // "-" where standard output is allowed
    std::string file;   // the file to create or replace: a symbolic link's target, so the link stays
    std::string folder; // the file's folder, where the temporary file goes
    std::string name;   // the file's name in that folder
    bool exists = false; // a regular file is there now
    // Why nothing may be written there, as a phrase that follows the path
    // ("it is a folder"); empty when the place is usable.
    std::string problem;
};

enum class StandardOutputName { Allowed, NotAllowed };

// What path names as a place to write: a regular file or a missing one in a
// folder that takes new files, through any symbolic links; "-" is standard
// output when allowed. A folder, a device, a FIFO, a socket, a dangling link,
// a loop of links, a write-protected file (mode without any write bit, even
// for root) and a file this user may not write are refused.
OutputPlace findOutputPlace(const std::string& path, StandardOutputName dash = StandardOutputName::NotAllowed);

// A path with its symbolic links followed as open() follows them where the
// kernel protects shared folders (fs.protected_symlinks), whatever this
// machine sets: a link in a sticky folder that all may write is followed only
// when this user or the folder's owner made it. No link into /proc's
// processes and descriptors (/dev/stdin, /dev/fd/N) is followed either.
struct LinkWalk {
    std::string resolved;     // absolute, without links; the parts from the first missing one as written
    bool throughLink = false; // a link was followed
    std::string problem;      // why a link is not followed ("it is a loop of symbolic links"); empty when none
};
LinkWalk walkLinks(const std::string& path);

// The folder part of a path: "." for a bare name, "/" for a name at the top.
std::string parentFolder(const std::string& path);

// What sits at a path that is not a regular file, as a phrase for a message
// ("it is a folder", "it is a device, not a file").
std::string notAFile(mode_t mode);

} // namespace lumetra
