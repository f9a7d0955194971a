/*
 * Owns the precomputed GI data of systems, probe sets and cube maps, keyed by GUID, together with
 * each system's albedo and emission buffers. Loaders read a part from its file through
 * OrvixGeoStream and put it in the entry only after the read worked, freeing what it replaces. The
 * entries hold raw pointers, so each removal has to free the parts before it erases the entry.
 * Buffers are made on first request, with a size taken from the system core, which must therefore
 * be loaded first.
 */
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"

#include <cstring>

#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/GI/Enlighten/OrvixGeoStream.h"

namespace
{
// Opens the file, runs the reader over it and reports a failed read.
template<class Part, class Reader>
Part* ReadGIFile(const EngineString& folder, const Hash128& guid, const char* kind, bool tagged, Reader reader)
{
    const EngineString name = GetGIFileName(guid, kind, tagged);
    FileAccessor file;
    if (!OpenGIFile(folder, name, file))
        return nullptr;
    // Declared after the file and so destroyed before it, because the stream's destructor may
    // still flush into the file.
    OrvixGeoStream stream(file);
    Part* part = reader(stream);
    // Reports a file that opened but gave no part; a file that did not open has already returned
    // above.
    if (part == nullptr)
        ReportGIReadFailure(name);
    return part;
}

template<class T>
void DeleteKitPart(T*& part)
{
    // The kit deletes through its base type, so a base pointer is made first. The part comes in by
    // reference, which lets the last line clear the caller's own field.
    Enlighten::KitObject* object = part;
    Enlighten::DeleteKitObject(object);
    part = nullptr;
}

// Visibility data has a delete function of its own. For that type this plain overload is preferred
// to the template below, so LoadSystemPart can call DeletePart without knowing which kind it
// holds.
void DeletePart(Enlighten::VisibilityData*& part)
{
    Enlighten::DeleteVisibilityData(part);
}

template<class T>
void DeletePart(T*& part)
{
    DeleteKitPart(part);
}

// Reads one part into the system's entry, replacing what it held.
template<class Part, class Reader>
bool LoadSystemPart(RadiosityData& data, const EngineString& folder, const Hash128& guid, const char* kind, bool tagged,
                    Part* RadiosityData::*field, Reader reader)
{
    Part* part = ReadGIFile<Part>(folder, guid, kind, tagged, reader);
    if (part == nullptr)
        return false;
    // The old part is freed only after the new one has been read, so a failed load keeps it.
    DeletePart(data.*field);
    data.*field = part;
    return true;
}
}

RadiosityDataStore::~RadiosityDataStore()
{
    ClearAll();
}

bool RadiosityDataStore::LoadInputWorkspace(const EngineString& folder, const Hash128& guid)
{
    // The index operator makes an entry if there is none. When loading fails, the right side of
    // the || runs: DropEmptyEntry removes an entry that holds nothing and returns false, which
    // becomes the result.
    return LoadSystemPart(m_Systems[guid], folder, guid, "iws", true, &RadiosityData::inputWorkspace,
                          [](Geo::IGeoStream& stream) {
                              return Enlighten::ReadInputWorkspace(stream, Enlighten::kInputWorkspaceLoadedSections);
                          }) ||
           DropEmptyEntry(guid);
}

bool RadiosityDataStore::LoadVisibility(const EngineString& folder, const Hash128& guid)
{
    return LoadSystemPart(m_Systems[guid], folder, guid, "vis", false, &RadiosityData::visibility,
                          [](Geo::IGeoStream& stream) { return Enlighten::ReadVisibilityData(stream); }) ||
           DropEmptyEntry(guid);
}

bool RadiosityDataStore::LoadSystemCore(const EngineString& folder, const Hash128& guid)
{
    Enlighten::RadSystemCore* core =
        ReadGIFile<Enlighten::RadSystemCore>(folder, guid, "rsc", true, [](Geo::IGeoStream& stream) {
            return Enlighten::ReadRadSystemCore(stream, Enlighten::kRadSystemCoreLoadedSections);
        });
    // Nothing has been added to the map yet, so this failure needs no clean-up.
    if (core == nullptr)
        return false;
    RadiosityData& data = m_Systems[guid];
    // The core is stored before its two companion files are read, so the failure branch below can
    // free it along with the entry.
    DeleteKitPart(data.systemCore);
    data.systemCore = core;
    RadiosityNormalTexture* normals = ReadGIFile<RadiosityNormalTexture>(
        folder, guid, "rnt", false, [](Geo::IGeoStream& stream) { return ReadRadiosityNormalTexture(stream); });
    // Not tried when the normals failed, so texelIds can only be set if normals is set too.
    TexelIdMap* texelIds = normals == nullptr ? nullptr
                                              : ReadGIFile<TexelIdMap>(folder, guid, "ecm", false,
                                                                       [](Geo::IGeoStream& stream) { return ReadTexelIdMap(stream); });
    if (normals == nullptr || texelIds == nullptr)
    {
        // The normals are still held only by the local pointer and need their own free.
        // UnloadSystem then removes the whole entry, including a workspace, visibility or material
        // data loaded earlier, and data must not be used after it.
        FreeRadiosityNormalTexture(normals);
        UnloadSystem(guid);
        return false;
    }
    // Companions of an earlier load are freed before their pointers are overwritten.
    FreeRadiosityNormalTexture(data.normalTexture);
    FreeTexelIdMap(data.texelIdMap);
    data.normalTexture = normals;
    data.texelIdMap = texelIds;
    // Recorded only once the core, the normals and the texel IDs are all in place.
    m_LoadedSystems.Add(GuidRecord{guid});
    return true;
}

