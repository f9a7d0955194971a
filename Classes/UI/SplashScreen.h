#pragma once
#include <string>
#include "Classes/UI/OrvixViewControllerBase.h"

// The launch image shown between launch and the first engine frame, and the
// spinning activity indicator.

// Which orientations the bundle lists and how the splash behaves.
struct SplashFlags
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotating = false;            // iPad, or a 736-point screen side
    bool storyboard = false;          // 8.0 or later, a phone, "UILaunchStoryboardName" "LaunchScreen"
    bool landscapeStoryboard = false; // storyboard and no portrait flag
};

// The device facts the launch image depends on.
struct SplashDevice
{
    bool iPad = false;
    float boundsWidth = 0.0f; // main screen, points
    float boundsHeight = 0.0f;
    float scale = 1.0f;
    bool ios70orNewer = false;
};

// The flags from the bundle's "UISupportedInterfaceOrientations" (names
// separated by commas or blanks) and the device, adjusted as the splash
// shows them: a non-rotating splash with a portrait orientation drops the
// landscape ones; a storyboard splash listing landscape right drops left.
SplashFlags ComputeSplashFlags(const char* supportedOrientations, const char* storyboardName, const SplashDevice& device,
                               bool ios80orNewer);
// "LaunchImage" with the version, orientation, height, scale and device
// parts for the interface orientation.
std::string LaunchImageName(const SplashFlags& flags, const SplashDevice& device, int orientation);

class SplashScreen : public UIView
{
public:
    explicit SplashScreen(const CGRect& frame) : UIView(frame) {}
    // Picks the launch image for the orientation; the image is the bundle's
    // "<name>.png" when it exists.
    void updateOrientation(int orientation);
    const std::string& imageName() const { return m_ImageName; }
    // Empty when the bundle has no such image.
    const std::string& imagePath() const { return m_ImagePath; }
    // 2 (scale-aspect-fill) for a storyboard splash, else 0.
    int contentMode() const { return m_ContentMode; }
    void setContentMode(int mode) { m_ContentMode = mode; }
    void clearImage() { m_ImagePath.clear(); }

    static SplashScreen* Instance();

private:
    std::string m_ImageName;
    std::string m_ImagePath;
    int m_ContentMode = 0;
};

// Turns like the launch image would, with rotation handlers of its own in
// place of the base's: a rotating splash picks the image for the new
// orientation, any other keeps its shape. The engine hears nothing of it.
class SplashScreenController : public OrvixViewControllerBase
{
public:
    // Installs the splash's rotation handlers into the class.
    SplashScreenController();
    ~SplashScreenController() override;
    void create(UIWindow* window);
    int supportedInterfaceOrientations() const override;
    int interfaceOrientation() const override;

    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void viewWillTransitionToSize(float width, float height, UIViewControllerTransitionCoordinator* coordinator) override;

    static SplashScreenController* Instance();
    SplashScreen* splash() const { return m_Splash.get(); }

private:
    std::unique_ptr<SplashScreen> m_Splash;
    friend void HideSplashScreen();
};

class ActivityIndicator : public UIView
{
public:
    explicit ActivityIndicator(int style) : UIView(CGRect{0.0f, 0.0f, 20.0f, 20.0f}), m_Style(style) {}
    void show(UIView* parent);
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const { return m_Animating; }
    int style() const { return m_Style; }
    // Centres itself on the parent.
    void layoutSubviews() override;
    static ActivityIndicator* Instance();

private:
    UIView* m_Parent = nullptr;
    int m_Style;
    bool m_Animating = false;
};

void ShowSplashScreen(UIWindow* window);
void HideSplashScreen();
// A negative style, or an indicator already shown, shows nothing.
void ShowActivityIndicator(UIView* parent, int style);
void HideActivityIndicator();
// ShowActivityIndicator with the player settings' style.
void ShowActivityIndicatorWithSettingsStyle(UIView* parent);
// The scripts' pair: the indicator over the engine view with the settings'
// style (at most one; none for a negative style); hidden again.
void StartActivityIndicator();
void StopActivityIndicator();
