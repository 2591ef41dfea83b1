#include "settings/dialog/configuration_dialog.h"

#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

const DialogBox shapeBoxes[8] = {
    {ControlCircle, "Circle", ShapeCircle},          {ControlSquare, "Square", ShapeSquare},
    {ControlTriangle, "Triangle", ShapeTriangle},    {ControlStar4, "4 Point Star", ShapeStar4},
    {ControlDiamond, "Diamond", ShapeDiamond},       {ControlPyramid, "Pyramid", ShapePyramid},
    {ControlStar6, "6 Point Star", ShapeStar6},      {ControlStar8, "8 Point Star", ShapeStar8},
};
const DialogBox rotationBoxes[3] = {
    {ControlRotateNone, "None", RotateNone},
    {ControlRotateClockwise, "Clockwise", RotateClockwise},
    {ControlRotateAnticlockwise, "Anti-Clockwise", RotateAnticlockwise},
};
const DialogBox zoomBoxes[9] = {
    {ControlZoomLow, "Low", ZoomLow},                     {ControlZoomMedium, "Medium", ZoomMedium},
    {ControlZoomHigh, "High", ZoomHigh},                  {ControlZoomVeryHigh, "Very High", ZoomVeryHigh},
    {ControlZoomOnePhase, "1 Phase", ZoomOnePhase},       {ControlZoomTwoPhase, "2 Phase", ZoomTwoPhase},
    {ControlZoomFourPhase, "4 Phase", ZoomFourPhase},     {ControlZoomStartSmall, "Start Small", ZoomStartSmall},
    {ControlZoomStartLarge, "Start Large", ZoomStartLarge},
};
const DialogBox colourBoxes[3] = {
    {ControlColourHigh, "High", 10},
    {ControlColourMedium, "Medium", 30},
    {ControlColourLow, "Low", 50},
};
const int selectableBoxes[21] = {
    ControlCircle,          ControlSquare,        ControlTriangle,       ControlStar4,        ControlDiamond,
    ControlPyramid,         ControlStar6,         ControlStar8,          ControlConnectDots,  ControlRotateNone,
    ControlRotateClockwise, ControlRotateAnticlockwise, ControlZoomLow,  ControlZoomMedium,   ControlZoomHigh,
    ControlZoomVeryHigh,    ControlZoomOnePhase,  ControlZoomTwoPhase,   ControlZoomFourPhase, ControlZoomStartSmall,
    ControlZoomStartLarge,
};
const NumberBox numberBoxes[3] = {
    {ControlImagesPerSec, "Images Per Second :", 1, 1000, "Entry must be between 1 and 1000", "Images Per Second"},
    {ControlObjectSize, "Object Size (%) :", 0, 500, "Entry must be between 0 and 500 %", "Circle Radius"},
    {ControlEndDelay, "Completion Delay (s) :", 0, 60, "Entry must be between 0 and 60 (seconds)",
     "Completion Delay"},
};

