// The OpenGL ES hooks ask the engine's screen, and tell its cameras, through
// the host the core installs; without one they go by the display's own size.
#include <gtest/gtest.h>

#include "Platform/UIKit/Display/GLESDisplayHost.h"
#include "Platform/UIKit/Display/OrvixGLES.h"

namespace GLESDisplayHostTesting
{
// The first four fields are what the fake host answers; the last two record what it was asked for,
// with 0 meaning no request came.
struct FakeScreen
{
    int requestedWidth;
    int requestedHeight;
    int screenWidth;
    int screenHeight;
    int askedWidth;
    int askedHeight;
};
// The host's entries are lambdas without captures and can hold no state, so they share this one.
// Each test fills it before use.
FakeScreen s_Screen;

// Entries go by position: the requested size, the screen's size, the receiver of a new request,
// and a fourth that ignores its arguments.
const GLESDisplayHost kFakeHost = {
    [](int& width, int& height)
    {
        width = s_Screen.requestedWidth;
        height = s_Screen.requestedHeight;
    },
    [](int& width, int& height)
    {
        width = s_Screen.screenWidth;
        height = s_Screen.screenHeight;
    },
    [](int width, int height)
    {
        s_Screen.askedWidth = width;
        s_Screen.askedHeight = height;
    },
    [](int, int) {}};

// Puts the engine's host back however the test ends.
struct InstalledHost
{
    const GLESDisplayHost* saved;
    // The old host is read in the initializer, before the body replaces it; the other way round
    // the fake would be saved as the original.
    explicit InstalledHost(const GLESDisplayHost* host) : saved(GLESDisplayHostSlot().load()) { SetGLESDisplayHost(host); }
    ~InstalledHost() { SetGLESDisplayHost(saved); }
};
}

TEST(GLESDisplayHost, TheEngineInstallsItsHostAtStartUp)
{
    EXPECT_NE(GLESDisplayHostSlot().load(), nullptr);
}

TEST(GLESDisplayHost, TheRenderingSizeIsTheRequestThenTheScreenThenTheDisplay)
{
    using namespace GLESDisplayHostTesting;
    int displayWidth = 0;
    int displayHeight = 0;
    GetHeadlessDisplaySize(displayWidth, displayHeight);
    // A positive display size keeps the fallback apart from the 0 that the outputs start with.
    ASSERT_GT(displayWidth, 0);
    ASSERT_GT(displayHeight, 0);
    struct Case
    {
        int requestedWidth, requestedHeight, screenWidth, screenHeight, width, height;
    };
    // Zero and negative both mean "not set", and width and height are decided separately. In the
    // fourth row the width takes the requested 640, while the height skips -1 and takes the
    // screen's 600.
    const Case cases[] = {
        {640, 480, 800, 600, 640, 480},                           // a request wins
        {-1, -1, 800, 600, 800, 600},                             // then the screen
        {0, 0, 0, 0, displayWidth, displayHeight},                // then the display
        {640, -1, 0, 600, 640, 600},                              // each side on its own
        {-1, -1, 800, 0, 800, displayHeight},
    };
    InstalledHost installed(&kFakeHost);
    for (const Case& c : cases)
    {
        s_Screen = FakeScreen{c.requestedWidth, c.requestedHeight, c.screenWidth, c.screenHeight, 0, 0};
        int width = 0;
        int height = 0;
        GetRequestedRenderingResolution(width, height);
        EXPECT_EQ(width, c.width) << c.requestedWidth << "x" << c.requestedHeight << " on " << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(height, c.height) << c.requestedWidth << "x" << c.requestedHeight << " on " << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(GLESDisplayHost, ARequestReachesTheScreenAndWithoutAHostTheDisplaySizeAnswers)
{
    using namespace GLESDisplayHostTesting;
    {
        // The inner block ends before the null host goes in, so each guard puts back exactly what
        // it found.
        InstalledHost installed(&kFakeHost);
        s_Screen = FakeScreen{-1, -1, 0, 0, 0, 0};
        RequestRenderingResolutionMain(320, 240);
        EXPECT_EQ(s_Screen.askedWidth, 320);
        EXPECT_EQ(s_Screen.askedHeight, 240);
    }
    InstalledHost none(nullptr);
    s_Screen = FakeScreen{640, 480, 800, 600, 0, 0};
    RequestRenderingResolutionMain(100, 50);
    // The request has nowhere to go without a host and is dropped. The 640 x 480 and 800 x 600 in
    // the fake must not show in the size below either.
    EXPECT_EQ(s_Screen.askedWidth, 0);
    int width = 0;
    int height = 0;
    GetRequestedRenderingResolution(width, height);
    int displayWidth = 0;
    int displayHeight = 0;
    GetHeadlessDisplaySize(displayWidth, displayHeight);
    EXPECT_EQ(width, displayWidth);
    EXPECT_EQ(height, displayHeight);
}
