/*
 * Plays one full-screen movie over the game. PlayFullScreenVideo turns a path into a URL, ends the
 * current movie and builds a context, which pauses the engine and schedules the real start for a
 * later run loop turn. The end of playback, a touch on the overlay and StopFullScreenVideo lead to
 * MPVideoContext::finish, which takes the movie down and moves the context from
 * s_CurrentVideoContext to s_FinishedVideoContexts. The file-level state has no locks, so calls
 * belong on one thread.
 */
#include "Classes/Orvix/FullScreenMovie.h"

#include <cstring>
#include <vector>

#include "Classes/OrvixAppController.h"
#include "Classes/Orvix/DisplayManager.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

namespace
{
std::unique_ptr<MPVideoContext> s_CurrentVideoContext;
// A finished context lives on until the run loop's next turn: it may have
// finished inside a call of its own player, controller or overlay.
std::vector<std::unique_ptr<MPVideoContext> > s_FinishedVideoContexts;
// Which context a scheduled start belongs to (a later one may reuse the address).
unsigned s_VideoContextGeneration = 0;
RotationHandlerSet s_VideoControllerRotationHandlers;

// The engine's control modes as the platform's control styles; mode 2
// also ends the movie on a touch. An unknown mode shows the full controls.
int MovieControlStyle(int controlMode)
{
    // Modes 2 and 3 look alike here; what sets them apart, the touch that cancels, comes from the
    // separate controlMode == 2 test in PlayFullScreenVideo. Mode 0 has no case and takes the
    // default.
    switch (controlMode)
    {
    case 1: return MPMovieControlStyleEmbedded;
    case 2:
    case 3: return MPMovieControlStyleNone;
    default: return MPMovieControlStyleFullscreen;
    }
}

// The scaling modes map one to one; an unknown one fits the movie in.
int MovieScalingMode(int scalingMode)
{
    return scalingMode >= 0 && scalingMode <= 3 ? scalingMode : 1;
}

UIViewController* GameRootViewController()
{
    OrvixAppController* controller = GetAppController();
    return controller != nullptr ? controller->GetRootViewController() : nullptr;
}

const OrvixViewControllerBase* GameRootControllerBase()
{
    return dynamic_cast<const OrvixViewControllerBase*>(GameRootViewController());
}

// Tells whether ".." stands as a whole path component. In "a/../b" the match has '/' on both
// sides, so the answer is true; in "a..b" the character before it is 'a', so the search goes on
// and ends false.
bool HasParentComponent(const char* path)
{
    const char* at = path;
    while ((at = strstr(at, "..")) != nullptr)
    {
        const bool startsComponent = at == path || at[-1] == '/';
        const bool endsComponent = at[2] == '\0' || at[2] == '/';
        if (startsComponent && endsComponent)
            return true;
        at += 2;
    }
    return false;
}

void ReleaseFinishedVideoContexts()
{
    // The list is emptied before a context is destroyed: destructors run finish(), and whatever
    // that reaches sees a valid, empty list instead of one in the middle of being cleared.
    std::vector<std::unique_ptr<MPVideoContext> > finished;
    finished.swap(s_FinishedVideoContexts);
}
}

// --- OrvixVideoViewController -------------------------------------------------------------------

OrvixVideoViewController::OrvixVideoViewController(const std::string& url) : MPMoviePlayerViewController(url)
{
    InstallRotationHandlers(s_VideoControllerRotationHandlers);
}

// The game's root controller answers, so the movie keeps the game's
// orientation and status bar.
bool OrvixVideoViewController::shouldAutorotate() const
{
    const OrvixViewControllerBase* root = GameRootControllerBase();
    return root != nullptr ? root->shouldAutorotate() : MPMoviePlayerViewController::shouldAutorotate();
}

int OrvixVideoViewController::supportedInterfaceOrientations() const
{
    const OrvixViewControllerBase* root = GameRootControllerBase();
    return root != nullptr ? root->supportedInterfaceOrientations()
                           : MPMoviePlayerViewController::supportedInterfaceOrientations();
}

bool OrvixVideoViewController::prefersStatusBarHidden() const
{
    const OrvixViewControllerBase* root = GameRootControllerBase();
    return root != nullptr ? root->prefersStatusBarHidden() : true;
}

