/*
 * Opens its own xcb connection in the constructor and keeps the chosen screen's root window, which
 * every later query and helper uses; if connecting fails c_ stays null and Connected() reports it.
 * Reads are blocking request and reply pairs: each interns the property name through Atom, asks
 * the server, copies the answer into standard or Qt containers and frees the reply. Writes change
 * properties, create windows or send events on the same connection and flush at once, so the
 * server has them before the caller starts waiting. WaitUntil polls a predicate while pumping Qt
 * events, letting a test wait for the window manager to react.
 */
#include "tests/x11/XObserver.h"

#include <xcb/randr.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

XObserver::XObserver() {
    int screen = 0;
    // With a null display name xcb reads DISPLAY and writes the default screen number into screen.
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // A failed connect still returns a connection object in an error state, which has to be
    // disconnected.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the roots iterator forward to the screen number xcb_connect reported.
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    c_ = c;
    root_ = it.data->root;
    screen_ = screen;
}

XObserver::~XObserver() {
    if (c_) xcb_disconnect(c_);
}

// only_if_exists is 0, so the server creates the atom if it does not know the name yet; a failed
// reply gives XCB_ATOM_NONE. Each call is a full round trip, and every helper below interns its
// name again.
xcb_atom_t XObserver::Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

QString XObserver::AtomName(xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr);
    if (!r) return {};
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
    std::free(r);
    return name;
}

// Reads from offset 0 up to 4096 32-bit units. Only format-32 data is returned; a missing
// property, a type mismatch or 8- and 16-bit data all give an empty vector. Passing e keeps an
// error, such as one for a destroyed window, out of the event queue; it is then discarded.
std::vector<uint32_t> XObserver::Property(xcb_window_t window, const char* name, xcb_atom_t type) {
    std::vector<uint32_t> values;
    xcb_generic_error_t* e = nullptr;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), type, 0, 4096), &e);
    std::free(e);
    if (!r) return values;
    if (r->format == 32) {
        const auto* d = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // The value length is in bytes, so three CARDINALs arrive as 12 bytes and become 3 values.
        values.assign(d, d + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

std::vector<QString> XObserver::AtomNames(xcb_window_t window, const char* name) {
    std::vector<QString> names;
    // One GetAtomName round trip per atom; an atom with no reply yields an empty string.
    for (uint32_t a : Property(window, name, XCB_ATOM_ATOM)) names.push_back(AtomName(a));
    return names;
}

std::vector<QString> XObserver::Strings(xcb_window_t window, const char* name) {
    std::vector<QString> strings;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), XCB_ATOM_ANY, 0, 4096), nullptr);
    if (!r) return strings;
    if (r->format == 8) {
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        // WM_CLASS "xterm\0XTerm\0" splits into "xterm", "XTerm" and a trailing empty part, which
        // the next line drops.
        for (const QByteArray& part : bytes.split('\0')) strings.push_back(QString::fromUtf8(part));
        if (!strings.empty() && strings.back().isEmpty()) strings.pop_back();
    }
    std::free(r);
    return strings;
}

bool XObserver::HasState(xcb_window_t window, const char* state) {
    for (const QString& s : AtomNames(window, "_NET_WM_STATE"))
        if (s == QLatin1String(state)) return true;
    return false;
}

