// Internal calls of OrvixEngine.iOS.ADBannerView and ADInterstitialAd: glue
// over the platform layer's advertising services. Handle 0 (nothing was
// made) is answered here: nothing happens, nothing is loaded or visible,
// positions and sizes are 0.

#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Services/AdvertisingServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
const int kAdBannerTypeCount = 2; // the banner and the medium rectangle
}

// --- OrvixEngine.iOS.ADBannerView ---------------------------------------------------------

intptr_t ADBannerView_CUSTOM_Native_CreateBanner(int type, int layout)
{
    return GetAdvertisingServices().CreateBanner(type, layout);
}

void ADBannerView_CUSTOM_Native_ShowBanner(intptr_t banner, bool show)
{
    if (banner != 0)
        GetAdvertisingServices().ShowBanner(banner, show);
}

void ADBannerView_CUSTOM_INTERNAL_CALL_Native_MoveBanner(intptr_t banner, const Vector2f* position)
{
    if (banner != 0 && position != nullptr)
        GetAdvertisingServices().MoveBanner(banner, position->x, position->y);
}

void ADBannerView_CUSTOM_Native_LayoutBanner(intptr_t banner, int layout)
{
    if (banner != 0)
        GetAdvertisingServices().LayoutBanner(banner, layout);
}

// Only the two known types can be available, whatever the layer says of others.
bool ADBannerView_CUSTOM_Native_BannerTypeAvailable(int type)
{
    return static_cast<unsigned>(type) < static_cast<unsigned>(kAdBannerTypeCount) &&
           GetAdvertisingServices().IsBannerTypeAvailable(type);
}

void ADBannerView_CUSTOM_Native_BannerPosition(intptr_t banner, Vector2f* position)
{
    if (position == nullptr)
        return;
    *position = Vector2f(0.0f, 0.0f);
    if (banner != 0)
        GetAdvertisingServices().GetBannerPosition(banner, position->x, position->y);
}

void ADBannerView_CUSTOM_Native_BannerSize(intptr_t banner, Vector2f* size)
{
    if (size == nullptr)
        return;
    *size = Vector2f(0.0f, 0.0f);
    if (banner != 0)
        GetAdvertisingServices().GetBannerSize(banner, size->x, size->y);
}

bool ADBannerView_CUSTOM_Native_BannerAdLoaded(intptr_t banner)
{
    return banner != 0 && GetAdvertisingServices().IsBannerLoaded(banner);
}

bool ADBannerView_CUSTOM_Native_BannerAdVisible(intptr_t banner)
{
    return banner != 0 && GetAdvertisingServices().IsBannerVisible(banner);
}

// From the finalizer thread.
void ADBannerView_CUSTOM_Native_DestroyBanner(intptr_t banner)
{
    if (banner != 0)
        GetAdvertisingServices().DestroyBanner(banner);
}

// --- OrvixEngine.iOS.ADInterstitialAd -----------------------------------------------------

intptr_t ADInterstitialAd_CUSTOM_Native_CreateInterstitial(bool autoReload)
{
    return GetAdvertisingServices().CreateInterstitial(autoReload);
}

void ADInterstitialAd_CUSTOM_Native_ShowInterstitial(intptr_t interstitial)
{
    if (interstitial != 0)
        GetAdvertisingServices().ShowInterstitial(interstitial);
}

void ADInterstitialAd_CUSTOM_Native_ReloadInterstitial(intptr_t interstitial)
{
    if (interstitial != 0)
        GetAdvertisingServices().ReloadInterstitial(interstitial);
}

bool ADInterstitialAd_CUSTOM_Native_InterstitialAdLoaded(intptr_t interstitial)
{
    return interstitial != 0 && GetAdvertisingServices().IsInterstitialLoaded(interstitial);
}

bool ADInterstitialAd_CUSTOM_Native_InterstitialAvailable()
{
    return GetAdvertisingServices().IsInterstitialAvailable();
}

// From the finalizer thread.
void ADInterstitialAd_CUSTOM_Native_DestroyInterstitial(intptr_t interstitial)
{
    if (interstitial != 0)
        GetAdvertisingServices().DestroyInterstitial(interstitial);
}

void RegisterInternalCalls_OrvixEngineiOSAdvertising()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_CreateBanner", &ADBannerView_CUSTOM_Native_CreateBanner),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_ShowBanner", &ADBannerView_CUSTOM_Native_ShowBanner),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::INTERNAL_CALL_Native_MoveBanner",
                         &ADBannerView_CUSTOM_INTERNAL_CALL_Native_MoveBanner),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_LayoutBanner", &ADBannerView_CUSTOM_Native_LayoutBanner),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_BannerTypeAvailable",
                         &ADBannerView_CUSTOM_Native_BannerTypeAvailable),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_BannerPosition",
                         &ADBannerView_CUSTOM_Native_BannerPosition),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_BannerSize", &ADBannerView_CUSTOM_Native_BannerSize),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_BannerAdLoaded",
                         &ADBannerView_CUSTOM_Native_BannerAdLoaded),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_BannerAdVisible",
                         &ADBannerView_CUSTOM_Native_BannerAdVisible),
        BindInternalCall("OrvixEngine.iOS.ADBannerView::Native_DestroyBanner",
                         &ADBannerView_CUSTOM_Native_DestroyBanner),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_CreateInterstitial",
                         &ADInterstitialAd_CUSTOM_Native_CreateInterstitial),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_ShowInterstitial",
                         &ADInterstitialAd_CUSTOM_Native_ShowInterstitial),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial",
                         &ADInterstitialAd_CUSTOM_Native_ReloadInterstitial),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded",
                         &ADInterstitialAd_CUSTOM_Native_InterstitialAdLoaded),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_InterstitialAvailable",
                         &ADInterstitialAd_CUSTOM_Native_InterstitialAvailable),
        BindInternalCall("OrvixEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
                         &ADInterstitialAd_CUSTOM_Native_DestroyInterstitial),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
