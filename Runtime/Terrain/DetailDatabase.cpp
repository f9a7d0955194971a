/*
 * Stores how many detail objects of each prototype stand in each cell of a terrain, and turns one
 * patch of cells into a mesh. The map is a square of patches; a patch holds a list of layer
 * numbers and, in the same order, one block of byte counts per layer, and the two have to change
 * together. Refreshing the prototypes loads their geometry and then moves the uvs into one shared
 * atlas, packed ahead during loading or built on the spot. BuildMesh first counts what fits, then
 * scatters the objects.
 */
#include "Runtime/Terrain/DetailDatabase.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Xorshift128Random.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"

namespace
{
// Indices are 16 bits wide, so a patch's mesh has to stay below 65536 vertices; the largest index
// under this limit is 49999.
const int kMaxPatchVertices = 50000;

const uint8_t kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};

// An empty vertex list is what makes IsUsable pass a prototype over.
void ClearGeometry(DetailPrototype& p)
{
    p.vertices.clear();
    p.uvs.clear();
    p.colors.clear();
    p.triangles.clear();
}

// Copies a mesh prototype's geometry; false when the object lacks any part.
// texture: its material's "_MainTex" when that is a Texture2D.
bool LoadMeshPrototype(DetailPrototype& p, GameObject& object, Texture2D*& texture)
{
    Renderer* renderer = static_cast<Renderer*>(object.QueryComponentByType(ClassID_Renderer));
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 ||
        static_cast<Orvix::Material*>(renderer->GetMaterial(0)) == nullptr)
        return false;
    MeshFilter* filter = static_cast<MeshFilter*>(object.QueryComponentByType(ClassID_MeshFilter));
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetMeshPPtr()) : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return false;
    const uint32_t count = static_cast<uint32_t>(mesh->GetVertexCount());
    const uint32_t channels = mesh->GetChannelMask();
    if ((channels & (1u << kShaderChannelTexCoord0)) == 0)
        return false;
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    // Nothing in p is touched before this point; from here on the load succeeds, even without a
    // texture.
    p.vertices.resize(count);
    mesh->ExtractVertices(p.vertices.data());
    // White is the default for a mesh without colours and leaves the object's colour unchanged in
    // ModulateByte: for a colour byte of 200, (255 * 201) >> 8 is 200.
    p.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if ((channels & (1u << kShaderChannelColor)) != 0)
        mesh->ExtractColors32(p.colors.data());
    p.normals.assign(count, Vector3f(0, 1, 0));
    if ((channels & (1u << kShaderChannelNormal)) != 0)
        mesh->ExtractNormals(p.normals.data());
    p.uvs.resize(count);
    mesh->ExtractUV(0, &p.uvs[0].x, 2);
    p.triangles.assign(triangles.begin(), triangles.end());
    Orvix::Material* material = renderer->GetMaterial(0);
    static const int mainTex = FastPropertyName::Intern("_MainTex");
    texture = material->HasProperty(mainTex)
                  ? ObjectCast<Texture2D>(PPtr<Object>(material->GetTextureInstanceID(mainTex)))
                  : nullptr;
    return true;
}

void LoadBillboardQuad(DetailPrototype& p)
{
    // Bottom left, top left, top right, bottom right: the corner table in BuildMesh relies on this
    // order. The quad stands on its root, one unit wide and high, and its alpha falls to 0 at the
    // bottom.
    p.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    p.colors = {bottom, top, top, bottom};
    p.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    p.triangles = {0, 1, 2, 2, 3, 0};
    // A quad drawn as lit mesh faces up.
    if (p.normals.size() != 4)
        p.normals.assign(4, Vector3f(0, 1, 0));
}

// Adding 1 to o before the shift makes 255 neutral: c = 160 with o = 255 stays 160, and with o =
// 127 becomes 80.
inline uint8_t ModulateByte(uint8_t c, uint8_t o)
{
    return static_cast<uint8_t>((c * (o + 1)) >> 8);
}
}

int DetailDatabase::Context() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

