#pragma once
// The presenter's requests of a tick (the clip, the shared put, the fill),
// written to the display's socket in one system call.
//
// Sent through libxcb, each flush would cost two: libxcb polls the socket
// before every write (for room to write, and for something to read, which it
// then reads), and what such a poll reads lands in libxcb's buffer, where
// neither the loop's wait on the socket nor Xlib's queue sees it, so that
// every flush had to be followed by a read through Xlib as well. Instead the
// writer takes the socket from XCB (xcb_take_socket), keeps its requests
// until the flush, writes them with one writev, and tells XCB how many went
// (xcb_writev with no bytes, which XCB takes as the count alone), so that
// the sequence numbers, and with them the errors that Xlib matches to the
// requests, stay as XCB and Xlib count them. Nothing reads the socket on
// the way.
//
// The socket stays with the writer from tick to tick until someone else
// (Xlib, for its own requests or to read; XCB, for a request of its own)
// asks for it back; the writer then writes what it holds first, so that the
// requests reach the server in the order they were made. A write that the
// socket takes only in part (its buffer full), or that fails, is handed to
// XCB to finish as it would have: waiting for room, or finding the
// connection gone and marking it so, which Xlib reports at its next call.
//
// XCB tells which reply belongs to which request from 16 bits of the
// sequence number and its own count, so at most 65,535 requests may go
// without one that is answered: the writer sends a GetInputFocus through
// XCB (its reply discarded) after every syncInterval requests of its own or
// seen go by.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumetra {

struct RequestWriter {
    xcb_connection_t* connection = nullptr;
    int socket = -1;
    std::uint8_t shmOpcode = 0;       // MIT-SHM's major opcode; 0 without the extension
    std::size_t longestRequest = 0;   // in bytes, as the server takes them without BIG-REQUESTS
    bool owned = false;               // XCB handed the socket over and has not asked for it back
    bool xcbMayHoldEvents = false;    // libxcb may have read events that only Xlib's read moves on
    std::uint64_t lastSequence = 0;   // the last request's number, as the writer left it
    std::uint64_t sinceSync = 0;      // requests since the writer last sent one that is answered
    std::vector<std::uint8_t> pending; // the requests not yet written
    std::uint64_t pendingRequests = 0;
};

// Requests after which one that is answered goes out; well below 65,535, so
// that other writers' requests in between have room.
constexpr std::uint64_t syncInterval = 16384;

// Sets the writer up for the connection; asks the server for MIT-SHM's
// opcode when withShm (one round trip, once).
void openRequestWriter(RequestWriter& writer, xcb_connection_t* connection, bool withShm);

// The most rectangles that one SetClipRectangles may carry.
std::size_t clipRectanglesPerRequest(const RequestWriter& writer);

// Each adds a request, taking the socket first; with the connection failed
// it adds nothing (the next write reports it).
void addFillRectangle(RequestWriter& writer, xcb_drawable_t drawable, xcb_gcontext_t gc, const xcb_rectangle_t& area);
void addClipRectangles(RequestWriter& writer, std::uint8_t ordering, xcb_gcontext_t gc, const xcb_rectangle_t* rects,
                       std::size_t count);
// The fields of a shared-memory put, as XCB's request record names them;
// the opcodes and the length are the writer's.
void addShmPut(RequestWriter& writer, xcb_shm_put_image_request_t put);

// Writes what was added (one writev), and an answered request when one is
// due. Returns true when the socket must now be read through Xlib: libxcb
// may hold events read on another writer's behalf (or on this one's, when it
// had to finish the write), or the connection failed, which Xlib's read
// reports.
bool writeRequests(RequestWriter& writer);

// Called right after Xlib wrote and read (XFlush): libxcb then holds no
// event that Xlib's queue lacks, and taking the socket back costs no call,
// so the writer has it again for the next tick without a read after it.
void takeSocketAfterXlibRead(RequestWriter& writer);

} // namespace lumetra
