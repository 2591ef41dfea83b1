// The configuration dialog's logic through a fake set of controls that behaves
// like the dialog's: an edit box reports every change of its text at once, so
// putting a number back runs the box's check again before the warning box
// goes up, and the keyboard puts only digits into a number box.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fake_settings_key.h"
#include "settings/dialog/configuration_dialog.h"
#include "settings/dialog/memory_controls.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
struct ShownWarning {
    std::string text;
    std::string caption;
    std::string boxText; // what the reset box showed when the warning went up
    bool operator==(const ShownWarning&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownWarning& w)
{
    return out << "{\"" << w.text << "\", \"" << w.caption << "\", box \"" << w.boxText << "\"}";
}

// What a user does to the dialog's controls; the controls themselves are the
// in-memory ones that the tool's `config` uses too.
class FakeDialog : public MemoryControls {
public:
    explicit FakeDialog(SettingsKey& key) : logic(*this, key) { connect(logic); }

    void open() { logic.open(); }
    void type(int id, const std::string& keys)
    {
        for (char c : keys) {
            if (c >= '0' && c <= '9') // the box takes digits only from the keyboard
                setText(id, texts[id] + c);
        }
    }
    void clear(int id) { setText(id, ""); }
    void paste(int id, const std::string& text) { setText(id, text); }
    DialogEnd click(int id)
    {
        for (const DialogBox& radio : colourBoxes) {
            if (radio.id == id) {
                // Automatic radio buttons of one group: the clicked one is checked, the others cleared.
                for (const DialogBox& other : colourBoxes)
                    checks[other.id] = other.id == id;
                return DialogEnd::StillOpen;
            }
        }
        if (id >= ControlConnectDots && id <= ControlZoomStartLarge && id != ControlSelectAll &&
            id != ControlSelectNone) {
            checks[id] = !checks[id]; // an automatic check box
            return DialogEnd::StillOpen;
        }
        return logic.command(id);
    }

    std::set<int> checkedBoxes() const
    {
        std::set<int> ids;
        for (const auto& [id, checked] : checks) {
            if (checked)
                ids.insert(id);
        }
        return ids;
    }
    std::vector<ShownWarning> shownWarnings() const
    {
        std::vector<ShownWarning> shown;
        for (const Warning& w : warnings)
            shown.push_back({w.text, w.caption, w.boxText});
        return shown;
    }
    // The settings as the dialog holds them.
    const SaverSettings& fields() const { return logic.settings(); }

