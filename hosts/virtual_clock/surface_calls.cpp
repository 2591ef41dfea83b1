#include "hosts/virtual_clock/surface_calls.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace lumetra {
namespace {

struct CallForm {
    std::string_view name;
    int coordinates;
    bool colour; // after the coordinates
};
// Indexed by SurfaceCall::Kind.
constexpr CallForm callForms[] = {
    {"pen", 0, true},   {"release", 0, false}, {"move", 2, false}, {"line", 2, false},
    {"arc", 8, false},  {"pixel", 2, true},    {"clear", 4, false},
};
static_assert(std::size(callForms) == SurfaceCall::Fill + 1);

// The longest line: a name, then eight numbers of at most 11 characters, each
// after a space.
constexpr std::size_t longestCallText = 8 + 8 * 12;

char* putNumber(char* at, char* end, int number)
{
    *at++ = ' ';
    return std::to_chars(at, end, number).ptr;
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
    char line[longestCallText];
    char* const end = line + sizeof line;
    char* at = std::copy(form.name.begin(), form.name.end(), line);
    for (int i = 0; i < form.coordinates; ++i)
        at = putNumber(at, end, call.v[i]);
    if (form.colour) {
        at = putNumber(at, end, static_cast<int>(redOf(call.colour)));
        at = putNumber(at, end, static_cast<int>(greenOf(call.colour)));
        at = putNumber(at, end, static_cast<int>(blueOf(call.colour)));
    }
    text.append(line, at);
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