uint32_t XObserver::CurrentDesktop() {
    const std::vector<uint32_t> v = Property(root_, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    // A root window without the property counts as desktop 0.
    return v.empty() ? 0 : v[0];
}

PixelRect XObserver::WorkArea() {
    const std::vector<uint32_t> t = Property(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    // _NET_WORKAREA holds x, y, width, height for each desktop in turn. The desktop number is
    // widened before the multiply; desktop 1 reads t[4..7].
    const size_t at = size_t{CurrentDesktop()} * 4;
    if (t.size() < at + 4) return {};
    // Width and height become right and bottom: 0, 30, 1920, 1050 gives (0, 30, 1920, 1080). Too
    // few values gave a default PixelRect above.
    return PixelRect{int32_t(t[at]), int32_t(t[at + 1]), int32_t(t[at] + t[at + 2]), int32_t(t[at + 1] + t[at + 3])};
}

std::vector<xcb_window_t> XObserver::ClientList() { return Property(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW); }
std::vector<xcb_window_t> XObserver::Stacking() {
    return Property(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
}

// Size comes from GetGeometry, but its x and y are relative to the parent, which under a
// reparenting window manager is the frame; the origin is therefore translated into root
// coordinates. Origin (100, 50) with 640x480 gives (100, 50, 740, 530). The border width is not
// counted.
std::optional<PixelRect> XObserver::Geometry(xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (!g) return std::nullopt;
    const int w = g->width, h = g->height;
    std::free(g);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    if (!t) return std::nullopt;
    PixelRect r{t->dst_x, t->dst_y, t->dst_x + w, t->dst_y + h};
    std::free(t);
    return r;
}

bool XObserver::Managed(xcb_window_t window) {
    const std::vector<xcb_window_t> list = ClientList();
    // The client list is read afresh on every call.
    return std::find(list.begin(), list.end(), window) != list.end() && Viewable(window);
}

// Asks for every plane in Z-pixmap format. The image is kept only at depth 24 or 32 with exactly 4
// bytes per pixel and no row padding; a 10x5 rect must return 200 bytes, otherwise the result is a
// null image.
QImage XObserver::Pixels(xcb_window_t window, const QRect& rect) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c_,
                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(rect.x()),
                                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                                          static_cast<uint16_t>(rect.height()), ~0u),
                            nullptr);
    if (!reply) return {};
    QImage pixels;
    const size_t bytes = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
    if ((reply->depth == 24 || reply->depth == 32) && static_cast<size_t>(xcb_get_image_data_length(reply)) == bytes) {
        // copy() detaches the image from the reply buffer, which is freed below.
        pixels = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32)
                     .copy();
        // A depth-24 server leaves the top byte of each word as it likes.
        for (int y = 0; y < pixels.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            // Forces the alpha byte so every pixel is opaque.
            for (int x = 0; x < pixels.width(); ++x) line[x] |= 0xFF000000u;
        }
    }
    std::free(reply);
    return pixels;
}

std::optional<PixelRect> XObserver::FrameGeometry(xcb_window_t window) {
    std::optional<PixelRect> g = Geometry(window);
    if (!g) return g;
    // _NET_FRAME_EXTENTS is ordered left, right, top, bottom: extents 2, 2, 24, 2 turn (100, 50,
    // 740, 530) into (98, 26, 742, 532). Without the property the client geometry is returned
    // unchanged.
    const std::vector<uint32_t> e = Property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (e.size() >= 4) {
        g->Left -= int32_t(e[0]);
        g->Right += int32_t(e[1]);
        g->Top -= int32_t(e[2]);
        g->Bottom += int32_t(e[3]);
    }
    return g;
}

bool XObserver::Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    // Viewable means the window and all its ancestors are mapped; no reply counts as not viewable.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

bool XObserver::Iconic(xcb_window_t window) {
    const std::vector<uint32_t> s = Property(window, "WM_STATE", Atom("WM_STATE"));
    // WM_STATE's first word is the ICCCM state, where 3 is IconicState.
    return (!s.empty() && s[0] == 3) || HasState(window, "_NET_WM_STATE_HIDDEN");
}

void XObserver::SendToRoot(xcb_window_t window, const char* type, std::vector<uint32_t> data) {
    // xcb_send_event sends a fixed 32-byte event, so it is built in a zeroed buffer of that size.
    char buffer[32] = {};
    auto* ev = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    ev->response_type = XCB_CLIENT_MESSAGE;
    ev->format = 32;
    ev->window = window;
    ev->type = Atom(type);
    // Pads with zeros, or cuts, to the five 32-bit words a client message carries.
    data.resize(5);
    for (int i = 0; i < 5; ++i) ev->data.data32[i] = data[i];
    // EWMH requests to the root have to be sent with this mask so the window manager receives
    // them.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buffer);
    xcb_flush(c_);
}

void XObserver::SetRootAtoms(const char* property, const std::vector<xcb_atom_t>& atoms) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, Atom(property), XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c_);
}

// Position and size are narrowed to X's 16-bit fields.
xcb_window_t XObserver::CreatePanel(const PixelRect& rect, const std::vector<uint32_t>& strut) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(rect.Left), int16_t(rect.Top),
                      uint16_t(rect.Right - rect.Left), uint16_t(rect.Bottom - rect.Top), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    // The dock type is set before mapping, so the window manager already sees it when it handles
    // the map.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // An empty strut writes no strut property at all.
    if (!strut.empty()) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(strut.size()), strut.data());
    }
    xcb_map_window(c_, w);
    xcb_flush(c_);
    return w;
}

void XObserver::SetWindows(xcb_window_t window, const char* property, const std::vector<xcb_window_t>& windows) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, Atom(property), XCB_ATOM_WINDOW, 32,
                        uint32_t(windows.size()), windows.data());
    xcb_flush(c_);
}

void XObserver::SetCardinals(xcb_window_t window, const char* property, const std::vector<uint32_t>& values) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, Atom(property), XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.data());
    xcb_flush(c_);
}

