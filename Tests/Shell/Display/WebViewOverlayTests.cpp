// A web page over the game with a Close button under it: placement in the
// key window, the red error page, and closing that gives the game back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/UI/WebViewController.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace web_view_overlay_tests
{
// A key window and an application whose status bar starts hidden, as in the game.
class WebViewOverlayTest : public ::testing::Test
{
protected:
    // The window must be key before a controller loads, since that is where the page is placed.
    // The status bar starts hidden so that a test can see load show it and closing hide it again.
    void SetUp() override
    {
        window.MakeKeyAndVisible();
        application.SetStatusBarHidden(true);
    }
    // True when both views are in this window. A false result may mean that just one of them is
    // gone, so tests of closing also check that the window is empty.
    bool Shown(WebViewController& controller) const
    {
        return controller.webView().GetSuperview() == &window && controller.closeButton().GetSuperview() == &window;
    }

    UIWindow window{CGRect{0.0f, 0.0f, 320.0f, 480.0f}};
    UIApplication application{nullptr};
};

// Compares floats exactly, which works because the expected coordinates are whole numbers. The
// label tells which view a failure belongs to.
void ExpectFrame(const CGRect& expected, const CGRect& actual, const char* what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.width, actual.width) << what;
    EXPECT_EQ(expected.height, actual.height) << what;
}

TEST_F(WebViewOverlayTest, LoadingPutsThePageAndThenTheCloseButtonOnTopOfTheKeyWindow)
{
    UIView game(CGRect{0.0f, 0.0f, 320.0f, 480.0f});
    // Stands in for the game's view at index 0, so that the page and the button must land above it
    // as 1 and 2.
    window.AddSubview(&game);
    WebViewController controller;
    controller.load("https://example.org/help");

    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(3u, window.GetSubviews().size());
    EXPECT_EQ(&controller.webView(), window.GetSubviews()[1]);
    EXPECT_EQ(&controller.closeButton(), window.GetSubviews()[2]);
    // The three bands fill the window's height: 16 points are left at the top, the page takes 432
    // and ends at 448, and the button's 32 end at 480.
    ExpectFrame(CGRect{0.0f, 16.0f, 320.0f, 432.0f}, controller.webView().GetFrame(), "web view");
    ExpectFrame(CGRect{0.0f, 448.0f, 320.0f, 32.0f}, controller.closeButton().GetFrame(), "close button");
    EXPECT_TRUE(controller.webView().HasWhiteBackground());
    EXPECT_TRUE(controller.webView().ScalesPageToFit());
    EXPECT_EQ(&controller, controller.webView().GetDelegate());
    EXPECT_EQ(UIButtonTypeRoundedRect, controller.closeButton().GetButtonType());
    EXPECT_EQ("Close", controller.closeButton().GetTitle());
    EXPECT_TRUE(controller.closeButton().HasClearBackground());

    EXPECT_FALSE(application.IsStatusBarHidden());
    EXPECT_EQ("https://example.org/help", controller.webView().GetRequestedURL());
    EXPECT_TRUE(controller.webView().IsLoading());
    // The test itself reports the end of the load. Success must not replace the page, so the HTML
    // stays empty.
    controller.webView().FinishLoad();
    EXPECT_FALSE(controller.webView().IsLoading());
    EXPECT_TRUE(controller.webView().GetHTML().empty()) << "a loaded page is left as it is";
}

TEST_F(WebViewOverlayTest, AFailedLoadShowsTheErrorInRedAndCloseStillWorks)
{
    WebViewController controller;
    controller.load("https://example.org/help");
    // The failure reaches the controller as the web view's delegate, and it answers by loading its
    // own page with the message in it.
    controller.webView().FailLoad("The Internet connection appears to be offline.");
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>"
              "The Internet connection appears to be offline.</font></center></html>",
              controller.webView().GetHTML());
    EXPECT_TRUE(controller.webView().GetBaseURL().empty());
    EXPECT_TRUE(Shown(controller));

    controller.closeButton().Tap();
    EXPECT_FALSE(Shown(controller));
    EXPECT_TRUE(window.GetSubviews().empty());
    EXPECT_TRUE(application.IsStatusBarHidden());
}

