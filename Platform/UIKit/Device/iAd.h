#pragma once
#include <vector>

#include "Platform/UIKit/Application/UIView.h"

// Advertising views as plain objects. There is no ad network here: an ad
// arrives, fails or is acted upon only when the platform side below says so
// (a test driver); until then nothing is loaded.

class ADBannerView;
class ADInterstitialAd;

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() {}
    // Whether the action may begin; willLeave: it takes the user out of the application.
    virtual bool bannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView& banner) = 0;
    virtual void bannerViewDidLoadAd(ADBannerView& banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(ADBannerView& banner, const char* localizedDescription) = 0;
};

// ADAdType: 0 standard banner, 1 medium rectangle.
enum { ADAdTypeBanner = 0, ADAdTypeMediumRectangle = 1 };

class ADBannerView : public UIView
{
public:
    explicit ADBannerView(int adType);
    ~ADBannerView() override;

    int GetAdType() const { return m_AdType; }
    ADBannerViewDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; } // not owned
    bool isBannerLoaded() const { return m_Loaded; }
    float GetContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    int GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(int mask) { m_AutoresizingMask = mask; }

    // The banner's size inside a parent of that size: a standard banner
    // spans the parent's width (66 points high from 768 points wide, else
    // 50); a medium rectangle is 300 x 250.
    CGSize sizeThatFits(const CGSize& size) const;

    // --- The platform side (the ad network's events) -------------------------------------
    void DeliverAd();
    void FailToReceiveAd(const char* localizedDescription);
    // The user taps the banner: true when the delegate let the action begin.
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();
    // Every banner view alive, oldest first.
    static const std::vector<ADBannerView*>& LiveBanners();

private:
    int m_AdType;
    ADBannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    float m_ContentScale = 1.0f;
    int m_AutoresizingMask = 0;
};

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() {}
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdDidFail(ADInterstitialAd& ad, const char* localizedDescription) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd& ad) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd& ad) = 0;
    virtual void interstitialAdDidLoad(ADInterstitialAd& ad) = 0;
};

// A full-screen ad; shown modally over a view controller once loaded.
class ADInterstitialAd
{
public:
    ADInterstitialAd();
    ~ADInterstitialAd();

    ADInterstitialAdDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; } // not owned
    bool isLoaded() const { return m_Loaded; }
    // Presents the ad over the controller (its view goes away until the
    // ad is dismissed); false when it is not loaded or cannot be shown.
    [[nodiscard]] bool presentFromViewController(UIViewController* controller);
    // The controller the ad is shown over; null when not shown.
    UIViewController* GetPresenter() const { return m_Presenter; }

    // --- The platform side --------------------------------------------------------------
    void DeliverAd();
    void FailToLoad(const char* localizedDescription);
    // The ad's content expires: no longer loaded, taken off the screen.
    void Unload();
    bool BeginAction(bool willLeaveApplication);
    // The user closes the shown ad (or its action ends): it is dismissed.
    void FinishAction();
    static const std::vector<ADInterstitialAd*>& LiveAds();

private:
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;
    void Dismiss();

    ADInterstitialAdDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    UIViewController* m_Presenter = nullptr;
    UIViewController m_Content;
};
