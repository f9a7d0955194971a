#pragma once
#include <memory>
#include <string>
#include "Platform/UIKit/Device/MediaPlayer.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Classes/UI/OrvixViewControllerBase.h"

// The full-screen movie: the engine pauses, the platform's movie view
// controller is shown over the game, and when the movie ends, is cancelled
// or leaves full screen it is taken away and the engine resumes. At most one
// movie plays at a time. Main thread.

// The movie view controller: it rotates and shows the status bar as the
// game's root controller does, and resumes the engine when it disappears.
class OrvixVideoViewController : public MPMoviePlayerViewController
{
public:
    explicit OrvixVideoViewController(const std::string& url);

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool prefersStatusBarHidden() const;
    int preferredStatusBarStyle() const;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void viewWillTransitionToSize(float width, float height, UIViewControllerTransitionCoordinator* coordinator) override;
    void viewDidDisappear() override;
};

// A clear view over the whole window: a touch that ends on it ends the movie.
class CancelMovieView : public UIView
{
public:
    explicit CancelMovieView(const CGRect& frame) : UIView(frame) {}
    void touchesEnded(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
};

// One movie being shown.
class MPVideoContext
{
public:
    // Pauses the engine and shows the movie on the run loop's next turn.
    MPVideoContext(const std::string& url, const float bgColor[4], int controlStyle, int scalingMode, bool cancelOnTouch);
    ~MPVideoContext();

    void moviePlayBackDidFinish();
    void audioRouteChanged();
    // Takes the movie away and stops it; the context stops being current.
    void finish();

    MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer; }
    OrvixVideoViewController* movieController() const { return m_MovieController.get(); }
    CancelMovieView* overlayView() const { return m_OverlayView.get(); }

private:
    MPVideoContext(const MPVideoContext&) = delete;
    MPVideoContext& operator=(const MPVideoContext&) = delete;
    void actuallyStartTheMovie(const std::string& url);
    friend void StartScheduledMovie(unsigned generation, const std::string& url);

    MPMoviePlayerController* m_MoviePlayer = nullptr; // the controller's
    std::unique_ptr<OrvixVideoViewController> m_MovieController;
    // The root controller the movie was shown from; the root may change
    // while it plays. Root controllers live as long as the application's.
    UIViewController* m_PresentingController = nullptr;
    std::unique_ptr<CancelMovieView> m_OverlayView;
    int m_ControlStyle;
    int m_ScalingMode;
    float m_BackgroundColor[4];
    bool m_CancelOnTouch;
    bool m_Observing = false;
};

// The movie being shown; null when none.
MPVideoContext* GetCurrentVideoContext();

// The movie hooks. A path with "://" is a URL as it stands; a path starting
// with "/" names a file from the bundle's top, any other one a file under
// the bundle's "Data/Raw/". A path with a ".." component is refused.
void PlayFullScreenVideo(const char* path, float r, float g, float b, float a, int controlMode, int scalingMode);
void StopFullScreenVideo();
// Ends the movie and releases every finished one (the controller's end, tests).
void ResetFullScreenMovie();
// The URL a movie path plays; empty for a refused path.
std::string MovieURLForPath(const char* path);
