/*
 * Shows the saver on the outputs of a Wayland compositor, each with a fullscreen surface, an
 * engine, a clock and a pair of buffers of its own. Two round trips learn the globals, a described
 * output gets its surface, and the first configure sizes its buffers and starts its engine. From
 * then on one loop runs the due ticks, sends what was drawn and waits for the display, a signal or
 * the next wake. Listeners reach the shared Session through their data pointer; whatever ends the
 * run only sets a flag there, and the teardown follows once the loop has returned.
 */
#include "hosts/wayland/wayland_saver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "engine/saver_engine.h"
#include "fractional-scale-v1-client-protocol.h"
#include "hosts/common/clocked_host.h"
#include "hosts/common/dismissal.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "hosts/live/monotonic_clock.h"
#include "hosts/live/termination_signals.h"
#include "surface/software_surface.h"
#include "hosts/wayland/shm_buffers.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace lumetra {
namespace {
// What a rectangle more costs, in pixels that would rather be copied: each
// rectangle is a row loop of its own and a damage request.
constexpr long rectangleCost = 256;

struct Session;

// One output and the saver's surface on it.
struct Output {
    Session* session = nullptr;
    std::uint32_t globalName = 0;
    std::uint32_t version = 0;
    wl_output* output = nullptr;
    std::string name;
    int scale = 1;
    int modeWidth = 0, modeHeight = 0;
    bool described = false; // its first done (or, before version 2, the first round trip)

    // Stays -1 for an output that never got a surface, and the observer is not told when such an
    // output goes.
    int index = -1;         // the k-th output met, once its surface is made
    std::uint32_t seed = 0;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;
    int fractional120 = 0;  // the compositor's preferred scale, 0 until it says
    // The size from the last toplevel configure, kept until the xdg_surface configure that
    // completes it. Zero leaves the choice to the client, and applySize then works it out from the
    // mode.
    int pendingWidth = 0, pendingHeight = 0;
    int logicalWidth = 0, logicalHeight = 0;
    // Set at the first xdg_surface configure. Before it, xdg-shell allows no buffer on the
    // surface, so a new scale is only noted until then.
    bool configured = false;
    // State is waiting for a wl_surface commit: a new size or scale, or an attached buffer.
    bool commitNeeded = false;

    ClockedHost host;
    SoftwareSurface pixels{0, 0};
    ShmBufferPair buffers;
    std::vector<DamageRect> damage; // kept from tick to tick, so that a tick allocates nothing
    bool started = false;
    std::uint64_t ticks = 0;

    Output(Session* session, const SaverSettings& settings) : session(session), host(settings, liveCatchUpNs) {}
};

struct Session {
    // Both references are to the caller's objects, which must outlive the session.
    const WaylandRun& run;
    const SaverSettings& settings;
    WaylandObserver* observer;

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalManager = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
    bool xrgb = false;
    // Until this holds, a described output is only marked, because making its surface needs the
    // compositor and the shell to be bound.
    bool globalsKnown = false;
    std::list<Output> outputs; // listeners hold their addresses
    int outputsMet = 0;

    // The surface the pointer last entered. A leave does not clear it, so that the next enter can
    // be compared with it.
    wl_surface* pointerSurface = nullptr;
    PointerWatch pointerWatch;
    wl_callback* stillSync = nullptr; // asked once every output stands still
    // The current standstill has been reported. A new surface, a started or resized one, or an
    // output that goes resets it, so that the observer is asked again later.
    bool stillSaid = false;
    // Keeps the message to one for the run, however many outputs there are.
    bool inhibitMissingSaid = false;

    bool ending = false;
    int status = waylandRunEnded;

