#pragma once
// The cycle's object drawn at one path point: a closed outline, or with
// "Connect Dots" the trails of its corners since the previous step.
#include "engine/platform.h"

namespace lumetra {

struct VertexPoint {
    int x = 0;
    int y = 0;
};

// The drawers' shared vertex slots; the two halves of a compound star use
// different slots so that neither overwrites the other.
extern VertexPoint vertices[8];
extern VertexPoint previousVertices[8];

void drawShape(Surface& dc, int x, int y);

void drawCircle(Surface& dc, int x, int y);
void drawSquare(Surface& dc, int x, int y);
void drawDiamond(Surface& dc, int x, int y);
void drawTriangle(Surface& dc, int x, int y);
void drawPyramid(Surface& dc, int x, int y);
void drawStar4(Surface& dc, int x, int y);
void drawStar6(Surface& dc, int x, int y);
void drawStar8(Surface& dc, int x, int y);

} // namespace lumetra
