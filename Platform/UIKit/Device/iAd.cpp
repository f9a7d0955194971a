/*
 * Keeps the state of banner and full-screen ads and passes the platform side's events on to their
 * delegates. Each object enters a live list when constructed and leaves it when destroyed, so a
 * driver can find the ads to act on. Events that change the state do so before the delegate is
 * called, so the delegate sees the new state.
 */
#include "Platform/UIKit/Device/iAd.h"

#include <algorithm>

namespace
{
std::vector<ADBannerView*>& LiveBannerViews()
{
    static std::vector<ADBannerView*> banners;
    return banners;
}

std::vector<ADInterstitialAd*>& LiveInterstitialAds()
{
    static std::vector<ADInterstitialAd*> ads;
    return ads;
}

template <typename T>
void ForgetLiveAdObject(std::vector<T*>& live, T* object)
{
    // The remaining objects keep their order, so the list stays oldest first.
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}
}

ADBannerView::ADBannerView(int adType) : UIView(CGRect{0.0f, 0.0f, 0.0f, 0.0f}), m_AdType(adType)
{
    LiveBannerViews().push_back(this);
}

ADBannerView::~ADBannerView()
{
    ForgetLiveAdObject(LiveBannerViews(), this);
}

CGSize ADBannerView::sizeThatFits(const CGSize& size) const
{
    if (m_AdType == ADAdTypeMediumRectangle)
        return CGSize{300.0f, 250.0f};
    // A parent 1024 wide gives 1024 x 66, one 767 wide gives 767 x 50.
    return CGSize{size.width, size.width >= 768.0f ? 66.0f : 50.0f};
}

void ADBannerView::DeliverAd()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewDidLoadAd(*this);
}

void ADBannerView::FailToReceiveAd(const char* localizedDescription)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewDidFailToReceiveAd(*this, localizedDescription != nullptr ? localizedDescription : "");
}

bool ADBannerView::BeginAction(bool willLeaveApplication)
{
    if (!m_Loaded)
        return false;
    // Without a delegate nobody can refuse, so a loaded banner's action begins.
    return m_Delegate == nullptr || m_Delegate->bannerViewActionShouldBegin(*this, willLeaveApplication);
}

void ADBannerView::FinishAction()
{
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewActionDidFinish(*this);
}

const std::vector<ADBannerView*>& ADBannerView::LiveBanners()
{
    // This is the live list itself, not a copy: constructing or destroying a banner while walking
    // it invalidates the iterators.
    return LiveBannerViews();
}

ADInterstitialAd::ADInterstitialAd()
{
    LiveInterstitialAds().push_back(this);
}

ADInterstitialAd::~ADInterstitialAd()
{
    ForgetLiveAdObject(LiveInterstitialAds(), this);
    // Cleared first, so that nothing the dismissal sets off can reach the delegate through a
    // half-destroyed ad.
    m_Delegate = nullptr;
    // The presenter was given the address of m_Content and has to let go of it before that member
    // is destroyed.
    Dismiss();
}

bool ADInterstitialAd::presentFromViewController(UIViewController* controller)
{
    if (!m_Loaded || controller == nullptr || m_Presenter != nullptr)
        return false;
    if (!controller->PresentViewController(&m_Content, true))
        return false;
    m_Presenter = controller;
    return true;
}

void ADInterstitialAd::Dismiss()
{
    // m_Presenter is cleared before the call, so a nested Dismiss finds nothing to do. If the
    // presenter shows something else by now, that stays on the screen.
    UIViewController* presenter = m_Presenter;
    m_Presenter = nullptr;
    if (presenter != nullptr && presenter->GetPresentedViewController() == &m_Content)
        presenter->DismissViewController(true);
}

void ADInterstitialAd::DeliverAd()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidLoad(*this);
}

void ADInterstitialAd::FailToLoad(const char* localizedDescription)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidFail(*this, localizedDescription != nullptr ? localizedDescription : "");
}

void ADInterstitialAd::Unload()
{
    m_Loaded = false;
    Dismiss();
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidUnload(*this);
}

bool ADInterstitialAd::BeginAction(bool willLeaveApplication)
{
    if (!m_Loaded)
        return false;
    return m_Delegate == nullptr || m_Delegate->interstitialAdActionShouldBegin(*this, willLeaveApplication);
}

void ADInterstitialAd::FinishAction()
{
    Dismiss();
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdActionDidFinish(*this);
}

const std::vector<ADInterstitialAd*>& ADInterstitialAd::LiveAds()
{
    return LiveInterstitialAds();
}
