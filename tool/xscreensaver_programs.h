#pragma once
// Lumetra's entry in the list of savers that XScreenSaver keeps in the
// user's ~/.xscreensaver (its `programs:` resource), put in or taken out with
// every other byte of the file kept as it was.
//
// The list is one resource value continued over lines that end in a
// backslash; its entries are separated by the two characters \n, and an
// entry may itself be continued over lines (the settings program wraps long
// command lines). An entry may start with '-' (turned off in the list) and a
// visual name and a colon ("GL:"); its first word is the program.
#include <string>

namespace lumetra {

// The entry that `lumetra xscreensaver add` puts in.
constexpr const char* lumetraProgramsEntry = "lumetra -root";

enum class ProgramsEdit {
    Changed,        // edited holds the new file
    AlreadyThere,   // add: an entry runs lumetra already (perhaps turned off)
    NotThere,       // remove: no entry runs lumetra
    NoProgramsList, // the file has no programs: resource to edit
};

// The file with lumetra's entry after the last one.
ProgramsEdit addLumetraEntry(const std::string& file, std::string& edited);
// The file without any entry that runs lumetra.
ProgramsEdit removeLumetraEntries(const std::string& file, std::string& edited);

} // namespace lumetra
