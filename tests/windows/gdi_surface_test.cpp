// The engine drawing through the GDI surface into a memory bitmap, as the saver
// window's ticks do: the colours arrive in GDI's byte order, and every tick's pen
// is deleted within the tick, over many cycles of every shape and zoom.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "settings/record/choice_bits.h"
#include "engine/saver_engine.h"
#include "settings/record/saver_settings.h"
#include "hosts/windows/gdi_surface.h"

namespace lumetra {
namespace {

constexpr int bitmapWidth = 320, bitmapHeight = 240;

class MemoryBitmap : public testing::Test {
protected:
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = bitmapWidth;
        info.bmiHeader.biHeight = -bitmapHeight; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(dc && bitmap && bits);
        pixels = static_cast<std::uint32_t*>(bits);
        keptBitmap = SelectObject(dc, bitmap);
        black = CreateSolidBrush(RGB(0, 0, 0));
        for (int i = 0; i < bitmapWidth * bitmapHeight; ++i) pixels[i] = 0xCCCCCCCCu;
    }
    void TearDown() override
    {
        SelectObject(dc, keptBitmap);
        DeleteObject(bitmap);
        DeleteObject(black);
        DeleteDC(dc);
    }
    std::uint32_t pixelAt(int x, int y)
    {
        GdiFlush();
        return pixels[y * bitmapWidth + x] & 0xFFFFFFu;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ keptBitmap = nullptr;
    HBRUSH black = nullptr;
    std::uint32_t* pixels = nullptr;
};

TEST_F(MemoryBitmap, ColoursKeepRedInTheLowByteAndTheBackgroundIsTheBrush)
{
    GdiSurface surface(dc, black);
    surface.fillBackground(0, 0, 10, 10);
    surface.setPixel(3, 4, makeColour(10, 20, 30));
    surface.selectPen(makeColour(200, 100, 50));
    surface.moveTo(0, 8);
    surface.lineTo(5, 8);
    surface.releasePen();
    // A 32-bit DIB holds blue, green, red from the low byte up.
    EXPECT_EQ(pixelAt(3, 4), 0x0A141Eu);
    EXPECT_EQ(pixelAt(0, 8), 0xC86432u);
    EXPECT_EQ(pixelAt(5, 8), 0u) << "the end point of a line is left out";
    EXPECT_EQ(pixelAt(9, 9), 0u);
    EXPECT_EQ(pixelAt(10, 10), 0xCCCCCCu) << "the fill stops before right and bottom";
}

// Forwards to the GDI surface and checks, at each release, that the tick's pen
// is gone and the device context has its own pen back.
struct PenAudit final : Surface {
    PenAudit(GdiSurface& gdi, HGDIOBJ ownPen) : gdi(gdi), ownPen(ownPen) {}
    void selectPen(ColourRef colour) override
    {
        gdi.selectPen(colour);
        if (gdi.pen) ++pensMade;
    }
    void releasePen() override
    {
        HPEN pen = gdi.pen;
        gdi.releasePen();
        if (pen && GetObjectType(pen) != 0) ++pensLeft;
        if (GetCurrentObject(gdi.dc, OBJ_PEN) != ownPen) ++pensNotRestored;
    }
    void moveTo(int x, int y) override { gdi.moveTo(x, y); }
    void lineTo(int x, int y) override { gdi.lineTo(x, y); }
    void arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override { gdi.arc(l, t, r, b, xs, ys, xe, ye); }
    void setPixel(int x, int y, ColourRef colour) override { gdi.setPixel(x, y, colour); }
    void fillBackground(int l, int t, int r, int b) override { gdi.fillBackground(l, t, r, b); }

    GdiSurface& gdi;
    HGDIOBJ ownPen;
    long pensMade = 0, pensLeft = 0, pensNotRestored = 0;
};

struct QuietHost final : BlockingHost {
    TimerId startTimer(std::uint32_t) override { return 1; }
    void stopTimer() override {}
    bool sleep(std::uint32_t) override { return true; }
    void clearWindow(Surface& surface) override { SaverEngine::onEraseBackground(surface, bitmapWidth, bitmapHeight); }
};

TEST_F(MemoryBitmap, EveryTickDeletesItsPenOverManyCycles)
{
    SaverSettings settings;
    settings.endDelay = 0;
    settings.objectShape = ShapeAll;
    settings.objectRotation = RotateAll;
    settings.zoomOption = ZoomLow | ZoomMedium | ZoomHigh | ZoomVeryHigh | ZoomOnePhase | ZoomTwoPhase |
                          ZoomFourPhase | ZoomStartSmall | ZoomStartLarge;
    SaverEngine engine(settings);
    QuietHost host;
    engine.onCreate(host, 20261222);
    engine.onSize(bitmapWidth, bitmapHeight);
    const HGDIOBJ ownPen = GetCurrentObject(dc, OBJ_PEN);

    constexpr long cycles = 2000, ticks = cycles * 361;
    long made = 0, left = 0, notRestored = 0, strayPens = 0;
    for (long tick = 0; tick < ticks; ++tick) {
        GdiSurface gdi(dc, black);
        PenAudit audit(gdi, ownPen);
        engine.onTimer(host, audit);
        if (gdi.pen) ++strayPens;
        made += audit.pensMade;
        left += audit.pensLeft;
        notRestored += audit.pensNotRestored;
    }
    EXPECT_EQ(made, ticks) << "one pen per tick";
    EXPECT_EQ(left, 0) << "pens that outlived their tick";
    EXPECT_EQ(notRestored, 0);
    EXPECT_EQ(strayPens, 0);
    // The last cycle ended with a clear, and then nothing: the bitmap is black.
    EXPECT_EQ(pixelAt(bitmapWidth / 2, bitmapHeight / 2), 0u);
}

} // namespace

} // namespace lumetra
