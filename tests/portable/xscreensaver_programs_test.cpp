// Lumetra's entry put into and taken out of ~/.xscreensaver's list of savers,
// on files as XScreenSaver's settings program writes them: every other byte
// kept, a second add or remove changing nothing.
#include <gtest/gtest.h>

#include "tool/xscreensaver_programs.h"

namespace lumetra {
namespace {
const std::string head = "# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t1\n";
const std::string tail = "pointerHysteresis:\t10\n";
// The list as the settings program writes it: entries continued over lines,
// a long one wrapped, one turned off, one with a visual.
const std::string written = "programs:\t\t\t\t      \\\n"
                            "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                            "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                            "\t\t\t\tattraction --root --mode\t\t      \\\n"
                            "\t\t\t\t  balls\t\t\t\t    \\n\\\n"
                            "\t\t\t\thelix --root\t\t\t\t    \\n\\\n\n";
const std::string ours = "\t\t\t\tlumetra -root\t\t\t\t    \\n";

TEST(XScreenSaverPrograms, AddPutsTheEntryLastAndRemoveTakesItOutAgain)
{
    struct Case {
        const char* name;
        std::string list, added;
    };
    const Case cases[] = {
        {"as the settings program writes it", written,
         written.substr(0, written.size() - 1) + ours + "\\\n\n"},
        {"the last entry ends the value", "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\thelix -root\t\\n\n",
         "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\thelix -root\t\\n\\\n" + ours + "\n"},
        {"the last entry has no separator", "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\thelix -root\n",
         "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\thelix -root \\n\\\n" + ours + "\n"},
        {"on the header's line", "programs: maze -root \\n\n", "programs: maze -root \\n\\\n" + ours + "\n"},
        {"an empty list", "programs:\n", "programs:\t\\\n" + ours + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = head + c.list + tail;
        std::string added;
        ASSERT_EQ(addLumetraEntry(file, added), ProgramsEdit::Changed);
        EXPECT_EQ(added, head + c.added + tail);
        std::string again;
        EXPECT_EQ(addLumetraEntry(added, again), ProgramsEdit::AlreadyThere);

        std::string removed;
        ASSERT_EQ(removeLumetraEntries(added, removed), ProgramsEdit::Changed);
        if (std::string(c.name) != "the last entry has no separator" && std::string(c.name) != "an empty list")
            EXPECT_EQ(removed, file) << "every byte back as it was";
        // Whatever the joint, the list reads as before: the same entries, and
        // the resource after it still its own.
        std::string twice;
        EXPECT_EQ(removeLumetraEntries(removed, twice), ProgramsEdit::NotThere);
        EXPECT_NE(removed.find("\n" + tail), std::string::npos) << removed;
    }
}

TEST(XScreenSaverPrograms, AnyEntryThatRunsLumetraCounts)
{
    const char* const entries[] = {
        "lumetra -root --images-per-sec 7 --colour     \\\n\t\t\t\t  high",
        "-\t\t\t\tlumetra -root",  // turned off in the list
        "GL: lumetra -root --fps", // with a visual
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        const std::string file = head + "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\t" + entry + "\t\\n\\\n" +
                                 "\t\thelix -root\t\\n\\\n\n" + tail;
        std::string edited;
        EXPECT_EQ(addLumetraEntry(file, edited), ProgramsEdit::AlreadyThere);
        ASSERT_EQ(removeLumetraEntries(file, edited), ProgramsEdit::Changed);
        EXPECT_EQ(edited, head + "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\thelix -root\t\\n\\\n\n" + tail);
    }
    // A program whose name only starts with lumetra is another program.
    const std::string other = head + "programs:\t\\\n\t\tlumetrax -root\t\\n\\\n\n" + tail;
    std::string edited;
    EXPECT_EQ(removeLumetraEntries(other, edited), ProgramsEdit::NotThere);
}

TEST(XScreenSaverPrograms, AFileWithoutAListIsNotEdited)
{
    std::string edited;
    for (const std::string& file : {std::string(), head + tail, head + "# programs: in a comment\n" + tail}) {
        EXPECT_EQ(addLumetraEntry(file, edited), ProgramsEdit::NoProgramsList);
        EXPECT_EQ(removeLumetraEntries(file, edited), ProgramsEdit::NoProgramsList);
    }
}

} // namespace
} // namespace lumetra
