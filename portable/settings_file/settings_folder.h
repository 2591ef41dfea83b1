#pragma once
// The settings file's folder, which the first save makes (~/.config/lumetra
// and whatever is missing above it).
#include <string>

namespace lumetra {

// Creates the folder and every missing folder above it; false with the
// reason, as a phrase, in problem.
bool makeFolders(const std::string& folder, std::string& problem);

} // namespace lumetra