    Session(const WaylandRun& run, const SaverSettings& settings, WaylandObserver* observer)
        : run(run), settings(settings), observer(observer)
    {
    }
};

// The first call wins: a later one changes neither the reason nor the status. It destroys nothing,
// because many callers are listener callbacks that are still working with the session's objects;
// the loop sees the flag and returns.
void end(Session& s, const char* reason, int status = waylandRunEnded)
{
    if (s.ending)
        return;
    s.ending = true;
    s.status = status;
    if (s.observer)
        s.observer->ended(reason);
}

// Scales are compared in 120ths, the unit of the fractional-scale protocol: 1.5 is 180 and an
// integer scale of 2 is 240. A fractional scale counts only with a viewport, which maps the buffer
// to the logical size.
int scale120Of(const Output& o)
{
    return o.fractional120 > 0 && o.viewport ? o.fractional120 : o.scale * 120;
}

// ---- the pixels -------------------------------------------------------------

void present(Output& o)
{
    // Before the first size there are neither buffers nor an engine to show.
    if (!o.started)
        return;
    o.pixels.takeDamageRects(o.damage, rectangleCost);
    // Noted even when both buffers are held. The rectangles then stay unsent and go out in a later
    // call, after the compositor's release has been dispatched.
    noteDamage(o.buffers, o.damage);
    if (attachDamage(o.buffers, o.pixels, o.surface))
        o.commitNeeded = true;
    // This may hold without a new buffer: a changed scale or viewport destination also takes
    // effect only with a commit.
    if (o.commitNeeded) {
        wl_surface_commit(o.surface);
        o.commitNeeded = false;
    }
}

// The buffers and the engine at this size in device pixels: the first size
// starts the engine as a new saver window starts, a later one is a change of
// the window's size.
bool sizeBuffers(Output& o, int width, int height)
{
    Session& s = *o.session;
    // The surface's own limit on a side, which the buffers must match.
    width = std::max(1, clampFramebufferSide(width));
    height = std::max(1, clampFramebufferSide(height));
    // A configure may change only the window's state and repeat its size. The buffers and the
    // figure are then kept, and the engine hears of no resize.
    if (o.started && width == o.buffers.width && height == o.buffers.height)
        return true;
    if (!openShmBuffers(o.buffers, s.shm, width, height)) {
        std::fprintf(stderr, "lumetra: not enough memory for a surface of %dx%d\n", width, height);
        return false;
    }
    const std::int64_t now = monotonicNs();
    // The surface takes its new size before the engine starts or resizes, because both calls below
    // are given it together with that size.
    o.pixels.resize(width, height);
    if (!o.started) {
        startClockedHost(o.host, o.pixels, width, height, o.seed, now);
        o.started = true;
        if (s.run.announceSeed)
            std::fprintf(stderr, "lumetra: seed %u on %s\n", o.seed, o.name.empty() ? "an output" : o.name.c_str());
        if (s.observer)
            s.observer->outputShown(o.index, o.name.c_str(), width, height, scale120Of(o), o.seed);
    } else {
        // The host's clock is first brought up to the present, so that the engine handles the
        // resize at the time it happens.
        o.host.nowNs = now;
        resizeSaverWindow(o.host.engine, o.host, o.pixels, width, height);
        if (s.observer)
            s.observer->outputResized(o.index, width, height, scale120Of(o));
    }
    s.stillSaid = false;
    return true;
}

// The logical size the compositor gave (or, when it left it to the client,
// the output's mode at its scale) and the buffer of device pixels behind it.
void applySize(Output& o)
{
    Session& s = *o.session;
    int logicalW = o.pendingWidth, logicalH = o.pendingHeight;
    const bool fractional = o.fractional120 > 0 && o.viewport;
    // A mode of 3840 x 2160 at scale 180 gives 3840 * 120 / 180 = 2560 by 1440, and the rounding
    // below leads back to 3840 x 2160. A mode not yet known is 0 and gives a side of 1.
    if (logicalW <= 0 || logicalH <= 0) {
        const int scale120 = fractional ? o.fractional120 : o.scale * 120;
        logicalW = std::max(1, o.modeWidth * 120 / scale120);
        logicalH = std::max(1, o.modeHeight * 120 / scale120);
    }
    int width, height;
    if (fractional) {
        // The protocol's rounding: half away from zero.
        width = static_cast<int>(std::lround(static_cast<double>(logicalW) * o.fractional120 / 120.0));
        height = static_cast<int>(std::lround(static_cast<double>(logicalH) * o.fractional120 / 120.0));
        wp_viewport_set_destination(o.viewport, logicalW, logicalH);
    } else {
        // Without a fractional scale the factor is whole: a logical 1280 x 720 at scale 2 gets a
        // buffer of 2560 x 1440, and the compositor is told to divide by 2.
        width = logicalW * o.scale;
        height = logicalH * o.scale;
        wl_surface_set_buffer_scale(o.surface, o.scale);
    }
    o.logicalWidth = logicalW;
    o.logicalHeight = logicalH;
    // Scale and destination are pending surface state, so present must commit them even when no
    // pixel has changed.
    o.commitNeeded = true;
    if (!sizeBuffers(o, width, height))
        end(s, "out of memory", waylandRunFailed);
}

// ---- the surface of an output ----------------------------------------------

void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    // Only stored here. xdg-shell sends this event first and closes the sequence with the
    // xdg_surface configure, where the size is applied.
    Output& o = *static_cast<Output*>(data);
    o.pendingWidth = width;
    o.pendingHeight = height;
}