bool RadiosityDataStore::LoadAlbedoMaterialData(const EngineString& folder, const Hash128& guid)
{
    return LoadSystemPart(m_Systems[guid], folder, guid, "taw", false, &RadiosityData::materialData,
                          [](Geo::IGeoStream& stream) {
                              return Enlighten::ReadTextureAlbedoWorkspaceMaterialData(
                                  stream, Enlighten::kAlbedoMaterialLoadedSections);
                          }) ||
           DropEmptyEntry(guid);
}

// A failed loader leaves the store as it was: an entry it made for nothing goes.
bool RadiosityDataStore::DropEmptyEntry(const Hash128& guid)
{
    auto it = m_Systems.find(guid);
    // The normals and texel IDs need no test here, because LoadSystemCore stores them only beside
    // a core.
    if (it != m_Systems.end() && it->second.inputWorkspace == nullptr && it->second.visibility == nullptr &&
        it->second.systemCore == nullptr && it->second.materialData == nullptr)
        m_Systems.erase(it);
    return false;
}

bool RadiosityDataStore::LoadProbeSetCore(const EngineString& folder, const Hash128& guid)
{
    Enlighten::RadProbeSetCore* core =
        ReadGIFile<Enlighten::RadProbeSetCore>(folder, guid, "rpc", true, [](Geo::IGeoStream& stream) {
            return Enlighten::ReadRadProbeSetCore(stream, Enlighten::kRadProbeSetCoreLoadedSections);
        });
    if (core == nullptr)
        return false;
    Enlighten::RadProbeSetCore*& slot = m_ProbeSets[guid];
    // Loading a GUID again frees the core it replaces. The GUID then waits in the new list until
    // CommitProbeSets moves it.
    DeleteKitPart(slot);
    slot = core;
    m_NewProbeSets.Add(GuidRecord{guid});
    return true;
}

RadiosityData* RadiosityDataStore::FindSystemData(const Hash128& guid)
{
    auto it = m_Systems.find(guid);
    // Points into the map, so the result must not be kept past the unloading of this system.
    return it != m_Systems.end() ? &it->second : nullptr;
}

Enlighten::RadProbeSetCore** RadiosityDataStore::FindProbeSetCore(const Hash128& guid)
{
    auto it = m_ProbeSets.find(guid);
    // Gives the address of the map's slot, not the core, so a caller can tell a missing entry
    // (null) from the pointer stored in it.
    return it != m_ProbeSets.end() ? &it->second : nullptr;
}

Enlighten::RadCubeMapCore** RadiosityDataStore::FindCubeMapCore(const Hash128& guid)
{
    auto it = m_CubeMaps.find(guid);
    return it != m_CubeMaps.end() ? &it->second : nullptr;
}

bool RadiosityDataStore::AddCubeMapCore(const Hash128& guid, Enlighten::RadCubeMapCore* core)
{
    // A null core is refused before the map is touched. Otherwise the store takes ownership and
    // frees the core on replacement, unload or clear.
    if (core == nullptr)
        return false;
    Enlighten::RadCubeMapCore*& stored = m_CubeMaps[guid];
    // Replacing a stored core adds no second record to the set.
    if (stored != nullptr)
        DeleteKitPart(stored);
    else
        m_CubeMapSet.Add(GuidAndWord{guid, 0});
    stored = core;
    return true;
}

void RadiosityDataStore::CommitProbeSets()
{
    // Sorted first, so the range is appended in order. Clearing the list afterwards keeps the next
    // commit from adding the same records again.
    m_NewProbeSets.EnsureSorted();
    m_ProbeSetsInUse.AppendRange(m_NewProbeSets.begin(), m_NewProbeSets.end());
    m_NewProbeSets.Clear();
}

