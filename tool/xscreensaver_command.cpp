/*
 * Edits the user's list of savers in memory and writes the result back through two file
 * replacements. xscreensaverCommand reads the whole file into text, has addLumetraEntry or
 * removeLumetraEntries build the edited copy, and touches the disk only when that copy counts as
 * changed. The backup is written from the untouched text before the file itself is replaced, so a
 * failure at either step ends the command with status 1.
 */
#include "tool/xscreensaver_command.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "files/output/output_place.h"
#include "files/output/replacement_file.h"
#include "tool/xscreensaver_programs.h"

namespace lumetra {
namespace {
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and the password database is asked instead; an empty result
    // means that neither names a folder.
    if (home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

bool readWhole(const std::string& path, std::string& text, std::string& problem)
{
    // Binary, so that the bytes written back are those that were read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        problem = "it could not be read";
        return false;
    }
    // An empty file gives an empty text, which the edit then answers with NoProgramsList.
    text = bytes.str();
    return true;
}

bool replace(const std::string& path, const std::string& bytes, std::string& problem)
{
    const OutputPlace place = findOutputPlace(path);
    if (!place.problem.empty()) {
        problem = place.problem;
        return false;
    }
    return replaceFileWith(place, bytes, problem);
}
} // namespace

int xscreensaverCommand(XScreenSaverAction action)
{
    const std::string home = homeFolder();
    if (home.empty()) {
        std::fprintf(stderr, "lumetra: no home folder (HOME is not set), so no ~/.xscreensaver to change\n");
        return 1;
    }
    const std::string path = home + "/.xscreensaver";
    std::string text, problem;
    // Tested ahead of readWhole so that a missing file brings instructions rather than a bare
    // system error.
    if (access(path.c_str(), F_OK) != 0) {
        std::fprintf(stderr,
                     "lumetra: %s does not exist yet: XScreenSaver writes it the first time its settings are\n"
                     "saved. Open xscreensaver-settings, change any setting (Blank After, say) and close it,\n"
                     "then run 'lumetra xscreensaver %s' again.\n",
                     path.c_str(), action == XScreenSaverAction::Add ? "add" : "remove");
        return 1;
    }
    if (!readWhole(path, text, problem)) {
        std::fprintf(stderr, "lumetra: %s: %s\n", path.c_str(), problem.c_str());
        return 1;
    }
    std::string edited;
    // text stays as read, since the backup is made from it; edited is used only after Changed.
    const ProgramsEdit edit =
        action == XScreenSaverAction::Add ? addLumetraEntry(text, edited) : removeLumetraEntries(text, edited);
    switch (edit) {
    case ProgramsEdit::NoProgramsList:
        std::fprintf(stderr,
                     "lumetra: %s has no list of savers (programs:) yet: XScreenSaver writes it once a setting\n"
                     "is saved. Open xscreensaver-settings, change any setting and close it, then run this again.\n",
                     path.c_str());
        return 1;
    // A switched-off entry counts too: in "- GL: lumetra -root" the dash and the visual are
    // skipped, leaving lumetra as the program.
    case ProgramsEdit::AlreadyThere:
        std::printf("Lumetra is in the list of %s already; nothing changed.\n", path.c_str());
        return 0;
    case ProgramsEdit::NotThere:
        std::printf("Lumetra is not in the list of %s; nothing changed.\n", path.c_str());
        return 0;
    case ProgramsEdit::Changed:
        break;
    }
    // Holds the file as it was before the latest change only: an add followed by a remove leaves
    // the version with the entry here.
    const std::string backup = path + ".lumetra-backup";
    if (!replace(backup, text, problem)) {
        std::fprintf(stderr, "lumetra: %s: %s; %s is left as it was\n", backup.c_str(), problem.c_str(), path.c_str());
        return 1;
    }
    if (!replace(path, edited, problem)) {
        std::fprintf(stderr, "lumetra: %s: %s; it is left as it was\n", path.c_str(), problem.c_str());
        return 1;
    }
    std::printf("%s the list of savers in %s (the file as it was is %s).\n"
                "XScreenSaver reads it again by itself; close and reopen xscreensaver-settings to see the change\n"
                "(one left open holds the old list, and its next change writes that back).\n",
                action == XScreenSaverAction::Add ? "Lumetra added at the end of" : "Lumetra taken out of",
                path.c_str(), backup.c_str());
    return 0;
}

} // namespace lumetra
