/*
 * Builds the window's content and switches between root view controllers as the requested
 * orientation changes. Controllers are cached by orientation, with slot 0 for the autorotating
 * one, and a single OrvixView moves from one to the next. createUI() shows the splash screen, and
 * showGameUI() later swaps in the game view and marks the engine started. After that
 * checkOrientationRequest() compares the engine's wish with what is shown and turns the interface
 * through orientInterface().
 */
#include "Classes/OrvixAppController.h"

#include <cstdlib>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"

OrvixView* OrvixAppController::createOrvixView()
{
    return OrvixView::initFromMainScreen();
}

OrvixViewControllerBase* OrvixAppController::createAutorotatingOrvixViewController()
{
    return new OrvixDefaultViewController();
}

OrvixViewControllerBase* OrvixAppController::createOrvixViewControllerForOrientation(int orientation)
{
    // Makes a new controller on each call; createRootViewControllerForOrientation() stores it in a
    // slot that owns it.
    switch (orientation)
    {
    case 1: return new OrvixPortraitOnlyViewController();
    case 2: return new OrvixPortraitUpsideDownOnlyViewController();
    case 3: return new OrvixLandscapeRightOnlyViewController();
    case 4: return new OrvixLandscapeLeftOnlyViewController();
    default: ErrorString("bad UIInterfaceOrientation provided"); return nullptr;
    }
}

OrvixViewControllerBase* OrvixAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        ErrorString("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    // The slot owns the controller and hands out the same pointer each time, which lets
    // transitionToViewController() recognise the one already shown.
    std::unique_ptr<OrvixViewControllerBase>& slot = m_ViewControllerForOrientation[orientation];
    if (!slot)
        slot.reset(createOrvixViewControllerForOrientation(orientation));
    return slot.get();
}

OrvixViewControllerBase* OrvixAppController::createRootViewController()
{
    OrvixViewControllerBase* controller = nullptr;
    if (IsAutorotationRequested())
    {
        if (!m_ViewControllerForOrientation[0])
            m_ViewControllerForOrientation[0].reset(createAutorotatingOrvixViewController());
        controller = m_ViewControllerForOrientation[0].get();
    }
    else
    {
        // No request yet (no player settings): portrait.
        const int requested = ConvertToIosScreenOrientation(GetRequestedOrientation());
        controller = createRootViewControllerForOrientation(requested != 0 ? requested : 1);
    }
    // Only the first controller sets the start-up orientation; later calls find m_CurOrientation
    // known and skip this.
    if (controller != nullptr && m_CurOrientation == 0)
        handleStartupOrientation(controller->interfaceOrientation());
    return controller;
}

void OrvixAppController::handleStartupOrientation(int orientation)
{
    if (m_CurOrientation != 0)
    {
        ErrorString("handleStartupOrientation should be called only before orientation is known");
        return;
    }
    m_CurOrientation = orientation;
    // The platform shows the first root controller's orientation from the start.
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetStatusBarOrientation(orientation);
    if (m_OrvixView)
    {
        // A from value of 0 tells the view to adopt the orientation outright rather than turn its
        // content by a difference.
        m_OrvixView->willRotateToOrientation(orientation, 0);
        m_OrvixView->didRotate();
    }
}

void OrvixAppController::willStartWithViewController(OrvixViewControllerBase* controller)
{
    m_RootView = m_OrvixView.get();
    if (controller != nullptr)
        controller->SetView(m_RootView);
}

void OrvixAppController::willTransitionToViewController(OrvixViewControllerBase* toController,
                                                        OrvixViewControllerBase* fromController)
{
    // The old controller lets go of the view before the new one takes it, so the two never hold it
    // at once.
    if (fromController != nullptr)
        fromController->SetView(nullptr);
    if (toController != nullptr)
        toController->SetView(m_RootView);
}

void OrvixAppController::transitionToViewController(OrvixViewControllerBase* controller)
{
    if (controller == nullptr || controller == m_RootController)
        return;
    willTransitionToViewController(controller, m_RootController);
    m_RootController = controller;
    m_Window->SetRootViewController(controller);
    if (m_OrvixView)
    {
        // The new controller shows the view in its own orientation: the
        // bounds follow, and a changed size rebuilds the surface.
        const CGRect bounds = UIScreen::MainScreen().GetBounds();
        const bool wide = bounds.width > bounds.height;
        const int code = controller->interfaceOrientation();
        const bool wantWide = code == 3 || code == 4;
        // Width and height swap only when the screen's shape disagrees with the orientation: a 320
        // x 480 screen gives a 480 x 320 frame for code 3 and stays as it is for code 1.
        const CGRect frame = wide == wantWide ? bounds : CGRect{0.0f, 0.0f, bounds.height, bounds.width};
        m_OrvixView->SetFrame(frame);
        // Called directly so that a new size is marked now, before the didRotate() that follows in
        // orientInterface() looks for the mark.
        m_OrvixView->layoutSubviews();
    }
}

