#pragma once
// The pixels of one Wayland surface: two wl_shm buffers of the surface's size
// in XRGB8888, which on a little-endian machine is the software surface's own
// word (bytes B, G, R, unused), so a rectangle goes from the surface to a
// buffer as rows copied word for word (the unused byte set, see copyRect).
//
// The compositor may read a buffer from its commit until it sends
// wl_buffer.release; nothing writes a buffer in that time. Each commit goes
// out in a buffer that is free: first brought up to date with every rectangle
// drawn since that buffer was last sent, then handed over with
// wl_surface.damage_buffer for exactly the rectangles drawn since the previous
// commit. When both are held, the damage waits for the next release.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/damage_list.h"

struct wl_buffer;
struct wl_shm;
struct wl_surface;

namespace lumetra {

class SoftwareSurface;

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr; // width x height words, mapped shared memory
    std::size_t bytes = 0;
    bool held = false;               // committed, not yet released by the compositor
    std::vector<DamageRect> stale;   // drawn since this buffer was last brought up to date
};

struct ShmBufferPair {
    ShmBuffer buffers[2];
    int width = 0;
    int height = 0;
    std::vector<DamageRect> unsent; // drawn since the last commit
    std::uint64_t commits = 0;
};

// Makes two buffers of width x height (both black, nothing unsent). False, with
// no buffer left, when the shared memory cannot be had.
bool openShmBuffers(ShmBufferPair& pair, wl_shm* shm, int width, int height);
// Destroys the buffers and unmaps their memory.
void closeShmBuffers(ShmBufferPair& pair);
// Notes rectangles drawn in the surface (clipped to the buffers' size).
void noteDamage(ShmBufferPair& pair, const std::vector<DamageRect>& rects);
// When something is unsent and a buffer is free: brings that buffer up to date
// from the surface, attaches it and damages exactly the unsent rectangles.
// The caller commits. Returns true when it attached a buffer.
bool attachDamage(ShmBufferPair& pair, const SoftwareSurface& surface, wl_surface* target);
// Copies one rectangle of the surface into a buffer of the same size, each
// word with its unused top byte set (0xFF).
void copyRect(const SoftwareSurface& surface, std::uint32_t* to, int width, const DamageRect& rect);
// Keeps a list of rectangles short: past this many, they become their
// bounding rectangle, which covers every pixel that they cover.
void boundRects(std::vector<DamageRect>& rects, std::size_t most);

} // namespace lumetra
