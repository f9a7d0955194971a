/*
 * Runs the one X11 window and turns its queued events into touches, typed text and a termination
 * request. The functions share s_Native, whose display pointer also tells whether a window is
 * open. A press of button 1 creates a touch, motion and release update that same object, and the
 * release drops it. Input reaches the view only while PumpNativeWindowEvents runs.
 */
#include "Platform/UIKit/Display/NativeWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdlib>
#include <memory>

#include "Platform/Log/PlatformLog.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Platform/UIKit/Application/UIKeyboard.h"
#include "Platform/UIKit/Application/UITouch.h"
#include "Platform/UIKit/Application/UIView.h"

namespace
{
struct NativeWindowState
{
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    UITouchRef finger; // button 1 while it is down
};
NativeWindowState s_Native;

void DeliverFinger(UIView& view, const UITouchRef& touch)
{
    // There is never a second finger, so the one touch is both the changed set and all the touches
    // of the event.
    UIEvent all;
    all.allTouches.push_back(touch);
    DeliverTouchEvent(view, UITouchSet(1, touch), all);
}

void DeliverButton(const XEvent& event, UIView& view, double timestamp)
{
    const CGPoint point = {static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y)};
    if (event.type == ButtonPress)
    {
        // A press while the finger is down is ignored; the touch under way goes on.
        if (s_Native.finger)
            return;
        s_Native.finger = std::make_shared<UITouch>(&view, point, timestamp);
        DeliverFinger(view, s_Native.finger);
        return;
    }
    if (!s_Native.finger)
        return;
    // The slot is already empty when the view handles the end of the touch, and this reference
    // keeps the touch alive until then.
    UITouchRef finger = s_Native.finger;
    finger->MoveTo(point, timestamp);
    finger->End(timestamp);
    s_Native.finger.reset();
    DeliverFinger(view, finger);
}

void DeliverMotion(const XEvent& event, UIView& view, double timestamp)
{
    if (!s_Native.finger)
        return;
    const CGPoint point = {static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y)};
    s_Native.finger->MoveTo(point, timestamp);
    DeliverFinger(view, s_Native.finger);
}

// Keys go where the on-screen keyboard would type: the first responder's text.
void DeliverKey(XEvent& event)
{
    UITextInputControl* control = dynamic_cast<UITextInputControl*>(UIView::CurrentFirstResponder());
    if (control == nullptr)
        return;
    char text[32] = {};
    KeySym symbol = 0;
    // XLookupString does not terminate its text. The zeroed buffer with its last byte held back
    // does.
    const int length = XLookupString(&event.xkey, text, sizeof(text) - 1, &symbol, nullptr);
    if (symbol == XK_Return || symbol == XK_KP_Enter)
    {
        if (UITextField* field = dynamic_cast<UITextField*>(control))
            field->TapReturn();
        // Return ends here for every control; only a text field reacts to it.
        return;
    }
    // Control characters such as Backspace (0x08) and Escape (0x1B) are dropped. Without the
    // unsigned cast, bytes from 0x80 up could compare as negative and be dropped too.
    if (length > 0 && static_cast<unsigned char>(text[0]) >= 0x20)
        control->Type(text);
}
}

bool OpenNativeWindow(int width, int height, const char* title)
{
    if (s_Native.display != nullptr)
        return true;
    // An unset or empty DISPLAY is the normal headless case and is not logged, unlike a display
    // that fails to open.
    const char* name = getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        PlatformErrorString("The X display named by DISPLAY cannot be opened; the player runs without a window.");
        return false;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    XStoreName(display, window, title != nullptr ? title : "orvix-player");
    // StructureNotifyMask is what brings the MapNotify awaited below; without it that loop would
    // not end. Button1MotionMask reports motion only while button 1 is held.
    XSelectInput(display, window, ButtonPressMask | ButtonReleaseMask | Button1MotionMask | KeyPressMask |
                                      StructureNotifyMask | ExposureMask);
    // With this protocol set, the window manager asks for the close by a ClientMessage instead of
    // cutting the connection.
    s_Native.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &s_Native.deleteWindow, 1);
    XMapWindow(display, window);
    // Frames drawn before the window is mapped would be lost.
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    s_Native.display = display;
    s_Native.window = window;
    char line[256];
    snprintf(line, sizeof(line), "Window: %dx%d on display %s\n", width, height, name);
    PlatformLog(kPlatformLogConsole, line, __LINE__);
    return true;
}

void CloseNativeWindow()
{
    if (s_Native.display == nullptr)
        return;
    s_Native.finger.reset();
    XDestroyWindow(s_Native.display, s_Native.window);
    XCloseDisplay(s_Native.display);
    s_Native.display = nullptr;
    s_Native.window = 0;
}

bool HasNativeWindow()
{
    return s_Native.display != nullptr;
}

void* GetNativeWindowDisplay()
{
    return s_Native.display;
}

unsigned long GetNativeWindowHandle()
{
    return s_Native.window;
}

void ResizeNativeWindow(int width, int height)
{
    if (s_Native.display == nullptr || width <= 0 || height <= 0)
        return;
    XResizeWindow(s_Native.display, s_Native.window, unsigned(width), unsigned(height));
    // Waits until the server has processed the resize; False leaves the queued events for the
    // pump.
    XSync(s_Native.display, False);
}

void PumpNativeWindowEvents(UIView& view, double timestamp)
{
    if (s_Native.display == nullptr)
        return;
    // XNextEvent blocks on an empty queue, so XPending is asked first. All events of one pump get
    // the same timestamp.
    while (XPending(s_Native.display) > 0)
    {
        XEvent event;
        XNextEvent(s_Native.display, &event);
        switch (event.type)
        {
            case ButtonPress:
            case ButtonRelease:
                if (event.xbutton.button == Button1)
                    DeliverButton(event, view, timestamp);
                break;
            case MotionNotify:
                DeliverMotion(event, view, timestamp);
                break;
            case KeyPress:
                DeliverKey(event);
                break;
            case ClientMessage:
                // Only the close request ends the run; other client messages are ignored.
                if (static_cast<Atom>(event.xclient.data.l[0]) == s_Native.deleteWindow)
                    UIApplication::RequestTermination();
                break;
            default:
                break;
        }
    }
}
