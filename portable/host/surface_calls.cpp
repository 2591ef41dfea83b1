#include "portable/host/surface_calls.h"

#include <charconv>
#include <iterator>

namespace lumetra {
namespace {

struct CallForm {
    const char* name;
    int coordinates;
    bool colour; // after the coordinates
};
// Indexed by SurfaceCall::Kind.
constexpr CallForm callForms[] = {
    {"pen", 0, true},   {"release", 0, false}, {"move", 2, false}, {"line", 2, false},
    {"arc", 8, false},  {"pixel", 2, true},    {"clear", 4, false},
};
static_assert(std::size(callForms) == SurfaceCall::Fill + 1);

void appendNumber(std::string& text, long long number)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    text += ' ';
    text.append(digits, result.ptr);
}

} // namespace

void CallRecorder::selectPen(ColourRef colour) { sink_.take({SurfaceCall::Pen, colour, {}}); }

void CallRecorder::releasePen() { sink_.take({SurfaceCall::Release, 0, {}}); }

void CallRecorder::moveTo(int x, int y) { sink_.take({SurfaceCall::Move, 0, {x, y}}); }

void CallRecorder::lineTo(int x, int y) { sink_.take({SurfaceCall::Line, 0, {x, y}}); }

void CallRecorder::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    sink_.take({SurfaceCall::Arc, 0, {left, top, right, bottom, xStart, yStart, xEnd, yEnd}});
}

void CallRecorder::setPixel(int x, int y, ColourRef colour) { sink_.take({SurfaceCall::Pixel, colour, {x, y}}); }

void CallRecorder::fillBackground(int left, int top, int right, int bottom)
{
    sink_.take({SurfaceCall::Fill, 0, {left, top, right, bottom}});
}

void appendCallText(std::string& text, const SurfaceCall& call)
{
    const CallForm& form = callForms[call.kind];
    text += form.name;
    for (int i = 0; i < form.coordinates; ++i)
        appendNumber(text, call.v[i]);
    if (form.colour) {
        appendNumber(text, redOf(call.colour));
        appendNumber(text, greenOf(call.colour));
        appendNumber(text, blueOf(call.colour));
    }
}

std::string callText(const SurfaceCall& call)
{
    std::string text;
    appendCallText(text, call);
    return text;
}

void replayCall(const SurfaceCall& call, Surface& surface)
{
    const int* v = call.v;
    switch (call.kind) {
    case SurfaceCall::Pen: surface.selectPen(call.colour); break;
    case SurfaceCall::Release: surface.releasePen(); break;
    case SurfaceCall::Move: surface.moveTo(v[0], v[1]); break;
    case SurfaceCall::Line: surface.lineTo(v[0], v[1]); break;
    case SurfaceCall::Arc: surface.arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
    case SurfaceCall::Pixel: surface.setPixel(v[0], v[1], call.colour); break;
    case SurfaceCall::Fill: surface.fillBackground(v[0], v[1], v[2], v[3]); break;
    }
}

} // namespace lumetra
