/*
 * Packs billboard assets into shared batches and turns recorded instances into one dynamically
 * batched draw. Users take an asset by its ID; AssignBatch puts its entry into a slot of a batch
 * with matching material content, and RefreshBatches follows edits and retries entries that could
 * not be placed. The slot number ties the pieces together: the batch material holds size and atlas
 * values per slot, and vertices carry the slot in their colour's alpha. Drawing runs BeginBatch,
 * AddInstance per billboard, then EndBatch, which gives the device pointers to the entries' data
 * copies, so these may change only after WaitForReaders.
 */
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const int kBillboardHideFlags = 61;
const char* const kFaceCameraKeyword = "BILLBOARD_FACE_CAMERA_POS";

// Property ids, interned once and then indexed directly by slot or image. The numbered names start
// at 0, so _ImageTexCoords0 to _ImageTexCoords31 cover kMaxImages, and an index must stay below
// its limit.
struct BillboardPropertyNames
{
    int instanceData, tangent, normal, cameraAngle, windEnabled;
    int treeInfo[BillboardBatchManager::kMaxSlots], treeSize[BillboardBatchManager::kMaxSlots];
    int imageTexCoords[BillboardBatchManager::kMaxImages];
    BillboardPropertyNames()
    {
        instanceData = FastPropertyName::Intern("_InstanceData");
        tangent = FastPropertyName::Intern("_BillboardTangent");
        normal = FastPropertyName::Intern("_BillboardNormal");
        cameraAngle = FastPropertyName::Intern("_CameraXZAngle");
        windEnabled = FastPropertyName::Intern("_WindEnabled");
        for (int i = 0; i < BillboardBatchManager::kMaxSlots; ++i)
        {
            treeInfo[i] = FastPropertyName::Intern(("_TreeInfo" + std::to_string(i)).c_str());
            treeSize[i] = FastPropertyName::Intern(("_TreeSize" + std::to_string(i)).c_str());
        }
        for (int i = 0; i < BillboardBatchManager::kMaxImages; ++i)
            imageTexCoords[i] = FastPropertyName::Intern(("_ImageTexCoords" + std::to_string(i)).c_str());
    }
};

const BillboardPropertyNames& BillboardNames()
{
    static const BillboardPropertyNames names;
    return names;
}

ColorRGBAf AsColor(const Vector4f& v)
{
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

void AddBlockVector(MaterialPropertyBlock& block, int name, const Vector4f& v)
{
    const float values[4] = {v.x, v.y, v.z, v.w};
    block.AddVector(name, values);
}

BillboardAsset* FindLoadedAsset(int id)
{
    return ObjectCast<BillboardAsset>(Object::IDToPointer(id));
}

BillboardBatchManager* s_Manager = nullptr;
}

BillboardBatchManager& GetBillboardBatchManager()
{
    if (s_Manager == nullptr)
        s_Manager = new BillboardBatchManager();
    return *s_Manager;
}

BillboardBatchManager* GetBillboardBatchManagerPtr()
{
    return s_Manager;
}

void DestroyBillboardBatchManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

BillboardBatchManager::BillboardBatchManager() = default;

BillboardBatchManager::~BillboardBatchManager()
{
    // Entries must leave their batches while the map still holds them, because the slots point
    // into it. The last entry out also frees the batch and its materials.
    for (auto& asset : m_Assets)
        RemoveFromBatch(asset.second);
    m_Assets.clear();
}

BillboardBatchManager::Entry* BillboardBatchManager::FindEntry(int assetID)
{
    auto it = m_Assets.find(assetID);
    return it != m_Assets.end() ? &it->second : nullptr;
}

const BillboardBatchManager::Entry* BillboardBatchManager::FindEntry(int assetID) const
{
    auto it = m_Assets.find(assetID);
    return it != m_Assets.end() ? &it->second : nullptr;
}

