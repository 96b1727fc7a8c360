/*
 * Talks to the X server over the connection Qt already holds, to read and request the active
 * window and to end launch feedback. The functions and the watch's constructor first get that
 * connection from one helper, and a null display makes them return early with nothing done.
 * Requests go out through Xlib, whose output buffer is flushed after sending, while property
 * changes come back as xcb events through Qt's native event filter. The watch only signals that
 * the active window property was touched; its value has to be read separately. Builds without X11
 * support keep the same functions as stubs.
 */
#include "uDesktopX11.h"

#include <QGuiApplication>
#include <algorithm>

#ifdef VARDULE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstring>
#include <xcb/xcb.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// With the 11 characters of "remove: ID=" and the final zero, the longest id makes 212 bytes, sent
// as 11 client messages.
constexpr qsizetype LaunchTokenMax = 200;

#ifdef VARDULE_HAVE_X11
// The connection belongs to Qt: callers use it but must never close it.
Display* XDisplay()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}
#endif
} // namespace

bool X11DesktopReachable()
{
#ifdef VARDULE_HAVE_X11
    return XDisplay() != nullptr;
#else
    return false;
#endif
}

std::optional<quint64> X11ActiveWindow()
{
#ifdef VARDULE_HAVE_X11
    Display* display = XDisplay();
    if (display == nullptr)
        return std::nullopt;
    // True looks the atom up without creating it: None means no client has ever named it, so no
    // window manager can have set the property.
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    std::optional<quint64> found;
    // An absent property comes back with type None and fails here, giving nullopt, whereas a
    // stored window of 0 passes and is returned as 0.
    if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        // Xlib hands 32-bit values as longs.
        unsigned long window = 0;
        std::memcpy(&window, data, sizeof window);
        found = quint64(window);
    }
    if (data != nullptr)
        XFree(data);
    return found;
#else
    return std::nullopt;
#endif
}

void X11ActivateAsTaskList(quint64 window)
{
#ifdef VARDULE_HAVE_X11
    Display* display = XDisplay();
    if (display == nullptr || window == 0)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.display = display;
    event.xclient.window = Window(window);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the request comes from a task list (a "pager")
    event.xclient.data.l[1] = CurrentTime;
    // The event goes to the root window, where the window manager listens with these masks; the
    // window to activate is only named inside it.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
#else
    Q_UNUSED(window)
#endif
}

bool ValidLaunchToken(const QByteArray& id)
{
    // The id is put unquoted into the "remove" message, where a space would end the value. Bytes
    // from 0x80 up fail whether char is signed or not.
    return !id.isEmpty() && id.size() <= LaunchTokenMax &&
           std::all_of(id.cbegin(), id.cend(),
                       [](char c) { return c > ' ' && c < '\x7f' && c != '"' && c != '\\'; });
}

void X11EndStartup(const QByteArray& id)
{
#ifdef VARDULE_HAVE_X11
    Display* display = XDisplay();
    if (display == nullptr || !ValidLaunchToken(id))
        return;
    // The message goes in pieces of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN, the others
    // as _NET_STARTUP_INFO, the whole ending with its terminating zero.
    const QByteArray message = "remove: ID=" + id + '\0';
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const Window root = DefaultRootWindow(display);
    // The sender: a window of our own that is never mapped, as the protocol asks.
    const Window sender = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
    // A 20-character id gives 32 bytes: one message of 20, then one of 12 whose remaining bytes
    // stay zero from the event's initialisation.
    for (qsizetype at = 0; at < message.size(); at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, message.constData() + at,
                    size_t(std::min<qsizetype>(20, message.size() - at)));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    // Destroyed only after the last piece, since the sender window is what ties the pieces of one
    // message together.
    XDestroyWindow(display, sender);
    XFlush(display);
#else
    Q_UNUSED(id)
#endif
}

TX11ActiveWindowWatch::TX11ActiveWindowWatch(QObject* parent) : QObject(parent)
{
#ifdef VARDULE_HAVE_X11
    Display* display = XDisplay();
    if (display == nullptr)
        return;
    const Window root = DefaultRootWindow(display);
    // The root window's property changes come to this connection along with those Qt already
    // asked for: the mask is this client's own, and is added to, never replaced.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, root, &attributes) == 0)
        return;
    if ((attributes.your_event_mask & PropertyChangeMask) == 0)
        XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
    XFlush(display);
    FRoot = quint32(root);
    // Unlike the lookup in X11ActiveWindow, this creates a missing atom, so a window manager
    // started later is still noticed. A nonzero value also marks the filter as installed.
    FActiveAtom = quint32(XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    qApp->installNativeEventFilter(this);
#endif
}

TX11ActiveWindowWatch::~TX11ActiveWindowWatch()
{
    // The application may already be gone when the watch is destroyed, so qApp is tested first.
    if (FActiveAtom != 0 && qApp != nullptr)
        qApp->removeNativeEventFilter(this);
}

// Returns false in every case, so Qt goes on to handle the event itself.
bool TX11ActiveWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr* result)
{
    Q_UNUSED(result)
#ifdef VARDULE_HAVE_X11
    if (FActiveAtom == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit says the event was sent by a client rather than the server.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == FRoot && change->atom == FActiveAtom)
        emit Changed();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}
