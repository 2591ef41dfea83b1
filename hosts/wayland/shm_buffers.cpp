/*
 * Keeps two shared-memory buffers up to date with a software surface and attaches one that is free
 * to a Wayland surface. Each drawn rectangle is noted once for the next commit and once for each
 * buffer, because a buffer that sat out a commit lacks that commit's pixels too. Attaching marks a
 * buffer held, and only the compositor's release event clears the mark, so the display's events
 * must be dispatched for a buffer to come free.
 */
#include "hosts/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <wayland-client.h>

#include "surface/software_surface.h"

namespace lumetra {
namespace {
// More rectangles than this, in a buffer's stale list or a commit's damage,
// are sent as their bounding rectangle.
constexpr std::size_t mostRects = 64;

// XRGB8888's top byte is unused, and the surface leaves it 0; weston's
// renderer reads it as alpha all the same (a figure composited as black), so
// every pixel goes out with it set.
constexpr std::uint32_t opaqueByte = 0xFF000000u;

bool makeBuffer(ShmBuffer& buffer, wl_shm* shm, int width, int height)
{
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    // The protocol carries the pool's size as a signed 32-bit number, hence the upper limit. A
    // buffer of 3840 x 2160 takes 15360 * 2160 = 33177600 bytes.
    if (bytes == 0 || bytes > static_cast<std::size_t>(INT32_MAX))
        return false;
    const int fd = memfd_create("lumetra-shm", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    // The mapping is shared, so that what is written here shows through the descriptor sent to the
    // compositor.
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                              WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory; neither the pool nor the descriptor is needed again.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer.pixels = static_cast<std::uint32_t*>(map);
    buffer.bytes = bytes;
    buffer.held = false;
    buffer.stale.clear();
    static const wl_buffer_listener listener = {
        [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held = false; },
    };
    // The listener keeps this ShmBuffer's address, so the struct must not move while its wl_buffer
    // lives.
    wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
    return true;
}

void dropBuffer(ShmBuffer& buffer)
{
    if (buffer.buffer)
        wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels)
        munmap(buffer.pixels, buffer.bytes);
    // Back to the empty state, so that dropping a buffer twice does no harm.
    buffer = ShmBuffer{};
}

DamageRect clipped(const DamageRect& r, int width, int height)
{
    return DamageRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}
} // namespace

bool openShmBuffers(ShmBufferPair& pair, wl_shm* shm, int width, int height)
{
    closeShmBuffers(pair);
    for (ShmBuffer& buffer : pair.buffers) {
        if (!makeBuffer(buffer, shm, width, height)) {
            closeShmBuffers(pair);
            return false;
        }
    }
    pair.width = width;
    pair.height = height;
    return true;
}

void closeShmBuffers(ShmBufferPair& pair)
{
    for (ShmBuffer& buffer : pair.buffers)
        dropBuffer(buffer);
    // The commits count is left as it is and runs on over a change of size.
    pair.width = pair.height = 0;
    pair.unsent.clear();
}

void boundRects(std::vector<DamageRect>& rects, std::size_t most)
{
    if (rects.size() <= most)
        return;
    DamageRect bound = rects.front();
    for (const DamageRect& r : rects) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    // For example, 0,0 to 10,10 and 90,90 to 100,100 become the one rectangle 0,0 to 100,100.
    rects.assign(1, bound);
}

void noteDamage(ShmBufferPair& pair, const std::vector<DamageRect>& rects)
{
    for (const DamageRect& drawn : rects) {
        const DamageRect r = clipped(drawn, pair.width, pair.height);
        // A rectangle wholly outside comes out of the clipping inverted: left 900 and right 950 at
        // width 800 give 900 to 800.
        if (r.empty())
            continue;
        pair.unsent.push_back(r);
        for (ShmBuffer& buffer : pair.buffers)
            buffer.stale.push_back(r);
    }
    boundRects(pair.unsent, mostRects);
    for (ShmBuffer& buffer : pair.buffers)
        boundRects(buffer.stale, mostRects);
}

void copyRect(const SoftwareSurface& surface, std::uint32_t* to, int width, const DamageRect& rect)
{
    const std::uint32_t* from = surface.pixels();
    if (!from || surface.width() != width)
        return;
    const std::size_t count = static_cast<std::size_t>(rect.right - rect.left);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(rect.left);
        const std::uint32_t* source = from + at;
        std::uint32_t* target = to + at;
        for (std::size_t i = 0; i < count; ++i)
            target[i] = source[i] | opaqueByte;
    }
}

bool attachDamage(ShmBufferPair& pair, const SoftwareSurface& surface, wl_surface* target)
{
    // On a size mismatch the row offsets would not agree. The unsent list is kept, so a later call
    // can still send it.
    if (pair.unsent.empty() || surface.width() != pair.width || surface.height() != pair.height)
        return false;
    ShmBuffer* free = nullptr;
    for (ShmBuffer& buffer : pair.buffers) {
        if (buffer.buffer && !buffer.held) {
            free = &buffer;
            break;
        }
    }
    if (!free)
        return false;
    // Copied and damaged rectangles may differ. If A went out in the first buffer and B is drawn
    // while that one is held, the second buffer copies A and B, but only B is damaged, since the
    // compositor already shows A.
    for (const DamageRect& r : free->stale)
        copyRect(surface, free->pixels, pair.width, r);
    free->stale.clear();
    wl_surface_attach(target, free->buffer, 0, 0);
    for (const DamageRect& r : pair.unsent)
        wl_surface_damage_buffer(target, r.left, r.top, r.right - r.left, r.bottom - r.top);
    pair.unsent.clear();
    free->held = true;
    ++pair.commits;
    return true;
}

} // namespace lumetra