void toplevelClose(void* data, xdg_toplevel*) { end(*static_cast<Output*>(data)->session, "closed"); }

// The shell is bound at version 1, and this event and the next belong to later versions; the
// entries only complete the listener.
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities};

// Ends a configure sequence. The acknowledgement has to go out before the commit that present
// makes, since that commit is the answer to this configure.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    Output& o = *static_cast<Output*>(data);
    xdg_surface_ack_configure(surface, serial);
    o.configured = true;
    applySize(o);
    present(o);
}

const xdg_surface_listener surfaceListener = {surfaceConfigure};

void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
{
    Output& o = *static_cast<Output*>(data);
    // Zero stands for no scale told yet, and a repeated scale would only redo the sizing.
    if (static_cast<int>(scale) == o.fractional120 || scale == 0)
        return;
    o.fractional120 = static_cast<int>(scale);
    // Before the first configure the scale is only noted; applySize picks it up when that
    // configure comes.
    if (o.configured) {
        applySize(o);
        present(o);
    }
}

const wp_fractional_scale_v1_listener fractionalListener = {preferredScale};

// Needs the compositor and the shell to be bound. No buffer is made here: the surface gets its
// size, its pixels and its engine from the first configure.
void makeSurface(Session& s, Output& o)
{
    // The count only grows, so an output that is unplugged and comes back gets a new index and
    // seed. A run's seed of 7 gives the first three outputs 7, 8 and 9.
    o.index = s.outputsMet++;
    o.seed = s.run.seed + static_cast<std::uint32_t>(o.index);
    o.surface = wl_compositor_create_surface(s.compositor);
    // A viewport only where the buffer's size may be a fractional scale of
    // the surface's.
    if (s.viewporter && s.fractionalManager)
        o.viewport = wp_viewporter_get_viewport(s.viewporter, o.surface);
    // Without a viewport the output stays with the integer scale that wl_output reports.
    if (o.viewport) {
        o.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(s.fractionalManager, o.surface);
        wp_fractional_scale_v1_add_listener(o.fractional, &fractionalListener, &o);
    }
    o.xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, o.surface);
    xdg_surface_add_listener(o.xdgSurface, &surfaceListener, &o);
    o.toplevel = xdg_surface_get_toplevel(o.xdgSurface);
    xdg_toplevel_add_listener(o.toplevel, &toplevelListener, &o);
    xdg_toplevel_set_title(o.toplevel, "Lumetra");
    xdg_toplevel_set_app_id(o.toplevel, "lumetra");
    xdg_toplevel_set_fullscreen(o.toplevel, o.output);
    if (s.run.keepAwake) {
        if (s.inhibitManager) {
            o.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(s.inhibitManager, o.surface);
        } else if (!s.inhibitMissingSaid) {
            std::fprintf(stderr, "lumetra: the compositor offers no idle inhibitor; --keep-awake does nothing\n");
            s.inhibitMissingSaid = true;
        }
    }
    // This commit carries no buffer. It asks the compositor for the first configure, without which
    // nothing would ever be drawn.
    wl_surface_commit(o.surface);
    s.stillSaid = false;
}

