#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

// What the scripts' advertising classes ask of the platform layer: banners
// and interstitials, each a handle that one managed object owns (0: none).
// The layer reports ad events by raising the deferred platform events
// (RaiseBannerClicked, RaiseBannerLoaded, RaiseInterstitialLoaded), which
// the player loop delivers. Main thread, except the two Destroy calls, which
// come from the managed finalizer thread: a layer with views releases them
// on the main thread.
//
// The default is a platform without advertising: no ad type is available,
// no banner is made, and asking for an interstitial prints
// "ADInterstitialAd is not available." and gives 0.
class AdvertisingServices
{
public:
    virtual ~AdvertisingServices() {}

    // --- Banners ---------------------------------------------------------------------------
    // Asked only for the types 0 (banner) and 1 (medium rectangle).
    virtual bool IsBannerTypeAvailable(int /*type*/) { return false; }
    // A new banner of that type in the game's root view, hidden, placed by layout.
    virtual intptr_t CreateBanner(int /*type*/, int /*layout*/) { return 0; }
    virtual void DestroyBanner(intptr_t /*banner*/) {}
    virtual void ShowBanner(intptr_t /*banner*/, bool /*show*/) {}
    // Switches the banner to the script-chosen layout (-1); (x, y) are
    // fractions of the parent view; the banner stays centred horizontally.
    virtual void MoveBanner(intptr_t /*banner*/, float /*x*/, float /*y*/) {}
    virtual void LayoutBanner(intptr_t /*banner*/, int /*layout*/) {}
    // Top-left corner and size as fractions of the parent view.
    virtual void GetBannerPosition(intptr_t /*banner*/, float& x, float& y) { x = y = 0.0f; }
    virtual void GetBannerSize(intptr_t /*banner*/, float& width, float& height) { width = height = 0.0f; }
    virtual bool IsBannerLoaded(intptr_t /*banner*/) { return false; }
    virtual bool IsBannerVisible(intptr_t /*banner*/) { return false; }

    // --- Interstitials -----------------------------------------------------------------------
    virtual bool IsInterstitialAvailable() { return false; }
    // 0 where interstitials are not available.
    virtual intptr_t CreateInterstitial(bool autoReload);
    virtual void DestroyInterstitial(intptr_t /*interstitial*/) {}
    virtual void ShowInterstitial(intptr_t /*interstitial*/) {}
    virtual void ReloadInterstitial(intptr_t /*interstitial*/) {}
    virtual bool IsInterstitialLoaded(intptr_t /*interstitial*/) { return false; }
};

EngineServiceSlot<AdvertisingServices>& GetAdvertisingServicesSlot();
inline AdvertisingServices& GetAdvertisingServices()
{
    return GetAdvertisingServicesSlot().Get();
}
