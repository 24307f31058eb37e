/*
 * Talks to the X server over the connection Qt already holds, by requests that wait for their
 * reply where one is needed. Windows are matched to processes through the pid property they carry;
 * the active window comes from a property the window manager keeps on the root, with plain X calls
 * as the fallback. Each public function gives 0 or does nothing without an X connection.
 */
#include "Build/runwindow.h"

#include "Build/processtree.h"

#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// The connection is Qt's own and must not be closed here. It is null before the application object
// exists and on platforms other than X11.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 1 asks for existing atoms only: a name no client has registered gives XCB_ATOM_NONE, which
// property() turns into an empty list without asking the server.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The 32-bit values of a window's property (empty when it has none).
QList<quint32> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    QList<quint32> out;
    if (name == XCB_ATOM_NONE)
        return out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
        // The length comes in bytes: 12 bytes are 3 values. A property of another type than asked
        // comes back without bytes, so nothing is appended.
        const int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n; ++i)
            out.append(v[i]);
    }
    std::free(r);
    return out;
}

// The managed windows (the window manager's list), else the root's children.
QList<quint32> topLevels(xcb_connection_t* c, xcb_window_t root) {
    QList<quint32> list = property(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!list.isEmpty())
        return list;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (r) {
        const xcb_window_t* w = xcb_query_tree_children(r);
        for (int i = 0; i < xcb_query_tree_children_length(r); ++i)
            list.append(w[i]);
    }
    std::free(r);
    return list;
}
} // namespace

quint32 RunWindow::find(qint64 driver) {
    xcb_connection_t* c = connection();
    if (!c || driver <= 0)
        return 0;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    // Windows without a pid are passed over, and the first match in list order wins. The driver's
    // own windows do not count.
    for (quint32 w : topLevels(c, rootOf(c))) {
        const QList<quint32> pid = property(c, w, pidAtom, XCB_ATOM_CARDINAL);
        if (!pid.isEmpty() && qint64(pid.first()) != driver &&
            ProcessTree::descendsFrom(pid.first(), driver))
            return w;
    }
    return 0;
}

quint32 RunWindow::active() {
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const QList<quint32> wm = property(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!wm.isEmpty())
        return wm.first();
    // Reached when the root has no such property. The focus, unlike the manager's answer, may be a
    // window nested inside a top-level one.
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const quint32 focus = r ? r->focus : 0;
    std::free(r);
    return focus;
}

void RunWindow::activate(quint32 window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t root = rootOf(c);
    // Source 2: the request comes from a tool acting for the user, which
    // the window manager honours without its focus-stealing rules.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Without a window manager the request goes nowhere: the window is
    // raised and focused directly.
    if (!property(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty()) {
        xcb_flush(c);
        return;
    }
    // Neither request below has a reply to wait for, so the flush is what makes sure they leave.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
}
