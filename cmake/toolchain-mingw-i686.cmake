# Cross build for 32-bit Windows with MinGW-w64's posix-thread compilers.
# The saver and the cross-built test suites run under Wine on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingwTriple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)
set(CMAKE_OBJDUMP ${mingwTriple}-objdump CACHE FILEPATH "objdump of the cross tools")

set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file is the whole install: the C++ runtime, libgcc and winpthread go
# into every executable, which then imports system DLLs only. The PE header
# admits Windows XP (5.1) as the oldest system and subsystem, and carries no
# link time, so that the same sources give the same file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ \
-Wl,--major-os-version,5,--minor-os-version,1,--major-subsystem-version,5,--minor-subsystem-version,1 \
-Wl,--no-insert-timestamp")

# Programs built here run under Wine, each test in a throw-away prefix of its
# build directory (the wrapper creates it once and then hands over to wine).
get_filename_component(lumetraSourceRoot ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${lumetraSourceRoot}/tests/windows/wine-emulator.sh;${CMAKE_BINARY_DIR}/wineprefix)

# Lumetra.scr runs on Windows XP SP3 and later: every target is built for XP,
# so that the headers hide what XP lacks. MinGW's default (Windows 10) would let
# QS_ALLINPUT hold QS_TOUCH and QS_POINTER, which Windows before 8 refuses.
set(lumetraWindowsVersion "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501")
# Each function and datum in its own section, so that the link drops the unused.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections ${lumetraWindowsVersion}")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections ${lumetraWindowsVersion}")
set(CMAKE_RC_FLAGS_INIT "${lumetraWindowsVersion}")
