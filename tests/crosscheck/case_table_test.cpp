// The cross-check's table: the committed table reads, a line reads as the
// calls or the settings it says, and a bad line is refused by its number.
#include <gtest/gtest.h>

#include "settings/record/choice_bits.h"
#include "case_table.h"

namespace lumetra {
namespace {

TEST(CaseTable, TheCommittedTableReads)
{
    std::vector<CrossCase> cases;
    std::string error;
    ASSERT_TRUE(loadCaseTable(LUMETRA_CROSSCHECK_CASES, cases, error)) << error;
    bool drawing = false, run = false;
    for (const CrossCase& c : cases)
        (c.isRun ? run : drawing) = true;
    EXPECT_TRUE(drawing && run);
}

TEST(CaseTable, ADrawingCaseIsItsCallsInOrder)
{
    std::vector<CrossCase> cases;
    std::string error;
    ASSERT_TRUE(parseCaseTable("# comment\n\n"
                               "line.a 40x30  line -2147483648 2 30 4 ; pen 102030 ; pixel 1 2 ; pixel 3 4 A0B0C0 # end\r\n"
                               "arc.b 7x9 known=12 circle 3 4 2\n",
                               cases, error))
        << error;
    ASSERT_EQ(cases.size(), 2u);
    const CrossCase& a = cases[0];
    EXPECT_EQ(a.name, "line.a");
    EXPECT_EQ(a.line, 3);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 30);
    ASSERT_EQ(a.calls.size(), 4u);
    EXPECT_EQ(a.calls[0].kind, CallKind::Line);
    EXPECT_EQ(a.calls[0].args[0], INT32_MIN);
    EXPECT_EQ(a.calls[0].args[3], 4);
    EXPECT_EQ(a.calls[1].kind, CallKind::Pen);
    EXPECT_EQ(a.calls[1].colour, 0x302010u) << "written red first, kept as a COLORREF";
    EXPECT_FALSE(a.calls[2].hasColour);
    EXPECT_TRUE(a.calls[3].hasColour);
    EXPECT_EQ(a.calls[3].colour, 0xC0B0A0u);
    EXPECT_FALSE(a.known);
    EXPECT_TRUE(cases[1].known);
    EXPECT_EQ(cases[1].knownPixels, 12u);
}

TEST(CaseTable, ARunSetsItsKeysOverTheDefaults)
{
    std::vector<CrossCase> cases;
    std::string error;
    ASSERT_TRUE(parseCaseTable("run.a 152x112 run seed=4294967295 ticks=700 size=500 dots=2 shapes=star6,circle "
                               "rotations=anticlockwise zoom=low,4-phase,start-large colour=50 delay=-1 rate=30\n"
                               "run.b 1x1 run zoom=all shapes=all\n",
                               cases, error))
        << error;
    const WholeRun& a = cases[0].run;
    EXPECT_TRUE(cases[0].isRun);
    EXPECT_EQ(a.seed, 4294967295u);
    EXPECT_EQ(a.ticks, 700u);
    EXPECT_DOUBLE_EQ(a.settings.radiusFactor, 5.0);
    EXPECT_EQ(a.settings.joinTheDots, 2);
    EXPECT_EQ(a.settings.objectShape, ShapeStar6 | ShapeCircle);
    EXPECT_EQ(a.settings.objectRotation, RotateAnticlockwise);
    EXPECT_EQ(a.settings.zoomOption, ZoomLow | ZoomFourPhase | ZoomStartLarge);
    EXPECT_EQ(a.settings.colourOption, 50);
    EXPECT_EQ(a.settings.endDelay, -1);
    EXPECT_EQ(a.settings.stepInterval, 33u);
    const WholeRun& b = cases[1].run;
    EXPECT_EQ(b.settings.zoomOption, ZoomAll);
    EXPECT_EQ(b.settings.objectShape, ShapeAll);
    EXPECT_EQ(b.settings.objectRotation, SaverSettings{}.objectRotation);
    EXPECT_EQ(b.ticks, 400u);
}

TEST(CaseTable, ABadLineIsRefusedByItsNumber)
{
    const struct {
        const char* line;
        const char* says;
    } bad[] = {
        {"line.a 40x30", "NAME WIDTHxHEIGHT CALL"},
        {"line/a 40x30 line 1 2 3 4", "bad case name"},
        {"line.a 40 line 1 2 3 4", "bad window size"},
        {"line.a 0x30 line 1 2 3 4", "bad window size"},
        {"line.a 5000x30 line 1 2 3 4", "bad window size"},
        {"line.a 40x30 line 1 2 3", "takes 4 values, not 3"},
        {"line.a 40x30 line 1 2 3 2147483648", "bad coordinate"},
        {"line.a 40x30 bezier 1 2", "unknown call"},
        {"line.a 40x30 line 1 2 3 4 ;", "an empty call"},
        {"line.a 40x30 pen 12345", "bad colour"},
        {"line.a 40x30 pixel 1 2 GGGGGG", "bad colour"},
        {"line.a 40x30 known=0 pixel 1 2", "a pixel count of at least 1"},
        {"line.a 40x30 known=3", "draws nothing"},
        {"run.a 40x30 run seed=1 ; line 1 2 3 4", "the only call"},
        {"run.a 40x30 line 1 2 3 4 ; run", "the only call"},
        {"run.a 40x30 run speed=3", "unknown run setting"},
        {"run.a 40x30 run seed", "KEY=VALUE"},
        {"run.a 40x30 run shapes=hexagon", "bad value"},
        {"run.a 40x30 run ticks=100001", "bad value"},
        {"run.a 40x30 run rate=0", "bad value"},
    };
    for (const auto& b : bad) {
        std::vector<CrossCase> cases;
        std::string error;
        EXPECT_FALSE(parseCaseTable(std::string("pixel.fine 4x4 pixel 1 1\n") + b.line + "\n", cases, error))
            << b.line;
        EXPECT_NE(error.find("line 2: "), std::string::npos) << b.line << " -> " << error;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.line << " -> " << error;
    }
    std::vector<CrossCase> cases;
    std::string error;
    EXPECT_FALSE(parseCaseTable("a.b 4x4 pixel 1 1\na.b 4x4 pixel 2 2\n", cases, error));
    EXPECT_NE(error.find("is taken"), std::string::npos) << error;
    EXPECT_FALSE(parseCaseTable("# nothing\n", cases, error));
    EXPECT_FALSE(loadCaseTable("/nonexistent/cases.txt", cases, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

} // namespace

} // namespace lumetra