    ConfigurationDialog logic;
};

using Stored = std::vector<std::pair<const char*, std::uint32_t>>;

struct DialogCase {
    const char* name;
    Stored stored;                       // the key before the dialog opens
    std::function<void(FakeDialog&)> user; // after the dialog has opened
    std::map<int, std::string> texts;    // the number boxes afterwards
    std::vector<ShownWarning> warnings;  // every warning, in order
    Stored saved;                        // values in the key afterwards
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

const char* const rateWarning = "Entry must be between 1 and 1000";
const char* const sizeWarning = "Entry must be between 0 and 500 %";
const char* const delayWarning = "Entry must be between 0 and 60 (seconds)";

const Stored someSettings = {{"RadiusFactor", 29}, {"ImagesPerSec", 7},  {"EndDelay", 30}, {"ColourOption", 50},
                             {"ObjectShape", 6},   {"ObjectRotation", 4}, {"ZoomOption", 0x122}, {"JoinTheDots", 0}};

const DialogCase dialogCases[] = {
    {"NothingStoredOpensWithTheDefaults", {}, nullptr,
     {{ControlObjectSize, "8"}, {ControlImagesPerSec, "50"}, {ControlEndDelay, "1"}}, {}, {}},
    {"StoredSizeRoundTrips", {{"RadiusFactor", 29}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlObjectSize, "29"}}, {}, {{"RadiusFactor", 29}}},
    {"TypingOneAfterFiftyInTheSizeBoxIsRefused", {{"RadiusFactor", 50}},
     [](FakeDialog& d) {
         d.type(ControlObjectSize, "1");
         d.click(ControlOk);
     },
     {{ControlObjectSize, "50"}}, {{sizeWarning, "Circle Radius", "50"}}, {{"RadiusFactor", 50}}},
    // The emptied box already put the default period in force, so the rate put
    // back is 50, not the 7 that was stored.
    {"ZeroInTheEmptiedRateBoxShowsTheDefaultRate", {{"ImagesPerSec", 7}},
     [](FakeDialog& d) {
         d.clear(ControlImagesPerSec);
         d.type(ControlImagesPerSec, "0");
         d.click(ControlOk);
     },
     {{ControlImagesPerSec, "50"}}, {{rateWarning, "Images Per Second", "50"}}, {{"ImagesPerSec", 50}}},
    {"RateOf600IsSavedAs1000", {},
     [](FakeDialog& d) {
         d.clear(ControlImagesPerSec);
         d.type(ControlImagesPerSec, "600");
         d.click(ControlOk);
     },
     {{ControlImagesPerSec, "600"}}, {}, {{"ImagesPerSec", 1000}}},
    {"SixtyOneInTheDelayBoxLeavesOne", {{"EndDelay", 30}},
     [](FakeDialog& d) {
         d.clear(ControlEndDelay);
         d.type(ControlEndDelay, "61");
         d.click(ControlOk);
     },
     {{ControlEndDelay, "1"}}, {{delayWarning, "Completion Delay", "1"}}, {{"EndDelay", 1}}},
    // A pasted minus sign: every negative number counts as too large.
    {"PastedNegativeRateIsRefused", {{"ImagesPerSec", 7}},
     [](FakeDialog& d) {
         d.paste(ControlImagesPerSec, "-5");
         d.click(ControlOk);
     },
     {{ControlImagesPerSec, "7"}}, {{rateWarning, "Images Per Second", "7"}}, {{"ImagesPerSec", 7}}},
    {"PastedWordsPutTheDefaultsInForceSilently", someSettings,
     [](FakeDialog& d) {
         d.paste(ControlObjectSize, "big");
         d.paste(ControlImagesPerSec, "x12");
         d.paste(ControlEndDelay, "4294967296");
         d.click(ControlOk);
     },
     {{ControlObjectSize, "big"}, {ControlImagesPerSec, "x12"}, {ControlEndDelay, "4294967296"}}, {},
     {{"RadiusFactor", 8}, {"ImagesPerSec", 50}, {"EndDelay", 1}}},
    {"EmptyBoxesAtOkSaveTheDefaults", someSettings,
     [](FakeDialog& d) {
         d.clear(ControlObjectSize);
         d.clear(ControlImagesPerSec);
         d.clear(ControlEndDelay);
         d.click(ControlOk);
     },
     {{ControlObjectSize, ""}, {ControlImagesPerSec, ""}, {ControlEndDelay, ""}}, {},
     {{"RadiusFactor", 8}, {"ImagesPerSec", 50}, {"EndDelay", 1}}},
    {"SelectAllThenOk", someSettings,
     [](FakeDialog& d) {
         d.click(ControlSelectAll);
         d.click(ControlOk);
     },
     {{ControlObjectSize, "29"}, {ControlImagesPerSec, "7"}, {ControlEndDelay, "30"}}, {},
     {{"ObjectShape", 510}, {"ObjectRotation", 14}, {"ZoomOption", 1022}, {"JoinTheDots", 1},
      {"ColourOption", 50}, {"RadiusFactor", 29}, {"ImagesPerSec", 7}, {"EndDelay", 30}}},
    {"SelectNoneThenOkSavesTheFallbacks", someSettings,
     [](FakeDialog& d) {
         d.click(ControlConnectDots);
         d.click(ControlSelectNone);
         d.click(ControlOk);
     },
     {{ControlObjectSize, "29"}, {ControlImagesPerSec, "7"}, {ControlEndDelay, "30"}}, {},
     {{"ObjectShape", 2}, {"ObjectRotation", 2}, {"ZoomOption", 0}, {"JoinTheDots", 0},
      {"ColourOption", 50}, {"RadiusFactor", 29}, {"ImagesPerSec", 7}, {"EndDelay", 30}}},
    {"LowAloneSavesASpeedWithoutPhases", {},
     [](FakeDialog& d) {
         d.click(ControlZoomLow);
         d.click(ControlOk);
     },
     {}, {}, {{"ZoomOption", 2}, {"ObjectShape", 2}, {"ObjectRotation", 2}, {"ColourOption", 10}}},
    {"ClickedBoxesAndColourAreSaved", someSettings,
     [](FakeDialog& d) {
         d.click(ControlColourMedium);
         d.click(ControlSquare);     // was on
         d.click(ControlStar8);
         d.click(ControlRotateNone);
         d.click(ControlZoomStartLarge);
         d.click(ControlConnectDots);
         d.click(ControlOk);
     },
     {}, {}, {{"ColourOption", 30}, {"ObjectShape", 2 | 256}, {"ObjectRotation", 6}, {"ZoomOption", 0x322},
              {"JoinTheDots", 1}}},
    // Stored by other means: a size the box would refuse opens as the default,
    // without a warning; a delay the box would refuse warns at once.
    {"StoredSizeBeyondTheBoxOpensAsTheDefault", {{"RadiusFactor", 600}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlObjectSize, "8"}}, {}, {{"RadiusFactor", 8}}},
    {"HugeStoredSizeOpensAsTheDefault", {{"RadiusFactor", 0xFFFFFFFFu}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlObjectSize, "8"}}, {}, {{"RadiusFactor", 8}}},
    {"StoredDelayBeyondTheBoxWarnsAtOnce", {{"EndDelay", 61}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlEndDelay, "1"}}, {{delayWarning, "Completion Delay", "1"}}, {{"EndDelay", 1}}},
    // A negative delay is shown with its sign, as stored, and is beyond the box
    // like any other: the warning at once, and 1.
    {"StoredNegativeDelayWarnsAtOnce", {{"EndDelay", 0xFFFFFFFBu}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlEndDelay, "1"}}, {{delayWarning, "Completion Delay", "1"}}, {{"EndDelay", 1}}},
    {"MostNegativeStoredDelayWarnsAtOnce", {{"EndDelay", 0x80000000u}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlEndDelay, "1"}}, {{delayWarning, "Completion Delay", "1"}}, {{"EndDelay", 1}}},
    {"StoredRateOutsideTheStoreOpensAsTheDefault", {{"ImagesPerSec", 0}}, [](FakeDialog& d) { d.click(ControlOk); },
     {{ControlImagesPerSec, "50"}}, {}, {{"ImagesPerSec", 50}}},
};

