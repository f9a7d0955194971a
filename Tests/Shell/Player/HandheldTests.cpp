// The scripts' Handheld class on built data: the full-screen movie over the
// game, vibration, the activity indicator, and the end of the process after
// an exception nothing caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvix/FullScreenMovie.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Device/AudioToolbox.h"
#include "Platform/UIKit/Device/MediaPlayer.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Platform/UIKit/Application/UITouch.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace handheld_tests
{
using namespace ShellTest;

// Makes players for every URL and keeps a view of each.
class RecordingPlayers
{
public:
    // The maker captures this object, so the destructor has to replace it with an empty maker
    // before the object goes. The raw pointer is noted before ownership passes to the caller,
    // which lets a test inspect a player that it does not own.
    RecordingPlayers()
    {
        SetMoviePlayerMaker([this](const std::string& url) {
            std::unique_ptr<MPMoviePlayerController> player(new MPMoviePlayerController(url));
            made.push_back(player.get());
            return player;
        });
    }
    ~RecordingPlayers() { SetMoviePlayerMaker(MoviePlayerMaker()); }
    std::vector<MPMoviePlayerController*> made; // owned by their view controllers
};

// Starts a movie through the script probe, adding the arguments in the order path, colour, control
// mode, scaling mode. A null answer becomes a visible text, so a failed call shows up as a
// mismatch in the comparison instead of a null access.
std::string PlayMovie(const char* path, float r, float g, float b, float a, int control, int scaling)
{
    ScriptingInvocation invocation;
    invocation.AddString(path);
    invocation.AddFloat(r);
    invocation.AddFloat(g);
    invocation.AddFloat(b);
    invocation.AddFloat(a);
    invocation.AddInt(control);
    invocation.AddInt(scaling);
    ScriptingObjectPtr answer = MonoTest::CallProbe("ShellProbes", "PlayMovie", invocation);
    return answer != nullptr ? MonoTest::ToText(answer) : "<no answer>";
}

UIViewController* Root(ShellRun& run)
{
    return run.controller.GetRootViewController();
}

std::string Bundle()
{
    return NSBundle::MainBundle().GetBundlePath().c_str();
}

TEST(FullScreenMovie, PausesTheGameShowsOverItAndATouchEndsItAndResumes)
{
    // Captures from before the start, so the closing check for "(Filename:" covers the launch as
    // well as the movie.
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    RecordingPlayers players;

    // The colour is outside the range on purpose: 1.5 is clamped to 1 and -0.2 to 0, while 0.5
    // comes back as 128/255 because the channels are stored in 8-bit steps. Control mode 2 hides
    // the controls but adds the touch overlay.
    EXPECT_EQ("True", PlayMovie("intro.mp4", 1.5f, 0.5f, -0.2f, 1.0f, 2, 2));
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_TRUE(players.made.empty()) << "shown on the run loop's next turn";
    // The call itself just pauses the game and queues the movie; this turn of the run loop makes
    // the player and shows it.
    NSRunLoop::Main().RunOnce();

    ASSERT_EQ(1u, players.made.size());
    MPMoviePlayerController* player = players.made[0];
    EXPECT_EQ(Bundle() + "/Data/Raw/intro.mp4", player->contentURL());
    EXPECT_FLOAT_EQ(1.0f, player->backgroundColor()[0]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, player->backgroundColor()[1]);
    EXPECT_FLOAT_EQ(0.0f, player->backgroundColor()[2]);
    EXPECT_FLOAT_EQ(1.0f, player->backgroundColor()[3]);
    EXPECT_EQ(MPMovieControlStyleNone, player->controlStyle());
    EXPECT_EQ(2, player->scalingMode());
    EXPECT_TRUE(player->isPlaying());
    MPVideoContext* context = GetCurrentVideoContext();
    ASSERT_NE(nullptr, context);
    // The movie controller is presented by the game's root controller, while the touch overlay is
    // a separate view placed directly in the window.
    EXPECT_EQ(context->movieController(), Root(run)->GetPresentedViewController());
    ASSERT_NE(nullptr, context->overlayView()) << "cancel on touch";
    EXPECT_EQ(run.controller.GetWindow(), context->overlayView()->GetSuperview());
    // One count serves both checks: it must stand still while the movie is up and must have grown
    // after the touch.
    const int frames = run.controller.GetPresentedFrameCount();
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_EQ(frames, run.controller.GetPresentedFrameCount()) << "the game waits under the movie";

    // The touch is handed straight to the overlay, with an empty touch set, since the end of a
    // touch is what counts and not its place. The movie is taken down within this call: the checks
    // that follow run without another turn of the run loop.
    context->overlayView()->touchesEnded(UITouchSet(), UIEvent());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(nullptr, Root(run)->GetPresentedViewController());
    EXPECT_EQ(nullptr, GetCurrentVideoContext());
    EXPECT_FALSE(PlayerIsPaused());
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_LT(frames, run.controller.GetPresentedFrameCount()) << "the game goes on";
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

TEST(FullScreenMovie, ControlModesPlaybackEndAnotherMovieAndResigningEachEndTheMovie)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    RecordingPlayers players;

    // Mode 3: no controls and no touch overlay; the movie's end finishes it.
    EXPECT_EQ("True", PlayMovie("/intro.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 3, 0));
    // The leading slash makes the path start at the top of the bundle instead of in Data/Raw.
    NSRunLoop::Main().RunOnce();
    ASSERT_EQ(1u, players.made.size());
    EXPECT_EQ(Bundle() + "/intro.mp4", players.made[0]->contentURL());
    EXPECT_EQ(MPMovieControlStyleNone, players.made[0]->controlStyle());
    ASSERT_NE(nullptr, GetCurrentVideoContext());
    EXPECT_EQ(nullptr, GetCurrentVideoContext()->overlayView());
    // Playback reaching its end must clear the context and resume the player by itself, since this
    // mode offers the user no way to stop the movie.
    players.made[0]->FinishPlayback();
    EXPECT_EQ(nullptr, GetCurrentVideoContext());
    EXPECT_FALSE(PlayerIsPaused());

    // A second movie ends the first before it is made.
    EXPECT_EQ("True", PlayMovie("http://example.org/a.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 1, 9));
    // Across this test control mode 1 gives the embedded controls, 0 the full-screen ones and 3
    // none. The scaling value 9 is outside the known modes and falls back to 1.
    NSRunLoop::Main().RunOnce();
    ASSERT_EQ(2u, players.made.size());
    EXPECT_EQ("http://example.org/a.mp4", players.made[1]->contentURL());
    EXPECT_EQ(MPMovieControlStyleEmbedded, players.made[1]->controlStyle());
    EXPECT_EQ(1, players.made[1]->scalingMode()) << "an unknown scaling mode fits the movie in";
    // The first of the overlapping pair, although it is the second player made in this test.
    MPMoviePlayerController* first = players.made[1];
    EXPECT_EQ("True", PlayMovie("b.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 0, 1));
    // The old movie stops inside the call that starts the new one, before the run loop turns.
    // Ending it resumes the game, so the new start has to pause again, which the next check
    // confirms.
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(PlayerIsPaused()) << "paused again for the second";
    NSRunLoop::Main().RunOnce();
    ASSERT_EQ(3u, players.made.size());
    EXPECT_EQ(MPMovieControlStyleFullscreen, players.made[2]->controlStyle());
    EXPECT_EQ(GetCurrentVideoContext()->movieController(), Root(run)->GetPresentedViewController());
    // Headphones pulled out pause the platform's player; the movie plays on.
    players.made[2]->pause();
    // The player was paused directly, without the game asking for it, so the route change has to
    // start it again. Without that the game would stay paused under a movie that stands still.
    NSNotificationCenter::DefaultCenter().PostNotification(AVAudioSessionRouteChangeNotification, nullptr);
    EXPECT_TRUE(players.made[2]->isPlaying());

    // Leaving the application ends the movie.
    run.application.ResignActive();
    EXPECT_FALSE(players.made[2]->isPlaying());
    EXPECT_EQ(nullptr, GetCurrentVideoContext());
    EXPECT_EQ(nullptr, Root(run)->GetPresentedViewController());
}

TEST(FullScreenMovie, TheMovieTurnsByTheGamesRulesAndTurnsTheGameWithIt)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // The two assertions set the ground for the turn: autorotation has to be on, and the start
    // orientation has to be 3, so that turning to 1 is a real change.
    ASSERT_TRUE(IsAutorotationRequested()) << "the built data rotates automatically";
    ASSERT_EQ(3, run.controller.interfaceOrientation());
    RecordingPlayers players;
    PlayMovie("intro.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 0, 1);
    NSRunLoop::Main().RunOnce();
    ASSERT_NE(nullptr, GetCurrentVideoContext());
    OrvixVideoViewController* movie = GetCurrentVideoContext()->movieController();
    ASSERT_NE(nullptr, movie);
    const OrvixViewControllerBase* root = run.controller.GetRootViewController();
    // The movie controller must give the same answers as the game's root controller, or showing a
    // movie could allow orientations that the game excludes or change the status bar.
    EXPECT_EQ(root->supportedInterfaceOrientations(), movie->supportedInterfaceOrientations());
    EXPECT_EQ(root->prefersStatusBarHidden(), movie->prefersStatusBarHidden());

    // Setting the device orientation comes first, because the attempt below reads it. That one
    // attempt has to turn the movie, the controller's recorded orientation and the content of the
    // engine view together.
    SetUIDeviceOrientation(1);
    ASSERT_TRUE(AttemptRotationToDeviceOrientation()) << "the movie on top turns";
    EXPECT_EQ(1, run.controller.interfaceOrientation()) << "the game turns under the movie";
    EXPECT_EQ(1, run.controller.GetOrvixView()->contentOrientation());
    EXPECT_TRUE(PlayerIsPaused()) << "still under the movie";
}

// The root controller changes under a playing movie (an orientation the
// scripts asked for in the frame that started it): the movie's end takes it
// off the controller that showed it, and the game resumes.
TEST(FullScreenMovie, AMovieShownBeforeTheRootControllerChangedStillEndsAndResumesTheGame)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // Installed before the movie starts, so that a playable movie exists and the test can end it
    // by hand through the noted pointer.
    RecordingPlayers players;
    // In one frame a script asks for portrait and starts a movie.
    GetScreenServices().RequestOrientation(1);
    PlayFullScreenVideo("intro.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 3, 1);
    NSRunLoop::Main().RunOnce();
    // Kept from before the change, because asking for the root again later returns the portrait
    // controller, and the check at the end concerns the one that presented the movie.
    UIViewController* shownFrom = Root(run);
    ASSERT_EQ(1u, players.made.size());
    ASSERT_NE(nullptr, GetCurrentVideoContext());
    ASSERT_EQ(GetCurrentVideoContext()->movieController(), shownFrom->GetPresentedViewController());

    // Two refreshes make one frame at the default interval of 2, and the requested orientation
    // takes effect here. The root is replaced although the player is paused under the movie.
    NSRunLoop::Main().StepRefreshes(2);
    ASSERT_NE(shownFrom, Root(run)) << "the portrait controller took over";
    // Ending the movie must dismiss it from the controller that presented it. Looking up the
    // current root at this point would reach the portrait controller, which shows nothing, and the
    // movie would stay on the old one.
    players.made[0]->FinishPlayback();
    EXPECT_EQ(nullptr, GetCurrentVideoContext());
    EXPECT_EQ(nullptr, shownFrom->GetPresentedViewController()) << "nothing stays shown on the old controller";
    EXPECT_FALSE(PlayerIsPaused()) << "the game goes on";
}

TEST(FullScreenMovie, WithNoPlayableMovieTheGameResumesAndSaysSo)
{
    // No RecordingPlayers here: with the default maker no playable movie comes out, and that is
    // the failure under test.
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ScriptingInvocation invocation;
    invocation.AddString("intro.mp4");
    ScriptingObjectPtr answer = MonoTest::CallProbe("ShellProbes", "PlayMovieWithDefaults", invocation);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ("True", MonoTest::ToText(answer)) << "scripts are told true whatever the player can do";
    EXPECT_TRUE(PlayerIsPaused());
    // The failure comes to light on this turn, after the script has its answer and the game is
    // already paused. So the failing path has to undo the pause itself, or the game would stand
    // still with no movie to end.
    NSRunLoop::Main().RunOnce();
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(nullptr, GetCurrentVideoContext());
    EXPECT_EQ(nullptr, Root(run)->GetPresentedViewController());
    EXPECT_EQ(1, console.Count("The full-screen movie cannot be played here")) << console.Text();
}

TEST(FullScreenMovie, AnEmptyPathOrOneLeavingTheBundleStartsNothing)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    RecordingPlayers players;
    // An empty path and a refused one still answer "True" to the script, but neither pauses the
    // player, because the path is checked before anything else happens.
    EXPECT_EQ("True", PlayMovie("", 0.0f, 0.0f, 0.0f, 1.0f, 0, 1));
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ("True", PlayMovie("../Secrets/a.mp4", 0.0f, 0.0f, 0.0f, 1.0f, 0, 1));
    EXPECT_FALSE(PlayerIsPaused());
    // A turn of the run loop shows that neither call left a queued start behind; without it the
    // empty player list would prove nothing.
    NSRunLoop::Main().RunOnce();
    EXPECT_TRUE(players.made.empty());
    EXPECT_EQ(1, console.Count("A movie path may not leave the bundle's folders")) << console.Text();
}

TEST(FullScreenMovie, PathsNameTheBundlesRawFolderItsTopOrAURL)
{
    ASSERT_TRUE(PrepareShellData());
    CapturedConsole console;
    struct Case
    {
        const char* path;
        std::string url;
    };
    // A plain path goes under Data/Raw, a leading slash starts at the top of the bundle, and a
    // full URL passes unchanged. Two dots inside a name, as in "a..b.mp4", are allowed; as a path
    // component that climbs out, as in "movies/../../x.mp4" or "/..", they give an empty URL,
    // which is also the answer for an empty path.
    const Case cases[] = {
        {"intro.mp4", Bundle() + "/Data/Raw/intro.mp4"},
        {"movies/intro.mp4", Bundle() + "/Data/Raw/movies/intro.mp4"},
        {"/intro.mp4", Bundle() + "/intro.mp4"},
        {"https://example.org/x/intro.mp4", "https://example.org/x/intro.mp4"},
        {"a..b.mp4", Bundle() + "/Data/Raw/a..b.mp4"},
        {"movies/../../x.mp4", ""},
        {"/..", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.url, MovieURLForPath(c.path)) << c.path;
}

// The observer hook takes a plain function, which cannot capture a local list, so the sounds go to
// this static one. It outlives the test, and nothing in this file empties it.
std::vector<SystemSoundID>& PlayedSounds()
{
    static std::vector<SystemSoundID> s_Sounds;
    return s_Sounds;
}

void RecordSound(SystemSoundID sound)
{
    PlayedSounds().push_back(sound);
}

TEST(Handheld, VibratePlaysTheVibrationSoundOnce)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    {
        // The inner scope ends the hook before the checks, so that sounds played later, for
        // example while the shell shuts down, are not recorded.
        ScopedPlatformHook<SystemSoundObserver> observer(GetSystemSoundObserverHook(), &RecordSound);
        ScriptingInvocation invocation;
        MonoTest::CallProbe("ShellProbes", "Vibrate", invocation);
    }
    ASSERT_EQ(1u, PlayedSounds().size());
    EXPECT_EQ(4095u, PlayedSounds()[0]);
}

// The probe starts the indicator twice in one call, so the caller can check that a second start
// adds no second view. The returned text is the style as scripts read it back.
std::string StartIndicatorTwice(int style)
{
    ScriptingInvocation invocation;
    invocation.AddInt(style);
    ScriptingObjectPtr answer = MonoTest::CallProbe("ShellProbes", "StartActivityIndicatorTwice", invocation);
    return answer != nullptr ? MonoTest::ToText(answer) : "<no answer>";
}

void StopIndicator()
{
    ScriptingInvocation invocation;
    MonoTest::CallProbe("ShellProbes", "StopActivityIndicator", invocation);
}

TEST(Handheld, TheActivityIndicatorShowsOnceOverTheEngineViewWithTheStoredStyle)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // No indicator may be left from elsewhere, or the checks below could pass on an old one.
    ASSERT_EQ(nullptr, ActivityIndicator::Instance());

    EXPECT_EQ("2", StartIndicatorTwice(2));
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(nullptr, indicator);
    EXPECT_EQ(2, indicator->style());
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(run.controller.GetOrvixView(), indicator->GetSuperview());
    // Two starts were made, so a count of one shows that the second reused or replaced the first.
    EXPECT_EQ(1u, run.controller.GetOrvixView()->GetSubviews().size()) << "one indicator";

    StopIndicator();
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    EXPECT_TRUE(run.controller.GetOrvixView()->GetSubviews().empty());
    // A second stop with nothing shown must do no harm.
    StopIndicator();

    // Style -1 is stored and read back like the others, but it means that no indicator is made,
    // even though start was called.
    EXPECT_EQ("-1", StartIndicatorTwice(-1));
    EXPECT_EQ(nullptr, ActivityIndicator::Instance()) << "the style shows none";
    EXPECT_EQ("True,False,True", MonoTest::CallStringProbe("ShellProbes", "Use32BitDisplayBuffer"));
}

// Runs the probe in a fresh child with the shell started; false in the
// child. The child ends without its exit handlers, so the parent removes
// the application folder the child names.
bool RunProbeInChildShell(const char* test, const char* probe, ChildResult& child)
{
    // The same test body runs in two processes. The child takes this branch and plays out the
    // failure; the parent skips it, starts the child by the test's name and reads what it printed.
    if (InFreshTestProcess())
    {
        ShellRun run;
        EXPECT_TRUE(PrepareShellData());
        // Printed before the start, so the parent learns which folder to remove even when the
        // child ends early.
        printf("CHILD: folder %s\n", MonoTest::AppFolder().c_str());
        EXPECT_TRUE(run.Start());
        printf("CHILD: started\n");
        ScriptingInvocation invocation;
        MonoTest::CallProbe("ShellProbes", probe, invocation);
        // Reached when the probe returns, that is, when the exception did not end the process. The
        // callers require this line to be absent from the output.
        printf("CHILD: went on\n");
        return false;
    }
    child = RunTestInFreshProcess(test);
    // The marked text can end with a newline, which has to go: with it the path would name a
    // different folder and nothing would be removed.
    std::string folder = MarkedLines(child.output, "CHILD: folder ");
    if (!folder.empty() && folder.back() == '\n')
        folder.pop_back();
    EXPECT_FALSE(folder.empty()) << child.output;
    // Taking the error code keeps a failed removal from throwing, so cleaning up cannot change the
    // result of the test.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
    return true;
}

TEST(UnhandledManagedException, TheShellEndsTheProcessAfterTheHandlerLoggedIt)
{
    ChildResult child;
    // The name must match this test's suite and name exactly, since the child is started by it.
    // Renaming the test means changing the string too.
    if (!RunProbeInChildShell("UnhandledManagedException.TheShellEndsTheProcessAfterTheHandlerLoggedIt",
                              "ReportUnhandledException", child))
        return;
    EXPECT_EQ(1, child.exitCode) << child.output;
    // Proves that the shell had started, so that exit code 1 comes from the exception and not from
    // a failed launch.
    EXPECT_NE(std::string::npos, child.output.find("CHILD: started")) << child.output;
    EXPECT_NE(std::string::npos,
              child.output.find("Unhandled Exception: System.InvalidOperationException: the save slot is gone"))
        << child.output;
    EXPECT_NE(std::string::npos, child.output.find("Inner Exception: System.Exception: disk full")) << child.output;
    // The probe would write this line if control came back after the handler.
    // WithoutTheShellTheRunGoesOn uses the same probe and expects the line to appear, so the pair
    // shows that it is the shell that ends the process.
    EXPECT_EQ(std::string::npos, child.output.find("still running after the handler")) << child.output;
    EXPECT_EQ(std::string::npos, child.output.find("CHILD: went on")) << child.output;
}

// Here the exception leaves a thread that the script started itself instead of being reported by
// the probe, and the process must end in the same way, with the same exit code and the exception
// in the output.
TEST(UnhandledManagedException, AScriptThreadsExceptionEndsTheProcessWithCode1)
{
    ChildResult child;
    if (!RunProbeInChildShell("UnhandledManagedException.AScriptThreadsExceptionEndsTheProcessWithCode1",
                              "ThrowOnOwnThread", child))
        return;
    EXPECT_EQ(1, child.exitCode) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("CHILD: started")) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("Unhandled Exception: System.ArgumentException: bad card index"))
        << child.output;
    EXPECT_EQ(std::string::npos, child.output.find("CHILD: went on")) << child.output;
}

TEST(UnhandledManagedException, WithoutTheShellTheRunGoesOn)
{
    CapturedConsole console;
    // Launches the player without a ShellRun, so the shell's own reaction to an unhandled
    // exception is not in place. The exception is still logged, but the script carries on after
    // it, which is why this test needs no child process.
    ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    MonoTest::CallProbe("ShellProbes", "ReportUnhandledException", invocation);
    EXPECT_TRUE(console.Contains("Unhandled Exception: System.InvalidOperationException: the save slot is gone"))
        << console.Text();
    EXPECT_TRUE(console.Contains("still running after the handler")) << console.Text();
}
}