int OrvixVideoViewController::preferredStatusBarStyle() const
{
    const OrvixViewControllerBase* root = GameRootControllerBase();
    return root != nullptr ? root->preferredStatusBarStyle() : 0;
}

void OrvixVideoViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    RotationWillRotateHandler(s_VideoControllerRotationHandlers, *this, orientation);
    MPMoviePlayerViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void OrvixVideoViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    RotationDidRotateHandler(s_VideoControllerRotationHandlers, *this, fromOrientation);
    MPMoviePlayerViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

void OrvixVideoViewController::viewWillTransitionToSize(float width, float height,
                                                        UIViewControllerTransitionCoordinator* coordinator)
{
    RotationSizeTransitionHandler(s_VideoControllerRotationHandlers, *this, coordinator);
    MPMoviePlayerViewController::viewWillTransitionToSize(width, height, coordinator);
}

void OrvixVideoViewController::viewDidDisappear()
{
    MPMoviePlayerViewController::viewDidDisappear();
    // For a movie that was shown, the engine resumes here; finish() itself leaves the pause alone.
    // The paths that fail to show the movie resume the engine themselves, as no controller
    // disappears there.
    PlayerSetPaused(false);
}

// --- CancelMovieView ------------------------------------------------------------------------------

void CancelMovieView::touchesEnded(const std::vector<std::shared_ptr<UITouch> >&, const UIEvent&)
{
    // The context still owns this view. finish() parks the context in the finished list rather
    // than deleting it, so the view outlives the call that is running on it.
    RemoveFromSuperview();
    if (MPVideoContext* context = GetCurrentVideoContext())
        context->finish();
}

// --- MPVideoContext -------------------------------------------------------------------------------

void StartScheduledMovie(unsigned generation, const std::string& url)
{
    ReleaseFinishedVideoContexts();
    // A start whose context was replaced is dropped. If two movies are asked for in one turn with
    // generations 1 and 2, the first callback finds 1 != 2 and starts nothing, and the second
    // starts its movie.
    if (s_CurrentVideoContext && generation == s_VideoContextGeneration)
        s_CurrentVideoContext->actuallyStartTheMovie(url);
}

MPVideoContext::MPVideoContext(const std::string& url, const float bgColor[4], int controlStyle, int scalingMode,
                               bool cancelOnTouch)
    : m_ControlStyle(controlStyle), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch)
{
    for (int i = 0; i < 4; ++i)
        m_BackgroundColor[i] = bgColor[i];
    PlayerSetPaused(true);
    const unsigned generation = ++s_VideoContextGeneration;
    // The closure holds a number and a copy of the URL, not this, because the context may be gone
    // when it runs. The delay also lets PlayFullScreenVideo store the context in
    // s_CurrentVideoContext, where StartScheduledMovie looks for it.
    NSRunLoop::Main().PerformAfterDelay([generation, url]() { StartScheduledMovie(generation, url); }, 0.0);
}

MPVideoContext::~MPVideoContext()
{
    finish();
}

void MPVideoContext::actuallyStartTheMovie(const std::string& url)
{
    m_MovieController.reset(new OrvixVideoViewController(url));
    m_MoviePlayer = m_MovieController->moviePlayer();
    UIViewController* root = GameRootViewController();
    if (m_MoviePlayer == nullptr || root == nullptr)
    {
        // Nothing is shown, so no disappearing controller would resume the
        // engine: it resumes here instead of staying paused for good.
        ErrorString("The full-screen movie cannot be played here; the game goes on");
        m_MoviePlayer = nullptr;
        PlayerSetPaused(false);
        finish();
        return;
    }
    m_MoviePlayer->setBackgroundColor(m_BackgroundColor[0], m_BackgroundColor[1], m_BackgroundColor[2],
                                      m_BackgroundColor[3]);
    m_MoviePlayer->setControlStyle(m_ControlStyle);
    m_MoviePlayer->setScalingMode(m_ScalingMode);

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    const MPMoviePlayerController* player = m_MoviePlayer;
    NSNotificationCenter::Callback ended = [this, player](const NSNotification& notification) {
        // The notification centre is shared, so the end of another player must not end this movie.
        if (notification.object == player)
            moviePlayBackDidFinish();
    };
    center.AddObserver(this, MPMoviePlayerPlaybackDidFinishNotification, ended);
    center.AddObserver(this, MPMoviePlayerDidExitFullscreenNotification, ended);
    center.AddObserver(this, AVAudioSessionRouteChangeNotification, [this](const NSNotification&) { audioRouteChanged(); });
    // Set before presenting, so that finish() still removes the observers when the presentation
    // below is refused.
    m_Observing = true;

    if (!root->PresentViewController(m_MovieController.get(), true))
    {
        ErrorString("The full-screen movie cannot be shown over the game's view; the game goes on");
        PlayerSetPaused(false);
        finish();
        return;
    }
    // Recorded after a successful presentation, so finish() can dismiss through the same
    // controller even if the root has changed since.
    m_PresentingController = root;
    if (m_CancelOnTouch)
    {
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        UIWindow* window = main != nullptr ? main->window() : nullptr;
        if (window != nullptr)
        {
            m_OverlayView.reset(new CancelMovieView(window->GetFrame()));
            window->AddSubview(m_OverlayView.get());
        }
    }
}

