/*
 * Carries a scene's baked navigation data from serialization into the navigation manager and takes
 * it back when the scene goes. The constructor counts each settings object. When the only one
 * wakes, it loads its data as a surface and records the surface ID under the level name. With more
 * than one alive, waking loads nothing, and AddLevelData moves the newcomer's data into the
 * current object. Main-thread clean-up then removes every surface recorded here, those of added
 * levels included. The obsolete mesh class exists beside it so that old references can still be
 * read and reported.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include <set>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Transfer option: the settings also list the navigation data every loaded surface comes from.
const uint32_t kNavSettingsListLoadedData = 0x2000000;

// Raised in the constructor and lowered once per object, by the clean-up or the destructor,
// whichever comes first. OnCreatedOrLoaded loads data only while it is exactly 1, so a missed
// decrement would stop later scenes from loading theirs.
int s_NavMeshSettingsCount = 0;

Object* NavMeshSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NavMeshSettings>(label);
}

Object* NavMeshObsoleteFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NavMeshObsolete>(label);
}
}

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label) : LevelGameManager(label), m_Counted(true)
{
    ++s_NavMeshSettingsCount;
}

NavMeshSettings::~NavMeshSettings()
{
    // An object destroyed without its clean-up must not keep later scenes from loading their data.
    if (m_Counted)
        --s_NavMeshSettingsCount;
}

int NavMeshSettings::InstanceCount()
{
    return s_NavMeshSettingsCount;
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    // Data of version 1 refers to the old mesh class. The reference is read only to report it:
    // nothing is converted, and m_NavMeshData stays as transferred above.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        PPtr<NavMeshObsolete> old;
        transfer.Transfer(old, "m_NavMesh");
        if (!old.IsNull())
            ErrorString("NavMesh asset format has changed. Please rebake the NavMesh data.");
    }
    if ((transfer.GetFlags() & kNavSettingsListLoadedData) == 0)
        return;
    // The set drops duplicates and gives ascending order, so IDs collected as 9, 4, 9 are
    // transferred as 4, 9.
    std::set<int> loaded;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CollectLoadedData(loaded);
    // Readers take as many references as the manager holds and keep none of them.
    for (int instanceID : loaded)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(instanceID);
        transfer.Transfer(reference, "");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
INSTANTIATE_OBJECT_TRANSFER(NavMeshSettings)

void NavMeshSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    LevelGameManager::OnCreatedOrLoaded(mode);
    // A second settings object belongs to an additively loaded level: AddLevelData takes it over.
    if (s_NavMeshSettingsCount != 1)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (!HasNavMeshData())
    {
        // A lone settings object without data has the manager clean up instead of loading a
        // surface.
        if (manager != nullptr)
            manager->Cleanup();
        return;
    }
    LoadNavMeshData(GetLoadedLevelName().c_str(), m_NavMeshData);
}

void NavMeshSettings::MainThreadCleanup()
{
    // The surfaces go before the map is cleared, because the map is where this object keeps their
    // IDs.
    if (NavMeshManager* manager = GetNavMeshManager())
        for (const auto& entry : m_LoadedSurfaces)
            manager->RemoveSurface(entry.second);
    m_LoadedSurfaces.clear();
    m_NavMeshData = PPtr<NavMeshData>();
    if (m_Counted)
    {
        --s_NavMeshSettingsCount;
        // Keeps the destructor from counting down again: with two objects, cleaning up one gives
        // 1, and destroying it leaves 1.
        m_Counted = false;
    }
    LevelGameManager::MainThreadCleanup();
}

void NavMeshSettings::LoadNavMeshData(const std::string& levelName, PPtr<NavMeshData> data)
{
    // One surface per level name: waking again under a recorded name keeps the existing surface,
    // even if the data differs.
    if (m_LoadedSurfaces.count(levelName) != 0)
        return;
    NavMeshData* asset = data;
    NavMeshManager* manager = GetNavMeshManager();
    if (asset == nullptr || manager == nullptr)
        return;
    const int surfaceID = manager->LoadData(*asset);
    // An ID of 0 means no surface was made. It is not recorded, so a later call with the same name
    // can try again.
    if (surfaceID != 0)
        m_LoadedSurfaces[levelName] = surfaceID;
}

void NavMeshSettings::AddLevelData(const std::string& levelName, NavMeshSettings& other)
{
    if (!other.HasNavMeshData())
        return;
    LoadNavMeshData(levelName, other.m_NavMeshData);
    // Once emptied, the other object reports no data, so a second call with it does nothing.
    other.m_NavMeshData = PPtr<NavMeshData>();
}

bool NavMeshSettings::HasNavMeshData() const
{
    // Tests the object behind the reference, so a reference that leads to no object counts as
    // having no data.
    return m_NavMeshData.Dereference() != nullptr;
}

NavMeshObsolete::NavMeshObsolete(MemLabelIdentifier label) : NamedObject(label) {}

NavMeshObsolete::~NavMeshObsolete() {}

template<class TransferFunction>
void NavMeshObsolete::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObsolete)
INSTANTIATE_OBJECT_TRANSFER(NavMeshObsolete)

NavMeshSettings* GetNavMeshSettings()
{
    return ObjectCast<NavMeshSettings>(GetManagerFromContext(kNavMeshSettingsIndex));
}

void RegisterClass_NavMeshSettings()
{
    // The base class needs its record before a class derived from it is registered; the test
    // avoids registering it twice.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_NavMeshSettings, ClassID_LevelGameManager, "NavMeshSettings", sizeof(NavMeshSettings),
                          &NavMeshSettingsFactory, false, false);
}

void RegisterClass_NavMeshObsolete()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_NavMeshObsolete, ClassID_NamedObject, "NavMeshObsolete", sizeof(NavMeshObsolete),
                          &NavMeshObsoleteFactory, false, false);
}
