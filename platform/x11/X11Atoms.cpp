/*
 * Interns the atoms named in KOVA_X11_ATOM_LIST, and on demand a screen's compositor selection
 * atom. Request only sends an intern request; Answer waits for its reply, frees any error, and
 * gives XCB_ATOM_NONE when there is no reply.
 */
#include "platform/x11/X11Atoms.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_intern_atom_cookie_t Request(xcb_connection_t* connection, const char* name) {
    // An only_if_exists of 0 makes the server create the atom if it is missing.
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

xcb_atom_t Answer(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, &error);
    std::free(error);
    // A failed request leaves its atom at XCB_ATOM_NONE.
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
}  // namespace

X11Atoms X11Atoms::Intern(xcb_connection_t* connection) {
    X11Atoms atoms;
    // All requests first, then all replies: one round trip for the lot.
#define KOVA_X11_ATOM_REQUEST(name) const xcb_intern_atom_cookie_t cookie_##name = Request(connection, #name);
    KOVA_X11_ATOM_LIST(KOVA_X11_ATOM_REQUEST)
#undef KOVA_X11_ATOM_REQUEST
#define KOVA_X11_ATOM_ANSWER(name) atoms.name = Answer(connection, cookie_##name);
    KOVA_X11_ATOM_LIST(KOVA_X11_ATOM_ANSWER)
#undef KOVA_X11_ATOM_ANSWER
    return atoms;
}

xcb_atom_t X11Atoms::CompositorSelection(xcb_connection_t* connection, int screen) {
    // Screen 0 gives _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    return Answer(connection, Request(connection, name.c_str()));
}