// Creates the entry on first use and counts further users of the same ID, so each call needs one
// matching RemoveBillboardAsset. The entry stays even when AssignBatch fails, and RefreshBatches
// tries again. Batches may point at it because map elements do not move.
void BillboardBatchManager::AddBillboardAsset(int assetID)
{
    Entry& entry = m_Assets[assetID];
    entry.key = assetID;
    ++entry.references;
    AssignBatch(entry);
}

// With two users the first call only lowers the count to 1; the second reaches 0 and drops the
// entry. Unknown IDs are ignored.
void BillboardBatchManager::RemoveBillboardAsset(int assetID)
{
    Entry* entry = FindEntry(assetID);
    if (entry == nullptr || --entry->references > 0)
        return;
    RemoveFromBatch(*entry);
    m_Assets.erase(assetID);
}

// Counts from the entries' copies, not the live assets. A null except leaves nobody out.
int BillboardBatchManager::ImageTotal(const Batch& batch, const Entry* except)
{
    int total = 0;
    for (const Entry* e : batch.slots)
        if (e != nullptr && e != except)
            total += e->data.GetImageCount();
    return total;
}

// Writes zeros into the passed material itself, not into a copy, then hashes it. Two materials
// that differ only in _TreeSize0 thus get the same key, and a missing material gives 0.
uint32_t BillboardBatchManager::ComputeBatchKey(Orvix::Material* material)
{
    if (material == nullptr)
        return 0;
    // The batch owns these properties: materials differing only in them share a batch.
    const ColorRGBAf zero(0, 0, 0, 0);
    const BillboardPropertyNames& names = BillboardNames();
    material->SetColor(names.instanceData, zero);
    for (int i = 0; i < kMaxSlots; ++i)
    {
        material->SetColor(names.treeInfo[i], zero);
        material->SetColor(names.treeSize[i], zero);
    }
    for (int i = 0; i < kMaxImages; ++i)
        material->SetColor(names.imageTexCoords[i], zero);
    return Orvix::ComputeMaterialContentHash(*material);
}

// Returns whether the entry has a batch afterwards. It stays waiting without a loaded asset, a
// material or images, or with more than 32 images. On success it copies the data and both hashes,
// which RefreshBatches later compares against.
bool BillboardBatchManager::AssignBatch(Entry& entry)
{
    if (entry.batch != nullptr)
        return true;
    BillboardAsset* asset = FindLoadedAsset(entry.key);
    Orvix::Material* material = asset != nullptr ? static_cast<Orvix::Material*>(asset->GetMaterial()) : nullptr;
    if (material == nullptr || asset->GetData().GetImageCount() == 0)
        return false;
    const int images = asset->GetData().GetImageCount();
    if (images > kMaxImages)
    {
        ErrorString(Format("Tree '%s' have too many billboard images (max %d).", asset->GetName(), kMaxImages).c_str());
        return false;
    }
    const uint32_t key = ComputeBatchKey(material);
    Batch* batch = nullptr;
    // First fit: the key must match, a slot must be free and the images must fit. A batch holding
    // 20 images takes an asset with 12, but not one with 13.
    for (Batch* candidate : m_Batches)
    {
        int used = 0;
        for (const Entry* e : candidate->slots)
            used += e != nullptr ? 1 : 0;
        if (candidate->key == key && used < kMaxSlots && ImageTotal(*candidate, nullptr) + images <= kMaxImages)
        {
            batch = candidate;
            break;
        }
    }
    if (batch == nullptr)
    {
        batch = new Batch();
        batch->key = key;
        m_Batches.insert(batch);
    }
    batch->rendererMaterialDirty = batch->treeMaterialDirty = true;
    // An emptied slot is reused before the list grows: with used, empty, used, the new entry gets
    // slot 1. Members never shift, since their render meshes have the slot number baked into the
    // vertex colours.
    int slot = 0;
    while (slot < static_cast<int>(batch->slots.size()) && batch->slots[static_cast<size_t>(slot)] != nullptr)
        ++slot;
    if (slot == static_cast<int>(batch->slots.size()))
        batch->slots.push_back(nullptr);
    batch->slots[static_cast<size_t>(slot)] = &entry;
    entry.batch = batch;
    entry.data = asset->GetData();
    entry.material = asset->GetMaterial();
    entry.materialHash = asset->ComputeMaterialHash();
    entry.meshHash = asset->ComputeMeshHash();
    entry.renderMesh = CreateRenderMesh(entry.data, slot);
    return true;
}

