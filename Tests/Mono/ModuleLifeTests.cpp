/*
 * Stops and restarts engine modules and checks that a stop removes what the module's start
 * installed and nothing else. TakeStock records slots, callbacks and class registrations with
 * their owners, WithoutModule works out what that record should be with one module gone, and
 * Differences puts each deviation into words, so an empty string is a pass. The rows of
 * kModuleRows add a check on whether the module's managers are alive. The tests share one started
 * engine, so a test that stops a module in this process starts it again before it ends. Core and
 * FileSystems are stopped in a child process instead.
 */
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/StandInClasses.h"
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
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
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
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/ClassesReady.h"

namespace module_life_tests
{
// Whether a module's managers are alive; null for a module that makes none.
// The core and the file systems are walked in a child process (see below).
struct ModuleRow
{
    // Must equal the name of the declared module exactly, since FindRow and
    // EveryRowNamesADeclaredModule match on it.
    const char* name;
    // Expected to give true while the module runs and false once it has stopped.
    bool (*managersAlive)();
    // Rows that leave this out are stopped in the test's own process. With true the row is skipped
    // there and goes to WalkDownToAndStartAgain, which calls managersAlive without a null test, so
    // such a row must have a function.
    bool walkedInChild = false;
};

bool CoreManagersAlive()
{
    return IsEventManagerCreated();
}

bool FileSystemsManagersAlive()
{
    return IsFileSystemCreated();
}

bool AnimationManagersAlive()
{
    // One living manager is enough for true. That makes the check strict after a stop, when a
    // single survivor fails it, and loose before one, when a single manager passes it. The other
    // functions that join several signs with || work the same way.
    return GetAnimatorManagerPtr() != nullptr || GetLegacyAnimationManagerPtr() != nullptr;
}

bool AudioManagersAlive()
{
    // The module's interface sits in a slot, so a filled slot counts as alive here.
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

bool MonoManagersAlive()
{
    // The sign of life is the binding for script properties, not the scripting runtime itself.
    return GetMonoBehaviourPropertyBinding() != nullptr;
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
    // The SDK and the two interfaces are separate signs: a stop that released the SDK but left an
    // interface in its slot would still read as alive.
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

bool TextRenderingManagersAlive()
{
    // Closing a FreeType library also frees the faces opened through it, so a font that outlives
    // this handle must have let go of its faces before. The font test below checks that.
    return TextRenderingPrivate::GetFreeTypeLibrary() != nullptr || TextRenderingPrivate::HasGUIElementRegistry();
}

bool UIManagersAlive()
{
    return UI::GetUICanvasManagerPtr() != nullptr;
}

// Every module declared as one object. A module converted to the one shape
// gets a row here, so its stop is checked.
const ModuleRow kModuleRows[] = {
    {"Core", &CoreManagersAlive, true},
    {"FileSystems", &FileSystemsManagersAlive, true},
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
    {"Mono", &MonoManagersAlive},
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
    {"TextRendering", &TextRenderingManagersAlive},
    {"Textures", nullptr},
    {"UI", &UIManagersAlive},
    {"Umbra", &UmbraManagersAlive},
};

// Compares the characters of the names, not their pointers. A null result means that a declared
// module has no row, which the walk over the modules treats as a failure.
const ModuleRow* FindRow(const std::string& name)
{
    for (const ModuleRow& row : kModuleRows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// What the modules have put in place: installed slots and hooks with their
// owners, the callbacks of every list by the module whose start added them,
// and each class's registration with the module that overrode it.
struct Installed
{
    // Holds installed slots only, so an empty slot has no entry at all.
    std::map<std::string, std::string> slots;                    // name -> owner
    // Counts every callback of a list, even one whose owner is not a declared module, so a stray
    // callback shows here although `callbacks` has no entry for it.
    std::map<std::string, int> totals;                           // list -> callbacks
    std::map<std::string, std::map<std::string, int>> callbacks; // list -> owner -> callbacks (owners of none left out)
    // Indexed by class ID in step with classOwners: entry 5 of both belongs to class 5. An empty
    // owner means that no module has overridden the class.
    std::vector<ClassCallbackFunction> classes;
    std::vector<std::string> classOwners;
};

// Reduces a list to two questions, so that lists numbered by different enums can be gone through
// in one loop. The functions read the counts when they are called, not when the entry is made.
struct CallbackList
{
    // Used as the key in `totals` and `callbacks`, so no two lists may share a name.
    std::string name;
    std::function<int()> total;
    // An empty owner name asks for the callbacks that belong to no module.
    std::function<int(const char*)> ownedBy;
};

// One entry per list of a kind, named with the list's number.
template<class List>
void AddEachList(std::vector<CallbackList>& lists, const std::string& kind, int count, int (*total)(List),
                 int (*ownedBy)(List, const char*))
{
    // Takes the enum to run from 0 to count - 1 without gaps, since each number is cast to a list.
    // The number ends up in the name, so value 2 of the frame phases becomes "frame phase 2".
    for (int i = 0; i < count; ++i)
    {
        const List list = static_cast<List>(i);
        // The lambdas capture by copy because they are called after this loop and its locals are
        // gone.
        lists.push_back({kind + " " + std::to_string(i), [=] { return total(list); },
                         [=](const char* owner) { return ownedBy(list, owner); }});
    }
}

std::vector<CallbackList> AllCallbackLists()
{
    std::vector<CallbackList> lists;
    // The same function name is passed twice, for two overloads: one counts all callbacks of a
    // list, the other those of one owner. Naming the List type explicitly fixes both parameter
    // types, and these choose the overload.
    AddEachList<FramePhase>(lists, "frame phase", kFramePhaseCount, &GetFramePhaseCallbackCount,
                            &GetFramePhaseCallbackCount);
    AddEachList<EngineEvent>(lists, "engine event", kEngineEventCount, &GetEngineEventCallbackCount,
                             &GetEngineEventCallbackCount);
    AddEachList<ModuleCallbackList>(lists, "module list", kModuleCallbackListCount, &GetModuleCallbackCount,
                                    &GetModuleCallbackCount);
    AddEachList<CameraEngineEvent>(lists, "camera event", kCameraEngineEventCount, &GetCameraEventCallbackCount,
                                   &GetCameraEventCallbackCount);
    AddEachList<GfxDeviceHookList>(lists, "device hooks", kGfxDeviceHookListCount, &GetGfxDeviceHookCount,
                                   &GetGfxDeviceHookCount);
    // This is a single list without an enum, so its entry is written out by hand.
    lists.push_back({"runtime initialisation", [] { return GetRuntimeInitializeCount(); },
                     [](const char* owner) { return GetRuntimeInitializeCount(owner); }});
    return lists;
}

// Copies the present registrations into plain values, so a stock taken before a stop can still be
// compared after it. It changes nothing in the engine.
Installed TakeStock()
{
    Installed stock;
    // The slots form a linked list, and those with nothing installed are passed over.
    for (const EngineSlotRecord* slot = GetFirstEngineSlot(); slot != nullptr; slot = slot->GetNext())
        if (slot->IsInstalled())
            stock.slots[slot->GetName()] = slot->GetOwner();
    // The empty name comes first, for callbacks that belong to no module. The name of each
    // declared module follows, whether it is started or not.
    std::vector<std::string> owners = {""};
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
        owners.push_back(GetDeclaredEngineModule(i)->name);
    for (const CallbackList& list : AllCallbackLists())
    {
        // A list gets a total even when it is 0, but an entry in `callbacks` only once some owner
        // has a callback in it.
        stock.totals[list.name] = list.total();
        for (const std::string& owner : owners)
            if (const int count = list.ownedBy(owner.c_str()))
                stock.callbacks[list.name][owner] = count;
    }
    for (int id = 0; id < kClassIDCount; ++id)
    {
        stock.classes.push_back(GetRegisterClassFunction(id));
        stock.classOwners.push_back(GetRegisterClassOverrideOwner(id));
    }
    return stock;
}

// The stock as it was before `module` started: everything it installed gone,
// everything the others installed in place.
Installed WithoutModule(Installed stock, const std::string& module)
{
    // `stock` is the function's own copy, so it is edited in place and returned. Erasing makes the
    // iterator invalid, hence the loop goes on from the one that erase returns.
    for (auto slot = stock.slots.begin(); slot != stock.slots.end();)
        slot = slot->second == module ? stock.slots.erase(slot) : std::next(slot);
    for (auto& list : stock.callbacks)
    {
        const auto owned = list.second.find(module);
        if (owned == list.second.end())
            continue;
        // The total falls together with the owner's entry: a list of 5 callbacks with 2 of the
        // module's own becomes a list of 3. Changing only one of the two would make Differences
        // report a callback that nobody lost.
        stock.totals[list.first] -= owned->second;
        list.second.erase(owned);
    }
    // A list whose last owner has just gone is dropped, as TakeStock makes no entry for such a
    // list either.
    for (auto list = stock.callbacks.begin(); list != stock.callbacks.end();)
        list = list->second.empty() ? stock.callbacks.erase(list) : std::next(list);
    for (int id = 0; id < kClassIDCount; ++id)
    {
        if (stock.classOwners[id] != module)
            continue;
        stock.classOwners[id] = "";
        stock.classes[id] = GetStandInRegisterFunction(id);
    }
    return stock;
}

// Every way `actual` differs from `expected`, one line each; empty when equal.
std::string Differences(const Installed& expected, const Installed& actual)
{
    // The slots are compared in both directions: the first loop finds those that went away or
    // changed owner, the second those that are new. A slot with another owner is therefore
    // reported once.
    std::ostringstream out;
    for (const auto& slot : expected.slots)
        if (actual.slots.count(slot.first) == 0 || actual.slots.at(slot.first) != slot.second)
            out << "slot " << slot.first << " of " << slot.second << " is not installed as before\n";
    for (const auto& slot : actual.slots)
        if (expected.slots.count(slot.first) == 0)
            out << "slot " << slot.first << " of " << slot.second << " is installed\n";
    for (const auto& total : expected.totals)
    {
        // A list that the other stock lacks counts as 0 callbacks.
        const auto found = actual.totals.find(total.first);
        const int count = found != actual.totals.end() ? found->second : 0;
        if (count != total.second)
            out << total.first << ": " << count << " callbacks where " << total.second << " were\n";
    }
    // `both` serves only for its list names. insert keeps an entry that is already there, so for a
    // list in both stocks the counts are those of `expected`, and they are read afresh from each
    // stock below.
    std::map<std::string, std::map<std::string, int>> both = expected.callbacks;
    both.insert(actual.callbacks.begin(), actual.callbacks.end());
    for (const auto& list : both)
    {
        // Gathers each owner that has callbacks of this list in either stock. Only the keys are
        // used, so an owner that vanished and one that appeared are both looked at.
        std::map<std::string, int> owners;
        for (const auto* stock : {&expected, &actual})
            if (stock->callbacks.count(list.first) != 0)
                for (const auto& owner : stock->callbacks.at(list.first))
                    owners[owner.first] = 0;
        for (const auto& owner : owners)
        {
            // Gives 0 for a missing list or owner, which fits TakeStock leaving owners without
            // callbacks out: an absent entry and a count of 0 are the same.
            auto countIn = [&](const Installed& stock) {
                const auto found = stock.callbacks.find(list.first);
                if (found == stock.callbacks.end() || found->second.count(owner.first) == 0)
                    return 0;
                return found->second.at(owner.first);
            };
            if (countIn(expected) != countIn(actual))
                out << list.first << ": " << countIn(actual) << " callbacks of \"" << owner.first << "\" where "
                    << countIn(expected) << " were\n";
        }
    }
    // The owner is compared as well as the function, so the same function registered under another
    // module is still a difference.
    for (int id = 0; id < kClassIDCount; ++id)
        if (expected.classes[id] != actual.classes[id] || expected.classOwners[id] != actual.classOwners[id])
            out << "class " << id << " registered by \"" << actual.classOwners[id] << "\" where \""
                << expected.classOwners[id] << "\" had it\n";
    return out.str();
}

// The declared module of that name; null when none is.
const EngineModuleDefinition* FindDeclaredModule(const std::string& name)
{
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
        if (name == GetDeclaredEngineModule(i)->name)
            return GetDeclaredEngineModule(i);
    return nullptr;
}

// The engine as the player starts it: modules registered, managers made.
class ModuleLifeTest : public ::testing::Test
{
protected:
    // Gtest runs this once before the suite's first test and not before each one, so the state of
    // the modules carries over from test to test.
    static void SetUpTestSuite()
    {
        EnsureClassesRegistered();
        RunModuleCallbacks(kModuleStartList, nullptr);
    }
};

TEST_F(ModuleLifeTest, EveryModuleStopsWithoutATraceAndStartsAgainAsBefore)
{
    // With no module declared the loop below would pass without having checked anything.
    ASSERT_GT(GetDeclaredEngineModuleCount(), 0);
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
    {
        const EngineModuleDefinition& module = *GetDeclaredEngineModule(i);
        SCOPED_TRACE(module.name);
        const ModuleRow* row = FindRow(module.name);
        ASSERT_NE(nullptr, row) << "a declared module without a row in kModuleRows";
        // These two carry the other modules, which are still running here, so they are stopped in
        // the child process test below.
        if (row->walkedInChild)
            continue;
        ASSERT_TRUE(IsEngineModuleStarted(module));
        // Taken while the module still runs, and used twice: less the module's own entries it is
        // what the stop must leave, and unchanged it is what the new start must restore.
        const Installed before = TakeStock();
        if (row->managersAlive != nullptr)
        {
            EXPECT_TRUE(row->managersAlive()) << "the engine start made the module's managers";
        }

        // The other modules of this process keep running meanwhile, so the comparison also shows
        // if the stop removed a registration of theirs.
        StopEngineModule(module);
        EXPECT_FALSE(IsEngineModuleStarted(module));
        EXPECT_EQ("", Differences(WithoutModule(before, module.name), TakeStock()))
            << "the stop left something of the module behind or took something of another";
        if (row->managersAlive != nullptr)
        {
            EXPECT_FALSE(row->managersAlive()) << "a manager of the module is still alive";
        }

        // Made after the stop, so that only what the start logs is counted.
        CapturedConsole console;
        StartEngineModule(module);
        EXPECT_TRUE(IsEngineModuleStarted(module));
        EXPECT_EQ("", console.Text()) << "a second start installs nothing twice";
        EXPECT_EQ("", Differences(before, TakeStock())) << "the start again did not put back what the first did";
        if (row->managersAlive != nullptr)
        {
            EXPECT_TRUE(row->managersAlive());
        }
    }
}

// A custom animation binding is made by the start of the module that owns it
// and goes with its stop, whatever else is running.
TEST_F(ModuleLifeTest, ACustomAnimationBindingLivesFromItsModulesStartToItsStop)
{
    struct BindingRow
    {
        const char* module;
        int customType;
    };
    // The module is the one whose start makes the binding, so the sprite and renderer bindings
    // stand under Animation and not under a rendering module.
    const BindingRow rows[] = {{"Animation", kSpriteRendererBinding},
                               {"Animation", kRendererMaterialReferenceBinding},
                               {"Animation", kRendererMaterialPropertyBinding},
                               {"Mono", kBindMonoBehaviourScriptProperty}};
    for (const BindingRow& row : rows)
    {
        SCOPED_TRACE(row.module);
        const EngineModuleDefinition* module = FindDeclaredModule(row.module);
        ASSERT_NE(nullptr, module);
        ASSERT_NE(nullptr, GetAnimationBinding(row.customType)) << "the engine start made the binding";
        // Animation is stopped and started once for each of its three rows, and each round follows
        // one binding.
        StopEngineModule(*module);
        EXPECT_EQ(nullptr, GetAnimationBinding(row.customType)) << "the stop left the binding behind";
        StartEngineModule(*module);
        EXPECT_NE(nullptr, GetAnimationBinding(row.customType)) << "the start again made no binding";
    }
}

// A font alive while the text rendering module stops gives its faces back
// before the font engine frees them, and the start again opens its own font
// data anew.
TEST_F(ModuleLifeTest, AFontAliveAcrossTheTextRenderingStopOpensItsFaceAgainAtTheStart)
{
    const EngineModuleDefinition* module = FindDeclaredModule("TextRendering");
    ASSERT_NE(nullptr, module);
    // If the font file can't be opened, the stream fails and the vector stays empty, which the
    // assertion below reports before the font engine sees the data.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line could be read as
    // the declaration of a function.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    TextRenderingPrivate::Font* font = static_cast<TextRenderingPrivate::Font*>(
        Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
    font->Reset();
    // The kind of font and its bytes have to be set before LoadFontData, which opens the face from
    // them.
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font->m_FontData = bytes;
    font->LoadFontData();
    ASSERT_FALSE(font->GetFaceCache().IsEmpty());

    // The test itself doesn't touch the font between the stop and the start, so the change in its
    // face cache must come from the module.
    StopEngineModule(*module);
    EXPECT_TRUE(font->GetFaceCache().IsEmpty()) << "the font keeps faces the font engine freed";
    StartEngineModule(*module);
    EXPECT_FALSE(font->GetFaceCache().IsEmpty()) << "the start did not open the font's data again";
    // A filled cache alone doesn't prove that the face can be used, so the face is fetched and
    // read through FreeType. FT_Get_Char_Index gives 0 for a character without a glyph, hence the
    // check for another value.
    FT_FaceRec_* face = font->FindFaceForCharacter(font->m_FontNames, 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("DejaVu Sans", face->family_name);
    EXPECT_NE(0u, FT_Get_Char_Index(face, 'A'));
    // Destroyed while the module is running again, so the font's faces are given back to a living
    // font engine.
    DestroyObjectWithChecks(font);
}

// Renderers alive while the scene rendering module stops leave the scene
// with it and join the next one; the old handles would have named another
// renderer's node there.
TEST_F(ModuleLifeTest, RenderersAliveAcrossTheSceneRenderingStopJoinTheNextScene)
{
    const EngineModuleDefinition* module = FindDeclaredModule("SceneRendering");
    ASSERT_NE(nullptr, module);
    // The names of the components are a variable argument list, and the null at the end closes it.
    Orvix::GameObject* first = CreateGameObjectWithComponents("First", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Orvix::GameObject* second = CreateGameObjectWithComponents("Second", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Renderer* firstRenderer = static_cast<Renderer*>(first->QueryComponentExactClassID(ClassID_MeshRenderer));
    Renderer* secondRenderer = static_cast<Renderer*>(second->QueryComponentExactClassID(ClassID_MeshRenderer));
    // The renderers get their nodes when the pending updates are processed, so the handles and the
    // node count mean something only after this call.
    GetRendererServices().ProcessPendingSceneUpdates();
    // Includes both new renderers and whatever else is in the scene, which is why the later counts
    // are given relative to it.
    const int before = GetRendererScene().GetNodeCount();
    ASSERT_NE(-1, firstRenderer->GetSceneHandle());
    ASSERT_NE(-1, secondRenderer->GetSceneHandle());

    StopEngineModule(*module);
    EXPECT_EQ(-1, firstRenderer->GetSceneHandle()) << "a handle into the scene that went away";
    EXPECT_EQ(-1, secondRenderer->GetSceneHandle());
    StartEngineModule(*module);
    // The next scene has to process its pending updates too before the renderers are counted in
    // it.
    GetRendererServices().ProcessPendingSceneUpdates();
    ASSERT_EQ(before, GetRendererScene().GetNodeCount()) << "the renderers did not join the next scene";
    // A handle other than -1 could still name a wrong node, so the node is followed back to the
    // renderer that holds the handle.
    for (Renderer* renderer : {firstRenderer, secondRenderer})
    {
        ASSERT_NE(-1, renderer->GetSceneHandle());
        EXPECT_EQ(renderer, GetRendererScene().GetNode(renderer->GetSceneHandle()).renderer->GetSceneRenderer());
    }

    CapturedConsole console;
    DestroyObjectWithChecks(first);
    ASSERT_EQ(before - 1, GetRendererScene().GetNodeCount());
    // The handle is asked for again after the first renderer has gone, so the check holds even if
    // the removal moved the second one's node.
    EXPECT_EQ(secondRenderer, GetRendererScene().GetNode(secondRenderer->GetSceneHandle()).renderer->GetSceneRenderer());
    EXPECT_EQ("", console.Text());
    DestroyObjectWithChecks(second);
    EXPECT_EQ(before - 2, GetRendererScene().GetNodeCount());
}

// The core and the file systems carry everything else: the object tables and
// pools this process runs on, the registry every file is reached through. A
// module stops only once every module built on it has, as at shutdown, so
// these two are walked in a child process that stops every module from the
// last down to them, checking each stop, then starts them again.
std::string WalkDownToAndStartAgain(const std::string& name)
{
    std::ostringstream out;
    // -1 stands for a name that isn't declared. That is returned as text like the other failures,
    // since the caller reads only the text.
    int first = -1;
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
        if (name == GetDeclaredEngineModule(i)->name)
            first = i;
    if (first < 0)
        return name + " is not declared\n";
    const ModuleRow* row = FindRow(name);
    // Entry i holds the stock just before the stop of module i. Entries below `first` stay empty,
    // as those modules keep running.
    std::vector<Installed> before(GetDeclaredEngineModuleCount());
    // The stock is taken anew before each stop, when the modules above have already gone, so each
    // comparison expects just one more module to be missing.
    for (int i = GetDeclaredEngineModuleCount() - 1; i >= first; --i)
    {
        const EngineModuleDefinition& module = *GetDeclaredEngineModule(i);
        before[i] = TakeStock();
        StopEngineModule(module);
        const std::string left = Differences(WithoutModule(before[i], module.name), TakeStock());
        if (!left.empty())
            out << "the stop of " << module.name << ":\n" << left;
    }
    if (row->managersAlive())
        out << "a manager of " << name << " is still alive\n";

    // The modules above are not started again: with the core stopped, the
    // class tables they register in are gone.
    const EngineModuleDefinition& module = *GetDeclaredEngineModule(first);
    CapturedConsole console;
    // Only the module asked for is started again.
    StartEngineModule(module);
    if (!console.Text().empty())
        out << "the start again of " << name << " reported: " << console.Text() << "\n";
    // `before[first]` was taken when the modules above were already stopped, so their absence now
    // is no difference. A stock from before the whole walk would report each of them.
    const std::string missing = Differences(before[first], TakeStock());
    if (!missing.empty())
        out << "the start again of " << name << ":\n" << missing;
    if (!row->managersAlive())
        out << "the start again of " << name << " made no manager\n";
    return out.str();
}

TEST_F(ModuleLifeTest, TheCoreAndTheFileSystemsStopUnderTheModulesBuiltOnThemAndStartAgain)
{
    for (const ModuleRow& row : kModuleRows)
    {
        if (!row.walkedInChild)
            continue;
        SCOPED_TRACE(row.name);
        // The child stops the modules in its own process, so the engine that the other tests share
        // keeps running.
        const ChildResult result = RunInChild([&row] {
            const std::string failures = WalkDownToAndStartAgain(row.name);
            // The text is printed because only the exit code and the output reach the parent.
            // Passing it through "%s" keeps a percent sign in it from being read as a format.
            printf("%s", failures.c_str());
            return failures.empty() ? 0 : 1;
        });
        EXPECT_EQ(0, result.exitCode) << result.output;
    }
}

// A row names a module this program declares: a module that goes back to
// installing from its registration function loses its walk and fails here.
TEST_F(ModuleLifeTest, EveryRowNamesADeclaredModule)
{
    // The walk over the modules demands a row for each declared module, and this asks for the
    // reverse, so together they keep the table and the declarations in step.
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
    // `at` throws for a slot that isn't installed, so a missing slot fails the test instead of
    // comparing as an empty name.
    const Installed stock = TakeStock();
    EXPECT_EQ("GfxDeviceGLES", stock.slots.at("PresentCapture"));
    EXPECT_EQ("GfxDeviceGLES", stock.slots.at("PresentNotify"));
    EXPECT_EQ("GfxDeviceThreaded", stock.slots.at("GfxDeviceClientFactory"));
    // Installed by a runtime initialisation the module's start registered.
    EXPECT_EQ("GI", stock.slots.at("EnlightenModule"));
    EXPECT_EQ("FileSystems", stock.slots.at("FileSystemServicesBackend"));
    // The player's level hand-overs, from the scene's start rather than the player's.
    EXPECT_EQ("Scene", stock.slots.at("LevelLoadServices"));
}

TEST_F(ModuleLifeTest, CallbacksAndClassesNameTheModuleThatAddedThem)
{
    EXPECT_STREQ("Scene", GetRegisterClassOverrideOwner(ClassID_Transform));
    EXPECT_STREQ("Physics", GetRegisterClassOverrideOwner(ClassID_Rigidbody));
    // The absence of an owner is an empty string and not null, which EXPECT_STREQ would treat as
    // different.
    EXPECT_STREQ("", GetRegisterClassOverrideOwner(ClassID_GameManager)) << "a core class has no override";
    EXPECT_EQ(1, GetFramePhaseCallbackCount(kFramePhaseGlobalIllumination, "GI"));
    // Added by the wind manager's creation, a runtime initialisation of the module.
    EXPECT_EQ(1, GetFramePhaseCallbackCount(kFramePhaseWind, "SceneRendering"));
    // No callback of this phase is without an owner: one that a runtime initialisation adds is
    // credited to the module that registered the initialisation.
    EXPECT_EQ(0, GetFramePhaseCallbackCount(kFramePhaseWind, ""));
    EXPECT_EQ(1, GetRuntimeInitializeCount("FileSystems"));
    // The module adds as many cleanup callbacks as start callbacks. Equality would also hold for 0
    // and 0, which the line after this rules out.
    EXPECT_EQ(GetModuleCallbackCount(kModuleStartList, "Physics"), GetModuleCallbackCount(kModuleCleanupList, "Physics"));
    EXPECT_GT(GetModuleCallbackCount(kModuleStartList, "Physics"), 0);
}
}
