#pragma once

// Platform callbacks that must reach scripts (a screen attached, an
// advertisement loaded, a capture permission answered) only raise a flag;
// once per frame the player loop delivers each raised flag once, in the
// order below, and clears it. Raising is safe from any thread; a flag raised
// while it is being delivered is delivered next frame.

enum DeferredPlatformEvent
{
    kDeferredDisplaysUpdated = 0,     // Display.FireDisplaysUpdated()
    kDeferredBannerClicked,           // iOS.ADBannerView.FireBannerWasClicked()
    kDeferredBannerLoaded,            // iOS.ADBannerView.FireBannerWasLoaded()
    kDeferredInterstitialLoaded,      // iOS.ADInterstitialAd.FireInterstitialWasLoaded()
    kDeferredCaptureAuthorizationDone, // the pending capture-permission operation completes
    kDeferredPlatformEventCount
};

void RaiseDisplaysUpdated();
void RaiseBannerClicked();
void RaiseBannerLoaded();
void RaiseInterstitialLoaded();
void RaiseCaptureAuthorizationDone();

// Main thread, once per frame.
void DeliverDeferredPlatformEvents();

// Where a raised event goes. The default calls the scripts' static methods
// (classes missing from the engine assembly are skipped) and completes the
// capture-permission operation through the handler installed for it (none
// until the capture authorisation exists).
class DeferredPlatformEventSink
{
public:
    virtual ~DeferredPlatformEventSink() {}
    virtual void Deliver(DeferredPlatformEvent event);
};
// Null restores the default (not owned).
void SetDeferredPlatformEventSink(DeferredPlatformEventSink* sink);

// The capture-permission operation's completion; null for none (not owned).
class CaptureAuthorizationCompletion
{
public:
    virtual ~CaptureAuthorizationCompletion() {}
    virtual void Complete() = 0;
};
void SetCaptureAuthorizationCompletion(CaptureAuthorizationCompletion* completion);