class ConfigurationDialogCases : public ::testing::TestWithParam<DialogCase> {};

std::string caseName(const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; }
} // namespace

TEST_P(ConfigurationDialogCases, UserSession)
{
    const DialogCase& c = GetParam();
    FakeSettingsKey key;
    for (const auto& [name, number] : c.stored)
        key.put(name, {name, true, number});
    FakeDialog dialog(key);
    dialog.open();
    if (c.user)
        c.user(dialog);

    for (const auto& [id, text] : c.texts)
        EXPECT_EQ(text, dialog.texts[id]) << "box " << id;
    EXPECT_EQ(c.warnings, dialog.shownWarnings());
    for (const auto& [name, number] : c.saved) {
        const FakeStoredValue* value = key.find(name);
        ASSERT_NE(nullptr, value) << name << " was not saved";
        EXPECT_EQ(number, value->number) << name;
    }
    // A reset reports itself once and is then in range: never deeper than that.
    EXPECT_FALSE(dialog.runaway);
    EXPECT_LE(dialog.deepestNesting, 2);
}

INSTANTIATE_TEST_SUITE_P(Dialog, ConfigurationDialogCases, ::testing::ValuesIn(dialogCases), caseName);

namespace {
class ConfigurationDialogTest : public ::testing::Test {
protected:
    FakeSettingsKey key;
    FakeDialog dialog{key};
};
} // namespace

TEST_F(ConfigurationDialogTest, OpensShowingEveryBoxAsStored)
{
    struct Case {
        Stored stored;
        std::set<int> checked;
    };
    const Case cases[] = {
        {{}, {ControlColourHigh, ControlCircle, ControlRotateNone}},
        {{{"ColourOption", 30}}, {ControlColourMedium, ControlCircle, ControlRotateNone}},
        {{{"ColourOption", 50}}, {ControlColourLow, ControlCircle, ControlRotateNone}},
        {{{"ColourOption", 11}}, {ControlColourMedium, ControlCircle, ControlRotateNone}},
        {{{"ColourOption", 0xFFFFFFF6u}}, {ControlColourMedium, ControlCircle, ControlRotateNone}}, // -10
        {{{"ObjectShape", 510}, {"ObjectRotation", 14}, {"ZoomOption", 1022}, {"JoinTheDots", 1}},
         {ControlColourHigh,   ControlCircle,         ControlSquare,         ControlTriangle,
          ControlStar4,        ControlDiamond,        ControlPyramid,        ControlStar6,
          ControlStar8,        ControlRotateNone,     ControlRotateClockwise, ControlRotateAnticlockwise,
          ControlZoomLow,      ControlZoomMedium,     ControlZoomHigh,       ControlZoomVeryHigh,
          ControlZoomOnePhase, ControlZoomTwoPhase,   ControlZoomFourPhase,  ControlZoomStartSmall,
          ControlZoomStartLarge, ControlConnectDots}},
        // Bits the dialog has no box for, and a Connect Dots other than 1, show nothing.
        {{{"ObjectShape", 1 | 32 | 1024}, {"ObjectRotation", 1 | 8}, {"ZoomOption", 1 | 64}, {"JoinTheDots", 2}},
         {ControlColourHigh, ControlDiamond, ControlRotateAnticlockwise, ControlZoomTwoPhase}},
        {{{"ObjectShape", 0}, {"ObjectRotation", 0}}, {ControlColourHigh}},
    };
    for (const Case& c : cases) {
        FakeSettingsKey stored;
        for (const auto& [name, number] : c.stored)
            stored.put(name, {name, true, number});
        FakeDialog opened(stored);
        opened.open();
        EXPECT_EQ(c.checked, opened.checkedBoxes()) << "stored " << ::testing::PrintToString(c.stored);
    }
}