// Drops all stored counts and starts with empty patches. For 1024 and 16 there are 64 patches a
// side, 4096 in all; a remainder in the division is cut off, and a patch size of 0 leaves no
// patches.
void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    const int count = resolutionPerPatch != 0 ? resolution / resolutionPerPatch : 0;
    m_PatchCount = std::min(std::max(count, 0), 10000);
    m_PatchSamples = std::min(std::max(resolutionPerPatch, 8), 1000);
    m_Patches.clear();
    m_Patches.resize(static_cast<size_t>(m_PatchCount) * m_PatchCount);
}

// Looking for blocks is enough, because SetLayers removes a layer's block once its counts are all
// 0. px and py have to lie inside the map; they are not checked.
bool DetailDatabase::IsPatchEmpty(int px, int py) const
{
    return m_Patches[px + py * m_PatchCount].numberOfObjects.empty();
}

bool DetailDatabase::IsPatchDirty(int px, int py) const
{
    return m_Patches[px + py * m_PatchCount].dirty;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// Splits a rectangle of cells into one part per patch, in patch-local cells with x1 and y1
// exclusive. With 16 cells a patch, xBase 10 and width 10 give cells 10 to 15 of patch 0 and 0 to
// 3 of patch 1.
std::vector<DetailDatabase::PatchRange> DetailDatabase::Overlap(int xBase, int yBase, int width, int height) const
{
    std::vector<PatchRange> ranges;
    const int s = m_PatchSamples;
    const int p = m_PatchCount;
    if (p <= 0 || s <= 0)
        return ranges;
    const int maxPatch = p - 1;
    const int px0 = std::min(std::max(xBase / s, 0), maxPatch), px1 = std::min(std::max((xBase + width) / s, 0), maxPatch);
    const int py0 = std::min(std::max(yBase / s, 0), maxPatch), py1 = std::min(std::max((yBase + height) / s, 0), maxPatch);
    for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px)
        {
            PatchRange r;
            r.px = px;
            r.py = py;
            r.x0 = std::min(std::max(xBase - px * s, 0), s - 1);
            r.x1 = std::min(std::max(xBase + width - px * s, 0), s);
            r.y0 = std::min(std::max(yBase - py * s, 0), s - 1);
            r.y1 = std::min(std::max(yBase + height - py * s, 0), s);
            // A rectangle ending exactly on a patch border also reaches the next patch, with zero
            // width; such parts are dropped here.
            if (r.x0 < r.x1 && r.y0 < r.y1)
                ranges.push_back(r);
        }
    return ranges;
}

// Answers how many layers the touched patches hold and lists them in ascending order. out may be
// null to get the count alone; otherwise it needs room for up to 256 numbers. A layer is listed
// even when its objects stand outside the rectangle but in a touched patch.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const
{
    if (m_PatchCount < 1)
    {
        ErrorStringWithContext("Terrain has zero detail resolution", Context());
        return 0;
    }
    bool used[256] = {};
    for (const PatchRange& r : Overlap(xBase, yBase, width, height))
        for (uint8_t layer : m_Patches[r.px + r.py * m_PatchCount].layerIndices)
            used[layer] = true;
    int count = 0;
    for (int i = 0; i < 256; ++i)
        if (used[i])
        {
            if (out != nullptr)
                out[count] = i;
            ++count;
        }
    return count;
}

// Writes only cells whose patch holds the layer; the rest of out stays as the caller left it.
void DetailDatabase::GetLayer(int xBase, int yBase, int width, int height, int layer, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorStringWithContext("Terrain has zero detail resolution", Context());
        return;
    }
    const int s = m_PatchSamples;
    for (const PatchRange& r : Overlap(xBase, yBase, width, height))
    {
        const DetailPatch& patch = m_Patches[r.px + r.py * m_PatchCount];
        for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        {
            if (patch.layerIndices[k] != layer)
                continue;
            const uint8_t* counts = &patch.numberOfObjects[k * s * s];
            // The patch-local cell is turned back into a place in the caller's rectangle: with s
            // 16 and xBase 10, x 2 in patch 1 lands in column 16 + 2 - 10 = 8.
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x)
                    out[(r.py * s + y - yBase) * width + r.px * s + x - xBase] = counts[y * s + x];
        }
    }
}