void RadiosityDataStore::ReleaseBuffers(RadiosityData& data)
{
    Geo::GeoAlignedFree(data.albedoTextureData);
    Geo::GeoAlignedFree(data.emissiveTextureData);
    // Null pointers make the next buffer request allocate again, and stop a second release from
    // freeing the same memory.
    data.albedoTextureData = nullptr;
    data.emissiveTextureData = nullptr;
}

void RadiosityDataStore::ReleaseSystem(RadiosityData& data)
{
    // Frees what the entry points to but leaves the entry itself; UnloadSystem and ClearSystems
    // remove it from the map right after.
    DeleteKitPart(data.inputWorkspace);
    Enlighten::DeleteVisibilityData(data.visibility);
    DeleteKitPart(data.systemCore);
    DeleteKitPart(data.materialData);
    FreeRadiosityNormalTexture(data.normalTexture);
    FreeTexelIdMap(data.texelIdMap);
    ReleaseBuffers(data);
}

void RadiosityDataStore::UnloadSystem(const Hash128& guid)
{
    auto it = m_Systems.find(guid);
    if (it == m_Systems.end())
        return;
    ReleaseSystem(it->second);
    m_Systems.erase(it);
}

void RadiosityDataStore::UnloadCubeMap(const Hash128& guid)
{
    auto it = m_CubeMaps.find(guid);
    if (it == m_CubeMaps.end())
        return;
    DeleteKitPart(it->second);
    m_CubeMaps.erase(it);
}

void RadiosityDataStore::ClearSystems()
{
    // The parts go before the map is cleared, as the pointers to them would be lost with the
    // entries.
    for (auto& entry : m_Systems)
        ReleaseSystem(entry.second);
    m_Systems.clear();
    m_LoadedSystems.Clear();
}

void RadiosityDataStore::ClearProbeSets()
{
    for (auto& entry : m_ProbeSets)
        DeleteKitPart(entry.second);
    m_ProbeSets.clear();
    m_ProbeSetsInUse.Clear();
    m_NewProbeSets.Clear();
}

void RadiosityDataStore::ClearCubeMaps()
{
    for (auto& entry : m_CubeMaps)
        DeleteKitPart(entry.second);
    m_CubeMaps.clear();
    m_CubeMapSet.Clear();
}

void RadiosityDataStore::ClearAll()
{
    ClearSystems();
    ClearProbeSets();
    ClearCubeMaps();
}

void RadiosityDataStore::ReleaseAlbedoAndEmissionBuffers()
{
    // Entries and kit parts stay loaded; the buffers come back zeroed when they are next asked
    // for.
    for (auto& entry : m_Systems)
        ReleaseBuffers(entry.second);
}

bool RadiosityDataStore::GetAlbedoTextureSize(const RadiosityData& data, int& width, int& height) const
{
    int32_t w = 0;
    int32_t h = 0;
    // The outputs are written only on success, so a caller's values survive a false result.
    if (data.systemCore == nullptr || !Enlighten::GetTextureAlbedoSize(*data.systemCore, w, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool RadiosityDataStore::MakeBuffers(RadiosityData& data)
{
    int width = 0;
    int height = 0;
    if (!GetAlbedoTextureSize(data, width, height))
        return false;
    // Both old buffers go at once, so addresses handed out earlier are no longer valid after this
    // call.
    ReleaseBuffers(data);
    // Four bytes per texel, widened to size_t before multiplying: 64 x 32 texels take 8192 bytes
    // in each buffer.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    data.albedoTextureData = Geo::GeoAlignedMalloc(bytes, 16, "albedo texture");
    data.emissiveTextureData = Geo::GeoAlignedMalloc(bytes, 16, "emission texture");
    if (data.albedoTextureData != nullptr)
        memset(data.albedoTextureData, 0, bytes);
    if (data.emissiveTextureData != nullptr)
        memset(data.emissiveTextureData, 0, bytes);
    return data.albedoTextureData != nullptr && data.emissiveTextureData != nullptr;
}

void* RadiosityDataStore::GetAlbedoBuffer(RadiosityData& data)
{
    // The result stays null for a system without a core, because no size is known to allocate.
    if (data.albedoTextureData == nullptr)
        MakeBuffers(data);
    return data.albedoTextureData;
}

void* RadiosityDataStore::GetEmissionBuffer(RadiosityData& data)
{
    // MakeBuffers allocates the pair, so an earlier albedo request has normally made this buffer
    // as well.
    if (data.emissiveTextureData == nullptr)
        MakeBuffers(data);
    return data.emissiveTextureData;
}
