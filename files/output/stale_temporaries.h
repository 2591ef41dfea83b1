#pragma once
// Temporary files that a killed writer left beside its file. Each writer
// holds an flock on its temporary file for as long as it lives, so one that
// no lock holds and that was last written more than a minute ago belongs to
// no running writer.
#include <string>

namespace lumetra {

// The temporary file name of a replacement of name: ".NAME.tmp-PID-N".
std::string temporaryPrefix(const std::string& name);

// Removes the stale temporary files of name in folder: those older than a
// minute that no writer holds locked. Anything else is left alone, and a
// failure only leaves a file where it was.
void removeStaleTemporaries(const std::string& folder, const std::string& name);

} // namespace lumetra
