/*
 * Keeps a terrain's layer list and the alphamaps that weigh the layers, four per texture, and
 * blends them into two generated maps: a base colour map and a smaller specular/metallic one.
 * Changes to layers, weights or resolutions either blend at once or set m_BaseMapDirty for a later
 * RecalculateBasemapIfDirty. Loading may blend early through InitThreaded; InitAfterLoad then
 * keeps that result if its sources still match, or blends again. Both routes run through Blend,
 * which takes resolved texture pointers so that it does not care which thread looked them up. Maps
 * made on the loading thread have instance ID 0 until RegisterAndUploadBasemaps runs, and the
 * getters hide them until then.
 */
#include "Runtime/Terrain/SplatDatabase.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// One alphamap weighs four layers of one pass.
const int kMaxMadeAlphamaps = TerrainMaterialSet::kMaxPasses;
// The texels loading makes for the alphamaps an asset names but does not
// hold (their resolution is one stored word): one alphamap of the largest
// resolution, so eight at 512, one at 2048. The first, which gives the first
// layer its full weight, is always made.
const int64_t kMaxMadeAlphamapTexels = int64_t(2048) * 2048;

// Also serves as a range test: a value that comes back unchanged is one the setters could have
// given. InitThreaded and ValidateAlphamapSizes rely on this.
int ClampResolution(int resolution)
{
    return std::min(std::max(resolution, 16), 2048);
}

// Alphamaps needed for a number of layers, four to a texture: 0 gives 0, 4 gives 1, 5 gives 2.
int CeilQuarter(size_t layers)
{
    return static_cast<int>((layers + 3) / 4);
}

// Reads one mip of a layer texture and walks it in 16.16 fixed point so the
// texture's tiling maps onto the base map's pixels.
struct LayerSampler
{
    // Positions hold the texel in the upper 16 bits and the fraction in the lower 16. After each
    // step they are ANDed with width * 65536 - 1, which wraps a power of two texture back to its
    // start. The result cannot exceed the mask, so the texel index stays below the width.
    std::vector<ColorRGBA32> texels;
    int width = 1;
    uint32_t stepX = 0, stepZ = 0, startX = 0, startZ = 0, maskX = 0, maskZ = 0;
    uint32_t rowPos = 0, colPos = 0;

    const ColorRGBA32& Sample() const { return texels[(rowPos >> 16) * width + (colPos >> 16)]; }
};

// Stands in for a null layer texture. The samplers are reused from one alphamap to the next, so
// steps and starts may be left over from another layer; a mask of 65535 keeps the whole part of
// both positions at 0, and Sample reads the single texel whatever they hold.
void MakeWhiteSampler(LayerSampler& s)
{
    s.texels.assign(1, ColorRGBA32(255, 255, 255, 255));
    s.width = 1;
    s.maskX = s.maskZ = 65535;
}

