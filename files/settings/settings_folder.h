#pragma once
// The settings file's folder, which the first save makes (~/.config/lumetra
// and whatever is missing above it).
#include <string>

namespace lumetra {

// Creates the folder and every missing folder above it; false with the
// reason, as a phrase, in problem.
// Why the system cannot take the path (longer than PATH_MAX, or a name longer
// than NAME_MAX), as a phrase that follows it; empty when it can.
std::string pathLengthProblem(const std::string& path);

bool makeFolders(const std::string& folder, std::string& problem);

} // namespace lumetra