// Takes the surface down, but not the wl_output, which stays with the caller. It can be called for
// an output that has no surface, and called twice, since the pointers are tested here and cleared
// at the end.
void dropSurface(Session& s, Output& o)
{
    // The engine is told of the close only if it was started, and while its host still exists.
    if (o.started)
        o.host.engine.onClose(o.host);
    o.started = false;
    // Forgotten, so that the next enter is not taken for a crossing from a surface that no longer
    // exists.
    if (s.pointerSurface == o.surface && o.surface)
        s.pointerSurface = nullptr;
    if (o.inhibitor)
        zwp_idle_inhibitor_v1_destroy(o.inhibitor);
    // xdg-shell fixes this order: the toplevel goes before its xdg_surface, and that before the
    // wl_surface. The other way round is a protocol error.
    if (o.toplevel)
        xdg_toplevel_destroy(o.toplevel);
    if (o.xdgSurface)
        xdg_surface_destroy(o.xdgSurface);
    if (o.fractional)
        wp_fractional_scale_v1_destroy(o.fractional);
    if (o.viewport)
        wp_viewport_destroy(o.viewport);
    if (o.surface)
        wl_surface_destroy(o.surface);
    closeShmBuffers(o.buffers);
    o.inhibitor = nullptr;
    o.toplevel = nullptr;
    o.xdgSurface = nullptr;
    o.fractional = nullptr;
    o.viewport = nullptr;
    o.surface = nullptr;
}

// Runs at each done of an output and once more from learnGlobals. The first run with the globals
// known makes the surface; later ones take up a changed mode or scale. With a fractional scale in
// use a later run does nothing, because preferredScale brings the scale and a configure the size.
void describedOutput(Session& s, Output& o)
{
    const bool first = !o.described;
    o.described = true;
    if (s.ending || !s.globalsKnown)
        return;
    if (!o.surface) {
        makeSurface(s, o);
    } else if (!first && o.configured && !(o.fractional120 > 0 && o.viewport)) {
        // A new integer scale (or mode) for an output the saver is on.
        applySize(o);
        present(o);
    }
}

// ---- outputs ------------------------------------------------------------------

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t)
{
}

void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    Output& o = *static_cast<Output*>(data);
    // A compositor may also list modes that are not in use; those must not replace the current
    // size.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o.modeWidth = width;
        o.modeHeight = height;
    }
}

// Mode, scale and name arrive as separate events before this one. Acting only here keeps a
// half-updated output from being sized.
void outputDone(void* data, wl_output*)
{
    Output& o = *static_cast<Output*>(data);
    describedOutput(*o.session, o);
}

void outputScale(void* data, wl_output*, std::int32_t factor)
{
    // At least 1, because applySize divides and multiplies by it.
    static_cast<Output*>(data)->scale = std::max(1, static_cast<int>(factor));
}

void outputName(void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name ? name : ""; }
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale, outputName,
                                           outputDescription};

// ---- input --------------------------------------------------------------------

void keyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
// Keys already down on entering come in this event's array and are ignored, just as their release
// is.
void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    // Only a press: the release of a key held when the saver started is no touch.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        end(*static_cast<Session*>(data), "key");
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t)
{
}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener = {keyboardKeymap,    keyboardEnter, keyboardLeave, keyboardKey,
                                               keyboardModifiers, keyboardRepeat};

// Enter and motion both come through here. A wl_fixed_t counts in 256ths and only the whole part
// is judged: 2752 is 10.75 and goes in as 10.
void pointerAt(Session& s, wl_fixed_t x, wl_fixed_t y)
{
    if (s.pointerWatch.movedBeyondJitter(wl_fixed_to_int(x), wl_fixed_to_int(y)))
        end(s, "pointer");
}

void pointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y)
{
    Session& s = *static_cast<Session*>(data);
    // The cursor request must carry the serial of an enter, so it is made again at each one.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0); // no cursor over the figure
    // Coordinates are the surface's own: a pointer that comes into another
    // output's surface has crossed from one output to the next.
    if (s.pointerSurface && s.pointerSurface != surface && s.pointerWatch.known) {
        end(s, "pointer");
        return;
    }
    // Recorded only after the crossing test, which needs the surface entered before.
    s.pointerSurface = surface;
    if (s.observer && !s.pointerWatch.known)
        s.observer->input("pointer");
    pointerAt(s, x, y);
}
void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    pointerAt(*static_cast<Session*>(data), x, y);
}
void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        end(*static_cast<Session*>(data), "button");
}
void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t)
{
    end(*static_cast<Session*>(data), "wheel");
}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
// The compositor pairs this with an axis event for the same wheel step; whichever comes second
// finds the session already ending.
void pointerAxisDiscrete(void* data, wl_pointer*, std::uint32_t, std::int32_t)
{
    end(*static_cast<Session*>(data), "wheel");
}