TEST_F(ConfigurationDialogTest, TypingChecksTheNumberDigitByDigit)
{
    dialog.open();
    dialog.clear(ControlEndDelay);
    EXPECT_EQ(1, dialog.fields().endDelay);
    dialog.type(ControlEndDelay, "6");
    EXPECT_EQ(6, dialog.fields().endDelay);
    dialog.type(ControlEndDelay, "1");
    EXPECT_EQ(1, dialog.fields().endDelay);

    dialog.clear(ControlObjectSize);
    EXPECT_EQ(0.08, dialog.fields().radiusFactor);
    dialog.type(ControlObjectSize, "0");
    EXPECT_EQ(0.0, dialog.fields().radiusFactor);
    dialog.type(ControlObjectSize, "x5"); // the letter never reaches the box
    EXPECT_EQ("05", dialog.texts[ControlObjectSize]);
    EXPECT_EQ(0.05, dialog.fields().radiusFactor);

    dialog.clear(ControlImagesPerSec);
    dialog.type(ControlImagesPerSec, "7");
    EXPECT_EQ(142u, dialog.fields().stepInterval);
    dialog.type(ControlImagesPerSec, "00");
    EXPECT_EQ(1u, dialog.fields().stepInterval);
    dialog.type(ControlImagesPerSec, "1");
    EXPECT_EQ("1000", dialog.texts[ControlImagesPerSec]);
    EXPECT_EQ(1u, dialog.fields().stepInterval);
    EXPECT_EQ((std::vector<ShownWarning>{{delayWarning, "Completion Delay", "1"},
                                         {rateWarning, "Images Per Second", "1000"}}),
              dialog.shownWarnings());
}

// The box's text is put back, and its check has run on it, before the warning
// goes up: the field already holds the number put back.
TEST_F(ConfigurationDialogTest, WarningComesAfterTheResetHasBeenChecked)
{
    key.put("RadiusFactor", {"RadiusFactor", true, 50});
    key.put("ImagesPerSec", {"ImagesPerSec", true, 7});
    dialog.open();
    dialog.type(ControlObjectSize, "1");
    dialog.clear(ControlImagesPerSec);
    dialog.type(ControlImagesPerSec, "0");
    ASSERT_EQ(2u, dialog.warnings.size());
    EXPECT_EQ(0.5, dialog.warnings[0].settingsAtWarning.radiusFactor);
    EXPECT_EQ(20u, dialog.warnings[1].settingsAtWarning.stepInterval);
    EXPECT_EQ(2, dialog.deepestNesting);
}

// Controls whose box never shows the number put back (a host that cannot
// set the text, say): the check ends with the default and one warning.
TEST_F(ConfigurationDialogTest, BoxThatKeepsRefusingEndsAtTheDefault)
{
    struct StubbornDialog : FakeDialog {
        using FakeDialog::FakeDialog;
        void writeNumber(int id, std::int64_t number) override
        {
            if (stubborn)
                paste(id, "9999");
            else
                FakeDialog::writeNumber(id, number);
        }
        bool stubborn = false;
    };
    key.put("RadiusFactor", {"RadiusFactor", true, 30});
    key.put("ImagesPerSec", {"ImagesPerSec", true, 10});
    key.put("EndDelay", {"EndDelay", true, 7});
    for (const NumberBox& box : numberBoxes) {
        StubbornDialog stubborn(key);
        stubborn.open();
        stubborn.stubborn = true;
        stubborn.paste(box.id, "9999");
        EXPECT_FALSE(stubborn.runaway) << box.caption;
        ASSERT_EQ(1u, stubborn.warnings.size()) << box.caption;
        EXPECT_EQ(box.caption, stubborn.warnings[0].caption);
        EXPECT_EQ(box.id == ControlObjectSize ? 0.08 : 0.3, stubborn.fields().radiusFactor) << box.caption;
        EXPECT_EQ(box.id == ControlImagesPerSec ? 20u : 100u, stubborn.fields().stepInterval) << box.caption;
        EXPECT_EQ(box.id == ControlEndDelay ? 1 : 7, stubborn.fields().endDelay) << box.caption;
    }
}