// Blocks until the fence that EndBatch stored has passed, then forgets it, so a second call
// returns at once. Needed before entry.data is changed or freed, as a queued draw reads it by
// pointer.
void BillboardBatchManager::WaitForReaders(Entry& entry)
{
    if (entry.cpuFence != 0 && IsGfxDevicePresent())
        GetGfxDevice().WaitForCpuFence(entry.cpuFence);
    entry.cpuFence = 0;
}

// Leaves the entry in the map with a null batch, which marks it as waiting, so AssignBatch can
// place it again. The last member out takes the batch with it.
void BillboardBatchManager::RemoveFromBatch(Entry& entry)
{
    Batch* batch = entry.batch;
    if (batch == nullptr)
        return;
    WaitForReaders(entry);
    bool empty = true;
    for (Entry*& e : batch->slots)
    {
        if (e == &entry)
            e = nullptr;
        empty = empty && e == nullptr;
    }
    if (empty)
    {
        if (batch->rendererMaterial != nullptr)
            DestroySingleObject(batch->rendererMaterial);
        if (batch->treeMaterial != nullptr)
            DestroySingleObject(batch->treeMaterial);
        if (m_Current == batch)
            m_Current = nullptr;
        m_Batches.erase(batch);
        delete batch;
    }
    else
        batch->rendererMaterialDirty = batch->treeMaterialDirty = true;
    if (entry.renderMesh != nullptr)
        DestroySingleObject(entry.renderMesh);
    entry.renderMesh = nullptr;
    entry.batch = nullptr;
    entry.materialHash = entry.meshHash = 0;
}

// Writes one asset's values to the material, the map or both, whichever is not null. image is the
// batch-wide index of the next atlas rectangle: the caller starts it at 0 and passes the same
// variable for each slot, so the assets' images follow one another.
void BillboardBatchManager::SetAssetProperties(Orvix::Material* material, std::map<int, Vector4f>* out,
                                               const BillboardAssetData& data, int slot, int& image)
{
    const BillboardPropertyNames& names = BillboardNames();
    auto put = [&](int name, const Vector4f& value) {
        if (material != nullptr)
            material->SetColor(name, AsColor(value));
        if (out != nullptr)
            (*out)[name] = value;
    };
    const float n = static_cast<float>(data.GetImageCount());
    // Image count, images per radian, first image. An asset with 8 images placed after another
    // with 8 gets (8, 1.273, 8, 0), and its rectangles go to _ImageTexCoords8 to
    // _ImageTexCoords15.
    put(names.treeInfo[slot], Vector4f(n, n / kBillboardTwoPi, static_cast<float>(image), 0.0f));
    put(names.treeSize[slot], Vector4f(data.width, data.height, data.bottom, 0.0f));
    for (size_t i = 0; i < data.imageTexCoords.size() && image < kMaxImages; ++i, ++image)
    {
        Vector4f rect = data.imageTexCoords[i];
        // A turned image: the shader reads the negated size as "rotated".
        if (i < data.rotated.size() && data.rotated[i] != 0)
        {
            rect.z = -rect.z;
            rect.w = -rect.w;
        }
        put(names.imageTexCoords[image], rect);
    }
}

