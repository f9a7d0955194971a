/*
 * Reads the kit's precomputed objects from a byte stream and answers queries on their raw header
 * and block bytes. Each framed reader passes its kind's layout to ReadObject, which fills the
 * object through ReadFramed and ReadBlock and discards it on the first failure. Lengths are
 * checked against what the stream still holds before memory is taken. Block memory comes from the
 * kit allocator and belongs to the object, whose destructor returns it.
 */
#include "Platform/GIKit/KitObjects.h"

#include <cstring>
#include <memory>

#include "Platform/GIKit/RadiositySolver.h"

namespace Enlighten
{
namespace
{
// What sets one kind's file apart from another's. Mandatory blocks come first in the file,
// followed by one block for each entry of optionalBits.
struct FrameLayout
{
    uint32_t version;
    uint32_t headerSize;
    int mandatoryBlocks;
    std::vector<uint32_t> optionalBits; // in file order
    bool checkStreamAtEnd;
};

bool ReadExact(Geo::IGeoStream& stream, void* data, size_t bytes)
{
    return stream.Read(data, bytes, 1) == 1;
}

uint64_t Remaining(const Geo::IGeoStream& stream)
{
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.GetPosition();
    // A position past the end gives 0 instead of wrapping round to a huge count.
    return position < size ? size - position : 0;
}

// Reads the 8-byte block prefix, then loads or skips the bytes. A skipped block keeps its two
// words but has length 0 and null data, just like an empty one.
bool ReadBlock(Geo::IGeoStream& stream, bool wanted, DataBlock& block)
{
    int32_t length = 0;
    if (!ReadExact(stream, &block.word0, 2) || !ReadExact(stream, &block.word1, 2) || !ReadExact(stream, &length, 4))
        return false;
    // A negative length is taken as empty, the same as 0; no bytes are consumed for it.
    if (length <= 0)
        return true;
    // Tested ahead of both paths below: it bounds the allocation and keeps a skip from seeking
    // past the end.
    if (static_cast<uint64_t>(length) > Remaining(stream))
        return false;
    if (!wanted)
        return stream.SetPosition(stream.GetPosition() + static_cast<uint64_t>(length));
    block.data = Geo::GeoAlignedMalloc(static_cast<size_t>(length), 16, "kit data block");
    if (block.data == nullptr)
        return false;
    // Set only once the memory exists, so a non-zero length implies data. If the read below fails,
    // the block already belongs to the object and is freed with it.
    block.length = static_cast<uint32_t>(length);
    return ReadExact(stream, block.data, block.length);
}

bool ReadFramed(Geo::IGeoStream& stream, const FrameLayout& layout, uint32_t sections, KitObject& object)
{
    uint32_t tag = 0;
    uint32_t version = 0;
    if (!ReadExact(stream, &tag, 4) || tag != kKitObjectTag)
        return false;
    if (!ReadExact(stream, &version, 4) || version != layout.version)
        return false;
    if (layout.headerSize > Remaining(stream))
        return false;
    object.header.resize(layout.headerSize);
    if (!ReadExact(stream, object.header.data(), layout.headerSize))
        return false;
    const size_t blockCount = static_cast<size_t>(layout.mandatoryBlocks) + layout.optionalBits.size();
    // All blocks exist with null data before the first is read, so the destructor can run after a
    // failure at any of them.
    object.blocks.resize(blockCount);
    for (size_t i = 0; i < blockCount; ++i)
    {
        const bool mandatory = i < static_cast<size_t>(layout.mandatoryBlocks);
        // The mandatory test must come first: for those blocks the index into optionalBits would
        // fall below zero.
        const bool wanted = mandatory || (sections & layout.optionalBits[i - layout.mandatoryBlocks]) != 0;
        if (!ReadBlock(stream, wanted, object.blocks[i]))
            return false;
    }
    return !layout.checkStreamAtEnd || stream.IsOk();
}

template<class T>
T* ReadObject(Geo::IGeoStream& stream, const FrameLayout& layout, uint32_t sections)
{
    // Holds the object until reading succeeds; on failure its destructor also frees the blocks
    // loaded so far.
    std::unique_ptr<T> object(new T());
    if (!ReadFramed(stream, layout, sections, *object))
        return nullptr;
    return object.release();
}
}

KitObject::~KitObject()
{
    // Skipped and empty blocks pass null here, so an installed allocator must accept null in
    // AlignedFree.
    for (DataBlock& block : blocks)
        Geo::GeoAlignedFree(block.data);
}

InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections)
{
    // Version 15, a 16-byte header, one mandatory block and five optional ones. With sections = 4,
    // block 0 is loaded as mandatory and block 3 because optionalBits[2] is 4; the other four are
    // skipped.
    return ReadObject<InputWorkspace>(stream, FrameLayout{15, 16, 1, {1, 2, 4, 8, 16}, true}, sections);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections)
{
    return ReadObject<RadSystemCore>(stream, FrameLayout{32, 48, 1, {1, 2}, true}, sections);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections)
{
    // No mandatory block, and the bits are not in ascending order: the second block in the file
    // answers to bit 8, the third to bit 2.
    return ReadObject<RadProbeSetCore>(stream, FrameLayout{27, 128, 0, {1, 8, 2, 4, 16}, true}, sections);
}

TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, uint32_t sections)
{
    // The stream's state is not asked at the end for this kind; a short read still fails.
    return ReadObject<TextureAlbedoWorkspaceMaterialData>(stream, FrameLayout{3, 16, 1, {1}, false}, sections);
}

bool GetTextureAlbedoSize(const RadSystemCore& core, int32_t& width, int32_t& height)
{
    if (core.header.size() < 8)
        return false;
    // A header under 8 bytes leaves both outputs untouched, but sizes out of range are written
    // before the result turns false, so use them only on true.
    memcpy(&width, core.header.data(), 4);
    memcpy(&height, core.header.data() + 4, 4);
    return width > 0 && height > 0 && width <= kMaxAlbedoTextureSize && height <= kMaxAlbedoTextureSize;
}

int32_t GetEnvironmentResolution(const KitObject& core)
{
    int32_t resolution = 0;
    if (core.header.size() >= 12)
        memcpy(&resolution, core.header.data() + 8, 4);
    return resolution;
}

Geo::GeoGuid GetSystemGuid(const KitObject& core)
{
    // A short header gives the all-zero GUID, which differs from GeoGuid::Invalid().
    Geo::GeoGuid guid;
    if (core.header.size() >= 32)
    {
        memcpy(&guid.A, core.header.data() + 16, 8);
        memcpy(&guid.B, core.header.data() + 24, 8);
    }
    return guid;
}

bool UpdateMaterialEmission(const TextureAlbedoWorkspaceMaterialData& data, uint8_t* emission, int width, int height,
                            const Geo::GeoGuid& material, const float* linearColor)
{
    if (emission == nullptr || width <= 0 || height <= 0 || data.blocks.empty() || data.blocks[0].data == nullptr)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data.blocks[0].data);
    const uint64_t length = data.blocks[0].length;
    uint32_t materials = 0;
    if (length < 4)
        return false;
    memcpy(&materials, bytes, 4);
    // Offset of the texel count: with 2 materials it is 4 + 2 * 16 = 36, so the indices start at
    // 40 and a 4 x 4 texture needs 40 + 32 = 72 bytes. The 64-bit arithmetic keeps a large count
    // in the data from wrapping past the length tests.
    const uint64_t texelsAt = 4 + static_cast<uint64_t>(materials) * 16;
    if (texelsAt + 4 > length)
        return false;
    uint32_t texels = 0;
    memcpy(&texels, bytes + texelsAt, 4);
    const uint64_t wanted = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // More texels than asked for are accepted; only the first width * height indices are then
    // used.
    if (texels < wanted || texelsAt + 4 + static_cast<uint64_t>(texels) * 2 > length)
        return false;
    int index = -1;
    // The loop ends at the first match, so a GUID listed twice uses its lower index.
    for (uint32_t m = 0; m < materials && index < 0; ++m)
    {
        Geo::GeoGuid guid;
        memcpy(&guid.A, bytes + 4 + m * 16, 8);
        memcpy(&guid.B, bytes + 4 + m * 16 + 8, 8);
        if (guid == material)
            index = static_cast<int>(m);
    }
    if (index < 0)
        return false;
    uint8_t encoded[4];
    // Encoded once, since every texel of the material receives the same four bytes.
    EncodeRGBM(linearColor, static_cast<float>(kEmissionRGBMRange), encoded);
    for (uint64_t t = 0; t < wanted; ++t)
    {
        uint16_t texelMaterial = 0;
        memcpy(&texelMaterial, bytes + texelsAt + 4 + t * 2, 2);
        if (texelMaterial == index)
            memcpy(emission + t * 4, encoded, 4);
    }
    // Also true when the material is listed but no texel uses it; the emission is then unchanged.
    return true;
}

void DeleteKitObject(KitObject*& object)
{
    delete object;
    object = nullptr;
}

VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream)
{
    int32_t length = 0;
    // Length 0 is valid and yields an object with null data, while a null result means failure.
    if (!ReadExact(stream, &length, 4) || length < 0 || static_cast<uint64_t>(length) > Remaining(stream))
        return nullptr;
    std::unique_ptr<VisibilityData> visibility(new VisibilityData());
    if (length > 0)
    {
        visibility->data = Geo::GeoAlignedMalloc(static_cast<size_t>(length), 16, "visibility data");
        if (visibility->data == nullptr)
            return nullptr;
        visibility->length = static_cast<uint32_t>(length);
        if (!ReadExact(stream, visibility->data, visibility->length) || !stream.IsOk())
        {
            // VisibilityData has no destructor, so the unique_ptr would free only the struct; the
            // buffer must be returned by hand.
            Geo::GeoAlignedFree(visibility->data);
            return nullptr;
        }
    }
    return visibility.release();
}

// Frees the buffer before the struct that points to it, then clears the caller's pointer, so a
// second call does nothing.
void DeleteVisibilityData(VisibilityData*& data)
{
    if (data != nullptr)
        Geo::GeoAlignedFree(data->data);
    delete data;
    data = nullptr;
}
}
