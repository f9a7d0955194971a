// The terrain's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// The module's classes: those not built yet keep their stand-ins.
const int kTerrainClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/TerrainClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterTerrainClasses(void*)
{
    // The size division turns the table's bytes into a count, so classes added to the .def file
    // are included without an edit here.
    RecordModuleClasses(kTerrainClasses, sizeof(kTerrainClasses) / sizeof(kTerrainClasses[0]));
}

// Walks the objects just loaded instead of asking the manager context, because
// ShiftAdditiveTerrainLightmaps needs the loaded settings apart from the current ones. Returns the
// first match in bucket order, or null.
Object* FindLoadedLightmapSettings(LoadedObjectQueue& queue)
{
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Record& record : queue.GetBucket(bucket))
        {
            Object* object = Object::IDToPointer(record.instanceID);
            // A record's id may no longer resolve to an object, hence the null test before the
            // type test.
            if (object != nullptr && object->IsDerivedFrom(ClassID_LightmapSettings))
                return object;
        }
    return nullptr;
}

// After an additively loaded level woke and before its lightmaps join the
// current scene's: its terrains' baked lightmaps come after those already there.
void ShiftAdditiveTerrainLightmaps(const char*, LoadedObjectQueue& queue, int mode)
{
    // Other load modes leave the indices as they were stored.
    if (mode != 1 && mode != 5)
        return;
    Object* loaded = FindLoadedLightmapSettings(queue);
    GameManager* current = GetManagerFromContext(kLightmapSettingsIndex);
    RenderSettingsServices& lightmaps = GetRenderSettingsServices();
    // If the loaded level brings no lightmaps, nothing will be appended and its terrains' indices
    // must not move.
    if (loaded == nullptr || current == nullptr || lightmaps.GetLightmapCount(*loaded) == 0)
        return;
    // The offset is the number of lightmaps already present, so it has to be read before the
    // loaded ones are appended. With 3 present, a loaded terrain's index 1 becomes 4.
    ShiftLoadedTerrainLightmaps(queue, lightmaps.GetLightmapCount(*current));
}
}

void ShiftLoadedTerrainLightmaps(LoadedObjectQueue& queue, int offset)
{
    // With no lightmaps in front, the stored indices are already right.
    if (offset <= 0)
        return;
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Record& record : queue.GetBucket(bucket))
        {
            Terrain* terrain = ObjectCast<Terrain>(Object::IDToPointer(record.instanceID));
            // 65535 marks a terrain without a lightmap; adding to it would turn it into an
            // ordinary-looking index. Only index 0 is shifted, and a second call on the same queue
            // would shift it again.
            if (terrain != nullptr && terrain->GetLightmapIndex(0) != 65535)
                terrain->SetLightmapIndex(terrain->GetLightmapIndex(0) + offset, 0);
        }
}

void StartTerrainModule(void*)
{
    GetTerrainManagerModuleSlot().Install(CreateTerrainManager());
}

void CleanupTerrainModule(void*)
{
    // The pool appears on first use, so it may not exist here; destroying it then does nothing.
    DestroyQuadTreeNodeRendererPool();
    // The manager leaves the slot before it is deleted, so the slot does not hold a dangling
    // pointer in between.
    GetTerrainManagerModuleSlot().Uninstall(GetTerrainManager());
    DestroyTerrainManager();
}

namespace
{
// Only registers functions. The manager itself is created later, when the lifetime's start
// callback runs.
void StartTerrain()
{
    OverrideRegisterClassFunction(ClassID_TerrainData, &RegisterClass_TerrainData);
    OverrideRegisterClassFunction(ClassID_Terrain, &RegisterClass_Terrain);
    OverrideRegisterClassFunction(ClassID_Tree, &RegisterClass_Tree, &InitializeClass_Tree);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterTerrainClasses);
    AddModuleLifetime(&StartTerrainModule, &CleanupTerrainModule);
    // An awake event always takes an awake callback.
    (void)AddLevelAwakeCallback(kEngineEventAfterAwake, &ShiftAdditiveTerrainLightmaps);
}

// The manager goes first: it is the last thing the engine made.
void StopTerrain()
{
    RemoveModuleLifetime(&StartTerrainModule, &CleanupTerrainModule);
    RemoveLevelAwakeCallback(kEngineEventAfterAwake, &ShiftAdditiveTerrainLightmaps);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterTerrainClasses);
    // Clears overrides for the module's whole class list, not just for the three classes set in
    // StartTerrain.
    RemoveRegisterClassOverrides(kTerrainClasses, sizeof(kTerrainClasses) / sizeof(kTerrainClasses[0]));
}
}

// Declares the module by name with its start and stop functions; neither is called here.
void RegisterEngineModule_Terrain()
{
    DeclareEngineModule({"Terrain", &StartTerrain, &StopTerrain});
}
