/*
 * Stores, loads and checks the data of one terrain and tells the game objects using it about
 * changes. The Transfer templates describe one layout that serves both reading and writing. After
 * a read, OnCreatedOrLoaded repairs arrays that disagree with their stated sizes, then prepares
 * the databases, then notifies the users. Heightmap changes arrive through a callback that ends in
 * UpdateUsers, which goes through NotifyUser to reach each listed object. The users are kept as a
 * sorted vector of instance IDs that is not part of the stored data.
 */
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
Object* TerrainDataFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TerrainData>(label);
}

// The context is the TerrainData pointer registered in the constructor, so the cast holds as long
// as no other kind of object is passed to SetChangedCallback with this function.
void HeightmapChanged(void* context, int flags)
{
    static_cast<TerrainData*>(context)->UpdateUsers(flags);
}

int UserID(const GameObject* user)
{
    return user != nullptr ? user->GetInstanceID() : 0;
}
}

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize", kMetaFlagVectorValue);
    transfer.Transfer(tileOffset, "tileOffset", kMetaFlagVectorValue);
    transfer.Transfer(specularMetallic, "specularMetallic", kMetaFlagVectorValue);
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

// numberOfObjects holds one count per cell for each entry of layerIndices; ValidateLoadedData
// relies on that relation and empties patches that break it.
template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices", kMetaFlagAlignBytes);
    transfer.Transfer(numberOfObjects, "numberOfObjects", kMetaFlagAlignBytes);
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Version 1 data takes its mesh choice from whether a prototype is referenced, whatever the
    // field above holds. This has to stay after the transfer of prototype, because the reference
    // must already be read. The pending flag records that the choice was derived here and not
    // stored.
    if (transfer.IsOldVersion(1))
    {
        usePrototypeMesh = prototype.IsNull() ? 0 : 1;
        meshChoicePending = true;
    }
}

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kMetaFlagVectorValue);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// The detail database's node also carries the tree database's two arrays.
struct DetailDatabaseField
{
    // Neither pointer is owned: TerrainData::Transfer fills the pair with the addresses of its own
    // members for the length of one call.
    DetailDatabase* details;
    TreeDatabase* trees;
};

