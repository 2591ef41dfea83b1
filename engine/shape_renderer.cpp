#include "engine/shape_renderer.h"

#include "engine/angle_tables.h"
#include "engine/animation_state.h"
#include "engine/arithmetic.h"
#include "settings/record/choice_bits.h"

namespace lumetra {

namespace {
enum class Placement { Standard, MirrorY, MirrorX };

// One vertex of a drawer: its slot, whether it sits at half the radius, and its
// angle for each rotation. Under a rotation the angle is the step plus the
// offset; an offset of 0 reads the step itself, unreduced, so that step 360
// reads table entry 360.
struct PolygonVertex {
    int slot;
    bool inner;
    int none;
    int clockwise;
    int anticlockwise;
};

// The polygon of a drawer: its vertices in the order they are drawn, and how
// its trail and its mirror image behave.
struct Polygon {
    const PolygonVertex* vertices;
    int count;
    std::uint32_t ownShape;      // the shape for which this drawer is the last half
    bool alwaysClearsFirstStep;  // a first half clears firstStep only for its own shape
    Placement anticlockwisePlacement;
};

constexpr PolygonVertex star4Vertices[] = {
    {0, false, 0, 0, 0},       {1, true, 45, 45, 45},    {2, false, 90, 90, 90},
    {3, true, 135, 135, 135},  {4, false, 180, 180, 180}, {5, true, 225, 225, 225},
    {6, false, 270, 270, 270}, {7, true, 315, 315, 315},
};
constexpr PolygonVertex squareVertices[] = {
    {0, false, 45, 45, 45}, {1, false, 135, 135, 135}, {2, false, 225, 225, 225}, {3, false, 315, 315, 315},
};
constexpr PolygonVertex diamondVertices[] = {
    {4, false, 0, 0, 0}, {5, false, 90, 90, 90}, {6, false, 180, 180, 180}, {7, false, 270, 270, 270},
};
constexpr PolygonVertex triangleVertices[] = {
    {0, false, 90, 90, 270}, {1, false, 210, 210, 30}, {2, false, 330, 330, 150},
};
constexpr PolygonVertex pyramidVertices[] = {
    {3, false, 30, 30, 330}, {4, false, 150, 150, 90}, {5, false, 270, 270, 210},
};

constexpr Polygon star4Polygon = {star4Vertices, 8, ShapeStar4, true, Placement::MirrorY};
constexpr Polygon squarePolygon = {squareVertices, 4, ShapeSquare, false, Placement::MirrorY};
constexpr Polygon diamondPolygon = {diamondVertices, 4, ShapeDiamond, true, Placement::MirrorX};
constexpr Polygon trianglePolygon = {triangleVertices, 3, ShapeTriangle, false, Placement::MirrorY};
constexpr Polygon pyramidPolygon = {pyramidVertices, 3, ShapePyramid, true, Placement::MirrorY};

int angleOf(const PolygonVertex& vertex, std::uint32_t rotation, int step)
{
    if (rotation == RotateNone)
        return vertex.none;
    int offset = rotation == RotateAnticlockwise ? vertex.anticlockwise : vertex.clockwise;
    return offset == 0 ? step : (step + offset) % 360;
}

VertexPoint place(int x, int y, int angle, std::int32_t r, Placement placement)
{
    const AngleTables& tables = angleTables();
    std::int32_t dx = truncToInt(tables.COS[angle] * r);
    std::int32_t dy = truncToInt(tables.SIN[angle] * r);
    switch (placement) {
    case Placement::MirrorY: return {wrapAdd(x, dx), wrapSub(y, dy)};
    case Placement::MirrorX: return {wrapSub(x, dx), wrapAdd(y, dy)};
    default: return {wrapAdd(x, dx), wrapAdd(y, dy)};
    }
}

void drawPolygon(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y, const Polygon& polygon)
{
    VertexPoint* vertices = state.vertices;
    VertexPoint* previousVertices = state.previousVertices;
    const std::int32_t radius = state.radius;
    const std::int32_t innerRadius = radius / 2;
    const Placement placement =
        state.rotation == RotateAnticlockwise ? polygon.anticlockwisePlacement : Placement::Standard;

    for (int i = 0; i < polygon.count; ++i) {
        const PolygonVertex& vertex = polygon.vertices[i];
        vertices[vertex.slot] = place(x, y, angleOf(vertex, state.rotation, state.step),
                                      vertex.inner ? innerRadius : radius, placement);
    }

    const int firstSlot = polygon.vertices[0].slot;
    if (joinTheDots == 0) {
        dc.moveTo(vertices[firstSlot].x, vertices[firstSlot].y);
        for (int i = 1; i < polygon.count; ++i) {
            const VertexPoint& point = vertices[polygon.vertices[i].slot];
            dc.lineTo(point.x, point.y);
        }
        dc.lineTo(vertices[firstSlot].x, vertices[firstSlot].y);
        return;
    }

    if (state.firstStep == 0) {
        for (int i = 0; i < polygon.count; ++i) {
            const int slot = polygon.vertices[i].slot;
            dc.moveTo(previousVertices[slot].x, previousVertices[slot].y);
            dc.lineTo(vertices[slot].x, vertices[slot].y);
        }
    } else if (polygon.alwaysClearsFirstStep || state.shape == polygon.ownShape) {
        state.firstStep = 0;
    }
    for (int i = 0; i < polygon.count; ++i) {
        const int slot = polygon.vertices[i].slot;
        previousVertices[slot] = vertices[slot];
    }
}
} // namespace

void drawCircle(Surface& dc, const AnimationState& state, int x, int y)
{
    const std::int32_t r = state.radius;
    const int left = wrapSub(x, r);
    dc.arc(left, wrapSub(y, r), wrapAdd(x, r), wrapAdd(y, r), left, y, left, y);
}

void drawSquare(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawPolygon(dc, state, joinTheDots, x, y, squarePolygon);
}

void drawDiamond(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawPolygon(dc, state, joinTheDots, x, y, diamondPolygon);
}

void drawTriangle(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawPolygon(dc, state, joinTheDots, x, y, trianglePolygon);
}

void drawPyramid(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawPolygon(dc, state, joinTheDots, x, y, pyramidPolygon);
}

void drawStar4(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawPolygon(dc, state, joinTheDots, x, y, star4Polygon);
}


void drawStar6(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawTriangle(dc, state, joinTheDots, x, y);
    drawPyramid(dc, state, joinTheDots, x, y);
}

void drawStar8(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    drawSquare(dc, state, joinTheDots, x, y);
    drawDiamond(dc, state, joinTheDots, x, y);
}

void drawShape(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y)
{
    switch (state.shape) {
    case ShapeSquare: drawSquare(dc, state, joinTheDots, x, y); break;
    case ShapeTriangle: drawTriangle(dc, state, joinTheDots, x, y); break;
    case ShapeStar4: drawStar4(dc, state, joinTheDots, x, y); break;
    case ShapeDiamond: drawDiamond(dc, state, joinTheDots, x, y); break;
    case ShapePyramid: drawPyramid(dc, state, joinTheDots, x, y); break;
    case ShapeStar6: drawStar6(dc, state, joinTheDots, x, y); break;
    case ShapeStar8: drawStar8(dc, state, joinTheDots, x, y); break;
    default: drawCircle(dc, state, x, y); break;
    }
}

} // namespace lumetra
