#pragma once
// The per-scene navigation settings: the scene's baked navigation data, handed
// to the navigation manager when the scene arrives and taken back when it
// goes; and the obsolete mesh asset that older scenes still reference.
#include <map>
#include <string>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

ORVIX_PPTR_TYPE_STRING(NavMeshData)

// Class 196, level manager 22.
class NavMeshSettings : public LevelGameManager
{
public:
    explicit NavMeshSettings(MemLabelIdentifier label);
    ~NavMeshSettings() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshSettings)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override {}

    // Loads the data as a surface recorded under the level name, unless that name has one already.
    void LoadNavMeshData(const std::string& levelName, PPtr<NavMeshData> data);
    // Takes over an additively loaded level's data; the other settings forget it.
    void AddLevelData(const std::string& levelName, NavMeshSettings& other);
    bool HasNavMeshData() const;

    PPtr<NavMeshData> GetNavMeshData() const { return m_NavMeshData; }
    void SetNavMeshData(PPtr<NavMeshData> data) { m_NavMeshData = data; }
    const std::map<std::string, int>& GetLoadedSurfaces() const { return m_LoadedSurfaces; }
    // How many settings objects exist.
    static int InstanceCount();

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int> m_LoadedSurfaces;
    bool m_Counted; // counted from construction until the main-thread clean-up
};

// Class 194: the mesh asset of the older format, kept so that its references load.
class NavMeshObsolete : public NamedObject
{
public:
    explicit NavMeshObsolete(MemLabelIdentifier label);
    ~NavMeshObsolete() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshObsolete)
    DECLARE_OBJECT_SERIALIZE()
};
ORVIX_PPTR_TYPE_STRING(NavMeshObsolete)

// The scene's settings in the manager table, or null.
NavMeshSettings* GetNavMeshSettings();

void RegisterClass_NavMeshSettings();
void RegisterClass_NavMeshObsolete();
