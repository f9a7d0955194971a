#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics2D.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainPhysics.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace module_life_tests
{
// Whether a module's managers are alive; null for a module that makes none.
struct ModuleRow
{
    const char* name;
    bool (*managersAlive)();
};

bool AnimationManagersAlive()
{
    return GetAnimatorManagerPtr() != nullptr || GetLegacyAnimationManagerPtr() != nullptr;
}

bool AudioManagersAlive()
{
    return GetAudioModuleSlot().IsInstalled();
}

bool BundlesManagersAlive()
{
    return LoadedAssetBundleRegistry::HasTable();
}

bool CameraManagersAlive()
{
    return GetCameraManagerPtr() != nullptr;
}

bool GIManagersAlive()
{
    return HasGIManagerRegistry();
}

bool LightingManagersAlive()
{
    return GetLightManagerPtr() != nullptr;
}

bool LoadingManagersAlive()
{
    return HasDefaultResourceManager();
}

bool NavigationManagersAlive()
{
    return GetNavMeshManager() != nullptr;
}

bool ParticlesManagersAlive()
{
    return GetParticleSystemModuleSlot().IsInstalled();
}

bool PhysicsManagersAlive()
{
    return GetPhysicsSDK() != nullptr || GetPhysicsModuleSlot().IsInstalled() || GetRaycastModuleSlot().IsInstalled();
}

bool Physics2DManagersAlive()
{
    return GetPhysics2DWorld() != nullptr || GetPhysics2DManager() != nullptr || GetPhysics2DModuleSlot().IsInstalled();
}

bool ProceduralMaterialsManagersAlive()
{
    return GetSubstanceSystem() != nullptr;
}

bool SceneManagersAlive()
{
    return GetBehaviourManagerPtr() != nullptr || GetFixedBehaviourManagerPtr() != nullptr ||
           GetLateBehaviourManagerPtr() != nullptr || GetUpdateManagerPtr() != nullptr;
}

bool SceneRenderingManagersAlive()
{
    return GetRendererScenePtr() != nullptr || GetReflectionProbesPtr() != nullptr || GetLODGroupManagerPtr() != nullptr ||
           GetSpeedTreeWindManager() != nullptr;
}

bool UmbraManagersAlive()
{
    return GetUmbraModuleSlot().IsInstalled();
}

bool TerrainPhysicsManagersAlive()
{
    return GetTerrainPhysicsModuleSlot().IsInstalled();
}

bool TerrainManagersAlive()
{
    return GetTerrainManager() != nullptr;
}

bool UIManagersAlive()
{
    return UI::GetUICanvasManagerPtr() != nullptr;
}

// Every module declared as one object. A module converted to the one shape
// gets a row here, so its stop is checked.
const ModuleRow kModuleRows[] = {
    {"Animation", &AnimationManagersAlive},
    {"Audio", &AudioManagersAlive},
    {"Bundles", &BundlesManagersAlive},
    {"Camera", &CameraManagersAlive},
    {"Containers", nullptr},
    {"GfxDevice", nullptr},
    {"GfxDeviceGLES", nullptr},
    {"GI", &GIManagersAlive},
    {"IMGUI", nullptr},
    {"GfxDeviceThreaded", nullptr},
    {"GfxDeviceMetal", nullptr},
    {"LegacyParticles", nullptr},
    {"Lighting", &LightingManagersAlive},
    {"Loading", &LoadingManagersAlive},
    {"Meshes", nullptr},
    {"Mono", nullptr},
    {"Navigation", &NavigationManagersAlive},
    {"Networking", nullptr},
    {"Particles", &ParticlesManagersAlive},
    {"Physics", &PhysicsManagersAlive},
    {"Physics2D", &Physics2DManagersAlive},
    {"ProceduralMaterials", &ProceduralMaterialsManagersAlive},
    {"Scene", &SceneManagersAlive},
    {"SceneRendering", &SceneRenderingManagersAlive},
    {"ScriptBindings", nullptr},
    {"Serialization", nullptr},
    {"Settings", nullptr},
    {"Shaders", nullptr},
    {"Terrain", &TerrainManagersAlive},
    {"TerrainPhysics", &TerrainPhysicsManagersAlive},
    {"TextRendering", nullptr},
    {"Textures", nullptr},
    {"UI", &UIManagersAlive},
    {"Umbra", &UmbraManagersAlive},
};

const ModuleRow* FindRow(const std::string& name)
{
    for (const ModuleRow& row : kModuleRows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// What the modules have put in place: installed slots and hooks with their
// owners, callback counts of every list, and each class's registration.
struct Installed
{
    std::map<std::string, std::string> slots; // name -> owner
    std::vector<int> counts;
    std::vector<ClassCallbackFunction> classes;

    bool operator==(const Installed& other) const
    {
        return slots == other.slots && counts == other.counts && classes == other.classes;
    }
};

Installed TakeStock()
{
    Installed stock;
    for (const EngineSlotRecord* slot = GetFirstEngineSlot(); slot != nullptr; slot = slot->GetNext())
        if (slot->IsInstalled())
            stock.slots[slot->GetName()] = slot->GetOwner();
    for (int phase = 0; phase < kFramePhaseCount; ++phase)
        stock.counts.push_back(GetFramePhaseCallbackCount(static_cast<FramePhase>(phase)));
    for (int event = 0; event < kEngineEventCount; ++event)
        stock.counts.push_back(GetEngineEventCallbackCount(static_cast<EngineEvent>(event)));
    for (int list = 0; list < kModuleCallbackListCount; ++list)
        stock.counts.push_back(GetModuleCallbackCount(static_cast<ModuleCallbackList>(list)));
    stock.counts.push_back(GetRuntimeInitializeCount());
    for (int id = 0; id < kClassIDCount; ++id)
        stock.classes.push_back(GetRegisterClassFunction(id));
    return stock;
}

std::vector<std::string> OwnedBy(const Installed& stock, const std::string& module)
{
    std::vector<std::string> owned;
    for (const auto& slot : stock.slots)
        if (slot.second == module)
            owned.push_back(slot.first);
    return owned;
}

// The engine as the player starts it: modules registered, managers made.
class ModuleLifeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureClassesRegistered();
        RunModuleCallbacks(kModuleStartList, nullptr);
    }
};

TEST_F(ModuleLifeTest, EveryModuleStopsWithoutATraceAndStartsAgainAsBefore)
{
    ASSERT_GT(GetDeclaredEngineModuleCount(), 0);
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
    {
        const EngineModuleDefinition& module = *GetDeclaredEngineModule(i);
        SCOPED_TRACE(module.name);
        const ModuleRow* row = FindRow(module.name);
        ASSERT_NE(nullptr, row) << "a declared module without a row in kModuleRows";
        ASSERT_TRUE(IsEngineModuleStarted(module));
        const Installed before = TakeStock();
        if (row->managersAlive != nullptr)
        {
            EXPECT_TRUE(row->managersAlive()) << "the engine start made the module's managers";
        }

        StopEngineModule(module);
        EXPECT_FALSE(IsEngineModuleStarted(module));
        const Installed stopped = TakeStock();
        EXPECT_TRUE(OwnedBy(stopped, module.name).empty()) << "a slot or hook of the module is still installed";
        if (row->managersAlive != nullptr)
        {
            EXPECT_FALSE(row->managersAlive()) << "a manager of the module is still alive";
        }
        for (size_t c = 0; c < before.counts.size(); ++c)
            EXPECT_LE(stopped.counts[c], before.counts[c]) << "callback list " << c;

        CapturedConsole console;
        StartEngineModule(module);
        EXPECT_TRUE(IsEngineModuleStarted(module));
        EXPECT_EQ("", console.Text()) << "a second start installs nothing twice";
        const Installed again = TakeStock();
        EXPECT_EQ(before.slots, again.slots);
        EXPECT_EQ(before.counts, again.counts) << "a callback added twice or not at all";
        EXPECT_TRUE(before.classes == again.classes) << "a class registration not put back";
        if (row->managersAlive != nullptr)
        {
            EXPECT_TRUE(row->managersAlive());
        }
    }
}

// A row names a module this program declares: a module that goes back to
// installing from its registration function loses its walk and fails here.
TEST_F(ModuleLifeTest, EveryRowNamesADeclaredModule)
{
    for (const ModuleRow& row : kModuleRows)
    {
        bool declared = false;
        for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
            declared = declared || std::string(GetDeclaredEngineModule(i)->name) == row.name;
        EXPECT_TRUE(declared) << row.name;
    }
}

TEST_F(ModuleLifeTest, AModulesSlotsAndHooksNameItAsTheirOwner)
{
    const Installed stock = TakeStock();
    EXPECT_EQ("GfxDeviceGLES", stock.slots.at("PresentCapture"));
    EXPECT_EQ("GfxDeviceGLES", stock.slots.at("PresentNotify"));
    EXPECT_EQ("GfxDeviceThreaded", stock.slots.at("GfxDeviceClientFactory"));
}
}
