#pragma once
// The player with the headless OpenGL ES device on a 32 x 32 screen, for
// script checks that render or bind targets.
#include <gtest/gtest.h>
#include <cstdlib>

#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Mono/MonoTestSupport.h"

class PlayerDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
};
