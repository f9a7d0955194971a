// Grab passes through a camera's render: what later passes sample, when
// the target is copied, and that the copies go back to the pool.
#include <string>

#include "Runtime/Shaders/Glintor/Pass.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace grab_pass_tests
{
const std::string kRedShader =
    "Shader \"Test/Red\" { SubShader {\n" + FlatColourPassText("", "1.0, 0.0, 0.0, 1.0") + "} }\n";

// What is behind the object, its channels turned: red shows green, green blue.
std::string GrabShader(const char* grabName)
{
    const std::string sampler = std::string("uniform lowp sampler2D ") + grabName + ";\n";
    const std::string body = std::string("c = vec4(texture(") + grabName + ", gl_FragCoord.xy / 128.0).brg, 1.0);";
    const std::string grab = std::string(grabName) == "_GrabTexture" ? "GrabPass { }\n"
                                                                     : std::string("GrabPass { \"") + grabName + "\" }\n";
    return "Shader \"Test/Grab\" { SubShader { Tags { \"Queue\" = \"Transparent\" }\n" + grab +
           FragmentPassText("", sampler.c_str(), body.c_str()) + "} }\n";
}

class GrabPassPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        LookDownOnGround(MaterialFromText(kRedShader.c_str()));
    }
    static std::vector<int> Pixel(const FramePixels& frame, int x, int y)
    {
        return frame.RGBA(x, y);
    }
};

TEST_F(GrabPassPixelTest, AnObjectAfterAGrabPassShowsWhatWasDrawnBehindIt)
{
    AddCube(MaterialFromText(GrabShader("_GrabTexture").c_str()), Vector3f(0.0f, 1.0f, 0.0f));
    const FramePixels frame = RenderFrame();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(frame, kSize / 2, kSize / 2));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(frame, kSize / 2 + 30, kSize / 2));
    // The copy went back to the pool when the camera finished.
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
    EXPECT_EQ(1, GetTempRenderTextureManager()->GetFreeCount());
}

struct OverlapCase
{
    const char* grabName;
    std::vector<int> overlap;
};

class GrabOverlapTest : public GrabPassPixelTest, public ::testing::WithParamInterface<OverlapCase>
{
};

// Two overlapping grabbing cubes, the higher drawn last: an unnamed grab
// copies again and sees the first cube; a named one was copied once.
TEST_P(GrabOverlapTest, ANamedGrabCopiesOncePerCameraAndAnUnnamedOneEachTime)
{
    Orvix::Material* material = MaterialFromText(GrabShader(GetParam().grabName).c_str());
    AddCube(material, Vector3f(0.0f, 1.0f, 0.0f));
    AddCube(material, Vector3f(0.5f, 3.0f, 0.0f));
    const FramePixels frame = RenderFrame();
    // Inside both cubes, right of the first one's centre.
    EXPECT_EQ(GetParam().overlap, Pixel(frame, kSize / 2 + 6, kSize / 2));
    // Where only the lower cube is.
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(frame, kSize / 2 - 5, kSize / 2));
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}

INSTANTIATE_TEST_SUITE_P(GrabNames, GrabOverlapTest,
                         ::testing::Values(OverlapCase{"_GrabTexture", {0, 0, 255, 255}},
                                           OverlapCase{"_SharedGrab", {0, 255, 0, 255}}));

TEST_F(GrabPassPixelTest, AGrabWithoutACurrentCameraDoesNothing)
{
    Orvix::Material* material = MaterialFromText(GrabShader("_GrabTexture").c_str());
    GetCameraManager().SetCurrentCamera(nullptr);
    EXPECT_EQ(nullptr, material->SetPass(0, Glintor::GetGlobalShaderState(), 0));
    EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount());
}
}
