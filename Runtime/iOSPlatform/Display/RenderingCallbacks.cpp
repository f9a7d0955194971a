/*
 * Passes graphics events to the application's delegate. The delegate is looked up anew for each
 * event rather than stored, so a changed or absent one is noticed at the next event. Presents
 * reach it only after ConnectPresentToRenderingDelegate has installed both functions.
 */
#include "Runtime/iOSPlatform/Display/RenderingCallbacks.h"

#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"

namespace
{
void PresentToRenderingDelegate(const OrvixFrameStats& stats)
{
    if (OrvixRenderingDelegate* delegate = GetRenderingDelegate())
        delegate->callbackPresent(stats);
}

bool DelegateAllowsPresent()
{
    OrvixRenderingDelegate* delegate = GetRenderingDelegate();
    // Without a delegate frames are still presented.
    return delegate == nullptr || delegate->presentAllowed();
}
}

OrvixRenderingDelegate* GetRenderingDelegate()
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application == nullptr)
        return nullptr;
    // The cast gives null for a delegate that does not implement OrvixRenderingDelegate, so
    // callers need just one null test.
    return dynamic_cast<OrvixRenderingDelegate*>(application->GetDelegate());
}

void NotifyGfxInited()
{
    if (OrvixRenderingDelegate* delegate = GetRenderingDelegate())
        delegate->callbackGfxInited();
}

void NotifyFramerateChange(int framesPerSecond)
{
    if (OrvixRenderingDelegate* delegate = GetRenderingDelegate())
        delegate->callbackFramerateChange(framesPerSecond);
}

void ConnectPresentToRenderingDelegate()
{
    SetPresentCallback(&PresentToRenderingDelegate);
    GetPresentAllowedHook().Install(&DelegateAllowsPresent);
}
