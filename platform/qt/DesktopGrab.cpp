/*
 * Reads the screen through Qt and asks the X server directly about windows of other programs. The
 * X11 queries start from the connection Qt already holds, and without one, or when built without
 * xcb, they report failure instead of guessing. Each query waits for its reply, which is a heap
 * block that has to be freed here.
 */
#include "platform/qt/DesktopGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>

#if TANDREL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

#if TANDREL_HAVE_XCB
// Null unless Qt itself runs on its xcb platform. The connection belongs to Qt, so callers must
// not close it.
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : 0;
}
#endif

} // namespace

namespace DesktopGrab {

bool CanGrabScreen() {
#if TANDREL_HAVE_XCB
    return Connection() != nullptr && QGuiApplication::primaryScreen() != nullptr;
#else
    return false;
#endif
}

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QImage GrabScreenRect(const QRect& rect) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!CanGrabScreen() || !screen)
        return {};
    // Normalizing first lets a rectangle dragged up or to the left work like any other.
    const QRect visible = rect.normalized() & screen->geometry();
    if (visible.isEmpty())
        return {};
    // With window 0 the grab counts from the screen's own corner: on a screen that starts at
    // (1920, 0), a visible left edge of 2000 becomes 80.
    const QRect local = visible.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

bool WindowClientRect(WId window, QRect& onScreen) {
#if TANDREL_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection || window == 0)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    // A null reply means the request failed, for instance because the window has been destroyed
    // meanwhile.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return false;
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);
    // The position in the geometry reply is relative to the parent window, so the window's own (0,
    // 0) is translated to the root window instead.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, RootWindow(connection), 0, 0),
        nullptr);
    if (!origin)
        return false;
    onScreen = QRect(origin->dst_x, origin->dst_y, width, height);
    std::free(origin);
    return true;
#else
    (void)window;
    (void)onScreen;
    return false;
#endif
}

WId ActiveNativeWindow() {
#if TANDREL_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection)
        return 0;
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    // The 1 asks for the atom only if it exists already; otherwise the reply holds XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return 0;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, RootWindow(connection), name, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    if (!property)
        return 0;
    WId active = 0;
    // A property that is not set comes back with another type and no data, so type, format and
    // length are checked before four bytes are copied.
    if (property->type == XCB_ATOM_WINDOW && property->format == 32 &&
        xcb_get_property_value_length(property) >= 4) {
        xcb_window_t value = 0;
        std::memcpy(&value, xcb_get_property_value(property), sizeof value);
        active = value;
    }
    std::free(property);
    return active;
#else
    return 0;
#endif
}

} // namespace DesktopGrab
