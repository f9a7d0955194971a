#include "Classes/Orvix/AdvertisingViews.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Classes/OrvixAppController.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/AdvertisingServices.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
// Flexible width and flexible height.
const int kBannerAutoresizingMask = 18;
const int kBannerLayoutUserDefined = -1;

int s_InterstitialPresentationState = 0;

// Handles the scripts hold; anything else they pass is ignored.
std::vector<OrvixADBanner*> s_LiveAdBanners;
std::vector<OrvixInterstitialAd*> s_LiveInterstitials;

// Destroy calls from the managed finalizer thread wait here for the main thread.
std::mutex s_AdReleaseMutex;
std::vector<intptr_t> s_BannersToRelease;
std::vector<intptr_t> s_InterstitialsToRelease;

template <typename T>
T* FindLiveAdObject(const std::vector<T*>& live, intptr_t handle)
{
    for (T* object : live)
        if (reinterpret_cast<intptr_t>(object) == handle)
            return object;
    return nullptr;
}

template <typename T>
void ReleaseLiveAdObject(std::vector<T*>& live, intptr_t handle)
{
    T* object = FindLiveAdObject(live, handle);
    if (object == nullptr)
        return;
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
    delete object;
}

void ReleaseAdsQueuedFromOtherThreads()
{
    std::vector<intptr_t> banners;
    std::vector<intptr_t> interstitials;
    {
        std::lock_guard<std::mutex> lock(s_AdReleaseMutex);
        banners.swap(s_BannersToRelease);
        interstitials.swap(s_InterstitialsToRelease);
    }
    for (intptr_t banner : banners)
        ReleaseLiveAdObject(s_LiveAdBanners, banner);
    for (intptr_t ad : interstitials)
        ReleaseLiveAdObject(s_LiveInterstitials, ad);
}

// Another thread's request waits for the main thread's next call.
template <typename T>
void ReleaseAdObjectOnMainThread(std::vector<T*>& live, std::vector<intptr_t>& queued, intptr_t handle)
{
    if (!CurrentThreadIsMainThread())
    {
        std::lock_guard<std::mutex> lock(s_AdReleaseMutex);
        queued.push_back(handle);
        return;
    }
    ReleaseAdsQueuedFromOtherThreads();
    ReleaseLiveAdObject(live, handle);
}

OrvixADBanner* LiveBanner(intptr_t banner)
{
    ReleaseAdsQueuedFromOtherThreads();
    return FindLiveAdObject(s_LiveAdBanners, banner);
}

OrvixInterstitialAd* LiveInterstitial(intptr_t ad)
{
    ReleaseAdsQueuedFromOtherThreads();
    return FindLiveAdObject(s_LiveInterstitials, ad);
}

CGRect CenteredRect(const CGPoint& center, const CGSize& size)
{
    return CGRect{center.x - size.width * 0.5f, center.y - size.height * 0.5f, size.width, size.height};
}
}

// --- OrvixADBanner -------------------------------------------------------------------------

OrvixADBanner::OrvixADBanner(UIView* parent, int layout, int type)
    : m_View(new ADBannerView(type)), m_UserLayoutCenter{0.0f, 0.0f}, m_BannerLayout(layout)
{
    m_Listener.interfaceWillChangeOrientation = [this](const NSNotification&) { m_View->SetHidden(true); };
    m_Listener.interfaceDidChangeOrientation = [this](const NSNotification&) {
        if (m_ShowingBanner)
            m_View->SetHidden(false);
        layoutBannerImpl();
    };
    RegisterViewControllerListener(&m_Listener);

    m_View->SetContentScaleFactor(UIScreen::MainScreen().GetScale());
    m_View->SetFrame(parent->GetBounds());
    m_View->SetAutoresizingMask(kBannerAutoresizingMask);
    m_View->SetDelegate(this);
    parent->AddSubview(m_View.get());
    layoutBannerImpl();
    RegisterTouchView(m_View.get(), 1);
}

OrvixADBanner::~OrvixADBanner()
{
    UnregisterViewControllerListener(&m_Listener);
    UnregisterTouchView(m_View.get());
    m_View->SetDelegate(nullptr);
    m_View->RemoveFromSuperview();
}