// Creates the material object once and rewrites it on later calls, so pointers handed out earlier
// stay valid for the life of the batch and see the new values.
void BillboardBatchManager::BuildBatchMaterial(Batch& batch, Orvix::Material*& material)
{
    if (material == nullptr)
    {
        material = Orvix::Material::Create();
        material->SetHideFlags(kBillboardHideFlags);
        material->SetName("BillboardBatchManager Material");
    }
    // Members were grouped by equal material hash, so one can stand for all; the last occupied
    // slot is taken.
    Entry* last = nullptr;
    for (Entry* e : batch.slots)
        if (e != nullptr)
            last = e;
    Orvix::Material* source = last != nullptr ? static_cast<Orvix::Material*>(last->material) : nullptr;
    if (source == nullptr)
    {
        material->SetShaderInstanceID(0);
        return;
    }
    // Replaces all saved properties, so it has to run before the batch's own values are written
    // further down, or it would wipe them.
    material->GetWritableSavedProperties() = source->GetSavedProperties();
    Shader* shader = ObjectCast<Shader>(PPtr<Object>(source->GetShaderInstanceID()));
    if (shader == nullptr)
        shader = GetErrorShader();
    material->SetShaderInstanceID(shader != nullptr ? shader->GetInstanceID() : 0);
    material->SetShaderKeywordsString(source->GetShaderKeywordsText().c_str());
    material->SetColor(BillboardNames().instanceData, ColorRGBAf(0, 0, 0, 0));
    // Wind comes only from a tree's own properties: a billboard drawn without
    // them must not keep the uniform the previous billboard's wind left set.
    material->SetFloat(BillboardNames().windEnabled, 0.0f);
    int image = 0;
    for (size_t s = 0; s < batch.slots.size(); ++s)
        if (batch.slots[s] != nullptr)
            SetAssetProperties(material, nullptr, batch.slots[s]->data, static_cast<int>(s), image);
    // Comes after the source's keyword text, so the manager's mode has the last word.
    if (m_FaceCameraPosition)
        material->EnableKeyword(kFaceCameraKeyword);
    else
        material->DisableKeyword(kFaceCameraKeyword);
}

// Rebuilds only when a member was added, removed or edited since the last call; whoever keeps the
// pointer must call again to have such changes written. The renderer and tree materials have
// separate dirty flags, so fetching one leaves the other's rebuild pending.
Orvix::Material* BillboardBatchManager::GetRendererMaterial(int assetID)
{
    Entry* entry = FindEntry(assetID);
    if (entry == nullptr || entry->batch == nullptr)
        return nullptr;
    Batch& batch = *entry->batch;
    if (batch.rendererMaterialDirty)
        BuildBatchMaterial(batch, batch.rendererMaterial);
    batch.rendererMaterialDirty = false;
    return batch.rendererMaterial;
}

Orvix::Material* BillboardBatchManager::GetTreeMaterial(int assetID)
{
    Entry* entry = FindEntry(assetID);
    if (entry == nullptr || entry->batch == nullptr)
        return nullptr;
    Batch& batch = *entry->batch;
    if (batch.treeMaterialDirty)
        BuildBatchMaterial(batch, batch.treeMaterial);
    batch.treeMaterialDirty = false;
    return batch.treeMaterial;
}

Mesh* BillboardBatchManager::GetRenderMesh(int assetID)
{
    Entry* entry = FindEntry(assetID);
    return entry != nullptr ? entry->renderMesh : nullptr;
}

int BillboardBatchManager::GetSlot(int assetID) const
{
    const Entry* entry = FindEntry(assetID);
    if (entry == nullptr || entry->batch == nullptr)
        return -1;
    for (size_t s = 0; s < entry->batch->slots.size(); ++s)
        if (entry->batch->slots[s] == entry)
            return static_cast<int>(s);
    return -1;
}

int BillboardBatchManager::GetBatchAssetCount(int assetID) const
{
    const Entry* entry = FindEntry(assetID);
    if (entry == nullptr || entry->batch == nullptr)
        return 0;
    int count = 0;
    for (const Entry* e : entry->batch->slots)
        count += e != nullptr ? 1 : 0;
    return count;
}