TEST_F(WebViewOverlayTest, TheErrorTextStaysTextInThePage)
{
    WebViewController controller;
    // The tag is in the address as well as in the message, so the search for a raw tag covers
    // both.
    controller.load("https://example.org/<script>alert(1)</script>");
    controller.webView().FailLoad("cannot open <script>alert(1)</script> & 'more'");
    const std::string& html = controller.webView().GetHTML();
    EXPECT_EQ(std::string::npos, html.find("<script>")) << html;
    // The ampersand has to be escaped before the other characters. Done last, it would turn &lt;
    // into &amp;lt; and this match would fail.
    EXPECT_NE(std::string::npos, html.find("cannot open &lt;script&gt;alert(1)&lt;/script&gt; &amp; &#39;more&#39;"))
        << html;
}

TEST_F(WebViewOverlayTest, OnlyATextWithASchemeIsRequested)
{
    // The refused texts are an empty one, one with no scheme, one with nothing before the colon, a
    // scheme starting with a digit and a scheme with a space in it.
    const struct
    {
        const char* text;
        bool requested;
    } cases[] = {
        {"https://example.org/", true}, {"http://localhost:8080/a?b=c", true}, {"file:///tmp/page.html", true},
        {"mailto:help@example.org", true}, {"", false}, {"example.org/help", false}, {"://example.org", false},
        {"1http://example.org", false}, {"ht tp://example.org", false},
    };
    for (const auto& c : cases)
    {
        // A new controller for each text takes its views away at the end of the pass, so the next
        // one starts with an empty window.
        WebViewController controller;
        controller.load(c.text);
        EXPECT_EQ(c.requested, controller.webView().IsLoading()) << c.text;
        // Exactly one of the two outcomes is allowed: the text is being loaded, or the error page
        // is shown.
        EXPECT_EQ(!c.requested, controller.webView().GetHTML().find("unsupported URL") != std::string::npos)
            << c.text;
        EXPECT_TRUE(Shown(controller)) << "the error is shown in the page: " << c.text;
    }
}

TEST_F(WebViewOverlayTest, ClosingTwiceOrBeforeLoadingIsHarmless)
{
    WebViewController controller;
    // Nothing has been loaded yet, so there are no views to remove.
    controller.action();
    EXPECT_TRUE(window.GetSubviews().empty());
    controller.load("https://example.org/");
    controller.action();
    controller.action();
    EXPECT_TRUE(window.GetSubviews().empty());
    EXPECT_TRUE(application.IsStatusBarHidden());

    // It can be shown again afterwards.
    controller.load("https://example.org/again");
    EXPECT_TRUE(Shown(controller));
}

TEST_F(WebViewOverlayTest, DestroyingTheControllerTakesItsViewsAway)
{
    // Held by pointer so that it can be destroyed in the middle of the test, with the window still
    // there to look at.
    std::unique_ptr<WebViewController> controller(new WebViewController());
    controller->load("https://example.org/");
    ASSERT_EQ(2u, window.GetSubviews().size());
    controller.reset();
    EXPECT_TRUE(window.GetSubviews().empty());
}

TEST(WebViewOverlay, WithoutAKeyWindowThePageIsStillRequested)
{
    // The key window is global state. One left behind by another test would make the checks below
    // meaningless.
    ASSERT_EQ(nullptr, UIWindow::GetKeyWindow());
    WebViewController controller;
    controller.load("https://example.org/");
    EXPECT_EQ(nullptr, controller.webView().GetSuperview());
    EXPECT_EQ("https://example.org/", controller.webView().GetRequestedURL());
    // Closing has to cope with views that were never put into a window.
    controller.closeButton().Tap();
}

TEST(WebViewOverlay, ClosingResumesThePausedPlayer)
{
    ASSERT_TRUE(ShellTest::PrepareShellData());
    ShellTest::ShellRun run;
    ASSERT_TRUE(run.Start());
    // The test pauses the player itself, so it shows that closing resumes it and says nothing
    // about whether loading pauses it.
    PlayerSetPaused(true);
    ASSERT_TRUE(PlayerIsPaused());
    // Declared after the run, so it is destroyed first, while the shell's window still exists.
    WebViewController controller;
    controller.load("https://example.org/");
    ASSERT_NE(nullptr, controller.webView().GetSuperview()) << "the shell's key window";
    controller.closeButton().Tap();
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_TRUE(run.application.IsStatusBarHidden());
}
}