void DetailDatabase::SetLayers(int xBase, int yBase, int width, int height, int layer, const int* values)
{
    if (layer < 0 || layer >= static_cast<int>(m_DetailPrototypes.size()))
    {
        ErrorStringWithContext("Detail index out of bounds in DetailDatabase.SetLayers", Context());
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorStringWithContext("Terrain has zero detail resolution", Context());
        return;
    }
    const int s = m_PatchSamples;
    const size_t cells = static_cast<size_t>(s) * s;
    for (const PatchRange& r : Overlap(xBase, yBase, width, height))
    {
        DetailPatch& patch = m_Patches[r.px + r.py * m_PatchCount];
        size_t k = std::find(patch.layerIndices.begin(), patch.layerIndices.end(), layer) - patch.layerIndices.begin();
        if (k == patch.layerIndices.size())
        {
            patch.layerIndices.push_back(static_cast<uint8_t>(layer));
            // The new block starts at 0, so cells outside the rectangle stay empty.
            patch.numberOfObjects.resize(patch.numberOfObjects.size() + cells, 0);
        }
        // Taken after the resize, which may move the array.
        uint8_t* counts = &patch.numberOfObjects[k * cells];
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
            {
                const int v = values[(r.py * s + y - yBase) * width + r.px * s + x - xBase];
                // Counts are bytes: 300 is stored as 255 and -4 as 0.
                const uint8_t clamped = static_cast<uint8_t>(std::min(std::max(v, 0), 255));
                if (counts[y * s + x] != clamped)
                    patch.dirty = true;
                counts[y * s + x] = clamped;
            }
        // Summed over the whole patch, as objects of this layer may stand outside the rectangle.
        // At most 1000 * 1000 cells of 255 add up to 255 million, which an int holds.
        int sum = 0;
        for (size_t c = 0; c < cells; ++c)
            sum += counts[c];
        if (sum == 0)
        {
            // Block and layer number go together, or the later layers would read each other's
            // counts. The counts pointer is not valid after this.
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + k * cells,
                                        patch.numberOfObjects.begin() + (k + 1) * cells);
            patch.layerIndices.erase(patch.layerIndices.begin() + k);
        }
    }
    // The users are told while the flags are still set, so they can ask which patches changed;
    // clearing first would hide the change.
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(kTerrainRemoveDirtyDetailsImmediately);
    ResetDirtyDetails();
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    if (&prototypes != &m_DetailPrototypes)
        m_DetailPrototypes = prototypes;
    RefreshPrototypes();
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(kTerrainFlushEverythingImmediately);
}

// Reloads the geometry of the prototypes, then maps their uvs into the atlas. The reload matters:
// MoveUvsIntoAtlas works in place, and a second pass over uvs already moved would shrink them
// again.
void DetailDatabase::RefreshPrototypes()
{
    // Slot i belongs to prototype i. A failed prototype keeps its slot as null, so the atlas
    // rectangles still match by index.
    std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& p = m_DetailPrototypes[i];
        GameObject* object = p.prototype;
        bool ok = false;
        if (p.usePrototypeMesh != 0 && object != nullptr)
            ok = LoadMeshPrototype(p, *object, textures[i]);
        else if (p.usePrototypeMesh == 0 && static_cast<Texture2D*>(p.prototypeTexture) != nullptr)
        {
            LoadBillboardQuad(p);
            textures[i] = p.prototypeTexture;
            ok = true;
        }
        if (!ok)
        {
            ClearGeometry(p);
            textures[i] = nullptr;
        }
    }
    if (!AdoptPreloadedAtlas(textures))
        BuildAtlas(textures);
    m_PrototypesDirty = false;
}

void DetailDatabase::DestroyAtlas()
{
    DestroyGeneratedTexture(m_Atlas);
}