// Filled by name from a zeroed struct, so it also builds with a libwayland whose listener has more
// entries. Those stay null, which holds because the seat is bound at version 5 at most and the
// compositor sends no later events. Binding a higher version would need handlers for them.
wl_pointer_listener makePointerListener()
{
    wl_pointer_listener listener{};
    listener.enter = pointerEnter;
    listener.leave = pointerLeave;
    listener.motion = pointerMotion;
    listener.button = pointerButton;
    listener.axis = pointerAxis;
    listener.frame = pointerFrame;
    listener.axis_source = pointerAxisSource;
    listener.axis_stop = pointerAxisStop;
    listener.axis_discrete = pointerAxisDiscrete;
    return listener;
}
const wl_pointer_listener pointerListener = makePointerListener();

void touchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t,
               wl_fixed_t)
{
    end(*static_cast<Session*>(data), "touch");
}
void touchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
void touchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void touchFrame(void*, wl_touch*) {}
void touchCancel(void*, wl_touch*) {}

// Built like the pointer's listener: entries for events after version 5 stay null and are not
// called.
wl_touch_listener makeTouchListener()
{
    wl_touch_listener listener{};
    listener.down = touchDown;
    listener.up = touchUp;
    listener.motion = touchMotion;
    listener.frame = touchFrame;
    listener.cancel = touchCancel;
    return listener;
}
const wl_touch_listener touchListener = makeTouchListener();