void MakeSampler(const Texture2D* texture, const SplatPrototype& layer, const Vector3f& size, int baseRes,
                 LayerSampler& s, int context)
{
    if (texture == nullptr)
    {
        MakeWhiteSampler(s);
        return;
    }
    const float tilesX = size.x / layer.tileSize.x;
    const float tilesZ = size.z / layer.tileSize.y;
    // Base map pixels that one tile covers, at least 1 so that the ratio below has no zero
    // divisor. A 1000 wide terrain with 10 wide tiles has 100 tiles; at baseRes 1024 each covers
    // 10 pixels.
    const int px = std::max(1, static_cast<int>(baseRes / tilesX));
    const int pz = std::max(1, static_cast<int>(baseRes / tilesZ));
    const int64_t texArea = static_cast<int64_t>(texture->GetDataWidth()) * texture->GetDataHeight();
    const int64_t ratio = texArea / (static_cast<int64_t>(px) * pz);
    // Half the log2 of the area ratio is the log2 of the side ratio, so the chosen mip has about
    // one texel or a little more per pixel. A 1024 x 1024 texture over 10 x 10 pixels has ratio
    // 10485, half its log2 is 6.67, and mip 6 with 16 texels a side is read.
    int mip = ratio > 0 ? static_cast<int>(0.5f * std::log2(static_cast<float>(ratio))) : 0;
    mip = std::max(0, std::min(mip, texture->GetMipCount() - 1));
    const int format = texture->GetTextureData() != nullptr ? texture->GetTextureFormatOrDefault() : Orvix::kTexFormatARGB32;
    const int block = Orvix::GetTextureFormatBlockWidth(format);
    // Small mips are counted as at least one whole block: with a block width of 4, a 2 texel mip
    // is sized as 4.
    const int w = std::max(texture->GetDataWidth() >> mip, block);
    const int h = std::max(texture->GetDataHeight() >> mip, block);
    s.texels.assign(static_cast<size_t>(w) * h, ColorRGBA32());
    s.width = w;
    // After a failed read the buffer is reset but keeps its size, so the sampler still works and
    // the other layers are blended as usual.
    if (!texture->GetPixels32(mip, s.texels.data(), w * h))
    {
        std::fill(s.texels.begin(), s.texels.end(), ColorRGBA32());
        ErrorStringWithContext("Failed to get pixels of splat texture", context);
    }
    // Texels per base map pixel in 16.16. In the example of 100 tiles and 16 texels at baseRes
    // 1024 this is 1.5625 texels, or 102400.
    s.stepX = static_cast<uint32_t>(tilesX * w / baseRes * 65536.0f);
    s.stepZ = static_cast<uint32_t>(tilesZ * h / baseRes * 65536.0f);
    // Going through int64_t lets a negative offset wrap modulo 2^32; casting a negative float
    // straight to uint32_t is undefined. An offset of -0.25 tile on 16 texels is -4 texels, which
    // the mask in Blend turns into texel 12.
    s.startX = static_cast<uint32_t>(static_cast<int64_t>(layer.tileOffset.x / layer.tileSize.x * w * 65536.0f));
    s.startZ = static_cast<uint32_t>(static_cast<int64_t>(layer.tileOffset.y / layer.tileSize.y * h * 65536.0f));
    s.maskX = static_cast<uint32_t>(w) * 65536u - 1u;
    s.maskZ = static_cast<uint32_t>(h) * 65536u - 1u;
}

// Adds weight x channel / 256 per channel; weights of one texel that sum over
// 255 saturate instead of carrying into the next channel. The terms are never
// negative, so saturating as each layer adds is the same as at the end.
inline void Accumulate(ColorRGBA32& sum, uint32_t weight, const ColorRGBA32& c)
{
    // Dividing by 256 rather than 255 loses a little: full weight 255 on channel 255 adds 65025 >>
    // 8 = 254.
    for (int k = 0; k < 4; ++k)
        sum[k] = static_cast<uint8_t>(std::min(sum[k] + ((weight * c[k]) >> 8), 255u));
}

// An existing map of the right shape is reused; otherwise it is reshaped or made.
bool PrepareMap(Texture2D*& map, int res)
{
    // The pointer is taken by reference, so a new map lands in the caller's member even when its
    // InitTexture then fails, and DestroyBasemaps can still find it. Reusing a fitting map keeps
    // the object, and with it any instance ID it already has.
    if (map != nullptr)
    {
        if (map->GetDataWidth() == res && map->GetDataHeight() == res && map->GetTextureData() != nullptr &&
            map->GetTextureFormatOrDefault() == Orvix::kTexFormatRGBA32 && map->HasMipMap())
            return true;
        return map->InitTexture(res, res, Orvix::kTexFormatRGBA32, kTextureInitMipMaps, 1, 0);
    }
    map = NewObjectWithLabel<Texture2D>(kMemBaseObject);
    if (map == nullptr)
        return false;
    map->Reset();
    return map->InitTexture(res, res, Orvix::kTexFormatRGBA32, kTextureInitMipMaps, 1, 0);
}

}

// Alphamaps that came with the asset are not destroyed here; only those recorded in
// m_MadeAlphamaps are.
SplatDatabase::~SplatDatabase()
{
    DestroyBasemaps();
    DestroyMadeAlphamaps();
}

// Object to name in error messages; 0 when the database has no owner.
int SplatDatabase::Context() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

Vector3f SplatDatabase::TerrainSize() const
{
    return m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(0, 0, 0);
}