// Builds the mesh for unbatched draws with the same four channels that ExpandBillboardInstances
// writes. Positions are zero because the corner travels in uv0, and uv1 is zero because a single
// draw passes its instance values as a shader property.
Mesh* BillboardBatchManager::CreateRenderMesh(const BillboardAssetData& data, int slot)
{
    Mesh* mesh = Mesh::Create();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kBillboardHideFlags);
    const uint32_t count = static_cast<uint32_t>(data.vertices.size());
    const std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
    const std::vector<ColorRGBA32> colours(count, ColorRGBA32(0, 0, 0, static_cast<uint8_t>(slot)));
    const std::vector<float> instance(static_cast<size_t>(count) * 4, 0.0f);
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colours.data(), count);
    mesh->SetUV(0, data.vertices.data(), count);
    mesh->SetUVWithDimension(1, instance.data(), 4, count);
    mesh->SetIndicesFromShorts(0, data.indices.data(), static_cast<uint32_t>(data.indices.size()), kMeshTopologyTriangles);
    return mesh;
}

void BillboardBatchManager::PurgeUnusedAssets()
{
    for (std::map<int, Entry>::iterator it = m_Assets.begin(); it != m_Assets.end();)
    {
        if (it->second.references > 0)
        {
            ++it;
            continue;
        }
        RemoveFromBatch(it->second);
        it = m_Assets.erase(it);
    }
}

// Retries waiting entries, and moves, re-keys or updates batched ones. m_FaceCameraPosition
// changes only after the loop, so each entry sees the switch of mode; the materials marked dirty
// here are rebuilt later by the getters, which then read the new value.
void BillboardBatchManager::RefreshBatches(bool faceCameraPosition)
{
    for (auto& pair : m_Assets)
    {
        Entry& entry = pair.second;
        if (entry.batch == nullptr && !AssignBatch(entry))
            continue;
        BillboardAsset* asset = FindLoadedAsset(entry.key);
        if (asset == nullptr)
        {
            // The users still hold this entry, so it goes back to waiting instead of being erased.
            RemoveFromBatch(entry);
            continue;
        }
        Batch& batch = *entry.batch;
        const uint32_t key = ComputeBatchKey(asset->GetMaterial());
        if (key != batch.key || faceCameraPosition != m_FaceCameraPosition)
        {
            // Other members still rely on the old key, so this entry has to leave them. An entry
            // that is alone re-keys its batch and keeps its slot, mesh and material objects.
            if (GetBatchAssetCount(entry.key) > 1)
            {
                RemoveFromBatch(entry);
                AssignBatch(entry);
                continue;
            }
            batch.key = key;
            batch.rendererMaterialDirty = batch.treeMaterialDirty = true;
        }
        const int images = asset->GetData().GetImageCount();
        // The images no longer fit beside the others': if those use 24, growing from 4 to 10 would
        // make 34. Shrinking or fitting growth is handled in place below.
        if (images != entry.data.GetImageCount() && images + ImageTotal(batch, &entry) > kMaxImages)
        {
            RemoveFromBatch(entry);
            AssignBatch(entry);
            continue;
        }
        bool changed = false;
        const uint32_t materialHash = asset->ComputeMaterialHash();
        if (materialHash != entry.materialHash)
        {
            batch.rendererMaterialDirty = batch.treeMaterialDirty = true;
            entry.materialHash = materialHash;
            changed = true;
        }
        const uint32_t meshHash = asset->ComputeMeshHash();
        // Either difference means entry.data is about to be overwritten, so its readers must
        // finish first. A changed material hash alone keeps the mesh, as that hash covers size and
        // images but not the outline.
        if (meshHash != entry.meshHash || changed)
            WaitForReaders(entry);
        if (meshHash != entry.meshHash)
        {
            if (entry.renderMesh != nullptr)
                DestroySingleObject(entry.renderMesh);
            entry.renderMesh = CreateRenderMesh(asset->GetData(), GetSlot(entry.key));
            entry.meshHash = meshHash;
            changed = true;
        }
        if (changed)
            entry.data = asset->GetData();
        entry.material = asset->GetMaterial();
    }
    m_FaceCameraPosition = faceCameraPosition;
}

