/*
 * Checks how a material's Meta pass is picked, when its emission is drawn, and that albedo
 * rendering is refused without a graphics device. The first and last tests ready the engine
 * classes and capture the console before they touch the renderer or make objects. The emission
 * test needs neither, since it only passes plain numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace gi_meta_pass_tests
{
// The last Meta pass of the active subshader is the one; a shader without
// one has none.
TEST(GIMetaPass, TheLastMetaPassOfTheActiveSubShaderIsFound)
{
    EnsureClassesAndMessagesReady();
    CapturedConsole quiet;
    // The passes are numbered 0 to 3 with Meta at 0 and 2. Taking the first match would give 0 and
    // taking the last pass of any kind would give 3, so only the last Meta pass gives 2.
    Shader* twoMeta = Shader::CreateFromText(EngineString(
        "Shader \"Test/TwoMeta\" { SubShader {\n"
        " Pass { Tags { \"LightMode\" = \"Meta\" } }\n"
        " Pass { Tags { \"LightMode\" = \"ForwardBase\" } }\n"
        " Pass { Tags { \"LightMode\" = \"Meta\" } }\n"
        " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } }\n"
        "} }\n"));
    Shader* noMeta = Shader::CreateFromText(EngineString("Shader \"Test/NoMeta\" { SubShader { Pass { } } }"));
    ASSERT_NE(nullptr, twoMeta);
    ASSERT_NE(nullptr, noMeta);
    Orvix::Material* withMeta = Orvix::Material::CreateFromShader(twoMeta->GetInstanceID(), 0);
    Orvix::Material* without = Orvix::Material::CreateFromShader(noMeta->GetInstanceID(), 0);
    EXPECT_EQ(2, FindMetaPass(*withMeta));
    EXPECT_EQ(-1, FindMetaPass(*without));
    // A material whose shader ID is 0 has no passes to search, and must give the same -1 as a
    // shader without a Meta pass.
    without->SetShaderInstanceID(0);
    EXPECT_EQ(-1, FindMetaPass(*without));
    DestroyObjectWithChecks(withMeta);
    DestroyObjectWithChecks(without);
    DestroyObjectWithChecks(twoMeta);
    DestroyObjectWithChecks(noMeta);
}

// Realtime emission draws realtime-emissive materials, baked emission baked
// ones; black emission never draws.
TEST(GIMetaPass, EmissionDrawsByTheMaterialsGIFlags)
{
    // Material flag 1 pairs with realtime emission, 2 with baked, and 4 marks black emission. So 5
    // is 1 + 4 and stays undrawn even when both emission kinds are requested, and 3 draws nothing
    // because the albedo flag asks for no emission.
    const struct
    {
        unsigned int materialFlags;
        unsigned int renderFlags;
        bool draws;
    } cases[] = {{1, kGIRenderRealtimeEmission, true},  {2, kGIRenderRealtimeEmission, false},
                 {2, kGIRenderBakedEmission, true},     {1, kGIRenderBakedEmission, false},
                 {5, kGIRenderRealtimeEmission | kGIRenderBakedEmission, false},
                 {6, kGIRenderBakedEmission, false},    {3, kGIRenderAlbedo, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.draws, DrawsGIEmission(c.materialFlags, c.renderFlags)) << c.materialFlags << " " << c.renderFlags;
}

// Albedo needs a graphics device: without one the image stays as it was.
TEST(GIMetaPass, AlbedoWithoutADeviceIsRefused)
{
    EnsureClassesAndMessagesReady();
    CapturedConsole console;
    GIMetaRenderer record;
    // Room for 2 x 2 pixels of four bytes. Only the first byte is 7 and the rest are zero, so that
    // byte is the marker that shows whether the refused call wrote to the image.
    unsigned char image[4 * 4] = {7};
    EXPECT_FALSE(RenderGIAlbedo(2, 2, &record, 1, image, 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_NE(std::string::npos, console.Text().find("Error: Global Illumination requires a graphics device to render albedo."))
        << console.Text();
    EXPECT_EQ(7, image[0]);
}
}