// Resets all weights of one alphamap, which must already be m_AlphamapResolution on both sides.
// Red is the first of the four layers, so 255 there gives that layer full weight everywhere;
// otherwise all four layers get none.
void SplatDatabase::FillAlphamap(Texture2D& texture, bool firstLayerFull)
{
    const ColorRGBA32 fill = firstLayerFull ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 0, 0, 0);
    const int a = m_AlphamapResolution;
    // An ARGB32 alphamap takes the fill's bytes (A, R, G, B) as they are
    // rather than through the pixel converter.
    const Orvix::ImageView image = texture.GetWritableImageView(0, 0);
    if (image.GetData() != nullptr && image.GetFormat() == Orvix::kTexFormatARGB32 && image.GetWidth() == a &&
        image.GetHeight() == a)
    {
        const uint8_t bytes[4] = {fill.a, fill.r, fill.g, fill.b};
        for (int y = 0; y < a; ++y)
        {
            // Rows are addressed through the view rather than as one packed run, so a row stride
            // wider than 4 * a bytes does no harm.
            uint8_t* row = image.GetRowPtr(y);
            for (int x = 0; x < a; ++x)
                memcpy(row + 4 * x, bytes, 4);
        }
        texture.UpdateImageData();
        return;
    }
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(a) * a, fill);
    if (!texture.SetPixels32(0, pixels.data(), a * a))
    {
        ErrorStringWithContext("Unable to retrieve image reference", Context());
        return;
    }
    texture.UpdateImageData();
}

// Returns a null pointer if the texture cannot be created. A successful one is also entered in
// m_MadeAlphamaps, which makes the database responsible for destroying it.
PPtr<Texture2D> SplatDatabase::CreateAlphamap(bool firstLayerFull)
{
    const int a = m_AlphamapResolution;
    Texture2D* texture = Texture2D::Create(a, a, Orvix::kTexFormatARGB32, true, false);
    if (texture == nullptr)
    {
        ErrorStringWithContext("Unable to retrieve image reference", Context());
        return PPtr<Texture2D>();
    }
    texture->SetWrapMode(kTerrainWrapClamp);
    FillAlphamap(*texture, firstLayerFull);
    texture->SetName(Format("SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size())).c_str());
    m_MadeAlphamaps.push_back(PPtr<Texture2D>(texture));
    return PPtr<Texture2D>(texture);
}

// Completes what was loaded and settles the base maps. The alphamaps must be filled in before the
// sources are compared, because a map made here was not part of the loading thread's blend.
void SplatDatabase::InitAfterLoad()
{
    // A short list (never written by the engine) is completed rather than
    // read past. Missing alphamaps are made only for the passes a terrain
    // draws and within kMaxMadeAlphamapTexels: a damaged asset naming
    // thousands of layers at the largest resolution would otherwise make
    // gigabytes of them; the entries past stay null and read as no weight.
    const int needed = CeilQuarter(m_Splats.size());
    if (static_cast<int>(m_AlphaTextures.size()) < needed)
        m_AlphaTextures.resize(needed);
    // The clamp keeps a stored resolution of 0 from dividing by zero below. At 1024 the budget
    // gives 4194304 / 1048576 = 4 alphamaps, or fewer if the pass limit is lower.
    const int64_t side = ClampResolution(m_AlphamapResolution);
    const int madeLimit =
        static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(kMaxMadeAlphamaps, kMaxMadeAlphamapTexels / (side * side))));
    int missing = 0;
    for (int i = 0; i < needed; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[i]) != nullptr)
            continue;
        if (i >= madeLimit)
        {
            ++missing;
            continue;
        }
        // Only alphamap 0 starts with weight. The dirty flag makes the check below reject maps
        // blended without this texture.
        m_AlphaTextures[i] = CreateAlphamap(i == 0);
        m_BaseMapDirty = true;
    }
    if (missing != 0)
        ErrorStringWithContext(Format("splatdatabase: %d alphamaps past the first %d are missing; their layers have no "
                                      "weight.",
                                      missing, madeLimit)
                                   .c_str(),
                               Context());
    // The loading thread's maps stand while nothing they came from changed
    // since; a made alphamap or another texture means blending again.
    const bool threaded = m_BaseMap != nullptr && m_BaseMap->GetInstanceID() == 0 && !m_BaseMapDirty;
    if (threaded && ResolveSources() == m_ThreadedSources)
        RegisterAndUploadBasemaps();
    else
        RecalculateBasemap();
    // The recorded sources are raw pointers that were needed for this one comparison; dropping
    // them leaves none to go stale.
    m_ThreadedSources = BasemapSources();
}