void XObserver::SetText(xcb_window_t window, const char* property, const QByteArray& utf8) {
    // Format 8 with the byte count, without a trailing NUL.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, Atom(property), Atom("UTF8_STRING"), 8,
                        uint32_t(utf8.size()), utf8.constData());
    xcb_flush(c_);
}

void XObserver::DeleteProperty(xcb_window_t window, const char* property) {
    xcb_delete_property(c_, window, Atom(property));
    xcb_flush(c_);
}

xcb_window_t XObserver::CreateDockApp(uint16_t size) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, size, size, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // WM_HINTS with StateHint set and the initial state withdrawn.
    const uint32_t hints[9] = {2, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_map_window(c_, w);
    xcb_flush(c_);
    return w;
}

void XObserver::SetMonitor(const char* name, const PixelRect& rect, bool primary, bool takeOutput) {
    // Announces RandR 1.5 before the monitor requests below; the reply is discarded.
    std::free(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
    xcb_randr_output_t output = XCB_NONE;
    if (takeOutput) {
        xcb_randr_get_screen_resources_current_reply_t* res = xcb_randr_get_screen_resources_current_reply(
            c_, xcb_randr_get_screen_resources_current(c_, root_), nullptr);
        // Takes the first output of the current resources, without asking the server to probe
        // outputs again.
        if (res && xcb_randr_get_screen_resources_current_outputs_length(res) > 0)
            output = xcb_randr_get_screen_resources_current_outputs(res)[0];
        std::free(res);
    }
    // The monitor record is followed by its outputs.
    struct {
        xcb_randr_monitor_info_t info;
        xcb_randr_output_t output;
    } m{};
    m.info.name = Atom(name);
    m.info.primary = primary ? 1 : 0;
    m.info.nOutput = output != XCB_NONE ? 1 : 0;
    m.info.x = int16_t(rect.Left);
    m.info.y = int16_t(rect.Top);
    m.info.width = uint16_t(rect.Right - rect.Left);
    m.info.height = uint16_t(rect.Bottom - rect.Top);
    // Reports a quarter of the pixel size as millimetres: 1920 px becomes 480 mm.
    m.info.width_in_millimeters = uint32_t(m.info.width / 4);
    m.info.height_in_millimeters = uint32_t(m.info.height / 4);
    m.output = output;
    // The checked request with xcb_request_check waits for the server's answer, so the monitor is
    // in place when this returns; any error is discarded.
    std::free(xcb_request_check(c_, xcb_randr_set_monitor_checked(c_, root_, &m.info)));
}

void XObserver::DeleteMonitor(const char* name) {
    std::free(xcb_request_check(c_, xcb_randr_delete_monitor_checked(c_, root_, Atom(name))));
}

xcb_window_t XObserver::OwnSelection(const char* selection) {
    const xcb_window_t w = xcb_generate_id(c_);
    // A 1x1 input-only window off screen that is never mapped; it holds the selection until
    // destroyed.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c_, w, Atom(selection), XCB_CURRENT_TIME);
    xcb_flush(c_);
    return w;
}

xcb_window_t XObserver::CreateCover(const PixelRect& rect) {
    const xcb_window_t w = xcb_generate_id(c_);
    // Values must follow the bit order of the mask: back pixel comes before override-redirect.
    const uint32_t values[] = {0x000000u, 1u};  // background pixel, override-redirect
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(rect.Left), int16_t(rect.Top),
                      uint16_t(rect.Right - rect.Left), uint16_t(rect.Bottom - rect.Top), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    // Override-redirect keeps the window manager from framing or moving it.
    xcb_map_window(c_, w);
    xcb_flush(c_);
    return w;
}

void XObserver::Destroy(xcb_window_t window) {
    xcb_destroy_window(c_, window);
    xcb_flush(c_);
}

void XObserver::Flush() { xcb_flush(c_); }

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    // An unparsable value reads as 0, and any value that is not positive falls back to 1.
    const double scale = qEnvironmentVariableIsSet("KOVA_X11_TIMEOUT_SCALE")
                             ? qEnvironmentVariable("KOVA_X11_TIMEOUT_SCALE").toDouble()
                             : 1.0;
    // With scale 2.5 the default 20000 ms becomes 50000 ms.
    QDeadlineTimer deadline(qint64(timeoutMs * (scale > 0 ? scale : 1.0)));
    while (!pred()) {
        // At the deadline the predicate gets one last check.
        if (deadline.hasExpired()) return pred();
        // Handles Qt events for up to 20 ms, then sleeps 10 ms before checking again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
    // Printed as left, top, right, bottom.
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
