#pragma once
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"

// The shell's rotation handlers as a view-controller class answers with
// them: on system 8.0 and later only the size transition, before it the
// will-rotate and did-rotate pair. A class without them leaves rotations to
// the platform's own handling.
struct RotationHandlerSet
{
    bool willRotate = false;
    bool didRotate = false;
    bool sizeTransition = false;
};
// Installs the handlers for this system version; repeated installs change nothing.
void InstallRotationHandlers(RotationHandlerSet& handlers);
// The handlers themselves, run for a controller when its class installed
// them (else nothing happens): they tell the application controller, post
// the interface-orientation notifications (not the size transition) and set
// whether views animate.
void RotationWillRotateHandler(const RotationHandlerSet& installed, UIViewController& controller, int toOrientation);
void RotationDidRotateHandler(const RotationHandlerSet& installed, UIViewController& controller, int fromOrientation);
void RotationSizeTransitionHandler(const RotationHandlerSet& installed, UIViewController& controller,
                                   UIViewControllerTransitionCoordinator* coordinator);
// The orientation a size transition turns the controller's interface to:
// its orientation as the rotation starts, turned by the coordinator's target
// transform (no turn without a coordinator).
int OrientationAfterSizeTransition(UIViewController& controller, const UIViewControllerTransitionCoordinator* coordinator);

// The root view controllers: one that rotates with the device when the
// engine asks for automatic rotation, and one fixed to each orientation.
class OrvixViewControllerBase : public UIViewController
{
public:
    // Installs the rotation handlers into the class.
    OrvixViewControllerBase();
    bool shouldAutorotate() const override { return true; }
    // "UIStatusBarHidden" of the bundle; hidden when the key is missing.
    bool prefersStatusBarHidden() const;
    // 1 (light content) for the black "UIStatusBarStyle" values, else 0.
    int preferredStatusBarStyle() const;
    // Orientation mask: bit code for each code the controller shows.
    int supportedInterfaceOrientations() const override = 0;
    // The orientation the controller shows its view in.
    virtual int interfaceOrientation() const = 0;

    // Each posts its "kOrvixView..." notification with the root controller as object.
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;

    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void viewWillTransitionToSize(float width, float height, UIViewControllerTransitionCoordinator* coordinator) override;

    // The class's installed handlers.
    static const RotationHandlerSet& installedRotationHandlers();
};

class OrvixDefaultViewController : public OrvixViewControllerBase
{
public:
    // The codes 1-4 the screen manager lets it autorotate to; reports when
    // the engine is not set to automatic rotation.
    int supportedInterfaceOrientations() const override;
    // The device's orientation when it is an interface orientation, else the
    // content's, else the one the screen's shape shows.
    int interfaceOrientation() const override;
};

// One controller per fixed code.
class OrvixFixedOrientationViewController : public OrvixViewControllerBase
{
public:
    explicit OrvixFixedOrientationViewController(int orientation) : m_Orientation(orientation) {}
    int supportedInterfaceOrientations() const override { return 1 << m_Orientation; }
    int interfaceOrientation() const override { return m_Orientation; }

private:
    int m_Orientation;
};

class OrvixPortraitOnlyViewController : public OrvixFixedOrientationViewController
{
public:
    OrvixPortraitOnlyViewController() : OrvixFixedOrientationViewController(1) {}
};
class OrvixPortraitUpsideDownOnlyViewController : public OrvixFixedOrientationViewController
{
public:
    OrvixPortraitUpsideDownOnlyViewController() : OrvixFixedOrientationViewController(2) {}
};
class OrvixLandscapeRightOnlyViewController : public OrvixFixedOrientationViewController
{
public:
    OrvixLandscapeRightOnlyViewController() : OrvixFixedOrientationViewController(3) {}
};
class OrvixLandscapeLeftOnlyViewController : public OrvixFixedOrientationViewController
{
public:
    OrvixLandscapeLeftOnlyViewController() : OrvixFixedOrientationViewController(4) {}
};
