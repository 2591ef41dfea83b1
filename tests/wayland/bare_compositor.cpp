// wayland_bare_compositor: a Wayland server that offers only the globals it is
// told to, for the saver's start errors:
//   wayland_bare_compositor SOCKET [compositor] [compositor3] [xdg] [shm] [shm-argb-only]...
// compositor gives wl_compositor at version 4 (compositor3 at 3), xdg an
// xdg_wm_base, shm a wl_shm with ARGB8888 and XRGB8888 (shm-argb-only with
// ARGB8888 alone). It answers no request: the saver must give up before it
// makes any. The socket is made in XDG_RUNTIME_DIR; it runs until killed.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <wayland-server.h>

#include "xdg-shell-server-protocol.h"

namespace {
void bindNothing(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    const wl_interface* interface = static_cast<const wl_interface*>(data);
    wl_resource_create(client, interface, static_cast<int>(version), id);
}

void bindShm(wl_client* client, void* data, std::uint32_t version, std::uint32_t id, bool xrgb)
{
    wl_resource* resource = wl_resource_create(client, &wl_shm_interface, static_cast<int>(version), id);
    (void)data;
    wl_shm_send_format(resource, WL_SHM_FORMAT_ARGB8888);
    if (xrgb)
        wl_shm_send_format(resource, WL_SHM_FORMAT_XRGB8888);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland_bare_compositor SOCKET [GLOBAL]...\n");
        return 2;
    }
    wl_display* display = wl_display_create();
    if (!display || wl_display_add_socket(display, argv[1]) != 0) {
        std::fprintf(stderr, "wayland_bare_compositor: cannot make the socket %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        if (std::strcmp(name, "compositor") == 0 || std::strcmp(name, "compositor3") == 0)
            wl_global_create(display, &wl_compositor_interface, name[10] == '3' ? 3 : 4,
                             const_cast<wl_interface*>(&wl_compositor_interface), bindNothing);
        else if (std::strcmp(name, "xdg") == 0)
            wl_global_create(display, &xdg_wm_base_interface, 1, const_cast<wl_interface*>(&xdg_wm_base_interface),
                             bindNothing);
        else if (std::strcmp(name, "shm") == 0)
            wl_global_create(display, &wl_shm_interface, 1, nullptr,
                             [](wl_client* c, void* d, std::uint32_t v, std::uint32_t id) { bindShm(c, d, v, id, true); });
        else if (std::strcmp(name, "shm-argb-only") == 0)
            wl_global_create(display, &wl_shm_interface, 1, nullptr,
                             [](wl_client* c, void* d, std::uint32_t v, std::uint32_t id) { bindShm(c, d, v, id, false); });
        else {
            std::fprintf(stderr, "wayland_bare_compositor: no such global %s\n", name);
            return 2;
        }
    }
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
