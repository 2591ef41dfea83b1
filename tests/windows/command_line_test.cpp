// The command line as the display settings, the desktop and a user's shortcut
// pass it, and as nobody should: every string gives one run or a refusal.
#include <gtest/gtest.h>

#include <string>

#include "hosts/windows/command_line.h"

namespace lumetra {
namespace {

struct Case {
    std::string arguments;
    RunKind kind;
    std::uint32_t window = 0;
    DialogOwner owner = DialogOwner::None;
};

// Quoted, with unprintable bytes as \xNN so that a failure shows what was passed.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    static const char hex[] = "0123456789abcdef";
    out << '"';
    for (unsigned char ch : c.arguments) {
        if (ch >= 0x20 && ch < 0x7f) {
            out << static_cast<char>(ch);
        } else {
            out << "\\x" << hex[ch >> 4] << hex[ch & 15];
        }
    }
    return out << '"';
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, ChoosesTheRun)
{
    const Case& c = GetParam();
    RunRequest request = parseCommandLine(c.arguments);
    EXPECT_EQ(request.kind, c.kind);
    if (c.kind == RunKind::Preview || c.kind == RunKind::Configure) {
        EXPECT_EQ(request.window, c.window);
    }
    if (c.kind == RunKind::Configure) {
        EXPECT_EQ(request.owner, c.owner);
    }
}

INSTANTIATE_TEST_SUITE_P(FullScreen, CommandLine, testing::Values(
    Case{"/s", RunKind::FullScreen},
    Case{"-S", RunKind::FullScreen},
    Case{"  /s", RunKind::FullScreen},
    Case{"s", RunKind::FullScreen},
    Case{"\t-/s  ", RunKind::FullScreen},
    Case{"/screensaver", RunKind::FullScreen},
    Case{"/s 1234", RunKind::FullScreen}));

INSTANTIATE_TEST_SUITE_P(Preview, CommandLine, testing::Values(
    Case{"/p 1234", RunKind::Preview, 1234},
    Case{"/P 1234", RunKind::Preview, 1234},
    Case{"/p:1234", RunKind::Preview, 1234},
    Case{"-l 99", RunKind::Preview, 99},
    Case{"/L:7", RunKind::Preview, 7},
    Case{"/p   66034  ", RunKind::Preview, 66034},
    Case{"/p1", RunKind::Preview, 1},
    Case{"/p 4294967295", RunKind::Preview, 4294967295u},
    Case{"/p 000042", RunKind::Preview, 42}));

INSTANTIATE_TEST_SUITE_P(PreviewWithoutAWindow, CommandLine, testing::Values(
    Case{"/p", RunKind::Invalid},
    Case{"/p ", RunKind::Invalid},
    Case{"/p:", RunKind::Invalid},
    Case{"/p abc", RunKind::Invalid},
    Case{"/preview 1234", RunKind::Invalid},
    Case{"/p 12x", RunKind::Invalid},
    Case{"/p 12 34", RunKind::Invalid},
    Case{"/p -5", RunKind::Invalid},
    Case{"/p +5", RunKind::Invalid},
    Case{"/p 0x10", RunKind::Invalid},
    Case{"/p 0", RunKind::Invalid},
    Case{"/p 4294967296", RunKind::Invalid},
    Case{"/p 18446744073709551617", RunKind::Invalid},
    Case{"/p 99999999999999999999999999999999999999", RunKind::Invalid},
    Case{std::string("/p 12\0 3", 8), RunKind::Invalid}));

INSTANTIATE_TEST_SUITE_P(Configure, CommandLine, testing::Values(
    Case{"", RunKind::Configure, 0, DialogOwner::None},
    Case{"   ", RunKind::Configure, 0, DialogOwner::None},
    Case{"/c", RunKind::Configure, 0, DialogOwner::Foreground},
    Case{"-C  ", RunKind::Configure, 0, DialogOwner::Foreground},
    Case{"/c:1234", RunKind::Configure, 1234, DialogOwner::Given},
    Case{"/c 5678", RunKind::Configure, 5678, DialogOwner::Given},
    Case{"/C:4294967295", RunKind::Configure, 4294967295u, DialogOwner::Given},
    // An owner that cannot be read falls back to the foreground window.
    Case{"/c:", RunKind::Configure, 0, DialogOwner::Foreground},
    Case{"/c:abc", RunKind::Configure, 0, DialogOwner::Foreground},
    Case{"/c:0", RunKind::Configure, 0, DialogOwner::Foreground},
    Case{"/c:4294967296", RunKind::Configure, 0, DialogOwner::Foreground}));

INSTANTIATE_TEST_SUITE_P(Password, CommandLine, testing::Values(
    Case{"/a", RunKind::ChangePassword},
    Case{"-A 1234", RunKind::ChangePassword}));

INSTANTIATE_TEST_SUITE_P(Garbage, CommandLine, testing::Values(
    Case{"/", RunKind::Invalid},
    Case{"-", RunKind::Invalid},
    Case{" / - ", RunKind::Invalid},
    Case{"/x", RunKind::Invalid},
    Case{"/?", RunKind::Invalid},
    Case{"1234", RunKind::Invalid},
    Case{":s", RunKind::Invalid},
    Case{"\"/s\"", RunKind::Invalid},
    Case{"\xe9", RunKind::Invalid},
    Case{"\x01/s", RunKind::Invalid},
    Case{std::string("\0/s", 3), RunKind::Invalid}));

} // namespace

} // namespace lumetra