// Blends on the loading thread when everything needed is at hand. Each early return leaves the
// work to InitAfterLoad, including for a layer or alphamap that does not resolve here, so giving
// up costs time but not correctness.
void SplatDatabase::InitThreaded()
{
    // Resolutions past the setters' range are the awake's to correct, and
    // maps already made are the main thread's.
    if (m_BaseMap != nullptr || m_SpecularMetallicBaseMap != nullptr ||
        ClampResolution(m_AlphamapResolution) != m_AlphamapResolution ||
        ClampResolution(m_BaseMapResolution) != m_BaseMapResolution ||
        m_AlphaTextures.size() < static_cast<size_t>(CeilQuarter(m_Splats.size())))
        return;
    BasemapSources sources;
    sources.layers.reserve(m_Splats.size());
    for (const SplatPrototype& layer : m_Splats)
    {
        sources.layers.push_back(ResolveTextureWhileLoading(layer.texture));
        if (sources.layers.back() == nullptr)
            return;
    }
    sources.alphamaps.reserve(m_AlphaTextures.size());
    for (const PPtr<Texture2D>& alphamap : m_AlphaTextures)
    {
        sources.alphamaps.push_back(ResolveTextureWhileLoading(alphamap));
        if (sources.alphamaps.back() == nullptr)
            return;
    }
    Blend(sources, true);
    // Blend clears the dirty flag as its last step, so a flag still set means it stopped early and
    // the result must not be recorded.
    if (m_BaseMap == nullptr || m_BaseMapDirty)
        return;
    m_ThreadedSources = sources;
    // Taken after the blend, because ValidateAlphamapSizes may have changed m_AlphamapResolution
    // during it. Values read beforehand would fail the comparison in InitAfterLoad.
    m_ThreadedSources.alphamapResolution = m_AlphamapResolution;
    m_ThreadedSources.baseMapResolution = m_BaseMapResolution;
    m_ThreadedSources.size = TerrainSize();
}

// Textures are compared by pointer, so new pixels in the same texture go unnoticed here; weights
// written through SetAlphamaps are signalled by m_BaseMapDirty instead.
bool SplatDatabase::BasemapSources::operator==(const BasemapSources& o) const
{
    return layers == o.layers && alphamaps == o.alphamaps && alphamapResolution == o.alphamapResolution &&
           baseMapResolution == o.baseMapResolution && size == o.size;
}

// Unresolved textures stay in the lists as null, so that index l is still layer l and index k
// still alphamap k when Blend reads them.
SplatDatabase::BasemapSources SplatDatabase::ResolveSources() const
{
    BasemapSources sources;
    for (const SplatPrototype& layer : m_Splats)
        sources.layers.push_back(layer.texture);
    for (const PPtr<Texture2D>& alphamap : m_AlphaTextures)
        sources.alphamaps.push_back(alphamap);
    sources.alphamapResolution = m_AlphamapResolution;
    sources.baseMapResolution = m_BaseMapResolution;
    sources.size = TerrainSize();
    return sources;
}

// Brings loaded values into the setters' range, for example 0 to 16 and 5000 to 2048, and returns
// whether either one changed. Textures are not touched.
bool SplatDatabase::ClampLoadedResolutions()
{
    const int alphamap = ClampResolution(m_AlphamapResolution);
    const int baseMap = ClampResolution(m_BaseMapResolution);
    const bool changed = alphamap != m_AlphamapResolution || baseMap != m_BaseMapResolution;
    m_AlphamapResolution = alphamap;
    m_BaseMapResolution = baseMap;
    return changed;
}