namespace
{
// The detail atlas is at most this large on a side (and the device's limit).
const int kMaxDetailAtlasSize = 2048;

// Packs the textures into the atlas, padding 0, readability kept; one
// rectangle per entry, (0, 0, 0, 0) for a null one.
std::vector<Rectf> PackIntoAtlas(Texture2D& atlas, const std::vector<Texture2D*>& textures, bool upload)
{
    std::vector<Rectf> rectangles(textures.size(), Rectf(0, 0, 0, 0));
    // A failed pack leaves every rectangle empty, which draws nothing.
    (void)Texture2D::PackAtlas(atlas, kMaxDetailAtlasSize, static_cast<int>(textures.size()), textures.data(),
                         rectangles.data(), 0, upload, false);
    return rectangles;
}

const char* const kAtlasName = "Detail Texture Atlas";

// The atlas is sRGB when any of its textures is.
bool AnySRGB(const std::vector<Texture2D*>& textures)
{
    for (const Texture2D* texture : textures)
        if (texture != nullptr && texture->GetStoredColorSpace() != 0)
            return true;
    return false;
}
}

// Every prototype's uvs move into the rectangle of its texture; those
// without a texture collapse onto (0, 0).
void DetailDatabase::BuildAtlas(const std::vector<Texture2D*>& textures)
{
    if (m_Atlas == nullptr)
    {
        m_Atlas = Texture2D::Create(2, 2, Orvix::kTexFormatARGB32, true, true);
        if (m_Atlas == nullptr)
            return;
        m_Atlas->SetHideFlags(kTerrainGeneratedHideFlags);
        m_Atlas->SetWrapMode(kTerrainWrapClamp);
        m_Atlas->SetName(kAtlasName);
    }
    // The flag is the reverse of the question: one sRGB texture among them makes it false.
    m_Atlas->SetColorSpaceFlag(!AnySRGB(textures));
    MoveUvsIntoAtlas(PackIntoAtlas(*m_Atlas, textures, true));
}

// The uvs have to be relative to their own texture on entry. A uv of (1, 1) in a rectangle at
// (0.5, 0) of size 0.25 by 0.5 becomes (0.75, 0.5).
void DetailDatabase::MoveUvsIntoAtlas(const std::vector<Rectf>& rectangles)
{
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rectangles.size(); ++i)
    {
        const Rectf& r = rectangles[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(r.x + uv.x * r.width, r.y + uv.y * r.height);
    }
}

// Packs the atlas ahead from the preload list. A failure on the way leaves m_Atlas null, and the
// dirty flag makes the next UpdatePrototypesIfDirty do the full refresh.
void DetailDatabase::InitThreaded()
{
    m_PrototypesDirty = true;
    if (m_Atlas != nullptr)
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        textures.push_back(ResolveTextureWhileLoading(entry));
        if (textures.back() == nullptr)
            return;
    }
    Texture2D* atlas = NewObjectWithLabel<Texture2D>(kMemBaseObject);
    if (atlas == nullptr)
        return;
    atlas->Reset();
    if (!atlas->InitTexture(2, 2, Orvix::kTexFormatARGB32, kTextureInitMipMaps, 1, 0))
    {
        DestroyGeneratedTexture(atlas);
        return;
    }
    atlas->SetColorSpaceFlag(!AnySRGB(textures));
    atlas->SetHideFlags(kTerrainGeneratedHideFlags);
    // Uploaded on the main thread once the atlas is adopted.
    m_PreloadedRectangles = PackIntoAtlas(*atlas, textures, false);
    m_Atlas = atlas;
    m_PreloadedTextures = textures;
}

bool DetailDatabase::AdoptPreloadedAtlas(const std::vector<Texture2D*>& textures)
{
    // An ID of 0 marks an atlas made by InitThreaded and not yet adopted. One with an ID is
    // already in use and is left for BuildAtlas to pack again.
    if (m_Atlas == nullptr || m_Atlas->GetInstanceID() != 0)
        return false;
    const bool same = textures == m_PreloadedTextures;
    // Copied because the member is cleared next; the preload data serves one attempt.
    const std::vector<Rectf> rectangles = m_PreloadedRectangles;
    m_PreloadedTextures.clear();
    m_PreloadedRectangles.clear();
    // A list that is not the prototypes' own textures (short, stale, or a
    // prototype that failed) would put uvs into cells of other pictures.
    if (!same)
    {
        DestroyAtlas();
        return false;
    }
    // The ID is given before OnCreatedOrLoaded runs, and from then on the test at the top sends
    // later refreshes to BuildAtlas.
    Object::AssignNewInstanceID(m_Atlas);
    m_Atlas->SetWrapMode(kTerrainWrapClamp);
    m_Atlas->SetName(kAtlasName);
    m_Atlas->OnCreatedOrLoaded(kAwakeInstantiated);
    MoveUvsIntoAtlas(rectangles);
    return true;
}

