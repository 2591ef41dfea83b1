#include "hosts/x11/request_writer.h"

#include <xcb/xcbext.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumetra {
namespace {
static_assert(sizeof(xcb_set_clip_rectangles_request_t) == 12 && sizeof(xcb_rectangle_t) == 8 &&
                  sizeof(xcb_poly_fill_rectangle_request_t) == 12 && sizeof(xcb_shm_put_image_request_t) == 40,
              "XCB's request records are the requests as the server reads them");

// Adds one whole request, its fixed part and what follows it: should the
// memory for it fail, nothing of it is added, so that what is held stays
// whole requests.
template <typename Record>
void append(RequestWriter& w, const Record& record, const void* rest = nullptr, std::size_t restBytes = 0)
{
    const std::size_t at = w.pending.size();
    w.pending.resize(at + sizeof record + restBytes);
    std::memcpy(w.pending.data() + at, &record, sizeof record);
    if (restBytes != 0)
        std::memcpy(w.pending.data() + at + sizeof record, rest, restBytes);
    ++w.pendingRequests;
}

// Writes the requests held, with one writev when the socket takes them all.
// What it does not take, or a failed write, goes to XCB, which waits for room
// (and may read the socket meanwhile) or marks the connection gone.
void writePending(RequestWriter& w)
{
    if (w.pendingRequests == 0)
        return;
    if (xcb_connection_has_error(w.connection)) {
        // Gone: nothing more reaches the server, and Xlib's next read says so.
        w.pending.clear();
        w.pendingRequests = 0;
        w.xcbMayHoldEvents = true;
        return;
    }
    const std::size_t total = w.pending.size();
    iovec whole{w.pending.data(), total};
    ssize_t written;
    do
        written = writev(w.socket, &whole, 1);
    while (written < 0 && errno == EINTR);
    const std::size_t done = written > 0 ? static_cast<std::size_t>(written) : 0;
    if (done == total) {
        xcb_writev(w.connection, nullptr, 0, w.pendingRequests);
    } else {
        iovec rest{w.pending.data() + done, total - done};
        xcb_writev(w.connection, &rest, 1, w.pendingRequests);
        w.xcbMayHoldEvents = true;
    }
    w.lastSequence += w.pendingRequests;
    w.sinceSync += w.pendingRequests;
    w.pending.clear();
    w.pendingRequests = 0;
}

// XCB wants the socket back, for a request of its own or of Xlib's: what the
// writer holds goes first.
void giveSocketBack(void* closure)
{
    auto& w = *static_cast<RequestWriter*>(closure);
    w.owned = false;
    writePending(w);
}

// Taking the socket writes what Xlib and XCB hold, which may read it: when
// others wrote since (mayHaveRead), libxcb may hold events.
bool takeSocket(RequestWriter& w, bool mayHaveRead = true)
{
    if (w.owned)
        return true;
    std::uint64_t sent = 0;
    if (!xcb_take_socket(w.connection, giveSocketBack, &w, 0, &sent)) {
        w.xcbMayHoldEvents = true;
        return false;
    }
    w.owned = true;
    if (sent != w.lastSequence) {
        w.xcbMayHoldEvents = w.xcbMayHoldEvents || mayHaveRead;
        w.sinceSync += sent - w.lastSequence;
        w.lastSequence = sent;
    }
    return true;
}

std::uint16_t lengthOf(std::size_t bytes) { return static_cast<std::uint16_t>(bytes / 4); }
} // namespace

void openRequestWriter(RequestWriter& w, xcb_connection_t* connection, bool withShm)
{
    w = RequestWriter{};
    w.connection = connection;
    w.socket = xcb_get_file_descriptor(connection);
    if (const xcb_setup_t* setup = xcb_get_setup(connection))
        w.longestRequest = static_cast<std::size_t>(setup->maximum_request_length) * 4;
    if (withShm) {
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
        if (shm && shm->present)
            w.shmOpcode = shm->major_opcode;
        // The query's reply may have come with events.
        w.xcbMayHoldEvents = true;
    }
}

std::size_t clipRectanglesPerRequest(const RequestWriter& w)
{
    // A request at most some 64 KB, well within what every server takes;
    // the protocol's least is 16 KB.
    constexpr std::size_t most = 8192;
    const std::size_t room = w.longestRequest > sizeof(xcb_set_clip_rectangles_request_t)
                                 ? (w.longestRequest - sizeof(xcb_set_clip_rectangles_request_t)) / sizeof(xcb_rectangle_t)
                                 : 0;
    return std::max<std::size_t>(1, std::min(most, room));
}

void addFillRectangle(RequestWriter& w, xcb_drawable_t drawable, xcb_gcontext_t gc, const xcb_rectangle_t& area)
{
    if (!takeSocket(w))
        return;
    xcb_poly_fill_rectangle_request_t request{};
    request.major_opcode = XCB_POLY_FILL_RECTANGLE;
    request.length = lengthOf(sizeof request + sizeof area);
    request.drawable = drawable;
    request.gc = gc;
    append(w, request, &area, sizeof area);
}

void addClipRectangles(RequestWriter& w, std::uint8_t ordering, xcb_gcontext_t gc, const xcb_rectangle_t* rects,
                       std::size_t count)
{
    if (!takeSocket(w))
        return;
    xcb_set_clip_rectangles_request_t request{};
    request.major_opcode = XCB_SET_CLIP_RECTANGLES;
    request.ordering = ordering;
    request.length = lengthOf(sizeof request + count * sizeof *rects);
    request.gc = gc;
    append(w, request, rects, count * sizeof *rects);
}

void addShmPut(RequestWriter& w, xcb_shm_put_image_request_t put)
{
    if (!takeSocket(w))
        return;
    put.major_opcode = w.shmOpcode;
    put.minor_opcode = XCB_SHM_PUT_IMAGE;
    put.length = lengthOf(sizeof put);
    append(w, put);
}

bool writeRequests(RequestWriter& w)
{
    writePending(w);
    if (w.sinceSync >= syncInterval) {
        // Through XCB, which takes the socket back for it and counts on the
        // reply; nobody waits for it.
        xcb_discard_reply(w.connection, xcb_get_input_focus(w.connection).sequence);
        xcb_flush(w.connection);
        w.sinceSync = 0;
        w.xcbMayHoldEvents = true;
    }
    if (xcb_connection_has_error(w.connection))
        w.xcbMayHoldEvents = true;
    const bool readNeeded = w.xcbMayHoldEvents;
    w.xcbMayHoldEvents = false;
    return readNeeded;
}

void takeSocketAfterXlibRead(RequestWriter& w)
{
    w.xcbMayHoldEvents = false;
    takeSocket(w, false);
}

} // namespace lumetra
