#pragma once

// The screen, window, views and view controllers as plain objects: they
// carry the sizes and the hierarchy the shell sets up for a run; nothing is
// shown (headless).
struct CGRect
{
    float x, y, width, height;
};

class UIScreen
{
public:
    // The main screen: the headless display's size at scale 1.
    static UIScreen& MainScreen();
    CGRect GetBounds() const;
    float GetScale() const { return 1.0f; }
};

class UIView
{
public:
    explicit UIView(const CGRect& frame) : m_Frame(frame) {}
    virtual ~UIView() {}
    const CGRect& GetFrame() const { return m_Frame; }
    void SetFrame(const CGRect& frame) { m_Frame = frame; }

private:
    CGRect m_Frame;
};

class UIViewController
{
public:
    UIViewController() : m_View(nullptr) {}
    virtual ~UIViewController() {}
    // Not owned.
    UIView* GetView() const { return m_View; }
    void SetView(UIView* view) { m_View = view; }

private:
    UIView* m_View;
};

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame) : UIView(frame), m_RootViewController(nullptr), m_KeyAndVisible(false) {}
    UIViewController* GetRootViewController() const { return m_RootViewController; }
    void SetRootViewController(UIViewController* controller) { m_RootViewController = controller; }
    void MakeKeyAndVisible() { m_KeyAndVisible = true; }
    bool IsKeyAndVisible() const { return m_KeyAndVisible; }

private:
    UIViewController* m_RootViewController; // not owned
    bool m_KeyAndVisible;
};