// Reports the type name "DetailDatabase", so the pair appears in the stored data as a single
// database although its fields come from two objects.
template<>
struct SerializeTraits<DetailDatabaseField>
{
    static const char* GetTypeString() { return "DetailDatabase"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(DetailDatabaseField& data, TransferFunction& transfer)
    {
        DetailDatabase& d = *data.details;
        transfer.Transfer(d.m_Patches, "m_Patches");
        transfer.Transfer(d.m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(d.m_PatchCount, "m_PatchCount");
        transfer.Transfer(d.m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(d.m_RandomRotations, "m_RandomRotations", kMetaFlagVectorValue);
        // This name has no "m_" prefix, unlike its neighbours. It is part of the stored layout, so
        // making it uniform would stop existing data from matching.
        transfer.Transfer(d.m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(d.m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(d.m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(d.m_WavingGrassSpeed, "m_WavingGrassSpeed");
        // The tree arrays sit between the grass settings and the atlas list. Moving them changes
        // the stored layout, even though they live in another object.
        transfer.Transfer(data.trees->m_TreeInstances, "m_TreeInstances");
        transfer.Transfer(data.trees->m_TreePrototypes, "m_TreePrototypes");
        transfer.Transfer(d.m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }
};

template<>
struct SerializeTraits<Heightmap>
{
    static const char* GetTypeString() { return "Heightmap"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(Heightmap& map, TransferFunction& transfer)
    {
        // The scalars pass through local copies: a write sends out the values fetched here, while
        // a read overwrites them and hands them back through SetLoadedLayout. The three arrays are
        // transferred directly in the map.
        int width = map.GetWidth();
        int height = map.GetHeight();
        float thickness = map.GetThickness();
        int levels = map.GetLevels();
        Vector3f scale = map.GetScale();
        transfer.Transfer(map.GetHeightsArray(), "m_Heights", kMetaFlagAlignBytes);
        transfer.Transfer(map.GetPrecomputedErrorArray(), "m_PrecomputedError");
        transfer.Transfer(map.GetMinMaxPatchHeightsArray(), "m_MinMaxPatchHeights");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(thickness, "m_Thickness");
        transfer.Transfer(levels, "m_Levels");
        transfer.Transfer(scale, "m_Scale", kMetaFlagVectorValue);
        // Nothing here compares the sizes just read with the arrays; that is left to
        // ValidateLoadedData, which runs from OnCreatedOrLoaded and CheckConsistency.
        if (transfer.IsReading())
            map.SetLoadedLayout(width, height, levels, thickness, scale);
    }
};

// The heightmap and the three databases keep a way back to this object, so its address must stay
// the same for as long as they live.
TerrainData::TerrainData(MemLabelIdentifier label) : NamedObject(label)
{
    m_Heightmap.SetChangedCallback(&HeightmapChanged, this);
    m_SplatDatabase.SetOwner(this);
    m_DetailDatabase.SetOwner(this);
    m_TreeDatabase.SetOwner(this);
}

TerrainData::~TerrainData()
{
    // Members are destroyed after this body, m_Users before m_Heightmap. Clearing the callback
    // keeps a late heightmap change from reaching UpdateUsers when the user list is already gone.
    m_Heightmap.SetChangedCallback(nullptr, nullptr);
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase");
    DetailDatabaseField details = {&m_DetailDatabase, &m_TreeDatabase};
    transfer.Transfer(details, "m_DetailDatabase");
    transfer.Transfer(m_Heightmap, "m_Heightmap");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
INSTANTIATE_OBJECT_TRANSFER(TerrainData)

void TerrainData::MainThreadCleanup()
{
    // Users are told first, while the textures and render data are still there, so that they can
    // let go of them before the calls below destroy them.
    UpdateUsers(kTerrainWillBeDestroyed);
    m_SplatDatabase.DestroyBasemaps();
    m_SplatDatabase.DestroyMadeAlphamaps();
    m_TreeDatabase.DestroyRenderData();
    m_DetailDatabase.DestroyAtlas();
}

void TerrainData::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    // A new asset starts as the smallest map. A stored asset without heights
    // still brings its splat settings, details and trees: they are checked too.
    if (m_Heightmap.GetHeightsArray().empty() && m_Heightmap.GetWidth() == 0)
        m_Heightmap.SetResolution(0);
    // Each repair is reported inside, naming the asset.
    (void)ValidateLoadedData();
    // The databases are initialised after validation, so they work on arrays whose sizes have been
    // checked and on trees whose prototypes exist. Users are told to flush after that, when there
    // is prepared data to rebuild from.
    m_SplatDatabase.InitAfterLoad();
    m_DetailDatabase.InitAfterLoad();
    m_TreeDatabase.RefreshPrototypeRenderData();
    UpdateUsers(kTerrainFlushEverythingImmediately);
    m_Heightmap.AwakeFromLoad();
}

// Just the splat and detail databases prepare their data here; the trees, the heightmap and the
// notification of users wait for OnCreatedOrLoaded.
void TerrainData::OnLoadedOnLoadingThread()
{
    m_SplatDatabase.InitThreaded();
    m_DetailDatabase.InitThreaded();
}

void TerrainData::CheckConsistency()
{
    // Each repair is reported inside, naming the asset.
    (void)ValidateLoadedData();
}

bool TerrainData::ValidateSplatResolutions()
{
    // Both values are copied before the clamp changes them, because the report names the old and
    // the new resolutions.
    const int alphamap = m_SplatDatabase.m_AlphamapResolution;
    const int baseMap = m_SplatDatabase.m_BaseMapResolution;
    if (!m_SplatDatabase.ClampLoadedResolutions())
        return true;
    ErrorString(Format("Terrain data '%s': alphamap resolution %d and base map resolution %d are brought into "
                       "16-2048 (%d and %d).",
                       GetName(), alphamap, baseMap, m_SplatDatabase.m_AlphamapResolution,
                       m_SplatDatabase.m_BaseMapResolution)
                    .c_str());
    return false;
}

// Checks the heights, trees, details and splat resolutions in turn. A failed check repairs its own
// part and clears the result but does not end the method, so one call can repair and report
// several problems.
bool TerrainData::ValidateLoadedData()
{
    bool sound = true;
    Heightmap& map = m_Heightmap;
    const int width = map.GetWidth();
    const int height = map.GetHeight();
    const int levels = map.GetLevels();
    // A valid map is square with 16 * 2^levels + 1 samples a side: 5 levels need 16 * 32 + 1 =
    // 513, and 513 * 513 = 263169 heights. The range of levels is tested first, so the shift is
    // not evaluated with a negative or oversized count.
    const bool layoutOk = levels >= 1 && levels <= 11 && width == height && width == 16 * (1 << levels) + 1 &&
                          map.GetHeightsArray().size() == static_cast<size_t>(width) * height;
    if (!layoutOk)
    {
        ErrorString(Format("Terrain data '%s': %zu height samples do not fill a %d x %d map of %d levels; the "
                           "heights are dropped.",
                           GetName(), map.GetHeightsArray().size(), width, height, levels)
                        .c_str());
        // The world size is read before SetResolution replaces the layout and is put back
        // afterwards, so the terrain keeps its extent when its heights are lost. A map of one
        // sample or less per side gets 32 x 600 x 32 instead.
        Vector3f size = map.GetWidth() > 1 && map.GetHeight() > 1 ? map.GetSize() : Vector3f(32, 600, 32);
        map.SetResolution(0);
        map.SetSize(size);
        sound = false;
    }
    else if (map.GetPrecomputedErrorArray().size() != static_cast<size_t>(map.GetPatchCount()) ||
             map.GetMinMaxPatchHeightsArray().size() != static_cast<size_t>(map.GetPatchCount()) * 2)
    {
        ErrorString(Format("Terrain data '%s': the level-of-detail tables do not match the map; they are rebuilt.",
                           GetName())
                        .c_str());
        // Each patch has one error value and a pair of minimum and maximum heights, hence the
        // doubled second table. Both get their full size before RecomputeAllPatches fills them
        // from the heights, which are kept.
        map.GetPrecomputedErrorArray().resize_initialized(static_cast<size_t>(map.GetPatchCount()), 0.0f);
        map.GetMinMaxPatchHeightsArray().resize_initialized(static_cast<size_t>(map.GetPatchCount()) * 2, 0.0f);
        map.RecomputeAllPatches();
        sound = false;
    }

    // Trees naming a missing prototype are removed, each index reported once,
    // before the detail layers are checked.
    if (m_TreeDatabase.RemoveInvalidTrees())
        sound = false;

    DetailDatabase& details = m_DetailDatabase;
    // The patches form a square grid: a patch count of 32 needs 32 * 32 = 1024 entries. Negative
    // counts are refused before the conversion to size_t could turn them into huge values.
    const bool detailLayoutOk = details.m_PatchCount >= 0 && details.m_PatchSamples >= 0 && details.m_PatchSamples <= 4096 &&
                                details.m_PatchCount <= 4096 &&
                                details.m_Patches.size() ==
                                    static_cast<size_t>(details.m_PatchCount) * static_cast<size_t>(details.m_PatchCount);
    if (!detailLayoutOk)
    {
        ErrorString(Format("Terrain data '%s': %zu detail patches do not match a patch count of %d; the details are "
                           "dropped.",
                           GetName(), details.m_Patches.size(), details.m_PatchCount)
                        .c_str());
        // The patches and their count are reset together, since an empty array matches a count of
        // 0. The detail prototypes are kept.
        details.m_Patches.clear();
        details.m_PatchCount = 0;
        sound = false;
    }
    else
    {
        // Invalid layers go first, because the size test below depends on how many layers each
        // patch has.
        if (details.RemoveInvalidDetailLayers())
            sound = false;
        // With 16 samples a side a patch has 256 cells, so one with 3 layers must hold 768 counts.
        const size_t cells = static_cast<size_t>(details.m_PatchSamples) * details.m_PatchSamples;
        int cleared = 0;
        for (DetailPatch& patch : details.m_Patches)
        {
            if (patch.numberOfObjects.size() != patch.layerIndices.size() * cells)
            {
                // Emptying both arrays restores the relation, as 0 layers need 0 counts. The patch
                // itself stays, which leaves the grid size intact.
                patch.layerIndices.clear();
                patch.numberOfObjects.clear();
                ++cleared;
            }
        }
        if (cleared != 0)
        {
            ErrorString(Format("Terrain data '%s': %d detail patches do not match their layers; they are cleared.",
                               GetName(), cleared)
                            .c_str());
            sound = false;
        }
    }

    if (!ValidateSplatResolutions())
        sound = false;

    return sound;
}

bool TerrainData::HasUser(const GameObject* user) const
{
    return std::binary_search(m_Users.begin(), m_Users.end(), UserID(user));
}

// Returns false for a user already listed. Inserting at the lower bound keeps the order that the
// binary searches need: adding 7 to {4, 9} stops at 9 and gives {4, 7, 9}.
bool TerrainData::AddUser(const GameObject* user)
{
    const int id = UserID(user);
    std::vector<int>::iterator at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at != m_Users.end() && *at == id)
        return false;
    m_Users.insert(at, id);
    return true;
}

bool TerrainData::RemoveUser(const GameObject* user)
{
    const int id = UserID(user);
    std::vector<int>::iterator at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at == m_Users.end() || *at != id)
        return false;
    m_Users.erase(at);
    return true;
}

// A treeInstance of 0 or more means that one tree changed; the general path passes -1. The script
// message goes out in both cases, even for an object without a Terrain component, and carries the
// flags but not the tree index.
void TerrainData::NotifyUser(int instanceID, int flags, int treeInstance)
{
    // Users that no longer resolve stay listed until removed.
    GameObject* user = ObjectCast<GameObject>(PPtr<Object>(instanceID));
    if (user == nullptr)
        return;
    if (Terrain* terrain = static_cast<Terrain*>(user->QueryComponentByType(ClassID_Terrain)))
    {
        // One changed tree updates in place; anything else waits for the next cull.
        if (treeInstance >= 0)
            terrain->UpdateTreeInstance(treeInstance);
        else
            terrain->HandleTerrainChanged(flags);
    }
    user->SendMessageInt(kOnTerrainChanged, flags);
}

// Walking a copy also means that a user removed during the round is still told if it resolves, and
// one added during the round is not.
void TerrainData::UpdateUsers(int flags)
{
    // A user may remove itself while being told.
    std::vector<int> users = m_Users;
    for (int id : users)
        NotifyUser(id, flags, -1);
}

// The index must not be negative, or NotifyUser treats the call as a general change and goes
// through HandleTerrainChanged.
void TerrainData::UpdateUsersForTreeInstance(int index)
{
    std::vector<int> users = m_Users;
    for (int id : users)
        NotifyUser(id, kTerrainTreeInstances, index);
}

Texture2D* ResolveTextureWhileLoading(const PPtr<Texture2D>& texture)
{
    const int id = texture.GetInstanceID();
    if (id == 0)
        return nullptr;
    // Registered objects are looked up on the main thread alone. If none is found there, the
    // search goes on in the load queue, which is the sole source on other threads.
    if (CurrentThreadIsMainThread())
    {
        if (Texture2D* registered = ObjectCast<Texture2D>(Object::IDToPointer(id)))
            return registered;
    }
    return ObjectCast<Texture2D>(GetPersistentManagerServices().FindReadyInQueue(id));
}

void DestroyGeneratedTexture(Texture2D*& texture)
{
    if (texture == nullptr)
        return;
    // A nonzero instance ID marks a registered texture, which takes the ordinary destruction path;
    // one without an ID is deleted directly. The caller's pointer is then reset, so a second call
    // does nothing.
    if (texture->GetInstanceID() != 0)
        DestroySingleObject(texture);
    else
        DeleteObjectWithoutCleanup(texture);
    texture = nullptr;
}

void RegisterClass_TerrainData()
{
    // The base class has to be known before a class can be derived from it. The test avoids
    // registering it again when another class has already done so.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_TerrainData, ClassID_NamedObject, "TerrainData", sizeof(TerrainData),
                          &TerrainDataFactory, false, false);
}