// Replaces the layer list and fits the number of alphamaps to it. Going from 4 to 5 layers adds a
// second alphamap of zero weight, so the existing look does not change until weights are painted.
// With kBlendLater style use, any value but kBlendNow, the maps stay as they are until
// RecalculateBasemapIfDirty.
void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& splats, BasemapBlend blend)
{
    const size_t needed = static_cast<size_t>(CeilQuarter(splats.size()));
    while (m_AlphaTextures.size() < needed)
        m_AlphaTextures.push_back(CreateAlphamap(m_AlphaTextures.empty()));
    while (m_AlphaTextures.size() > needed)
    {
        // A surplus alphamap is destroyed whether it was loaded or made here. Its entry in
        // m_MadeAlphamaps stays behind and no longer resolves, which DestroyMadeAlphamaps allows
        // for.
        if (Texture2D* texture = m_AlphaTextures.back())
            DestroySingleObject(texture);
        m_AlphaTextures.pop_back();
    }
    // A caller may edit the database's own list and pass it back; copying it onto itself is then
    // skipped.
    if (&splats != &m_Splats)
        m_Splats = splats;
    if (blend == kBlendNow)
        RecalculateBasemap();
    else
        m_BaseMapDirty = true;
}

// Painted weights are not resampled: every alphamap that can be resized is reset, the first to
// full weight for layer 0 and the others to none. Callers who want to keep the weights must read
// them first and write them back.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = ClampResolution(resolution);
    const int a = m_AlphamapResolution;
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i];
        if (texture == nullptr || !texture->InitTexture(a, a, Orvix::kTexFormatARGB32, kTextureInitMipMaps, 1, 0))
            continue;
        FillAlphamap(*texture, i == 0);
    }
    RecalculateBasemap();
}

// The specular map follows too, since Blend derives its size from a quarter of this resolution.
void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = ClampResolution(resolution);
    RecalculateBasemap();
}

// Comparing x with a - width avoids the overflow that x + width could hit for a large x. An empty
// area is accepted, even at x = a.
bool SplatDatabase::IsInsideAlphamap(int x, int y, int width, int height) const
{
    const int a = m_AlphamapResolution;
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= a - width && y <= a - height;
}

// The index is not range checked, unlike in GetAlphaTexture, so it must name an existing entry.
Texture2D* SplatDatabase::ResolveAlphamap(int index) const
{
    Texture2D* texture = m_AlphaTextures[index];
    if (texture == nullptr)
        ErrorStringWithContext(Format("splatdatabase alphamap %d is null", index).c_str(), Context());
    return texture;
}

// Hands each alphamap (null when it does not resolve), its first layer and
// its channel count to visit, with a colour block of the area's size.
template<class Visit>
void SplatDatabase::VisitAlphamapBlocks(int width, int height, Visit visit)
{
    // One block serves all visits and still holds the previous alphamap's pixels, so a visitor
    // must overwrite it before use. With 6 layers the second visit gets first = 4 and 2 channels;
    // an alphamap beyond the layers gets 0 or fewer, and the visitors' channel loops then do
    // nothing.
    std::vector<ColorRGBAf> block(static_cast<size_t>(width) * height);
    for (int k = 0; k < GetAlphaTextureCount(); ++k)
        visit(ResolveAlphamap(k), 4 * k, std::min(4, GetLayerCount() - 4 * k), block);
}

// Writes width * height * GetLayerCount() floats, all layers of one pixel together: with 6 layers,
// layer 5 of pixel 2 is at 2 * 6 + 5 = 17. Returns false, with out untouched, only when the area
// does not fit; an unreadable alphamap gives zeros and still returns true.
bool SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out)
{
    if (!IsInsideAlphamap(x, y, width, height))
        return false;
    const int layers = GetLayerCount();
    VisitAlphamapBlocks(width, height, [&](Texture2D* texture, int first, int channels, std::vector<ColorRGBAf>& block) {
        if (texture == nullptr || !texture->GetPixels(x, y, width, height, 0, block.data(), 0))
            std::fill(block.begin(), block.end(), ColorRGBAf(0, 0, 0, 0));
        for (size_t p = 0; p < block.size(); ++p)
            for (int c = 0; c < channels; ++c)
                out[p * layers + first + c] = (&block[p].r)[c];
    });
    return true;
}

