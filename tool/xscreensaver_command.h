#pragma once
// `lumetra xscreensaver add` / `remove`: puts Lumetra's entry into the list of
// savers in the user's ~/.xscreensaver, or takes it out. Every other byte of
// the file stays as it was; the file is replaced in one step, the old one kept
// beside it as ~/.xscreensaver.lumetra-backup; a second add or remove changes
// nothing. XScreenSaver's daemon reads the file again by itself; its settings
// program shows the change once it is opened again.
#include <string>

namespace lumetra {

enum class XScreenSaverAction { Add, Remove };

// Returns the exit status: 0 when the list is as asked (changed or already
// so), 1 when the file cannot be read or written or has no list yet.
int xscreensaverCommand(XScreenSaverAction action);

} // namespace lumetra
