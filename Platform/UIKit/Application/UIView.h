#pragma once
#include <functional>
#include <memory>
#include <vector>

struct UIEvent;
class UITouch;

// The screen, window, views and view controllers as plain objects: they
// carry the sizes and the hierarchy the shell sets up for a run; nothing is
// shown (headless).
struct CGRect
{
    float x, y, width, height;
};

struct CGSize
{
    float width, height;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform
{
    float a, b, c, d, tx, ty;
};
CGAffineTransform CGAffineTransformMakeRotation(float angle);

class UIScreen
{
public:
    // The main screen: the headless display's size at scale 1.
    static UIScreen& MainScreen();
    // Every screen, the main screen first, then external ones in the order they connected.
    static std::vector<UIScreen*> Screens();
    // An external screen of that size in pixels (scale 1) appears: posts
    // UIScreenDidConnectNotification with it as object. Owned by the screen list.
    static UIScreen* ConnectExternalScreen(int width, int height);
    // Posts UIScreenDidDisconnectNotification, then destroys the screen (not the main screen).
    static void DisconnectExternalScreen(UIScreen* screen);
    // Drops every external screen without notifying (tests).
    static void ResetExternalScreens();

    CGRect GetBounds() const;
    float GetScale() const { return 1.0f; }

private:
    UIScreen() = default;
    UIScreen(const UIScreen&) = delete;
    UIScreen& operator=(const UIScreen&) = delete;

    // 0: the headless display's size.
    int m_Width = 0;
    int m_Height = 0;
};

extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

class UIView
{
public:
    explicit UIView(const CGRect& frame) : m_Frame(frame) {}
    // Leaves its superview, frees its subviews of it and stops being first responder.
    virtual ~UIView();
    // In the window's points.
    const CGRect& GetFrame() const { return m_Frame; }
    void SetFrame(const CGRect& frame) { m_Frame = frame; }
    // The frame's size at origin (0, 0).
    CGRect GetBounds() const;
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // --- Hierarchy (views are not owned by their superview) ----------------------------
    // Moves the view here from any other superview.
    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    UIView* GetSuperview() const { return m_Superview; }
    const std::vector<UIView*>& GetSubviews() const { return m_Subviews; }

    // --- First responder: the one view that takes the keyboard's input ------------------
    // Only views that can take it become first responder; the previous one resigns.
    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const { return CurrentFirstResponder() == this; }
    static UIView* CurrentFirstResponder();
    virtual bool CanBecomeFirstResponder() const { return false; }
    // Called after the view became or stopped being first responder.
    virtual void DidChangeFirstResponder(bool /*isFirstResponder*/) {}

    // Lays out the subviews after the bounds changed (the platform calls it
    // when a rotation gave the view a new shape).
    virtual void layoutSubviews() {}

    // Whether view changes animate (process-wide, on by default).
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

    // The touch handlers (DeliverTouchEvent in UITouch.h); by default the
    // view takes no touches.
    virtual void touchesBegan(const std::vector<std::shared_ptr<UITouch> >& /*touches*/, const UIEvent& /*event*/) {}
    virtual void touchesMoved(const std::vector<std::shared_ptr<UITouch> >& /*touches*/, const UIEvent& /*event*/) {}
    virtual void touchesEnded(const std::vector<std::shared_ptr<UITouch> >& /*touches*/, const UIEvent& /*event*/) {}
    virtual void touchesCancelled(const std::vector<std::shared_ptr<UITouch> >& /*touches*/, const UIEvent& /*event*/) {}

private:
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect m_Frame;
    bool m_MultipleTouchEnabled = false;
    bool m_Hidden = false;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
};

// Handed to a controller whose view is about to change size in a rotation:
// the rotation from the old interface orientation to the new one, and
// completions run once the view has its new shape.
class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& target) : m_TargetTransform(target) {}
    const CGAffineTransform& targetTransform() const { return m_TargetTransform; }
    // Headless: the animation runs at once, the completion when the transition ends.
    void animateAlongsideTransition(const std::function<void()>& animation, const std::function<void()>& completion);
    // The platform ends the transition: runs the completions in order.
    void Finish();

private:
    CGAffineTransform m_TargetTransform;
    std::vector<std::function<void()> > m_Completions;
};

class UIViewController
{
public:
    UIViewController() : m_View(nullptr) {}
    virtual ~UIViewController() {}

    // Whether and where the platform may turn the controller's interface:
    // a mask of 1 << orientation (1-4); by default every orientation but
    // upside down.
    virtual bool shouldAutorotate() const { return true; }
    virtual int supportedInterfaceOrientations() const { return 26; }

    // The platform's rotation of the interface. Before system 8.0 it sends
    // the will and did pair, from 8.0 on the size transition; the defaults
    // are the controller's own part of the rotation and do nothing here.
    virtual void willRotateToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
    virtual void viewWillTransitionToSize(float /*width*/, float /*height*/,
                                          UIViewControllerTransitionCoordinator* /*coordinator*/) {}
    // The orientation being left while the platform turns the interface; 0 outside a rotation.
    int rotatingFromOrientation() const { return m_RotatingFrom; }
    // Not owned.
    UIView* GetView() const { return m_View; }
    void SetView(UIView* view) { m_View = view; }

    // Shows the controller modally over this one (not owned); false when
    // one is already shown. This controller's view goes away meanwhile:
    // it hears viewWillDisappear and viewDidDisappear around the shown
    // one's viewWillAppear and viewDidAppear, and the reverse on dismissal.
    [[nodiscard]] bool PresentViewController(UIViewController* controller, bool animated);
    void DismissViewController(bool animated);
    // The controller's view is about to be or was shown or taken away.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    UIViewController* GetPresentedViewController() const { return m_Presented; }

private:
    friend bool RotateInterfaceOrientation(UIViewController& controller, int from, int to);
    UIView* m_View;
    UIViewController* m_Presented = nullptr;
    int m_RotatingFrom = 0;
};

// The platform turns a controller's interface from one orientation (1-4)
// to another: the controller hears it the way the system version does it,
// its view takes the new shape in between and is laid out, and the
// application's status-bar orientation becomes the new one. False (nothing
// happens) when the controller does not autorotate to it or nothing turns.
bool RotateInterfaceOrientation(UIViewController& controller, int from, int to);
// The platform's autorotation to the device's orientation: in each window
// the controller shown on top (the root, or what it presents) turns from the
// status bar's orientation when the device's is an interface orientation it
// allows. True when one turned.
bool AttemptRotationToDeviceOrientation();

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame);
    UIViewController* GetRootViewController() const { return m_RootViewController; }
    void SetRootViewController(UIViewController* controller) { m_RootViewController = controller; }
    ~UIWindow() override;
    // Makes this the key window the application's views are shown in.
    void MakeKeyAndVisible();
    bool IsKeyAndVisible() const { return m_KeyAndVisible; }
    // Null when no window was made key (or it is gone).
    static UIWindow* GetKeyWindow();
    // Every live window, oldest first.
    static const std::vector<UIWindow*>& GetWindows();

private:
    UIViewController* m_RootViewController; // not owned
    bool m_KeyAndVisible;
};