// Comes again whenever the seat's devices change. Each device is taken up once when it appears and
// destroyed when it goes, so a keyboard plugged in during the run can end the saver too.
void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    Session& s = *static_cast<Session*>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasKeyboard && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &keyboardListener, &s);
        if (s.observer)
            s.observer->input("keyboard");
    } else if (!hasKeyboard && s.keyboard) {
        wl_keyboard_destroy(s.keyboard);
        s.keyboard = nullptr;
    }
    if (hasPointer && !s.pointer) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &pointerListener, &s);
    } else if (!hasPointer && s.pointer) {
        wl_pointer_destroy(s.pointer);
        s.pointer = nullptr;
    }
    const bool hasTouch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
    if (hasTouch && !s.touch) {
        s.touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(s.touch, &touchListener, &s);
    } else if (!hasTouch && s.touch) {
        wl_touch_destroy(s.touch);
        s.touch = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

// ---- the registry ---------------------------------------------------------------

void shmFormat(void* data, wl_shm*, std::uint32_t format)
{
    // The compositor sends one event for each format; learnGlobals reads the result after its
    // second round trip.
    if (format == WL_SHM_FORMAT_XRGB8888)
        static_cast<Session*>(data)->xrgb = true;
}

const wl_shm_listener shmListener = {shmFormat};

// Without the answer the compositor may treat the saver as hung.
void wmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener wmBaseListener = {wmBasePing};

// Binds at the lower of the two versions: 6 offered and 4 wanted gives 4, and 3 offered gives 3.
// Asking for more than is offered is a protocol error, and a higher version than wanted would
// bring events that the listeners do not handle.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void registryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version)
{
    Session& s = *static_cast<Session*>(data);
    const std::string which = interface;
    // Version 4 brought wl_surface.damage_buffer, which attachDamage uses. An older compositor
    // global is passed over and later reported as missing. Of each global other than the outputs
    // only the first is bound.
    if (which == wl_compositor_interface.name && version >= 4 && !s.compositor) {
        s.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (which == wl_shm_interface.name && !s.shm) {
        s.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
        wl_shm_add_listener(s.shm, &shmListener, &s);
    } else if (which == xdg_wm_base_interface.name && !s.wmBase) {
        s.wmBase = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(s.wmBase, &wmBaseListener, &s);
    } else if (which == wl_seat_interface.name && !s.seat) {
        // One seat is bound; input from any further seat does not reach the saver.
        s.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(s.seat, &seatListener, &s);
    } else if (which == wp_viewporter_interface.name && !s.viewporter) {
        s.viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name && !s.fractionalManager) {
        s.fractionalManager = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (which == zwp_idle_inhibit_manager_v1_interface.name && !s.inhibitManager && s.run.keepAwake) {
        s.inhibitManager =
            bind<zwp_idle_inhibit_manager_v1>(registry, name, zwp_idle_inhibit_manager_v1_interface, version, 1);
    } else if (which == wl_output_interface.name) {
        // An output plugged in during the run comes through here as well. From version 2 on, its
        // first done then makes the surface.
        Output& o = s.outputs.emplace_back(&s, s.settings);
        o.globalName = name;
        o.version = std::min(version, 4u);
        o.output = bind<wl_output>(registry, name, wl_output_interface, version, 4);
        wl_output_add_listener(o.output, &outputListener, &o);
    }
}

void registryGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    Session& s = *static_cast<Session*>(data);
    for (auto it = s.outputs.begin(); it != s.outputs.end(); ++it) {
        if (it->globalName != name)
            continue;
        // Read before the erase, because the observer is told only once the output is gone.
        const int index = it->index;
        dropSurface(s, *it);
        // The release request exists from version 3 on. For an older output only the client's own
        // object can be destroyed.
        if (it->version >= 3)
            wl_output_release(it->output);
        else
            wl_output_destroy(it->output);
        s.outputs.erase(it);
        if (s.observer && index >= 0)
            s.observer->outputGone(index);
        s.stillSaid = false;
        // A compositor moves what stood on the output that went to another
        // one, which may hide the saver's surface there (sway shows the moved
        // workspace): each surface asks again for its own output.
        for (Output& other : s.outputs) {
            if (other.toplevel)
                xdg_toplevel_set_fullscreen(other.toplevel, other.output);
        }
        // The erase has ended the iterator's life, and a global's name belongs to one output, so
        // the search stops here.
        return;
    }
}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// ---- the loop -------------------------------------------------------------------

void sayConnectionLost(Session& s)
{
    // EPROTO means that the compositor rejected a request and named the object concerned; any
    // other code is reported as a lost connection. If the saver was already ending, end() keeps
    // the first reason and status.
    const int code = wl_display_get_error(s.display);
    if (code == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t error = wl_display_get_protocol_error(s.display, &interface, &id);
        std::fprintf(stderr, "lumetra: the Wayland compositor reported a protocol error (%s %u)\n",
                     interface ? interface->name : "unknown", error);
    } else {
        std::fprintf(stderr, "lumetra: the Wayland compositor went away\n");
    }
    end(s, "compositor gone", waylandRunFailed);
}

// The compositor answers a sync after it has handled the requests before it, so by now the last
// commits have reached it. Only then is the observer asked whether the run is to stop.
void stillDone(void* data, wl_callback* callback, std::uint32_t)
{
    Session& s = *static_cast<Session*>(data);
    wl_callback_destroy(callback);
    // Cleared, so that runOutputs can ask again after a later standstill.
    s.stillSync = nullptr;
    if (s.observer && !s.stillSaid) {
        s.stillSaid = true;
        if (s.observer->stopped())
            end(s, "tick limit");
    }
}

const wl_callback_listener stillListener = {stillDone};

// Without an observer nothing limits the ticks. The index and the count let an observer give each
// output a limit of its own.
std::uint64_t ticksLeft(Session& s, const Output& o)
{
    return s.observer ? s.observer->outputTicksLeft(o.index, o.ticks) : UINT64_MAX;
}

// The outputs' clocks: each hold that is over ends, the due ticks are drawn
// (as many as the observer allows), and what was drawn goes out. Returns the
// earliest time at which one of them has something to do, -1 for none.
std::int64_t runOutputs(Session& s)
{
    std::int64_t wake = -1;
    // With no output there is nothing that could stand still, and the loop waits for one to
    // appear.
    bool allStill = !s.outputs.empty();
    // One reading serves all outputs, so they are judged against the same moment.
    const std::int64_t now = monotonicNs();
    for (Output& o : s.outputs) {
        if (!o.started) {
            allStill = false;
            continue;
        }
        const std::uint64_t delivered = wakeClockedHost(o.host, o.pixels, now, ticksLeft(s, o));
        if (delivered != 0) {
            o.ticks += delivered;
            if (s.observer) {
                s.observer->outputTicked(o.index, o.ticks);
                // A hold stops the ticks, so only the last one delivered can have begun it.
                if (o.host.engine.holding())
                    s.observer->held(static_cast<std::uint64_t>((o.host.holdUntilNs - o.host.nowNs) /
                                                                nanosecondsPerMillisecond));
            }
        }
        // Done in each round, even without a tick, because a release may just have freed a buffer
        // for damage that was waiting.
        present(o);
        // Asked again, because the ticks just delivered may have used up the allowance.
        const bool mayTick = ticksLeft(s, o) > 0;
        // A hold counts even when no tick is left, so that its end still wakes the loop. An output
        // with neither a hold nor ticks left gives -1 and does not take part in the minimum. With
        // one output due at 40 and another at 25, the loop wakes at 25.
        const std::int64_t next = o.host.engine.holding() ? o.host.holdUntilNs : mayTick ? nextWakeNs(o.host) : -1;
        if (next >= 0 && (wake < 0 || next < wake))
            wake = next;
        // Unsent damage also counts as movement: the last figure has to be handed over before the
        // run can be called still.
        if (mayTick || o.host.engine.holding() || !o.buffers.unsent.empty())
            allStill = false;
    }
    // One sync at a time, and none once this standstill has been reported; otherwise each round
    // would send another and its answer would wake the loop again.
    if (allStill && s.observer && !s.stillSaid && !s.stillSync) {
        s.stillSync = wl_display_sync(s.display);
        wl_callback_add_listener(s.stillSync, &stillListener, &s);
    }
    return wake;
}

// Reads what the compositor sent, within one wait for the display, a signal
// or the next wake.
void waitForWork(Session& s, int signalFd, std::int64_t wakeNs)
{
    // Preparing fails while events are still queued, so they are dispatched until the queue is
    // empty. Once it succeeds, each way out must either read the events or cancel the read.
    while (wl_display_prepare_read(s.display) != 0) {
        if (wl_display_dispatch_pending(s.display) < 0) {
            sayConnectionLost(s);
            return;
        }
    }
    bool writeLeft = false;
    if (wl_display_flush(s.display) < 0) {
        // EAGAIN only means that the socket is full. The rest stays in libwayland's buffer, and
        // the poll below also waits for room to write; the next round flushes again.
        if (errno != EAGAIN) {
            wl_display_cancel_read(s.display);
            sayConnectionLost(s);
            return;
        }
        writeLeft = true;
    }
    pollfd fds[2] = {{wl_display_get_fd(s.display), static_cast<short>(POLLIN | (writeLeft ? POLLOUT : 0)), 0},
                     {signalFd, POLLIN, 0}};
    timespec timeout{};
    timespec* timeoutPointer = timeoutUntil(wakeNs, timeout);
    // With no signal descriptor, only the first entry is polled.
    const int ready = ppoll(fds, signalFd >= 0 ? 2 : 1, timeoutPointer, nullptr);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(s.display) < 0) {
            sayConnectionLost(s);
            return;
        }
    } else {
        // A timeout, a signal or mere room to write leaves nothing to read, but the prepared read
        // must still be given up.
        wl_display_cancel_read(s.display);
    }
    // Emptied, or the next poll would return at once. The signal itself is looked up by runLoop
    // through terminationSignal().
    if (ready > 0 && signalFd >= 0 && (fds[1].revents & POLLIN))
        drainTerminationPipe();
    // Reading only queues the events; the listeners run here, and may draw, resize or end the
    // session.
    if (wl_display_dispatch_pending(s.display) < 0)
        sayConnectionLost(s);
}