// Takes weights in the layout GetAlphamaps writes. They are stored as given, not normalised to a
// sum of 1, and channels without a layer are set to 0. An alphamap that does not resolve is
// skipped, yet the call returns true.
bool SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* weights)
{
    if (!IsInsideAlphamap(x, y, width, height))
        return false;
    const int layers = GetLayerCount();
    VisitAlphamapBlocks(width, height, [&](Texture2D* texture, int first, int channels, std::vector<ColorRGBAf>& block) {
        if (texture == nullptr)
            return;
        for (size_t p = 0; p < block.size(); ++p)
        {
            block[p] = ColorRGBAf(0, 0, 0, 0);
            for (int c = 0; c < channels; ++c)
                (&block[p].r)[c] = weights[p * layers + first + c];
        }
        if (texture->SetPixels(x, y, width, height, static_cast<int>(block.size()), block.data(), 0, 0))
            texture->UpdateImageData();
    });
    // Blending is put off, so a run of small edits costs one blend instead of one each.
    m_BaseMapDirty = true;
    return true;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_AlphaTextures.size()))
        return nullptr;
    return m_AlphaTextures[index];
}

// A map with ID 0 is still the loading thread's unregistered one, so callers get null instead.
Texture2D* SplatDatabase::GetBasemap() const
{
    return m_BaseMap != nullptr && m_BaseMap->GetInstanceID() != 0 ? m_BaseMap : nullptr;
}

Texture2D* SplatDatabase::GetSpecularMetallicBasemap() const
{
    return m_SpecularMetallicBaseMap != nullptr && m_SpecularMetallicBaseMap->GetInstanceID() != 0
               ? m_SpecularMetallicBaseMap
               : nullptr;
}

// When a blend fails the flag stays set, so the next call tries again.
void SplatDatabase::RecalculateBasemapIfDirty()
{
    if (m_BaseMapDirty)
        RecalculateBasemap();
}

void SplatDatabase::DestroyBasemaps()
{
    DestroyGeneratedTexture(m_BaseMap);
    DestroyGeneratedTexture(m_SpecularMetallicBaseMap);
}

void SplatDatabase::DestroyMadeAlphamaps()
{
    // Those the layer setter dropped are gone already.
    for (PPtr<Texture2D> made : m_MadeAlphamaps)
    {
        if (Texture2D* texture = made)
            DestroySingleObject(texture);
    }
    m_MadeAlphamaps.clear();
}

// Alphamap 0 decides the resolution. If the setting says 512 and it is 1024 wide, the setting
// becomes 1024 and later alphamaps are measured against that. This can change
// m_AlphamapResolution, so Blend must read it afterwards.
void SplatDatabase::ValidateAlphamapSizes(const std::vector<Texture2D*>& alphamaps)
{
    for (int k = 0; k < static_cast<int>(alphamaps.size()); ++k)
    {
        Texture2D* texture = alphamaps[k];
        if (texture == nullptr)
            ErrorStringWithContext(Format("splatdatabase alphamap %d is null", k).c_str(), Context());
        if (texture == nullptr || texture->GetDataWidth() == m_AlphamapResolution)
            continue;
        // A width no setter would give is no resolution to adopt: the texture is refused below.
        if (k > 0 || ClampResolution(texture->GetDataWidth()) != texture->GetDataWidth())
            ErrorStringWithContext(
                Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", k).c_str(),
                Context());
        else
        {
            WarningStringWithContext(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                                            "setting: please resave the terrain asset.",
                                            0)
                                         .c_str(),
                                     Context());
            m_AlphamapResolution = texture->GetDataWidth();
        }
    }
}

