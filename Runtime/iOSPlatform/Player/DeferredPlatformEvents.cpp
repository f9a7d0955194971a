/*
 * Carries platform callbacks over to the player loop: a raise only sets its event's flag, and
 * DeliverDeferredPlatformEvents passes each set flag to the installed sink. The default sink
 * invokes static script methods, except for the capture answer, which goes to the completion
 * handler. Flags do not count, so several raises before a delivery give one call.
 */
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"

namespace
{
// The default memory order of store and exchange makes what a raising thread wrote earlier visible
// to the delivery.
std::atomic<uint8_t> s_DeferredFlags[kDeferredPlatformEventCount];
DeferredPlatformEventSink s_DefaultDeferredSink;
DeferredPlatformEventSink* s_DeferredSink = &s_DefaultDeferredSink;
CaptureAuthorizationCompletion* s_CaptureAuthorizationCompletion = nullptr;

void InvokeStaticWithoutArguments(const ScriptingMethod& method)
{
    if (method.method == nullptr)
        return; // the class is not in this build
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
}

void RaiseDisplaysUpdated()
{
    s_DeferredFlags[kDeferredDisplaysUpdated].store(1);
}

void RaiseBannerClicked()
{
    s_DeferredFlags[kDeferredBannerClicked].store(1);
}

void RaiseBannerLoaded()
{
    s_DeferredFlags[kDeferredBannerLoaded].store(1);
}

void RaiseInterstitialLoaded()
{
    s_DeferredFlags[kDeferredInterstitialLoaded].store(1);
}

void RaiseCaptureAuthorizationDone()
{
    s_DeferredFlags[kDeferredCaptureAuthorizationDone].store(1);
}

void DeliverDeferredPlatformEvents()
{
    // Going upward, a later event raised by an earlier delivery, say banner loaded (2) during
    // displays updated (0), still goes out in this pass.
    for (int event = 0; event < kDeferredPlatformEventCount; ++event)
    {
        // Cleared before delivery: a raise during the delivery stays for the next frame.
        if (s_DeferredFlags[event].exchange(0) != 0)
            s_DeferredSink->Deliver(static_cast<DeferredPlatformEvent>(event));
    }
}

void DeferredPlatformEventSink::Deliver(DeferredPlatformEvent event)
{
    // Handled before the scripting check, so the completion runs even without a Mono manager.
    if (event == kDeferredCaptureAuthorizationDone)
    {
        if (s_CaptureAuthorizationCompletion != nullptr)
            s_CaptureAuthorizationCompletion->Complete();
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    // The flag is already cleared by now, so an event that comes before scripting is up is
    // dropped.
    if (manager == nullptr || !IsScriptingRuntimeInitialized())
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    switch (event)
    {
    case kDeferredDisplaysUpdated: InvokeStaticWithoutArguments(common.display_FireDisplaysUpdated); break;
    case kDeferredBannerClicked: InvokeStaticWithoutArguments(common.adBannerView_FireBannerWasClicked); break;
    case kDeferredBannerLoaded: InvokeStaticWithoutArguments(common.adBannerView_FireBannerWasLoaded); break;
    case kDeferredInterstitialLoaded:
        InvokeStaticWithoutArguments(common.adInterstitialAd_FireInterstitialWasLoaded);
        break;
    default: break;
    }
}

void SetDeferredPlatformEventSink(DeferredPlatformEventSink* sink)
{
    // The sink is used until it is replaced, so its owner must pass null before destroying it.
    s_DeferredSink = sink != nullptr ? sink : &s_DefaultDeferredSink;
}

void SetCaptureAuthorizationCompletion(CaptureAuthorizationCompletion* completion)
{
    s_CaptureAuthorizationCompletion = completion;
}