void runLoop(Session& s, int signalFd)
{
    for (;;) {
        // Checked at the top of each round, so a signal that cut the wait short is seen before
        // anything more is drawn.
        if (terminationSignal() != 0)
            end(s, "signal");
        if (s.ending)
            return;
        const std::int64_t wake = runOutputs(s);
        if (s.ending)
            return;
        waitForWork(s, signalFd, wake);
    }
}

// ---- start and end -------------------------------------------------------------

bool connect(Session& s)
{
    // With no name given, libwayland looks for the display in the environment. The messages below
    // tell a display that cannot be reached from a variable that is unset or empty.
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        if (name && *name)
            std::fprintf(stderr, "lumetra: cannot connect to the Wayland display %s\n", name);
        else
            std::fprintf(stderr, "lumetra: no Wayland display: WAYLAND_DISPLAY is not set\n");
        return false;
    }
    return true;
}

// The globals, then what they say of themselves (the formats, the outputs).
// Returns the exit status for a compositor that lacks what the saver needs,
// or -1 when all is there.
int learnGlobals(Session& s)
{
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &registryListener, &s);
    // The first round trip brings the globals, and registryGlobal binds them as they come. The
    // second brings the first events of the bound objects: the shm formats and the outputs' modes,
    // scales and dones.
    if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) {
        sayConnectionLost(s);
        return waylandRunFailed;
    }
    // Only what the saver cannot do without is tested, and the first one lacking is named. Without
    // the viewporter or the fractional-scale manager it runs with integer scales.
    const char* missing = !s.compositor ? "wl_compositor (version 4 or later)"
                          : !s.wmBase   ? "xdg_wm_base (xdg-shell)"
                          : !s.shm      ? "wl_shm (shared-memory buffers)"
                          : !s.xrgb     ? "XRGB8888 shared-memory buffers"
                                        : nullptr;
    if (missing) {
        std::fprintf(stderr, "lumetra: the Wayland compositor offers no %s\n", missing);
        return waylandRunFailed;
    }
    // Set before the loop below, because describedOutput makes no surface until it holds.
    s.globalsKnown = true;
    // Outputs described before the globals were known, and those of version 1,
    // which say no done, get their surfaces now.
    for (Output& o : s.outputs) {
        if (o.described || o.version < 2)
            describedOutput(s, o);
    }
    return -1;
}

