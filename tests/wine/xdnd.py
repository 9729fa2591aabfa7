"""Drops files on an X window through the X drag-and-drop protocol (XDND, version 5),
as a file manager does. Under Wine this is how a drop reaches a program: Wine's X
driver takes the text/uri-list, turns it into an HDROP inside the program's own
process and posts WM_DROPFILES. An HDROP can't be handed across processes, so this is
the only way to drop on the real program from outside.

Talks to libX11 through ctypes, so nothing beyond the Python standard library and the
X client library (libx11-6) is needed."""

import ctypes
import ctypes.util
import time
import urllib.parse

CLIENT_MESSAGE = 33
SELECTION_REQUEST = 30
XDND_VERSION = 5
PROP_MODE_REPLACE = 0
NO_EVENT_MASK = 0
CURRENT_TIME = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent),
                ("xselectionrequest", XSelectionRequestEvent), ("xselection", XSelectionEvent),
                ("pad", ctypes.c_long * 24)]


def _library():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def uri_list(paths):
    """text/uri-list of absolute Unix paths, one file: URI a line, CR LF after each."""
    return "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()


def drop(display_name, target, x, y, paths, limit=20.0):
    """Drags the files onto X window `target` at root position (x, y) and drops them.
    Returns the steps that the target took, for the failure message:
    'status' (it answered a position), 'accepted', 'data' (it read the list), 'finished'."""
    xlib = _library()
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("can't open X display " + display_name)
    steps = []
    source = 0
    try:
        atom = lambda name: xlib.XInternAtom(display, name.encode(), 0)
        names = ["XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                 "XdndSelection", "XdndActionCopy", "text/uri-list"]
        a = {name: atom(name) for name in names}
        root = xlib.XDefaultRootWindow(display)
        source = xlib.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
        xlib.XSetSelectionOwner(display, a["XdndSelection"], source, CURRENT_TIME)
        data = uri_list(paths)

        def send(message, l0, l1, l2, l3, l4):
            event = XEvent()
            event.xclient.type = CLIENT_MESSAGE
            event.xclient.window = target
            event.xclient.message_type = a[message]
            event.xclient.format = 32
            for i, value in enumerate((l0, l1, l2, l3, l4)):
                event.xclient.l[i] = value
            xlib.XSendEvent(display, target, 0, NO_EVENT_MASK, ctypes.byref(event))
            xlib.XFlush(display)

        def answer_request(request):
            reply = XEvent()
            reply.xselection.type = SELECTION_REQUEST + 1  # SelectionNotify
            reply.xselection.requestor = request.requestor
            reply.xselection.selection = request.selection
            reply.xselection.target = request.target
            reply.xselection.time = request.time
            reply.xselection.property = 0
            if request.target == a["text/uri-list"] and request.property:
                xlib.XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                     PROP_MODE_REPLACE, data, len(data))
                reply.xselection.property = request.property
                steps.append("data")
            xlib.XSendEvent(display, request.requestor, 0, NO_EVENT_MASK, ctypes.byref(reply))
            xlib.XFlush(display)

        def pump(until):
            """Answers selection requests and collects client messages until `until`
            returns true for one of them, or the time limit passes."""
            deadline = time.monotonic() + limit
            event = XEvent()
            while time.monotonic() < deadline:
                while xlib.XPending(display):
                    xlib.XNextEvent(display, ctypes.byref(event))
                    if event.type == SELECTION_REQUEST:
                        answer_request(event.xselectionrequest)
                    elif event.type == CLIENT_MESSAGE and until(event.xclient):
                        return event.xclient
                time.sleep(0.005)
            return None

        send("XdndEnter", source, XDND_VERSION << 24, a["text/uri-list"], 0, 0)
        # The target may read the data as soon as it has seen the types, so keep
        # answering while the position is sent.
        send("XdndPosition", source, 0, (x << 16) | y, CURRENT_TIME, a["XdndActionCopy"])
        status = pump(lambda m: m.message_type == a["XdndStatus"])
        if status is None:
            return steps
        steps.append("status")
        if not status.l[1] & 1:
            return steps
        steps.append("accepted")
        send("XdndDrop", source, 0, CURRENT_TIME, 0, 0)
        if pump(lambda m: m.message_type == a["XdndFinished"]) is not None:
            steps.append("finished")
        return steps
    finally:
        if source:
            xlib.XDestroyWindow(display, source)
        xlib.XCloseDisplay(display)