void MPVideoContext::moviePlayBackDidFinish()
{
    finish();
}

void MPVideoContext::audioRouteChanged()
{
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->play();
}

void MPVideoContext::finish()
{
    if (m_Observing)
    {
        // Observers go first, so a notification posted while the player stops cannot enter
        // finish() again.
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        m_Observing = false;
    }
    if (m_OverlayView)
        m_OverlayView->RemoveFromSuperview();
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->pause();
        m_MoviePlayer->stop();
        m_MoviePlayer = nullptr;
    }
    if (m_MovieController)
    {
        UIViewController* presenter = m_PresentingController != nullptr ? m_PresentingController : GameRootViewController();
        // Dismisses only while this movie's controller is the one on show: the presenter may by
        // now present something else, which must stay.
        if (presenter != nullptr && presenter->GetPresentedViewController() == m_MovieController.get())
            presenter->DismissViewController(true);
        m_PresentingController = nullptr;
    }
    // The views and the controller go with the context, on the next turn.
    if (s_CurrentVideoContext.get() == this)
    {
        // After the move s_CurrentVideoContext is null, while this object lives on in the list, so
        // the callers further up the stack can still return through it.
        s_FinishedVideoContexts.push_back(std::move(s_CurrentVideoContext));
        NSRunLoop::Main().PerformAfterDelay(&ReleaseFinishedVideoContexts, 0.0);
    }
}

MPVideoContext* GetCurrentVideoContext()
{
    return s_CurrentVideoContext.get();
}

// --- The movie hooks ----------------------------------------------------------------------------

std::string MovieURLForPath(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return std::string();
    if (strstr(path, "://") != nullptr)
        return path;
    if (HasParentComponent(path))
    {
        ErrorString("A movie path may not leave the bundle's folders");
        return std::string();
    }
    const std::string bundle = NSBundle::MainBundle().GetBundlePath().c_str();
    // With a bundle at B, "/Intro/a.mp4" gives B/Intro/a.mp4 and "a.mp4" gives B/Data/Raw/a.mp4.
    if (path[0] == '/')
        return bundle + path;
    return bundle + "/Data/Raw/" + path;
}

void PlayFullScreenVideo(const char* path, float r, float g, float b, float a, int controlMode, int scalingMode)
{
    const std::string url = MovieURLForPath(path);
    // A refused path returns before the stop, so a movie already playing goes on.
    if (url.empty())
        return;
    StopFullScreenVideo();
    const float color[4] = {r, g, b, a};
    s_CurrentVideoContext.reset(
        new MPVideoContext(url, color, MovieControlStyle(controlMode), MovieScalingMode(scalingMode), controlMode == 2));
}

void StopFullScreenVideo()
{
    if (s_CurrentVideoContext)
        s_CurrentVideoContext->finish();
}

void ResetFullScreenMovie()
{
    // Stopping parks the current context in the finished list, so the release has to come second
    // to destroy it too. It destroys at once, so it must not run inside a callback of the movie's
    // own objects.
    StopFullScreenVideo();
    ReleaseFinishedVideoContexts();
}