// Returns false after an error when the texture is null, not square at the current resolution, or
// unreadable. The buffer is the caller's and is reused between alphamaps; on success every texel
// has been overwritten.
bool SplatDatabase::UnpackAlphamap(int k, Texture2D* texture, std::vector<ColorRGBA32>& texels)
{
    const int a = m_AlphamapResolution;
    if (texture != nullptr && texture->GetDataWidth() == a && texture->GetDataHeight() == a)
    {
        texels.resize(static_cast<size_t>(a) * a);
        // The alphamaps the database makes are ARGB32, whose bytes (A, R, G,
        // B) are read as they are rather than through the float pixel path.
        const Orvix::SharedTextureData* data = texture->GetTextureData();
        // The loop below reads 4 bytes for each of a * a texels, so the buffer size is checked as
        // well as the shape.
        if (data != nullptr && data->GetFormat() == Orvix::kTexFormatARGB32 && data->GetWidth() == a &&
            data->GetHeight() == a && data->GetData() != nullptr && data->GetBufferSize() >= texels.size() * 4)
        {
            const uint8_t* bytes = data->GetData();
            for (size_t i = 0; i < texels.size(); ++i, bytes += 4)
                texels[i] = ColorRGBA32(bytes[1], bytes[2], bytes[3], bytes[0]);
            return true;
        }
        if (texture->GetPixels32(0, texels.data(), static_cast<int>(texels.size())))
            return true;
    }
    ErrorStringWithContext(Format("splatdatabase alphamap %d is invalid", k).c_str(), Context());
    return false;
}

void SplatDatabase::RecalculateBasemap()
{
    Blend(ResolveSources(), false);
}