float OrvixADBanner::layoutXImpl(const UIView& parent) const
{
    const float parentWidth = parent.GetBounds().width;
    const float width = m_View->GetBounds().width;
    if (m_View->GetAdType() != ADAdTypeMediumRectangle)
        return parentWidth * 0.5f;
    if (m_BannerLayout == kBannerLayoutUserDefined)
        return m_UserLayoutCenter.x;
    switch ((m_BannerLayout >> 2) & 3)
    {
        case 0: return width * 0.5f;
        case 1: return parentWidth - width * 0.5f;
        case 2: return parentWidth * 0.5f;
        default: return m_UserLayoutCenter.x;
    }
}

float OrvixADBanner::layoutYImpl(const UIView& parent) const
{
    const float parentHeight = parent.GetBounds().height;
    const float height = m_View->GetBounds().height;
    if (!m_ShowingBanner)
        return parentHeight + height;
    if (m_BannerLayout == kBannerLayoutUserDefined)
        return m_UserLayoutCenter.y;
    const int verticalMask = m_View->GetAdType() == ADAdTypeMediumRectangle ? 3 : 1;
    switch (m_BannerLayout & verticalMask)
    {
        case 0: return height * 0.5f;
        case 1: return parentHeight - height * 0.5f;
        case 2: return parentHeight * 0.5f;
        default: return m_UserLayoutCenter.y;
    }
}

void OrvixADBanner::layoutBannerImpl()
{
    UIView* parent = m_View->GetSuperview();
    if (parent == nullptr)
        return;
    // The size first: the place is computed from the banner's own size,
    // not from the parent-sized bounds a new banner starts with.
    const CGRect parentBounds = parent->GetBounds();
    const CGSize size = m_View->sizeThatFits(CGSize{parentBounds.width, parentBounds.height});
    CGRect sized = m_View->GetFrame();
    sized.width = size.width;
    sized.height = size.height;
    m_View->SetFrame(sized);
    const CGPoint center = {layoutXImpl(*parent), layoutYImpl(*parent)};
    m_View->SetFrame(CenteredRect(center, size));
    parent->layoutSubviews();
}

