// The graphics settings' always-included shaders and preloaded variant
// collections, warmed up when the engine's graphics start.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/SceneRendering/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace graphics_settings_tests
{

template<class T>
T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(GraphicsSettingsPreload, EveryPreloadedCollectionThatResolvesIsWarmedUpOnce)
{
    EnsureClassesAndMessagesReady();
    GraphicsSettings* settings = Make<GraphicsSettings>(ClassID_GraphicsSettings);
    ShaderVariantCollection* first = Make<ShaderVariantCollection>(ClassID_ShaderVariantCollection);
    ShaderVariantCollection* second = Make<ShaderVariantCollection>(ClassID_ShaderVariantCollection);
    ShaderVariantCollection* gone = Make<ShaderVariantCollection>(ClassID_ShaderVariantCollection);
    ASSERT_TRUE(settings != nullptr && first != nullptr && second != nullptr && gone != nullptr);
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    settings->SetPreloadedShaders({PPtr<ShaderVariantCollection>(first->GetInstanceID()), PPtr<ShaderVariantCollection>(),
                                   PPtr<ShaderVariantCollection>(goneID),
                                   PPtr<ShaderVariantCollection>(second->GetInstanceID())});
    ASSERT_FALSE(first->IsWarmedUp());

    // Without the settings in their slot the start-up step does nothing.
    GameManager* previous = GetManagerPtrFromContext(kGraphicsSettingsIndex);
    SetManagerInContext(kGraphicsSettingsIndex, nullptr);
    PreloadGraphicsSettingsShaders();
    EXPECT_FALSE(first->IsWarmedUp());

    SetManagerInContext(kGraphicsSettingsIndex, settings);
    PreloadGraphicsSettingsShaders();
    EXPECT_TRUE(first->IsWarmedUp());
    EXPECT_TRUE(second->IsWarmedUp()) << "missing references before it are skipped";

    SetManagerInContext(kGraphicsSettingsIndex, previous);
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(settings);
}

// Two program-less passes: each is one warm-up draw.
const char* const kTwoPassShader = "Shader \"Test/AlwaysIncluded\" { SubShader { Pass { } Pass { } } }\n";

class AlwaysIncludedShaders : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        // Parsed before the device is there: the recording device makes no
        // fixed-function state, which would make the program-less passes unsupported.
        EnsureClassesAndMessagesReady();
        shader = Shader::CreateFromText(EngineString(kTwoPassShader));
        RecordingDeviceTest::SetUp();
        settings = Make<GraphicsSettings>(ClassID_GraphicsSettings);
        ASSERT_TRUE(shader != nullptr && settings != nullptr);
    }
    void TearDown() override
    {
        DestroySingleObject(settings);
        DestroySingleObject(shader);
        RecordingDeviceTest::TearDown();
    }

    Shader* shader = nullptr;
    GraphicsSettings* settings = nullptr;
};

// The start-up step draws each resolving shader's passes once, in a frame of
// its own; missing references are skipped, and a second start draws nothing.
TEST_F(AlwaysIncludedShaders, EachThatResolvesIsWarmedUpOnceByTheShaderServices)
{
    ASSERT_TRUE(shader->IsSupported());
    settings->SetAlwaysIncludedShaders({PPtr<Shader>(), PPtr<Shader>(shader->GetInstanceID())});
    ASSERT_FALSE(shader->IsWarmedUp());
    ASSERT_FALSE(device.IsInsideFrame());

    GetShaderServices().WarmupAlwaysIncludedShaders(*settings);
    EXPECT_TRUE(shader->IsWarmedUp());
    EXPECT_EQ(2u, device.GetDraws().size());
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame it opened is closed";

    GetShaderServices().WarmupAlwaysIncludedShaders(*settings);
    EXPECT_EQ(2u, device.GetDraws().size()) << "warmed up already";

    // A new parse makes new programs: the shader warms up again.
    shader->SetScript(EngineString(kTwoPassShader), false);
    EXPECT_FALSE(shader->IsWarmedUp());
}
}
