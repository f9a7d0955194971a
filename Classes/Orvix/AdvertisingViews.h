#pragma once
#include <cstdint>
#include <memory>

#include "Platform/UIKit/Application/UITouch.h"
#include "Platform/UIKit/Device/iAd.h"
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"

// Scripts' ad banners and interstitials over the platform's ad views. The
// player is paused while an ad takes the screen; loads and clicks reach
// scripts through the deferred platform events. Main thread.

// A banner in a parent view, placed by a layout code: -1 the script's own
// centre; else bits 0-1 the vertical place (top, bottom, centre, own) and
// bits 2-3 the horizontal one (left, right, centre, own). A standard banner
// reads only bit 0 and is always centred horizontally. Not shown, it sits
// just below the parent.
class OrvixADBanner : public ADBannerViewDelegate
{
public:
    OrvixADBanner(UIView* parent, int layout, int type);
    ~OrvixADBanner() override;

    ADBannerView& view() { return *m_View; }
    bool adVisible() const { return m_ShowingBanner; }
    int layout() const { return m_BannerLayout; }

    void layoutBanner(int layout);
    void positionForUserLayout(const CGPoint& center);
    void showBanner(bool show);
    void layoutBannerImpl();

    bool bannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView& banner) override;
    void bannerViewDidLoadAd(ADBannerView& banner) override;
    void bannerViewDidFailToReceiveAd(ADBannerView& banner, const char* localizedDescription) override;

private:
    float layoutXImpl(const UIView& parent) const;
    float layoutYImpl(const UIView& parent) const;

    std::unique_ptr<ADBannerView> m_View;
    OrvixViewControllerListener m_Listener;
    CGPoint m_UserLayoutCenter;
    int m_BannerLayout;
    bool m_ShowingBanner = false;
};

// Interstitial presentation: 0 idle, 1 presenting, 2 covering the game.
int GetInterstitialPresentationState();

class OrvixInterstitialAd : public ADInterstitialAdDelegate
{
public:
    OrvixInterstitialAd(UIViewController* controller, bool autoReload);
    ~OrvixInterstitialAd() override;

    // Null after an unload until the next reload.
    ADInterstitialAd* view() const { return m_View.get(); }
    void show();
    void unloadAD();
    void reloadAD();

    bool interstitialAdActionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) override;
    void interstitialAdDidFail(ADInterstitialAd& ad, const char* localizedDescription) override;
    void interstitialAdDidUnload(ADInterstitialAd& ad) override;
    void interstitialAdActionDidFinish(ADInterstitialAd& ad) override;
    void interstitialAdDidLoad(ADInterstitialAd& ad) override;

private:
    std::unique_ptr<ADInterstitialAd> m_View;
    OrvixViewControllerListener m_Listener;
    UIViewController* m_PresentController; // not owned
    bool m_AutoReload;
};

// The functions behind the scripts' calls (handles are the objects; an
// unknown handle is ignored). Destroy may come from another thread: the
// object is then released by the next call on the main thread.
bool IsBannerTypeAvailable(int type);
intptr_t CreateBanner(int type, int layout);
void DestroyBanner(intptr_t banner);
void ShowBanner(intptr_t banner, bool show);
void MoveBanner(intptr_t banner, float x, float y);
void LayoutBanner(intptr_t banner, int layout);
void GetBannerPosition(intptr_t banner, float& x, float& y);
void GetBannerSize(intptr_t banner, float& width, float& height);
bool IsBannerLoaded(intptr_t banner);
bool IsBannerVisible(intptr_t banner);
bool IsInterstitialAvailable();
intptr_t CreateInterstitial(bool autoReload);
void DestroyInterstitial(intptr_t ad);
void ShowInterstitial(intptr_t ad);
void ReloadInterstitial(intptr_t ad);
bool IsInterstitialLoaded(intptr_t ad);

// Releases every banner and interstitial still alive (the controller's end).
void DestroyAllAdvertising();
// The scripts' advertising requests go to the functions above while installed.
void InstallShellAdvertisingServices();
void UninstallShellAdvertisingServices();