void OrvixAppController::interfaceWillChangeOrientationTo(int orientation)
{
    // Saved before it is overwritten, because the view turns its content by the difference between
    // old and new.
    const int oldOrientation = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_OrvixView)
        m_OrvixView->willRotateToOrientation(orientation, oldOrientation);
}

void OrvixAppController::interfaceDidChangeOrientationFrom(int)
{
    if (m_OrvixView)
        m_OrvixView->didRotate();
}

void OrvixAppController::createUI()
{
    if (!m_OrvixView)
        ErrorString("_orvixView should be inited at this point");
    if (!m_Window)
        ErrorString("_window should be inited at this point");
    // The checks above only report; this one stops, since the steps below use both the view and
    // the window.
    if (!m_OrvixView || !m_Window)
        return;
    m_RootController = createRootViewController();
    willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        ErrorString("_rootView  should be inited at this point");
    if (m_RootController == nullptr)
        ErrorString("_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    // Stays off while the splash screen is up; showGameUI() turns animations on again.
    UIView::SetAnimationsEnabled(false);
    ShowSplashScreen(m_Window.get());
    const EngineString style = NSBundle::MainBundle().ObjectForInfoDictionaryKey("Orvix_LoadingActivityIndicatorStyle");
    // A missing style passes -1; a style of "2" passes 2.
    ShowActivityIndicator(SplashScreen::Instance(), style.empty() ? -1 : std::atoi(style.c_str()));
}

void OrvixAppController::showGameUI()
{
    // The surface is rebuilt and the game view is in the window before the engine is marked
    // started. While that flag is still false, recreateGLESSurface() draws no frame of its own;
    // the first one comes from renderFrameWithoutPresent() below.
    HideActivityIndicator();
    HideSplashScreen();
    if (m_OrvixView)
        m_OrvixView->recreateGLESSurface();
    if (m_RootView != nullptr)
        m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    OrvixShellState& state = GetShellState();
    state.engineStarted = true;
    renderFrameWithoutPresent();
    repaint();
    UIView::SetAnimationsEnabled(true);
}

void OrvixAppController::orientInterface(int orientation)
{
    if (orientation == m_CurOrientation)
        return;
    // The GPU finishes the frame drawn in the old shape first.
    if (GetShellState().engineStarted && IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    const int oldOrientation = m_CurOrientation;
    // The order matters from here on. The keyboard's controls hide first, then the view turns its
    // content orientation, so that the layout inside the transition reports the new size together
    // with the new orientation. The did-change call then rebuilds the surface if the size changed,
    // and the keyboard returns last, over the finished layout.
    KeyboardDelegate::StartReorientation();
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(oldOrientation);
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetStatusBarOrientation(orientation);
    KeyboardDelegate::FinishReorientation();
}

void OrvixAppController::orientOrvix(int orientation)
{
    // A request above 4, such as 5 for automatic rotation, turns the interface to portrait here.
    orientInterface(ConvertToIosScreenOrientation(orientation));
}

void OrvixAppController::checkOrientationRequest()
{
    if (m_OrvixView == nullptr || m_Window == nullptr)
        return;
    if (IsAutorotationRequested())
    {
        // Acts only when the autorotating controller is not the root yet. The null test matters
        // before that controller exists, when an empty slot could equal an unset root.
        if (m_ViewControllerForOrientation[0] == nullptr || m_RootController != m_ViewControllerForOrientation[0].get())
        {
            transitionToViewController(createRootViewController());
            // The autorotating controller turns to the device's orientation.
            AttemptRotationToDeviceOrientation();
        }
        return;
    }
    const int requested = GetRequestedOrientation();
    // Requests outside 1 to 4 are ignored, and one that matches the shown content costs nothing
    // more than this comparison.
    if (requested >= 1 && requested <= 4 && requested != m_OrvixView->contentOrientation())
        orientOrvix(requested);
}
