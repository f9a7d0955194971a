#pragma once
// Builders for GI data files and a kit allocator that counts, shared by the
// GI suites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/KitObjects.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Tests/Common/TestTempFolder.h"

namespace GIFileFixtures
{
// Little-endian bytes of a file.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& Block(uint32_t length, uint8_t fill = 0xAB)
    {
        U16(1).U16(2).U32(length);
        data.insert(data.end(), length, fill);
        return *this;
    }
    Bytes& Header(uint32_t version, size_t headerSize) { return U32(Enlighten::kKitObjectTag).U32(version).Zeros(headerSize); }
};

// Counts kit allocations so tests see leaks and oversized requests.
class CountingAllocator : public Geo::IGeoMemoryAllocator
{
public:
    void* AlignedMalloc(size_t size, size_t alignment, const char* description) override
    {
        if (size > largest)
            largest = size;
        void* block = base.AlignedMalloc(size, alignment, description);
        if (block != nullptr)
            ++live;
        return block;
    }
    void AlignedFree(void* block) override
    {
        if (block != nullptr)
            --live;
        base.AlignedFree(block);
    }
    Geo::AnsiAllocator base;
    int live = 0;
    size_t largest = 0;
};

Hash128 TestGuid()
{
    return StringToHash128("3f0a1122334455667788990011223344");
}

// Writes the file of a GUID's part under <root>/Scenes/Lightmaps.
inline void WriteGIFile(const std::string& root, const Hash128& guid, const char* kind, bool tagged, const Bytes& bytes)
{
    const std::string path = root + "/Scenes/Lightmaps/" + GetGIFileName(guid, kind, tagged).c_str();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data.data()), static_cast<std::streamsize>(bytes.data.size()));
}

// A system core: albedo texture width x height, the environment resolution
// and the kit GUID in the header, then one mandatory and two optional blocks.
// With a solver table, the first block holds it.
inline Bytes SystemCore(int32_t width, int32_t height, int32_t environmentResolution, const Hash128& kitGuid,
                        const Bytes* table = nullptr)
{
    Bytes core;
    core.U32(Enlighten::kKitObjectTag).U32(32).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height));
    core.U32(static_cast<uint32_t>(environmentResolution)).U32(0);
    core.data.insert(core.data.end(), kitGuid.hashData.u8, kitGuid.hashData.u8 + 16);
    core.Zeros(16);
    if (table != nullptr)
    {
        core.U16(1).U16(2).U32(static_cast<uint32_t>(table->data.size()));
        core.data.insert(core.data.end(), table->data.begin(), table->data.end());
    }
    else
    {
        core.Block(8);
    }
    core.Block(4).Block(0);
    return core;
}

// A solver table of two points facing up at the origin and at (1, 0, 0),
// each seeing the other with factor 0.4.
inline Bytes TwoPointTable()
{
    Bytes table;
    const auto f = [&table](float v) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        table.U32(bits);
    };
    table.U32(2);
    for (float x : {0.0f, 1.0f})
    {
        f(x), f(0.0f), f(0.0f);
        f(0.0f), f(1.0f), f(0.0f);
    }
    table.U32(1).U32(1);
    f(0.4f);
    table.U32(1).U32(0);
    f(0.4f);
    return table;
}

// The two-point table with an output table of 2 x 1 texels, texel i taking
// point i at the given weight.
inline Bytes TwoPointTableWithOutput(float weight = 1.0f)
{
    Bytes table = TwoPointTable();
    uint32_t bits;
    memcpy(&bits, &weight, 4);
    table.U32(2).U32(1);
    table.U32(1).U32(0).U32(bits);
    table.U32(1).U32(1).U32(bits);
    return table;
}

// Runs in a fresh folder (the current directory while it runs) with a
// counting kit allocator; `folder` is the GI folder of "Scenes/Level1".
class GIFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = MakeTestTempFolder("gi_data");
        ASSERT_FALSE(root.empty());
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        previousDirectory = cwd;
        ASSERT_EQ(0, chdir(root.c_str()));
        Geo::SetMemoryAllocator(&allocator);
        folder = GetGIDataFolder("Scenes/Level1");
    }
    void TearDown() override
    {
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(0, chdir(previousDirectory.c_str()));
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string root;
    std::string previousDirectory;
    EngineString folder;
    CountingAllocator allocator;
};
}