namespace {
const SaverSettings initialSettings;

int numberBoxIndex(int id)
{
    for (std::size_t i = 0; i < std::size(numberBoxes); ++i) {
        if (numberBoxes[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool inRange(const NumberBox& box, std::uint32_t number) { return number >= box.lowest && number <= box.highest; }

std::uint32_t groupBits(DialogControls& controls, std::span<const DialogBox> boxes)
{
    std::uint32_t bits = 0;
    for (const DialogBox& box : boxes) {
        if (controls.isChecked(box.id))
            bits |= box.value;
    }
    return bits;
}

void setSelectableBoxes(DialogControls& controls, bool checked)
{
    for (int id : selectableBoxes)
        controls.setChecked(id, checked);
}
} // namespace

void setGroup(DialogControls& controls, std::span<const DialogBox> boxes, std::uint32_t bits)
{
    for (const DialogBox& box : boxes)
        controls.setChecked(box.id, (bits & box.value) != 0);
}

const NumberBox* numberBoxFor(int id)
{
    const int index = numberBoxIndex(id);
    return index < 0 ? nullptr : &numberBoxes[index];
}

// The field of each box in the units that the box shows.
void ConfigurationDialog::takeDefault(int id)
{
    if (id == ControlImagesPerSec)
        settings_.stepInterval = initialSettings.stepInterval;
    else if (id == ControlObjectSize)
        settings_.radiusFactor = initialSettings.radiusFactor;
    else
        settings_.endDelay = initialSettings.endDelay;
}

void ConfigurationDialog::takeNumber(int id, std::uint32_t number)
{
    if (id == ControlImagesPerSec)
        settings_.stepInterval = stepIntervalFromImagesPerSec(number);
    else if (id == ControlObjectSize)
        settings_.radiusFactor = radiusFactorFromPercent(number);
    else
        settings_.endDelay = static_cast<std::int32_t>(number);
}

// What the box is set back to after a bad entry: the rate and the size now in
// force, and for the delay always 1.
std::uint32_t ConfigurationDialog::resetNumber(int id) const
{
    if (id == ControlImagesPerSec)
        return imagesPerSecFromStepInterval(settings_.stepInterval);
    if (id == ControlObjectSize)
        return percentFromRadiusFactor(settings_.radiusFactor);
    return static_cast<std::uint32_t>(initialSettings.endDelay);
}

void ConfigurationDialog::open()
{
    settings_ = loadSettings(key_);

    const std::int32_t colour = settings_.colourOption;
    const int colourBox = colour == 10 ? ControlColourHigh : colour == 50 ? ControlColourLow : ControlColourMedium;
    for (const DialogBox& box : colourBoxes)
        controls_.setChecked(box.id, box.id == colourBox);

    // A stored size beyond what the box accepts (written by other means) would
    // be its own reset number; it opens as the default size instead.
    std::uint32_t percent = percentFromRadiusFactor(settings_.radiusFactor);
    if (!inRange(numberBoxes[1], percent)) {
        settings_.radiusFactor = initialSettings.radiusFactor;
        percent = percentFromRadiusFactor(settings_.radiusFactor);
    }
    // Each box checks the number as it is written. A stored delay beyond the
    // box's range, negative ones included (shown with their sign, as stored),
    // gives its warning here and leaves 1.
    controls_.writeNumber(ControlObjectSize, percent);
    controls_.writeNumber(ControlImagesPerSec, imagesPerSecFromStepInterval(settings_.stepInterval));
    controls_.writeNumber(ControlEndDelay, settings_.endDelay);

    controls_.setChecked(ControlConnectDots, settings_.joinTheDots == 1);
    setGroup(controls_, shapeBoxes, settings_.objectShape);
    setGroup(controls_, rotationBoxes, settings_.objectRotation);
    setGroup(controls_, zoomBoxes, settings_.zoomOption);
}

void ConfigurationDialog::checkNumberBox(int id)
{
    const int index = numberBoxIndex(id);
    if (index < 0)
        return;
    const NumberBox& box = numberBoxes[index];

    std::int32_t typed = 0;
    if (!controls_.readNumber(id, typed)) {
        // An emptied box (or pasted text): the default is in force, the text stays.
        takeDefault(id);
        return;
    }
    // Compared unsigned, so that every negative number is too large.
    const std::uint32_t number = static_cast<std::uint32_t>(typed);
    if (inRange(box, number)) {
        takeNumber(id, number);
        return;
    }
    if (resetting_[index]) {
        takeDefault(id);
        return;
    }

    std::uint32_t reset = resetNumber(id);
    if (!inRange(box, reset)) {
        takeDefault(id);
        reset = resetNumber(id);
    }
    // The box reports its new text at once, so the check of the number put
    // back has run, and set the field, before the warning goes up.
    resetting_[index] = true;
    controls_.writeNumber(id, reset);
    resetting_[index] = false;
    controls_.showWarning(box.warning, box.caption);
}

void ConfigurationDialog::selectAllBoxes() { setSelectableBoxes(controls_, true); }

void ConfigurationDialog::selectNoBoxes() { setSelectableBoxes(controls_, false); }

void ConfigurationDialog::save()
{
    saveRadiusFactor(key_, settings_);
    saveImagesPerSec(key_, settings_);

    std::uint32_t shapes = groupBits(controls_, shapeBoxes);
    saveObjectShape(key_, shapes ? shapes : ShapeCircle);
    std::uint32_t rotations = groupBits(controls_, rotationBoxes);
    saveObjectRotation(key_, rotations ? rotations : RotateNone);
    // No zoom box ticked is no zoom; a speed alone, or phases without a
    // speed, are kept as they are.
    saveZoomOption(key_, groupBits(controls_, zoomBoxes));

    saveEndDelay(key_, settings_);
    settings_.joinTheDots = controls_.isChecked(ControlConnectDots) ? 1 : 0;
    saveJoinTheDots(key_, settings_);

    for (const DialogBox& box : colourBoxes) {
        if (controls_.isChecked(box.id)) {
            saveColourOption(key_, static_cast<std::int32_t>(box.value));
            break;
        }
    }
}

DialogEnd ConfigurationDialog::command(int id)
{
    switch (id) {
    case ControlOk:
        save();
        return DialogEnd::Ok;
    case ControlCancel:
        return DialogEnd::Cancel;
    case ControlImagesPerSec:
    case ControlObjectSize:
    case ControlEndDelay:
        checkNumberBox(id);
        break;
    case ControlSelectAll:
        selectAllBoxes();
        break;
    case ControlSelectNone:
        selectNoBoxes();
        break;
    default:
        break;
    }
    return DialogEnd::StillOpen;
}

bool numberFromBoxText(const std::string& text, std::int32_t& number)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t firstDigit = at;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > 2147483648LL)
            return false;
    }
    if (at == firstDigit)
        return false;
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

} // namespace lumetra