// Builds an upright frame from c, the matrix's third column: t is level and at right angles to c,
// n is the level direction of c. For c = (0, 0, 1), t is (-1, 0, 0), n is (0, 0, 1) and the angle
// is atan2(1, 0), about 1.571.
void BillboardBatchManager::SetCameraProperties(MaterialPropertyBlock& block, const Matrix4x4f& cameraToWorld) const
{
    const Vector3f up(0, 1, 0);
    const Vector3f c(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    Vector3f t = Cross(c, up);
    // A camera looking straight up or down leaves t near zero length, which cannot be normalised,
    // so the matrix's first column stands in.
    if (SqrMagnitude(t) <= 0.000001f)
        t = Vector3f(cameraToWorld.Get(0, 0), cameraToWorld.Get(1, 0), cameraToWorld.Get(2, 0));
    else
        t = t / Magnitude(t);
    const Vector3f side = Cross(up, t);
    const float sideLength = Magnitude(side);
    const Vector3f n = sideLength > 0.0f ? side / sideLength : Vector3f(0, 0, 0);
    float angle = std::atan2(-t.x, t.z);
    // Moves atan2's negative half up by a turn: c = (0, 0, -1) gives -1.571, which becomes 4.712.
    if (angle < 0.0f)
        angle += kBillboardTwoPi;
    AddBlockVector(block, BillboardNames().tangent, Vector4f(t.x, t.y, t.z, 0.0f));
    AddBlockVector(block, BillboardNames().normal, Vector4f(n.x, n.y, n.z, 0.0f));
    block.AddFloat(BillboardNames().cameraAngle, angle);
}

// Treats the asset as if it sat alone in slot 0 with its images from 0, so it needs neither entry
// nor batch. The hash comes last so that it covers every value added.
void BillboardBatchManager::MakeMaterialProperties(MaterialPropertyBlock& block, const BillboardAsset& asset,
                                                   const Matrix4x4f& cameraToWorld, float a, float b, float c) const
{
    block.Clear();
    std::map<int, Vector4f> values;
    int image = 0;
    SetAssetProperties(nullptr, &values, asset.GetData(), 0, image);
    for (const auto& value : values)
        AddBlockVector(block, value.first, value.second);
    AddBlockVector(block, BillboardNames().instanceData, Vector4f(a, b, c, 0.0f));
    SetCameraProperties(block, cameraToWorld);
    block.ComputeHash();
}

// Drops instances left from before and starts recording. A null material must not match, because a
// batch whose material was never built holds null. On false the earlier recording state is left
// untouched.
bool BillboardBatchManager::BeginBatch(Orvix::Material* material, const VertexInputBindings& bindings)
{
    for (Batch* batch : m_Batches)
        if (material != nullptr && (batch->rendererMaterial == material || batch->treeMaterial == material))
        {
            m_Current = batch;
            m_Bindings = bindings;
            m_Instances.clear();
            m_VertexTotal = m_IndexTotal = 0;
            return true;
        }
    return false;
}

// Records eight words per instance and adds to the totals that EndBatch passes to the device.
// Nothing is recorded without a current batch, for an asset outside it, or for a scale that is
// zero, negative or NaN, which the negated comparisons catch.
void BillboardBatchManager::AddInstance(int assetID, const Vector3f& position, float scaleX, float scaleY,
                                        float rotation, float extra)
{
    if (m_Current == nullptr || !(scaleX > 0.0f) || !(scaleY > 0.0f))
        return;
    for (size_t s = 0; s < m_Current->slots.size(); ++s)
    {
        const Entry* entry = m_Current->slots[s];
        if (entry == nullptr || entry->key != assetID)
            continue;
        const float floats[3] = {position.x, position.y, position.z};
        uint32_t words[kInstanceWords];
        memcpy(words, floats, sizeof(floats));
        // The top byte lands in the colour's alpha in little-endian memory: slot 2 gives
        // 0x02000000.
        words[3] = static_cast<uint32_t>(s) << 24;
        const float rest[4] = {scaleX, scaleY, rotation, extra};
        memcpy(words + 4, rest, sizeof(rest));
        m_Instances.insert(m_Instances.end(), words, words + kInstanceWords);
        m_VertexTotal += static_cast<uint32_t>(entry->data.vertices.size());
        m_IndexTotal += static_cast<uint32_t>(entry->data.indices.size());
        return;
    }
}

// Works only on its arguments, because the device calls it back and may do so after EndBatch has
// cleared the recording. An instance whose slot is empty writes nothing but still counts in the
// return value.
int BillboardBatchManager::ExpandBillboardInstances(void* vertices, uint16_t* indices, uint32_t vertexBase,
                                                    const void* slots, int slotCount, const void* words, int wordCount,
                                                    uint32_t& outVertices, uint32_t& outIndices)
{
    const BillboardAssetData* const* data = static_cast<const BillboardAssetData* const*>(slots);
    const uint32_t* instance = static_cast<const uint32_t*>(words);
    const int instances = wordCount / kInstanceWords;
    uint8_t* out = static_cast<uint8_t*>(vertices);
    outVertices = outIndices = 0;
    for (int i = 0; i < instances; ++i, instance += kInstanceWords)
    {
        const int slot = static_cast<int>(instance[3] >> 24);
        const BillboardAssetData* asset = slot < slotCount ? data[slot] : nullptr;
        if (asset == nullptr)
            continue;
        // Moves the asset's own indices behind the vertices already written: with vertexBase 100
        // and 6 vertices out, index 2 becomes 108. The result is cut to 16 bits, so a draw's
        // vertices must stay within that range.
        const uint32_t first = vertexBase + outVertices;
        for (uint16_t index : asset->indices)
            indices[outIndices++] = static_cast<uint16_t>(first + index);
        for (const Vector2f& corner : asset->vertices)
        {
            uint32_t vertex[kBatchVertexStride / 4];
            memcpy(vertex, instance, 3 * sizeof(uint32_t)); // position
            vertex[3] = instance[3];                        // the slot in the colour's alpha
            memcpy(vertex + 4, &corner.x, sizeof(float));
            memcpy(vertex + 5, &corner.y, sizeof(float));
            memcpy(vertex + 6, instance + 4, 4 * sizeof(uint32_t)); // scale x, y, rotation, extra
            memcpy(out, vertex, sizeof(vertex));
            out += sizeof(vertex);
            ++outVertices;
        }
    }
    return instances;
}

// Draws if anything was recorded and a device exists, and clears the recording in either case, so
// AddInstance does nothing until the next BeginBatch.
void BillboardBatchManager::EndBatch()
{
    if (m_Current != nullptr && !m_Instances.empty() && IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        // A threaded device reads the copies later; changes to them wait for this fence.
        const uint32_t fence = device.NextCpuFenceId();
        const BillboardAssetData* slots[kMaxSlots] = {};
        for (size_t s = 0; s < m_Current->slots.size() && s < kMaxSlots; ++s)
            if (Entry* entry = m_Current->slots[s])
            {
                slots[s] = &entry->data;
                if (entry->references > 0)
                    entry->cpuFence = fence;
            }
        ChannelLayout layout;
        memset(&layout, 0, sizeof(layout));
        // The offsets must match the word order in ExpandBillboardInstances: position at 0, colour
        // at 12, uv0 at 16 and uv1 at 24, ending at the 40-byte stride.
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatByte, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 4};
        device.BeginDynamicBatching(m_Bindings, kBatchChannelMask, kBatchVertexStride, device.GetVertexDeclaration(layout),
                                    m_VertexTotal, m_IndexTotal, kPrimitiveTriangles);
        device.DynamicBatchBillboards(slots, kMaxSlots, m_Instances.data(), static_cast<int>(m_Instances.size()),
                                      &ExpandBillboardInstances);
        device.EndDynamicBatching(0);
        device.PlaceCpuFence();
    }
    m_Current = nullptr;
    m_Bindings = VertexInputBindings();
    m_Instances.clear();
    m_VertexTotal = m_IndexTotal = 0;
}