// Needs one source entry per layer and one per alphamap. Returning early leaves m_BaseMapDirty as
// it was.
void SplatDatabase::Blend(const BasemapSources& sources, bool loadingThread)
{
    const int baseRes = m_BaseMapResolution;
    // A base map of 1024 with alphamaps of 512 gives a specular map of 256.
    const int specRes = std::max(1, std::min(m_AlphamapResolution, m_BaseMapResolution / 4));
    if (!PrepareMap(m_BaseMap, baseRes) || !PrepareMap(m_SpecularMetallicBaseMap, specRes))
    {
        ErrorStringWithContext("Unable to create base map", Context());
        return;
    }

    const int layers = GetLayerCount();
    bool linear = false;
    for (int l = 0; l < layers; ++l)
    {
        Texture2D* texture = sources.layers[l];
        if (texture == nullptr)
            ErrorStringWithContext(Format("Terrain splat %d is null.", l).c_str(), Context());
        else if (texture->GetStoredColorSpace() != 0)
            linear = true;
    }
    // Set on every blend, because a reused map may carry the setting of an earlier layer list. One
    // layer with a non-zero colour space is enough to mark the map.
    m_BaseMap->SetStoredColorSpace(linear ? 1 : 0);

    ValidateAlphamapSizes(sources.alphamaps);
    const int a = m_AlphamapResolution;
    const Vector3f size = TerrainSize();

    // One alphamap and its layers' samplers at a time: memory does not grow
    // with the layer count. A layer whose alphamap is invalid adds nothing.
    std::vector<ColorRGBA32> base(static_cast<size_t>(baseRes) * baseRes,
                                  layers > 0 ? ColorRGBA32(0, 0, 0, 0) : ColorRGBA32(255, 255, 255, 255));
    std::vector<ColorRGBA32> specular(static_cast<size_t>(specRes) * specRes, ColorRGBA32());
    std::vector<ColorRGBA32> weights;
    LayerSampler samplers[4];
    ColorRGBA32 layerSpec[4];
    // Alphamap texels per output pixel in 16.16, rounded down, so the last position stays below a
    // * 65536 and the index inside the alphamap. With a = 512 and baseRes = 1024 the step is
    // 32768, and each alphamap texel is used for two pixels in a row.
    const uint32_t step = static_cast<uint32_t>((static_cast<int64_t>(a) * 65536) / baseRes);
    const uint32_t specStep = static_cast<uint32_t>((static_cast<int64_t>(a) * 65536) / specRes);
    for (int k = 0; k < static_cast<int>(m_AlphaTextures.size()) && 4 * k < layers; ++k)
    {
        if (!UnpackAlphamap(k, sources.alphamaps[k], weights))
            continue;
        const int first = 4 * k;
        int channels = std::min(4, layers - first);
        // A layer of no weight anywhere adds nothing: it is not sampled.
        // Trailing ones are left out; a zero weight adds zero to the others.
        uint32_t anyWeight[4] = {0, 0, 0, 0};
        for (const ColorRGBA32& texel : weights)
            for (int c = 0; c < 4; ++c)
                anyWeight[c] |= texel[c];
        // Only the tail is cut: if channels 0 and 2 have weight, three remain and channel 1 is
        // sampled for nothing, which keeps channel c matched to layer first + c.
        while (channels > 0 && anyWeight[channels - 1] == 0)
            --channels;
        if (channels == 0)
            continue;
        for (int c = 0; c < channels; ++c)
        {
            const SplatPrototype& layer = m_Splats[first + c];
            MakeSampler(sources.layers[first + c], layer, size, baseRes, samplers[c], Context());
            // Starting half a step in samples at the middle of each pixel. The row position is set
            // once per alphamap, while the column position restarts on every row below.
            samplers[c].rowPos = (samplers[c].startZ + samplers[c].stepZ / 2) & samplers[c].maskZ;
            const Vector4f& v = layer.specularMetallic;
            layerSpec[c] = ColorRGBA32::FromColor(ColorRGBAf(v.x, v.y, v.z, v.w));
        }
        uint32_t rowPos = 0;
        for (int r = 0; r < baseRes; ++r, rowPos += step)
        {
            const size_t rowBase = static_cast<size_t>(a) * (rowPos >> 16);
            for (int c = 0; c < channels; ++c)
                samplers[c].colPos = (samplers[c].startX + samplers[c].stepX / 2) & samplers[c].maskX;
            uint32_t colPos = 0;
            for (int x = 0; x < baseRes; ++x, colPos += step)
            {
                const ColorRGBA32& texel = weights[rowBase + (colPos >> 16)];
                ColorRGBA32& sum = base[static_cast<size_t>(r) * baseRes + x];
                for (int c = 0; c < channels; ++c)
                {
                    LayerSampler& s = samplers[c];
                    Accumulate(sum, texel[c], s.Sample());
                    s.colPos = (s.colPos + s.stepX) & s.maskX;
                }
            }
            for (int c = 0; c < channels; ++c)
                samplers[c].rowPos = (samplers[c].rowPos + samplers[c].stepZ) & samplers[c].maskZ;
        }
        for (int r = 0; r < specRes; ++r)
            for (int x = 0; x < specRes; ++x)
            {
                // The specular values are constant per layer, so only the weights are looked up,
                // at the nearest lower texel. The products stay below a * 65536, which is 2^27 for
                // a = 2048 and fits in 32 bits.
                const size_t at = static_cast<size_t>(a) * ((r * specStep) >> 16) + ((x * specStep) >> 16);
                ColorRGBA32& sum = specular[static_cast<size_t>(r) * specRes + x];
                for (int c = 0; c < channels; ++c)
                    Accumulate(sum, weights[at][c], layerSpec[c]);
            }
    }

    m_BaseMap->SetPixels32(0, base.data(), static_cast<int>(base.size()));
    m_SpecularMetallicBaseMap->SetPixels32(0, specular.data(), static_cast<int>(specular.size()));
    // The smaller mips are derived from level 0, so this has to follow the pixel writes.
    m_BaseMap->RebuildMipMap();
    m_SpecularMetallicBaseMap->RebuildMipMap();
    // On the loading thread the maps stay unregistered; InitAfterLoad finishes them or blends
    // again.
    if (!loadingThread)
        RegisterAndUploadBasemaps();
    m_BaseMapDirty = false;
}

// Expects both maps to exist. IDs, hide flags and wrap mode are set the first time only; a later
// blend into the same maps skips to the two calls at the end, which must come after the IDs are
// assigned.
void SplatDatabase::RegisterAndUploadBasemaps()
{
    if (m_BaseMap->GetInstanceID() == 0)
    {
        for (Texture2D* map : {m_BaseMap, m_SpecularMetallicBaseMap})
        {
            if (map->GetInstanceID() == 0)
                Object::AssignNewInstanceID(map);
            map->SetHideFlags(kTerrainGeneratedHideFlags);
            map->SetWrapMode(kTerrainWrapClamp);
        }
    }
    m_BaseMap->OnCreatedOrLoaded(kAwakeDefault);
    m_SpecularMetallicBaseMap->OnCreatedOrLoaded(kAwakeDefault);
}
