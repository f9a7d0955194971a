#pragma once
#include <vector>
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainRecords.h"
#include "Runtime/Terrain/TreeDatabase.h"


// Class 156: everything one terrain is made of (heights, splat layers,
// details and trees), shown by the terrain components that register as its
// users. Users hear of every change through TerrainChangedFlags.
class TerrainData : public NamedObject
{
public:
    explicit TerrainData(MemLabelIdentifier label);
    ~TerrainData() override;

    ORVIX_DECLARE_CLASS_ID(TerrainData)
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Builds the base maps and the detail atlas from textures the same load
    // read; the main-thread awake then only registers and uploads them.
    void OnLoadedOnLoadingThread() override;
    void CheckConsistency() override;

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }

    // Users: instance IDs of game objects, ascending; a null object counts as 0.
    bool HasUser(const GameObject* user) const;
    bool AddUser(const GameObject* user);
    bool RemoveUser(const GameObject* user);
    const std::vector<int>& GetUsers() const { return m_Users; }

    // Tells every user (its terrain, then the message "OnTerrainChanged") what changed.
    void UpdateUsers(int flags);
    void UpdateUsersForTreeInstance(int index);

    // Checks loaded arrays against their stated sizes: a height array that does
    // not fill the map is refused (the map becomes empty), tables that do not
    // match are recomputed, detail patches that do not match are cleared and
    // trees naming missing prototypes are removed. Each repair is reported
    // with the asset's name. False when anything was repaired.
    [[nodiscard]] bool ValidateLoadedData();

private:
    void NotifyUser(int instanceID, int flags, int treeIndex);
    // Alphamap and base map resolutions outside 16-2048 are brought into
    // range and reported; false when any was.
    [[nodiscard]] bool ValidateSplatResolutions();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::vector<int> m_Users;
};

// A texture a terrain reads while its own load is still in progress: one
// that load has read and not yet handed over (nothing else touches it while
// the load holds the queue), or, on the main thread, a registered one. Null
// otherwise: a registered texture belongs to the main thread, and one not
// read yet has no pixels.
Texture2D* ResolveTextureWhileLoading(const PPtr<Texture2D>& texture);
// Destroys a texture a terrain generated, registered or not.
void DestroyGeneratedTexture(Texture2D*& texture);

void RegisterClass_TerrainData();
