#pragma once
// What a window shows, read back from the X server over a connection of its
// own and saved as a PNG: the live saver's probe takes its screenshot so.
#include <string>

namespace lumetra {

// displayName null: DISPLAY's. False with the reason when the window cannot
// be read or the file cannot be written.
bool saveWindowShot(const char* displayName, unsigned long window, const std::string& path, std::string& error);

} // namespace lumetra
