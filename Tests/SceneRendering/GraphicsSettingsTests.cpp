// The graphics settings' preloaded variant collections, warmed up when the
// engine's graphics start.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/SceneRendering/GraphicsSettings.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Tests/Common/ClassesReady.h"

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
}
