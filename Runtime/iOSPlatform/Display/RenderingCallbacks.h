#pragma once

struct OrvixFrameStats;

// What the graphics side tells the application delegate: the delegate
// (OrvixAppController) implements this beside UIApplicationDelegate.
class OrvixRenderingDelegate
{
public:
    virtual ~OrvixRenderingDelegate() {}
    virtual void callbackGfxInited() = 0;
    virtual void callbackPresent(const OrvixFrameStats& stats) = 0;
    virtual void callbackFramerateChange(int framesPerSecond) = 0;
    // False while the frame being rendered must not reach the screen.
    virtual bool presentAllowed() const { return true; }
};

// The shared application's delegate when it takes these callbacks, else null.
OrvixRenderingDelegate* GetRenderingDelegate();

// Send the callbacks to the application's delegate; nothing without one.
// (The present goes through NotifyPresent of Runtime/GfxDeviceGLES/GLESFramePresentation.h,
// which the delegate connects with ConnectPresentToRenderingDelegate.)
void NotifyGfxInited();
void NotifyFramerateChange(int framesPerSecond);
// Routes the OpenGL ES layer's presents to the delegate's callbackPresent,
// and asks the delegate whether a frame may be presented.
void ConnectPresentToRenderingDelegate();