void closeSession(Session& s)
{
    // If the connection was refused, nothing was made and there is nothing to destroy.
    if (!s.display)
        return;
    // The surfaces go before the globals they were made from; xdg_wm_base in particular must
    // outlive its xdg_surfaces.
    for (Output& o : s.outputs) {
        dropSurface(s, o);
        if (o.output)
            o.version >= 3 ? wl_output_release(o.output) : wl_output_destroy(o.output);
    }
    s.outputs.clear();
    // A sync that was never answered still belongs to the session, since stillDone did not run to
    // destroy it.
    if (s.stillSync)
        wl_callback_destroy(s.stillSync);
    if (s.keyboard)
        wl_keyboard_destroy(s.keyboard);
    if (s.pointer)
        wl_pointer_destroy(s.pointer);
    if (s.touch)
        wl_touch_destroy(s.touch);
    if (s.seat)
        wl_seat_destroy(s.seat);
    if (s.inhibitManager)
        zwp_idle_inhibit_manager_v1_destroy(s.inhibitManager);
    if (s.fractionalManager)
        wp_fractional_scale_manager_v1_destroy(s.fractionalManager);
    if (s.viewporter)
        wp_viewporter_destroy(s.viewporter);
    if (s.wmBase)
        xdg_wm_base_destroy(s.wmBase);
    if (s.shm)
        wl_shm_destroy(s.shm);
    if (s.compositor)
        wl_compositor_destroy(s.compositor);
    if (s.registry)
        wl_registry_destroy(s.registry);
    // Never waits: a stopped compositor leaves the requests unsent.
    wl_display_flush(s.display);
    // Last of all, because the objects destroyed above still use the display's connection.
    wl_display_disconnect(s.display);
    s.display = nullptr;
}

int runSession(Session& s)
{
    // A status of its own tells the caller that no session began, apart from a run that failed
    // once connected.
    if (!connect(s))
        return waylandStartRefused;
    const int signalFd = watchTerminationSignals();
    const int refused = learnGlobals(s);
    // learnGlobals gives -1 when the run can go on. On a refusal the connection stays open, and
    // the caller's closeSession closes it.
    if (refused >= 0)
        return refused;
    runLoop(s, signalFd);
    return s.status;
}
} // namespace

int runWaylandSaver(const WaylandRun& run, const SaverSettings& settings, WaylandObserver* observer)
{
    int status = waylandRunFailed;
    {
        // The inner scope destroys the session, with its outputs and engines, before the call
        // below, which may end the process.
        Session s(run, settings, observer);
        // Caught here, so that closeSession also runs when memory gives out partway, with whatever
        // had been made by then.
        try {
            status = runSession(s);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "lumetra: not enough memory; the saver ends\n");
            status = waylandRunFailed;
        }
        closeSession(s);
    }
    // A saver told to end by a signal ends by it, once the surfaces and the
    // connection are closed.
    endBySignalIfRequested();
    return status;
}

} // namespace lumetra