void OrvixADBanner::layoutBanner(int layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void OrvixADBanner::positionForUserLayout(const CGPoint& center)
{
    m_UserLayoutCenter = center;
    layoutBannerImpl();
}

void OrvixADBanner::showBanner(bool show)
{
    // A hidden banner is moved out of sight, never hidden.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

bool OrvixADBanner::bannerViewActionShouldBegin(ADBannerView&, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        PlayerSetPaused(true);
    return true;
}

void OrvixADBanner::bannerViewActionDidFinish(ADBannerView&)
{
    PlayerSetPaused(false);
    RaiseBannerClicked();
}

void OrvixADBanner::bannerViewDidLoadAd(ADBannerView&)
{
    RaiseBannerLoaded();
}

void OrvixADBanner::bannerViewDidFailToReceiveAd(ADBannerView&, const char* localizedDescription)
{
    PrintConsoleLog("ADBannerView error: %s\n", localizedDescription);
    m_ShowingBanner = false;
    layoutBannerImpl();
}

// --- OrvixInterstitialAd -------------------------------------------------------------------

int GetInterstitialPresentationState()
{
    return s_InterstitialPresentationState;
}

OrvixInterstitialAd::OrvixInterstitialAd(UIViewController* controller, bool autoReload)
    : m_View(new ADInterstitialAd()), m_PresentController(controller), m_AutoReload(autoReload)
{
    m_Listener.viewDidDisappear = [](const NSNotification&) {
        if (s_InterstitialPresentationState == 1)
        {
            PlayerSetPaused(true);
            s_InterstitialPresentationState = 2;
        }
    };
    m_Listener.viewWillAppear = [](const NSNotification&) {
        if (s_InterstitialPresentationState == 2)
        {
            PlayerSetPaused(false);
            s_InterstitialPresentationState = 0;
        }
    };
    RegisterViewControllerListener(&m_Listener);
    m_View->SetDelegate(this);
}

OrvixInterstitialAd::~OrvixInterstitialAd()
{
    UnregisterViewControllerListener(&m_Listener);
    const bool shown = m_View != nullptr && m_View->GetPresenter() != nullptr;
    unloadAD();
    // The ad taken off the screen with its owner: the game does not stay paused.
    if (shown || s_InterstitialPresentationState == 1)
    {
        if (s_InterstitialPresentationState == 2)
            PlayerSetPaused(false);
        s_InterstitialPresentationState = 0;
    }
}

void OrvixInterstitialAd::show()
{
    s_InterstitialPresentationState = 1;
    if (m_View == nullptr || !m_View->presentFromViewController(m_PresentController))
    {
        // Nothing was shown: no later disappearance of the game's view is the ad's.
        if (s_InterstitialPresentationState == 1)
            s_InterstitialPresentationState = 0;
    }
}

void OrvixInterstitialAd::unloadAD()
{
    if (m_View == nullptr)
        return;
    m_View->SetDelegate(nullptr);
    m_View.reset();
}

void OrvixInterstitialAd::reloadAD()
{
    unloadAD();
    m_View.reset(new ADInterstitialAd());
    m_View->SetDelegate(this);
}

bool OrvixInterstitialAd::interstitialAdActionShouldBegin(ADInterstitialAd&, bool)
{
    return true;
}

void OrvixInterstitialAd::interstitialAdDidFail(ADInterstitialAd&, const char* localizedDescription)
{
    PrintConsoleLog("ADInterstitialAd error: %s\n", localizedDescription);
    reloadAD();
}

void OrvixInterstitialAd::interstitialAdDidUnload(ADInterstitialAd&)
{
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

void OrvixInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd&)
{
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

void OrvixInterstitialAd::interstitialAdDidLoad(ADInterstitialAd&)
{
    RaiseInterstitialLoaded();
}

// --- The scripts' calls --------------------------------------------------------------------

bool IsBannerTypeAvailable(int type)
{
    return type == ADAdTypeBanner || type == ADAdTypeMediumRectangle;
}

intptr_t CreateBanner(int type, int layout)
{
    ReleaseAdsQueuedFromOtherThreads();
    UIView* parent = GetEngineView();
    if (parent == nullptr)
    {
        ErrorString("ADBannerView: there is no engine view to show the banner in");
        return 0;
    }
    OrvixADBanner* banner = new OrvixADBanner(parent, layout, type);
    s_LiveAdBanners.push_back(banner);
    return reinterpret_cast<intptr_t>(banner);
}

void DestroyBanner(intptr_t banner)
{
    ReleaseAdObjectOnMainThread(s_LiveAdBanners, s_BannersToRelease, banner);
}

void ShowBanner(intptr_t banner, bool show)
{
    if (OrvixADBanner* live = LiveBanner(banner))
        live->showBanner(show);
}

void MoveBanner(intptr_t banner, float /*x*/, float y)
{
    OrvixADBanner* live = LiveBanner(banner);
    UIView* parent = live != nullptr ? live->view().GetSuperview() : nullptr;
    if (parent == nullptr)
        return;
    const CGRect parentBounds = parent->GetBounds();
    const CGPoint center = {parentBounds.width * 0.5f,
                            live->view().GetBounds().height * 0.5f + y * parentBounds.height};
    live->positionForUserLayout(center);
    live->layoutBanner(kBannerLayoutUserDefined);
    parent->layoutSubviews();
}

void LayoutBanner(intptr_t banner, int layout)
{
    if (OrvixADBanner* live = LiveBanner(banner))
        live->layoutBanner(layout);
}

namespace
{
// The banner's frame in fractions of its parent's size; zeros without a
// banner, a parent or a parent size.
CGRect BannerFrameInParentFractions(intptr_t banner)
{
    CGRect fractions = {0.0f, 0.0f, 0.0f, 0.0f};
    OrvixADBanner* live = LiveBanner(banner);
    UIView* parent = live != nullptr ? live->view().GetSuperview() : nullptr;
    if (parent == nullptr)
        return fractions;
    const CGRect parentBounds = parent->GetBounds();
    const CGRect frame = live->view().GetFrame();
    if (parentBounds.width > 0.0f)
    {
        fractions.x = frame.x / parentBounds.width;
        fractions.width = frame.width / parentBounds.width;
    }
    if (parentBounds.height > 0.0f)
    {
        fractions.y = frame.y / parentBounds.height;
        fractions.height = frame.height / parentBounds.height;
    }
    return fractions;
}
}

void GetBannerPosition(intptr_t banner, float& x, float& y)
{
    const CGRect fractions = BannerFrameInParentFractions(banner);
    x = fractions.x;
    y = fractions.y;
}

void GetBannerSize(intptr_t banner, float& width, float& height)
{
    const CGRect fractions = BannerFrameInParentFractions(banner);
    width = fractions.width;
    height = fractions.height;
}

bool IsBannerLoaded(intptr_t banner)
{
    OrvixADBanner* live = LiveBanner(banner);
    return live != nullptr && live->view().isBannerLoaded();
}

bool IsBannerVisible(intptr_t banner)
{
    OrvixADBanner* live = LiveBanner(banner);
    return live != nullptr && live->adVisible();
}

bool IsInterstitialAvailable()
{
    return IsDeviceIPad();
}

intptr_t CreateInterstitial(bool autoReload)
{
    ReleaseAdsQueuedFromOtherThreads();
    if (!IsInterstitialAvailable())
    {
        PrintConsoleLog("ADInterstitialAd is not available.\n");
        return 0;
    }
    OrvixAppController* controller = GetAppController();
    UIViewController* root = controller != nullptr ? controller->GetRootViewController() : nullptr;
    OrvixInterstitialAd* ad = new OrvixInterstitialAd(root, autoReload);
    s_LiveInterstitials.push_back(ad);
    return reinterpret_cast<intptr_t>(ad);
}

void DestroyInterstitial(intptr_t ad)
{
    ReleaseAdObjectOnMainThread(s_LiveInterstitials, s_InterstitialsToRelease, ad);
}

void ShowInterstitial(intptr_t ad)
{
    if (OrvixInterstitialAd* live = LiveInterstitial(ad))
        live->show();
}

void ReloadInterstitial(intptr_t ad)
{
    if (OrvixInterstitialAd* live = LiveInterstitial(ad))
        live->reloadAD();
}

bool IsInterstitialLoaded(intptr_t ad)
{
    OrvixInterstitialAd* live = LiveInterstitial(ad);
    return live != nullptr && live->view() != nullptr && live->view()->isLoaded();
}

void DestroyAllAdvertising()
{
    ReleaseAdsQueuedFromOtherThreads();
    while (!s_LiveAdBanners.empty())
        ReleaseLiveAdObject(s_LiveAdBanners, reinterpret_cast<intptr_t>(s_LiveAdBanners.back()));
    while (!s_LiveInterstitials.empty())
        ReleaseLiveAdObject(s_LiveInterstitials, reinterpret_cast<intptr_t>(s_LiveInterstitials.back()));
}

namespace
{
class ShellAdvertisingServices : public AdvertisingServices
{
public:
    bool IsBannerTypeAvailable(int type) override { return ::IsBannerTypeAvailable(type); }
    intptr_t CreateBanner(int type, int layout) override { return ::CreateBanner(type, layout); }
    void DestroyBanner(intptr_t banner) override { ::DestroyBanner(banner); }
    void ShowBanner(intptr_t banner, bool show) override { ::ShowBanner(banner, show); }
    void MoveBanner(intptr_t banner, float x, float y) override { ::MoveBanner(banner, x, y); }
    void LayoutBanner(intptr_t banner, int layout) override { ::LayoutBanner(banner, layout); }
    void GetBannerPosition(intptr_t banner, float& x, float& y) override { ::GetBannerPosition(banner, x, y); }
    void GetBannerSize(intptr_t banner, float& width, float& height) override
    {
        ::GetBannerSize(banner, width, height);
    }
    bool IsBannerLoaded(intptr_t banner) override { return ::IsBannerLoaded(banner); }
    bool IsBannerVisible(intptr_t banner) override { return ::IsBannerVisible(banner); }
    bool IsInterstitialAvailable() override { return ::IsInterstitialAvailable(); }
    intptr_t CreateInterstitial(bool autoReload) override { return ::CreateInterstitial(autoReload); }
    void DestroyInterstitial(intptr_t ad) override { ::DestroyInterstitial(ad); }
    void ShowInterstitial(intptr_t ad) override { ::ShowInterstitial(ad); }
    void ReloadInterstitial(intptr_t ad) override { ::ReloadInterstitial(ad); }
    bool IsInterstitialLoaded(intptr_t ad) override { return ::IsInterstitialLoaded(ad); }
};
ShellAdvertisingServices s_ShellAdvertisingServices;
}

void InstallShellAdvertisingServices()
{
    (void)GetAdvertisingServicesSlot().Install(&s_ShellAdvertisingServices);
}

void UninstallShellAdvertisingServices()
{
    GetAdvertisingServicesSlot().Uninstall(&s_ShellAdvertisingServices);
    DestroyAllAdvertising();
}