void DetailDatabase::UpdatePrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorStringWithContext("only implemented in editor", Context());
}

// Removes layers whose number has no prototype and answers whether there were any. A number is
// reported once, however many patches held it.
bool DetailDatabase::RemoveInvalidDetailLayers()
{
    const size_t prototypes = m_DetailPrototypes.size();
    const size_t cells = static_cast<size_t>(m_PatchSamples) * m_PatchSamples;
    bool removed[256] = {};
    for (DetailPatch& patch : m_Patches)
    {
        for (size_t k = 0; k < patch.layerIndices.size();)
        {
            if (patch.layerIndices[k] < prototypes)
            {
                ++k;
                continue;
            }
            // k stays where it is after the removal, because the next layer moves into its slot.
            removed[patch.layerIndices[k]] = true;
            // Both ends are held to the array's size, in case it is shorter than the layer list
            // needs: with 256 cells and 300 bytes, slot 1 erases 256 to 300.
            const size_t end = std::min(patch.numberOfObjects.size(), (k + 1) * cells);
            const size_t begin = std::min(patch.numberOfObjects.size(), k * cells);
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + begin, patch.numberOfObjects.begin() + end);
            patch.layerIndices.erase(patch.layerIndices.begin() + k);
        }
    }
    bool any = false;
    for (int i = 0; i < 256; ++i)
        if (removed[i])
        {
            ErrorStringWithContext(Format("Detail removed: invalid detail layer %d", i).c_str(), Context());
            any = true;
        }
    return any;
}

// Settles the pending prototypes by whether their object can be found, so it has to run once those
// objects are loaded.
void DetailDatabase::InitAfterLoad()
{
    for (DetailPrototype& p : m_DetailPrototypes)
    {
        if (!p.meshChoicePending)
            continue;
        p.usePrototypeMesh = static_cast<GameObject*>(p.prototype) != nullptr ? 1 : 0;
        p.meshChoicePending = false;
    }
    RefreshPrototypes();
}

// Scales n by density, and a fraction from the 8 by 8 table decides the rounding, so neighbouring
// cells do not all thin out at once. For n 3 and density 0.5, x 0 and y 0 give 1.5 + 0.5 / 64, so
// 1, while x 0 and y 1 give 1.5 + 48.5 / 64 = 2.26, so 2. The fraction stays below 1, so density 1
// gives n back unchanged.
int DetailDatabase::DitheredCount(int n, float density, int x, int y)
{
    return static_cast<int>(n * density + (kDither[x & 7][y & 7] - 0.5f) / 64.0f);
}

bool DetailDatabase::IsUsable(const DetailPrototype& p, int mode) const
{
    // The billboard offsets exist for four corners only.
    return p.renderMode == mode && !p.vertices.empty() && (mode != kDetailGrassBillboard || p.vertices.size() <= 4);
}

// Sizes the mesh that BuildMesh will make. Both have to use the same IsUsable and DitheredCount
// tests, or the totals stop matching.
void DetailDatabase::ComputeMeshCounts(int px, int py, int mode, float density, int& vertices, int& indices) const
{
    vertices = indices = 0;
    const DetailPatch& patch = m_Patches[px + py * m_PatchCount];
    const int s = m_PatchSamples;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        if (patch.layerIndices[k] >= m_DetailPrototypes.size())
            continue;
        const DetailPrototype& p = m_DetailPrototypes[patch.layerIndices[k]];
        if (!IsUsable(p, mode))
            continue;
        const uint8_t* counts = &patch.numberOfObjects[k * s * s];
        unsigned objects = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                if (counts[y * s + x] > 0)
                    objects += static_cast<unsigned>(std::max(0, DitheredCount(counts[y * s + x], density, x, y)));
        // Whole objects that still fit: 12500 for a quad in an empty mesh. IsUsable has ruled out
        // a divisor of 0. Layers late in the list lose out when the limit is reached.
        const unsigned cap = static_cast<unsigned>(kMaxPatchVertices - vertices) / p.vertices.size();
        objects = std::min(objects, cap);
        vertices += static_cast<int>(objects * p.vertices.size());
        indices += static_cast<int>(objects * p.triangles.size());
    }
}

