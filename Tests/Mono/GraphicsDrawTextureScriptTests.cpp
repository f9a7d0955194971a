#include <gtest/gtest.h>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/ScriptBindings/Textures/GraphicsDrawTextureArguments.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace graphics_draw_texture_script_tests
{
using namespace MonoTest;

// The managed scripts are Tests/Mono/Scripts/DrawTextureChecks.cs; each
// draws into a 32 x 32 render texture cleared black and leaves it current.
// The test board has no GUI texture shader among its built-in resources: a
// copy of the board in the test's own folder gets the game's.
class DrawTextureScriptTest : public BoardCopyDeviceTest
{
protected:
    DrawTextureScriptTest() : BoardCopyDeviceTest("Internal-GUITexture.shader") {}
    std::string Run(const char* group, ScriptingInvocation& invocation)
    {
        return RunCheckScript("DrawTextureChecks", group, invocation, console);
    }
    std::string Run(const char* group)
    {
        ScriptingInvocation invocation;
        return Run(group, invocation);
    }
    std::vector<int> ReadPixel(int x, int y) { return ReadTargetPixel(x, y); }
    // Colours through the 8-bit tint may be off by a step or two.
    void ExpectNear(const std::vector<int>& expected, int x, int y)
    {
        const std::vector<int> actual = ReadPixel(x, y);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 2)
                << "channel " << i << " at (" << x << ", " << y << "): " << actual[0] << " " << actual[1] << " "
                << actual[2] << "\n"
                << console.Text();
    }
    CapturedConsole console;
};

const std::vector<int> kBlack{0, 0, 0, 255};
const std::vector<int> kRed{255, 0, 0, 255};
const std::vector<int> kGreen{0, 255, 0, 255};
const std::vector<int> kBlue{0, 0, 255, 255};

TEST_F(DrawTextureScriptTest, TheWholeTextureCoversItsScreenRectInItsOwnColour)
{
    EXPECT_EQ("", Run("Plain"));
    const std::vector<int> colour{64, 128, 192, 255};
    // Rect x 4..14, y 8..14 with the origin at the bottom left.
    for (int y : {8, 11, 13})
        for (int x : {4, 9, 13})
            ExpectNear(colour, x, y);
    struct Outside
    {
        int x, y;
    };
    for (const Outside& o : {Outside{3, 10}, Outside{14, 10}, Outside{8, 7}, Outside{8, 14}, Outside{0, 0}, Outside{31, 31}})
        ExpectNear(kBlack, o.x, o.y);
}

TEST_F(DrawTextureScriptTest, BordersKeepTheirPixelSizeWhileTheMiddleStretches)
{
    // Drawn at (6, 6), 20 x 20, from an 8 x 8 texture whose outer 2 texels
    // are red: with borders of 2 the frame is 2 pixels; without, the
    // frame stretches to 5.
    struct Case
    {
        int border;
        int offset; // from the rect's edge
        std::vector<int> colour;
    };
    const Case cases[] = {{2, 0, kRed},  {2, 1, kRed},  {2, 2, kGreen}, {2, 4, kGreen}, {2, 10, kGreen},
                          {0, 1, kRed},  {0, 4, kRed},  {0, 5, kGreen}, {0, 10, kGreen}};
    for (int border : {2, 0})
    {
        ScriptingInvocation invocation;
        invocation.AddInt(border);
        EXPECT_EQ("", Run("Bordered", invocation));
        for (const Case& c : cases)
        {
            if (c.border != border)
                continue;
            SCOPED_TRACE("border " + std::to_string(border) + ", offset " + std::to_string(c.offset));
            ExpectNear(c.colour, 6 + c.offset, 16);       // left edge inwards
            ExpectNear(c.colour, 25 - c.offset, 16);      // right edge inwards
            ExpectNear(c.colour, 16, 6 + c.offset);       // bottom
            ExpectNear(c.colour, 16, 25 - c.offset);      // top
        }
        ExpectNear(kBlack, 5, 16);
        ExpectNear(kBlack, 26, 16);
    }
}

TEST_F(DrawTextureScriptTest, TheSourceRectPicksPartOfTheTexture)
{
    EXPECT_EQ("", Run("SourceRect"));
    for (int x : {0, 7, 15})
        ExpectNear(kBlue, x, 8);
    ExpectNear(kBlack, 16, 8);
}

TEST_F(DrawTextureScriptTest, TheColourTintsTwiceOverAndIsClampedToBytes)
{
    EXPECT_EQ("", Run("Tinted"));
    // Color (0.25, 2, -1, 0.5) becomes (63, 255, 0, 127); the GUI shader
    // doubles it, so red is half bright and alpha about opaque.
    ExpectNear(std::vector<int>{126, 254, 0, 255}, 8, 8);
}

TEST_F(DrawTextureScriptTest, AMaterialOfTheCallersDrawsInPlaceOfTheGUIOne)
{
    EXPECT_EQ("", Run("WithMaterial"));
    ExpectNear(kGreen, 8, 8);
    ExpectNear(kBlack, 20, 20);
}

TEST_F(DrawTextureScriptTest, AMissingOrDestroyedTextureIsReportedAndDrawsNothing)
{
    EXPECT_EQ("", Run("NoTexture"));
    EXPECT_EQ(2, console.Count("DrawGUITexture: texture is null")) << console.Text();
    ExpectNear(kBlack, 16, 16);
}

// The native body reads the record in place: the runtime's layout of the
// engine assembly's record must be the one the native struct declares.
TEST_F(DrawTextureScriptTest, TheArgumentRecordIsLaidOutAsNativeCodeReadsIt)
{
    MonoClass* klass = reinterpret_cast<MonoClass*>(EngineClass("InternalDrawTextureArguments"));
    ASSERT_NE(nullptr, klass);
    uint32_t alignment = 0;
    EXPECT_EQ(int(sizeof(InternalDrawTextureArguments)), mono_class_value_size(klass, &alignment));
    struct Field
    {
        const char* name;
        size_t offset;
    };
    const Field fields[] = {{"screenRect", offsetof(InternalDrawTextureArguments, screenRect)},
                            {"texture", offsetof(InternalDrawTextureArguments, texture)},
                            {"sourceRect", offsetof(InternalDrawTextureArguments, sourceRect)},
                            {"leftBorder", offsetof(InternalDrawTextureArguments, leftBorder)},
                            {"rightBorder", offsetof(InternalDrawTextureArguments, rightBorder)},
                            {"topBorder", offsetof(InternalDrawTextureArguments, topBorder)},
                            {"bottomBorder", offsetof(InternalDrawTextureArguments, bottomBorder)},
                            {"color", offsetof(InternalDrawTextureArguments, color)},
                            {"material", offsetof(InternalDrawTextureArguments, material)}};
    for (const Field& f : fields)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, f.name);
        ASSERT_NE(nullptr, field) << f.name;
        // Value-type field offsets count the object header of a boxed value.
        EXPECT_EQ(f.offset, size_t(mono_field_get_offset(field)) - sizeof(MonoObject)) << f.name;
    }
}
}
