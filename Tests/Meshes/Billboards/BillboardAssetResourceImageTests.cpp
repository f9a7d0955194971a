// A billboard asset read in resource-image mode takes each of its four
// arrays from the image (a count and an offset there); counts or offsets
// that run past the image are refused with a message and read as empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace billboard_resource_image_tests
{
namespace
{
template<class T>
void Put(std::vector<uint8_t>& out, T value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

struct ArrayRange
{
    uint32_t count, offset;
};

// The asset's stream in resource-image mode: an empty name, width 2, bottom 1,
// height 4, the four arrays as (count, offset) and a material reference.
dynamic_array<uint8_t> AssetStream(const ArrayRange (&arrays)[4])
{
    std::vector<uint8_t> out;
    Put<int32_t>(out, 0);
    Put(out, 2.0f);
    Put(out, 1.0f);
    Put(out, 4.0f);
    for (const ArrayRange& a : arrays)
    {
        Put(out, a.count);
        Put(out, a.offset);
    }
    Put<int32_t>(out, 0);
    Put<int64_t>(out, 0);
    dynamic_array<uint8_t> stream;
    for (uint8_t b : out)
        stream.push_back(b);
    return stream;
}

// 64 bytes: two atlas rectangles at 0, two rotation flags at 32, two outline
// vertices at 36 and three indices at 52.
std::vector<uint8_t> ImageBytes()
{
    std::vector<uint8_t> out;
    for (float v : {0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f})
        Put(out, v);
    Put<uint8_t>(out, 0);
    Put<uint8_t>(out, 1);
    Put<uint16_t>(out, 0);
    for (float v : {0.25f, 0.0f, 0.75f, 1.0f})
        Put(out, v);
    for (uint16_t i : {0, 1, 0})
        Put(out, i);
    out.resize(64, 0);
    return out;
}
} // namespace

TEST(BillboardAssetResourceImage, ArraysComeFromTheImageAndRangesPastItAreRefused)
{
    EnsureClassesRegistered();
    const ArrayRange good[4] = {{2, 0}, {2, 32}, {2, 36}, {3, 52}};
    struct Case
    {
        const char* what;
        ArrayRange arrays[4];
        size_t images, flags, vertices, indices;
    } cases[] = {
        {"all inside", {good[0], good[1], good[2], good[3]}, 2, 2, 2, 3},
        {"five images of 16 bytes", {{5, 0}, good[1], good[2], good[3]}, 0, 2, 2, 3},
        {"flags one past the end", {good[0], {33, 32}, good[2], good[3]}, 2, 0, 2, 3},
        {"vertex bytes beyond 32 bits", {good[0], good[1], {0x40000000u, 36}, good[3]}, 2, 2, 0, 3},
        {"indices from an offset near 4 GiB", {good[0], good[1], good[2], {3, 0xFFFFFFFEu}}, 2, 2, 2, 0},
        {"every count past the image", {{0xFFFFFFFFu, 0}, {65, 0}, {9, 0}, {33, 0}}, 0, 0, 0, 0},
    };
    std::vector<uint8_t> imageBytes = ImageBytes();
    ResourceImage image;
    image.data = imageBytes.data();
    image.size = static_cast<uint32_t>(imageBytes.size());
    for (const Case& c : cases)
    {
        BillboardAsset* asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<uint8_t> stream = AssetStream(c.arrays);
        MemoryCacheReader source(stream);
        SequentialReader reader(0, kMemDefault);
        reader.BeginReading(source, 0, static_cast<uint32_t>(stream.size()));
        reader.GetCache().SetResourceImage(&image);
        CapturedConsole console;
        asset->Transfer(reader);
        EXPECT_EQ(stream.size(), reader.End()) << c.what; // every field read, none skipped
        EXPECT_FALSE(reader.IsReadingFromResourceImage()) << c.what;

        const BillboardAssetData& d = asset->GetData();
        EXPECT_EQ(4.0f, d.height) << c.what;
        EXPECT_EQ(c.images, d.imageTexCoords.size()) << c.what;
        EXPECT_EQ(c.flags, d.rotated.size()) << c.what;
        EXPECT_EQ(c.vertices, d.vertices.size()) << c.what;
        EXPECT_EQ(c.indices, d.indices.size()) << c.what;
        const int refused = int(c.images == 0) + int(c.flags == 0) + int(c.vertices == 0) + int(c.indices == 0);
        EXPECT_EQ(refused, console.Count("couldn't be loaded!")) << c.what;
        if (c.images == 2)
        {
            EXPECT_EQ(0.5f, d.imageTexCoords[1].x) << c.what;
        }
        if (c.flags == 2)
        {
            EXPECT_EQ(1, d.rotated[1]) << c.what;
        }
        if (c.vertices == 2)
        {
            EXPECT_EQ(1.0f, d.vertices[1].y) << c.what;
        }
        if (c.indices == 3)
        {
            EXPECT_EQ(1, d.indices[1]) << c.what;
        }

        // What was read stays usable: the render mesh is built from it.
        Mesh* mesh = Mesh::Create();
        asset->MakeRenderMesh(*mesh);
        EXPECT_EQ(static_cast<int>(d.vertices.size()), mesh->GetVertexCount()) << c.what;
        DestroySingleObject(mesh);
        DestroySingleObject(asset);
    }
}
} // namespace billboard_resource_image_tests