TEST_F(ConfigurationDialogTest, OkSavesInItsOrderAndCancelSavesNothing)
{
    for (const auto& [name, number] : someSettings)
        key.put(name, {name, true, number});
    dialog.open();
    key.calls.clear();
    dialog.click(ControlOk);
    std::vector<std::string> writes;
    for (const std::string& call : key.calls) {
        if (call.rfind("write ", 0) == 0)
            writes.push_back(call);
    }
    EXPECT_EQ((std::vector<std::string>{"write RadiusFactor=29", "write ImagesPerSec=7", "write ObjectShape=6",
                                        "write ObjectRotation=4", "write ZoomOption=290", "write EndDelay=30",
                                        "write JoinTheDots=0", "write ColourOption=50"}),
              writes);
}

TEST_F(ConfigurationDialogTest, CancelAfterEditsLeavesTheKeyUntouched)
{
    for (const auto& [name, number] : someSettings)
        key.put(name, {name, true, number});
    dialog.open();
    key.calls.clear();
    dialog.clear(ControlObjectSize);
    dialog.type(ControlImagesPerSec, "9");
    dialog.type(ControlEndDelay, "5");
    dialog.click(ControlSelectAll);
    dialog.click(ControlColourHigh);
    EXPECT_EQ(DialogEnd::Cancel, dialog.click(ControlCancel));
    EXPECT_TRUE(key.calls.empty()) << ::testing::PrintToString(key.calls);
    for (const auto& [name, number] : someSettings)
        EXPECT_EQ(number, key.find(name)->number) << name;
}

TEST_F(ConfigurationDialogTest, NoColourButtonCheckedLeavesTheColourUnsaved)
{
    dialog.open();
    for (const DialogBox& radio : colourBoxes)
        dialog.checks[radio.id] = false;
    EXPECT_EQ(DialogEnd::Ok, dialog.click(ControlOk));
    EXPECT_EQ(nullptr, key.find("ColourOption"));
    EXPECT_NE(nullptr, key.find("JoinTheDots"));
}

TEST_F(ConfigurationDialogTest, SelectAllAndNoneLeaveTheColourAndTheNumbers)
{
    for (const auto& [name, number] : someSettings)
        key.put(name, {name, true, number});
    dialog.open();
    const SaverSettings before = dialog.fields();
    const std::map<int, std::string> texts = dialog.texts;
    dialog.click(ControlSelectAll);
    EXPECT_EQ(22u, dialog.checkedBoxes().size()); // the 21 boxes and the Low colour
    dialog.click(ControlSelectNone);
    EXPECT_EQ((std::set<int>{ControlColourLow}), dialog.checkedBoxes());
    EXPECT_EQ(texts, dialog.texts);
    EXPECT_EQ(before.radiusFactor, dialog.fields().radiusFactor);
    EXPECT_EQ(before.stepInterval, dialog.fields().stepInterval);
    EXPECT_EQ(before.endDelay, dialog.fields().endDelay);
    EXPECT_EQ(before.joinTheDots, dialog.fields().joinTheDots);
}

TEST_F(ConfigurationDialogTest, OtherCommandsDoNothing)
{
    dialog.open();
    const auto checks = dialog.checks;
    for (int id : {0, 3, 1000, 1001, 1019, 1036, 1044, -1, 65535})
        EXPECT_EQ(DialogEnd::StillOpen, dialog.logic.command(id)) << id;
    EXPECT_EQ(checks, dialog.checks);
    EXPECT_EQ(nullptr, key.find("RadiusFactor"));
}

TEST(BoxText, ReadsAsTheDialogManagerReadsANumber)
{
    struct Case {
        const char* text;
        bool isNumber;
        std::int32_t number;
    };
    const Case cases[] = {
        {"", false, 0},          {"0", true, 0},           {"050", true, 50},
        {"  7", true, 7},        {"7  ", true, 7},         {"-5", true, -5},
        {"+12", true, 12},       {"-", false, 0},          {"12a", true, 12},
        {"1 2", true, 1},        {"\t7", true, 7},         {" -3 ", true, -3},
        {"abc", false, 0},       {"x12", false, 0},        {"- 5", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"4294967291", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t number = 0;
        EXPECT_EQ(c.isNumber, numberFromBoxText(c.text, number)) << '"' << c.text << '"';
        if (c.isNumber) {
            EXPECT_EQ(c.number, number) << '"' << c.text << '"';
        }
    }
}

} // namespace lumetra
