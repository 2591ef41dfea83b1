#pragma once
// The configuration run: dialog 2003 with the program's dialog procedure, as
// the screen-saver library runs it.
#include <windows.h>

namespace lumetra {

// The program's side, which the library calls.
// Registers nothing (the dialog uses standard controls only) and returns 1.
BOOL WINAPI RegisterDialogClasses(HANDLE instance);
// The dialog procedure of template 2003.
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The library's side: runs the dialog modally, owned by owner (or by nobody
// when owner is null). Returns the exit code of the run: 1 after OK, 0 after
// Cancel.
int runConfigurationDialog(HWND owner);

} // namespace lumetra
