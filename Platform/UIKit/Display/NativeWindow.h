#pragma once

class UIView;

// A real window on the X11 display the environment names (DISPLAY), for the
// player when it is not in batch mode. The OpenGL ES layer renders into it;
// button 1 of the mouse becomes a touch on the view given to the pump, keys
// reach the first responder's text, and closing the window ends the run.
// Without a display nothing here is used and the player stays headless.

// Opens the display and maps a window of that size in pixels; false (said
// once) when there is no display to open.
[[nodiscard]] bool OpenNativeWindow(int width, int height, const char* title);
void CloseNativeWindow();
bool HasNativeWindow();
// The Xlib display and window, for EGL (null and 0 without a window).
void* GetNativeWindowDisplay();
unsigned long GetNativeWindowHandle();
// Makes the window that size (the rendering resolution).
void ResizeNativeWindow(int width, int height);

// Delivers the events that arrived: button 1 down, drags and up as finger 0
// on the view (window pixels are the view's points, origin top left), key
// presses as text typed into the first responder (Return taps it), and a
// close from the window manager as a termination request.
void PumpNativeWindowEvents(UIView& view, double timestamp);