// Answers null when the patch has nothing to draw in this mode or there is no owner to give
// heights.
Mesh* DetailDatabase::BuildMesh(int px, int py, const Vector3f& size, int mode, float density) const
{
    int vertexTotal = 0, indexTotal = 0;
    ComputeMeshCounts(px, py, mode, density, vertexTotal, indexTotal);
    if (vertexTotal == 0 || indexTotal == 0 || m_Owner == nullptr)
        return nullptr;

    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colours;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    positions.reserve(vertexTotal);
    indices.reserve(indexTotal);

    const Heightmap& map = m_Owner->GetHeightmap();
    const DetailPatch& patch = m_Patches[px + py * m_PatchCount];
    const int s = m_PatchSamples;
    const float p = static_cast<float>(m_PatchCount);
    float tallest = 0.0f, widest = 0.0f;
    Xorshift128Random random;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        if (patch.layerIndices[k] >= m_DetailPrototypes.size())
            continue;
        const DetailPrototype& proto = m_DetailPrototypes[patch.layerIndices[k]];
        if (!IsUsable(proto, mode))
            continue;
        const int protoVertices = static_cast<int>(proto.vertices.size());
        // The counting pass sized the arrays; the builder never passes it.
        const int layerStart = static_cast<int>(positions.size());
        const int layerCap = (vertexTotal - layerStart) / protoVertices;
        int layerObjects = 0;
        const uint8_t* counts = &patch.numberOfObjects[k * s * s];
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
            {
                const int n = counts[y * s + x];
                if (n == 0)
                    continue;
                // Seeding per cell makes an object's place depend on its patch, layer slot and
                // cell, not on what was built before. Objects of one mode draw equally many random
                // values, so a lower density drops a cell's last objects and leaves the others
                // where they were. Patch 1, slot 0, cell 35 gives 1013 + 35 = 1048.
                random.SetSeed(static_cast<uint32_t>((px + py * m_PatchCount) * 1013 + (k * s * s + y * s + x)));
                const int budget = (kMaxPatchVertices - static_cast<int>(positions.size())) / protoVertices;
                int objects = DitheredCount(std::min(n, budget), density, x, y);
                objects = std::min(objects, layerCap - layerObjects);
                for (int o = 0; o < objects; ++o, ++layerObjects)
                {
                    const float r1 = random.GetFloat();
                    const float r2 = random.GetFloat();
                    // Position across the whole terrain from 0 to 1: patch, cell and a random
                    // shift within the cell. With 4 patches of 16 cells, px 1, x 8 and r1 0.5 give
                    // 0.25 + 0.125 + 0.0078 = 0.383.
                    const float u = px / p + x / (p * s) + r1 / (p * s);
                    const float v = py / p + y / (p * s) + r2 / (p * s);
                    const Vector3f root(u * size.x, map.GetInterpolatedHeight(u, v), v * size.z);
                    // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1.
                    // High values lean to the healthy colour and the maximum size, low ones to the
                    // dry colour and the minimum size.
                    const float noise =
                        (PerlinNoise2D(root.x * proto.noiseSpread, root.z * proto.noiseSpread) + 0.69f) / 1.483f;
                    const ColorRGBAf mixed = proto.healthyColor * noise + proto.dryColor * (1.0f - noise);
                    ColorRGBA32 objectColour;
                    for (int c = 0; c < 4; ++c)
                        objectColour[c] = static_cast<uint8_t>(std::min(std::max((&mixed.r)[c], 0.0f), 1.0f) * 255.0f);
                    const uint16_t first = static_cast<uint16_t>(positions.size());
                    Quaternionf rotation(0, 0, 0, 1);
                    float width = 0.0f, height = 0.0f;
                    Vector3f groundNormal(0, 1, 0);
                    if (mode != kDetailMeshLit)
                        groundNormal = map.GetInterpolatedNormal(u, v);
                    if (mode != kDetailGrassBillboard)
                    {
                        // A quaternion holds half the turn, hence the 0.5: a random value of 0.5
                        // gives a = 1.57, a turn of 180 degrees about the y axis.
                        const float a = random.GetFloat() * 6.2831850f * 0.5f;
                        rotation = Quaternionf(0, std::sin(a), 0, std::cos(a));
                        width = proto.minWidth * (1.0f - noise) + proto.maxWidth * noise;
                        height = proto.minHeight * (1.0f - noise) + proto.maxHeight * noise;
                    }
                    else
                    {
                        height = proto.minHeight + (proto.maxHeight - proto.minHeight) * noise;
                        // Half the width, as the corners run from -width to width: a range of 1 to
                        // 2 with noise 0.5 gives 0.75 each way, 1.5 across.
                        width = 0.5f * proto.minWidth + 0.5f * (proto.maxWidth - proto.minWidth) * noise;
                        tallest = std::max(tallest, height);
                        widest = std::max(widest, width);
                    }
                    for (int i = 0; i < protoVertices; ++i)
                    {
                        // The second uv set carries the object's place on the terrain, the same
                        // for all its vertices.
                        uv1.push_back(Vector2f(u, v));
                        uv0.push_back(proto.uvs[i]);
                        const ColorRGBA32 pc = proto.colors[i];
                        colours.push_back(ColorRGBA32(ModulateByte(pc.r, objectColour.r), ModulateByte(pc.g, objectColour.g),
                                                      ModulateByte(pc.b, objectColour.b), ModulateByte(pc.a, objectColour.a)));
                        if (mode == kDetailGrassBillboard)
                        {
                            // All of a billboard's vertices sit on the root; the offsets to the
                            // corners travel in the tangent instead.
                            positions.push_back(root);
                            normals.push_back(groundNormal);
                            const float corner[4][2] = {{-width, 0}, {-width, height}, {width, height}, {width, 0}};
                            tangents.push_back(Vector4f(corner[i][0], corner[i][1], 0, 0));
                            continue;
                        }
                        const Vector3f& pv = proto.vertices[i];
                        positions.push_back(root + RotateVectorByQuat(rotation, Vector3f(pv.x * width, pv.y * height, pv.z * width)));
                        const Vector3f pn = i < static_cast<int>(proto.normals.size()) ? proto.normals[i] : Vector3f(0, 1, 0);
                        // Mesh grass takes the ground's normal; lit meshes turn their own along
                        // with the object.
                        normals.push_back(mode == kDetailMeshGrass ? groundNormal : RotateVectorByQuat(rotation, pn));
                    }
                    for (uint16_t t : proto.triangles)
                        indices.push_back(static_cast<uint16_t>(first + t));
                }
            }
    }
    if (positions.empty() || indices.empty())
        return nullptr;

    Mesh* mesh = Mesh::Create();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kTerrainGeneratedHideFlags);
    const uint32_t count = static_cast<uint32_t>(positions.size());
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetColors32(colours.data(), count);
    mesh->SetUV(0, uv0.data(), count);
    mesh->SetUV(1, uv1.data(), count);
    if (mode == kDetailGrassBillboard)
        mesh->SetTangents(tangents.data(), count);
    mesh->SetIndicesFromShorts(0, indices.data(), static_cast<uint32_t>(indices.size()), kMeshTopologyTriangles);
    mesh->RecalculateBounds();
    if (mode == kDetailGrassBillboard)
    {
        AABB bounds = mesh->GetLocalAABB();
        // The positions hold only roots, so the box is grown to hold the spread quads. Raising
        // centre and extent by half the height moves just the top: 9 to 11 with tallest 2 becomes
        // 9 to 13. The sides grow by the larger of half width and height.
        bounds.m_Center.y += tallest / 2;
        bounds.m_Extent.y += tallest / 2;
        bounds.m_Extent.x += std::max(widest, tallest);
        bounds.m_Extent.z += std::max(widest, tallest);
        mesh->SetBounds(bounds);
    }
    return mesh;
}
