/*
 * Listens to the toolkit's own X connection through a native event filter for owner changes of the
 * manager selections (via XFixes), changes of _NET_SUPPORTING_WM_CHECK, RandR screen changes on
 * the root, and window maps. The filter only sets flags or queues window ids and starts a
 * zero-interval single-shot timer. The timer's handler reports each kind of change once and then
 * each queued window, so a burst of events handled before the timer fires makes one call per kind.
 * Named root-property changes are passed on at once from the filter itself, and the filter never
 * swallows an event.
 */
#include "platform/x11/DesktopWatch.h"

#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// A blocking round trip; only_if_exists is 0, so the server creates the atom when needed.
// XCB_ATOM_NONE means the request failed.
xcb_atom_t Intern(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

DesktopWatch::DesktopWatch(xcb_connection_t* c, xcb_window_t root, int screen, xcb_atom_t supportingWmCheck)
    : c_(c), root_(root), supportingWmCheck_(supportingWmCheck) {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    QObject::connect(&pending_, &QTimer::timeout, [this] {
        // Flags and the queue are read and cleared before any callback runs, so events that arrive
        // during a callback are kept for the next firing.
        const bool managers = std::exchange(managersChanged_, false);
        const bool monitors = std::exchange(monitorsChanged_, false);
        const std::vector<xcb_window_t> mapped = std::exchange(mappedWindows_, {});
        if (managers && changed_) changed_(DesktopChange::Managers);
        if (monitors && changed_) changed_(DesktopChange::Monitors);
        if (mapped_)
            for (xcb_window_t w : mapped) mapped_(w);
    });

    windowManager_ = Intern(c_, "WM_S" + std::to_string(screen));
    compositor_ = Intern(c_, "_NET_WM_CM_S" + std::to_string(screen));
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (ext && ext->present) {
        // XFixes needs its version negotiated before its other requests; the reply is only freed.
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        xfixesEvent_ = ext->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        const uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
        // A selection whose atom could not be interned is not watched.
        for (xcb_atom_t selection : {windowManager_, compositor_})
            if (selection != XCB_ATOM_NONE) xcb_xfixes_select_selection_input(c_, root_, selection, mask);
        xcb_flush(c_);
    }
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c_, &xcb_randr_id);
    // The event code is recorded only; the toolkit selects RandR's events on its own connection.
    if (randr && randr->present) randrEvent_ = randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
    // Without an application object no filter is installed, and no callback ever comes.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

void DesktopWatch::SetRootPropertyHandler(std::vector<xcb_atom_t> atoms, std::function<void()> changed) {
    rootAtoms_ = std::move(atoms);
    rootChanged_ = std::move(changed);
    // The toolkit listens to the root's properties itself; what this needs is
    // asked for here all the same, added to what the connection asks already.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, root_), nullptr);
    // When the attributes cannot be read the handler stays stored, but property changes are not
    // asked for.
    if (!attributes) return;
    const uint32_t mask = attributes->your_event_mask;
    std::free(attributes);
    // your_event_mask is this connection's own mask, so ORing the bit in keeps what the toolkit
    // already selected.
    if (mask & XCB_EVENT_MASK_PROPERTY_CHANGE) return;
    const uint32_t wanted = mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &wanted);
    xcb_flush(c_);
}

DesktopWatch::~DesktopWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool DesktopWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent with SendEvent; masking it treats them like the server's own.
    const uint8_t type = event->response_type & 0x7F;
    bool managers = false;
    bool monitors = false;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        managers = p->window == root_ && p->atom == supportingWmCheck_;
        if (p->window == root_ && rootChanged_ &&
            std::find(rootAtoms_.begin(), rootAtoms_.end(), p->atom) != rootAtoms_.end())
            rootChanged_();
    } else if (xfixesEvent_ != 0 && type == xfixesEvent_) {
        const auto* s = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        managers = s->window == root_ && (s->selection == windowManager_ || s->selection == compositor_);
    } else if (randrEvent_ != 0 && type == randrEvent_) {
        monitors = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event)->root == root_;
    } else if (type == XCB_MAP_NOTIFY && mapped_) {
        // Map events are queued only while a handler is set, and they are not filtered by window.
        mappedWindows_.push_back(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
        pending_.start();
    }
    managersChanged_ |= managers;
    monitorsChanged_ |= monitors;
    if (managers || monitors) pending_.start();
    return false;  // the toolkit sees every event as before
}
