/*
 * Keeps a level's occlusion reference arrays in its stored data and registers the class that holds
 * them. Transfer moves the base class first, then the raw occlusion block, then the two arrays. A
 * read passes the block on to LoadOcclusionData, which reports a non-empty one and keeps nothing
 * of it.
 */
#include "Runtime/SceneRendering/SceneSettings.h"

#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
Object* SceneSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SceneSettings>(label);
}
}

SceneSettings::SceneSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
    , m_PVSObjectsArray(kMemDynamicArray)
    , m_PVSPortalsArray(kMemDynamicArray)
{
}

void SceneSettings::LoadOcclusionData(const std::vector<uint8_t>& block)
{
    // An empty block is what Transfer itself writes, so data saved by this class reads back
    // without an error.
    if (block.empty())
        return;
    // Only data baked by an occlusion kit of this engine could be loaded,
    // and there is none yet: whatever is stored is of a format we cannot use.
    ErrorString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // A byte block holds no object references, so the remapping pass leaves it out at compile
    // time.
    if constexpr (!std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // Without loaded data the block is written empty.
        std::vector<uint8_t> block;
        transfer.Transfer(block, "m_PVSData");
        // The block can end at any byte offset, so padding has to follow it before the arrays.
        transfer.Align();
        if (transfer.IsReading())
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
    // The parent's record has to exist before the class below names it; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_SceneSettings, ClassID_LevelGameManager, "SceneSettings", sizeof(SceneSettings),
                          &SceneSettingsFactory, false, false);
}
