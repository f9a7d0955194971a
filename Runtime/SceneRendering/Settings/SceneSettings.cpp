/*
 * Keeps a level's baked occlusion data together with the renderer and portal lists that its
 * indices refer to. The data arrives either through Transfer, when the object is read, or through
 * SetOcclusionData, after a bake; both go through LoadOcclusionData, which frees the old data
 * before it loads the new. This object owns the loaded data, while the renderer scene only points
 * at it, so each release first checks whether the scene still uses the same pointer.
 */
#include "Runtime/SceneRendering/Settings/SceneSettings.h"

#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* SceneSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SceneSettings>(label);
}
}

SceneSettings::SceneSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
    , m_Data(nullptr)
    , m_PVSObjectsArray(kMemDynamicArray)
    , m_PVSPortalsArray(kMemDynamicArray)
{
}

SceneSettings::~SceneSettings()
{
    ReleaseOcclusionData();
}

void SceneSettings::ReleaseOcclusionData()
{
    // Makes a second release harmless: m_Data is null again after the first, so a reload followed
    // by the destructor frees the data once.
    if (m_Data == nullptr)
        return;
    // The renderer scene only borrows the data: it lets go first.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && scene->GetOcclusionData() == m_Data)
        scene->SetOcclusionDirty();
    GetUmbraModuleSlot().Get().ReleaseOcclusionData(m_Data);
    m_Data = nullptr;
}

void SceneSettings::LoadOcclusionData(const std::vector<uint8_t>& block)
{
    // Released even when the new block is empty, so loading an empty block is how a level drops
    // its occlusion data.
    ReleaseOcclusionData();
    if (!block.empty())
        m_Data = GetUmbraModuleSlot().Get().LoadOcclusionData(block.data(), block.size());
}

void SceneSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    LevelGameManager::OnCreatedOrLoaded(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetOcclusionDirty();
}

void SceneSettings::SetOcclusionData(const std::vector<uint8_t>& block, const std::vector<int>& rendererInstanceIDs,
                                     const std::vector<int>& portalInstanceIDs)
{
    m_PVSObjectsArray.clear();
    for (int id : rendererInstanceIDs)
        m_PVSObjectsArray.push_back(PPtr<SceneSettingsRendererTag>(id));
    m_PVSPortalsArray.clear();
    for (int id : portalInstanceIDs)
        m_PVSPortalsArray.push_back(PPtr<SceneSettingsPortalTag>(id));
    LoadOcclusionData(block);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetOcclusionDirty();
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // A remap pass only visits object references, and the byte block holds none, so it goes
    // straight to the two lists.
    if constexpr (!std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // Without loaded data the block is written empty.
        std::vector<uint8_t> block;
        if (!transfer.IsReading())
            block = GetUmbraModuleSlot().Get().GetOcclusionDataBytes(m_Data);
        transfer.Transfer(block, "m_PVSData");
        // A guided read of data without the block keeps the loaded one.
        bool replace = transfer.IsReading();
        // A type-tree read can meet stored data that lacks m_PVSData; block is then still empty,
        // and loading it would discard data already held.
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
            replace = transfer.DidReadLastProperty();
        transfer.Align();
        if (replace)
            LoadOcclusionData(block);
    }
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
INSTANTIATE_OBJECT_TRANSFER(SceneSettings)

SceneSettings* GetSceneSettingsPtr()
{
    return ObjectCast<SceneSettings>(GetManagerPtrFromContext(kSceneSettingsIndex));
}

void RegisterClass_SceneSettings()
{
    // The base class record has to exist before a class that names it as parent is registered.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_SceneSettings, ClassID_LevelGameManager, "SceneSettings", sizeof(SceneSettings),
                          &SceneSettingsFactory, false, false);
}
