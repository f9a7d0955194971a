#pragma once
// Builders for GI data files and a kit allocator that counts, shared by the
// GI suites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/GIKit/GeoCore.h"
#include "Platform/GIKit/KitObjects.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"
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

// Every file of a system: its core, and small valid files of the others.
inline void WriteSystemFiles(const std::string& root, const Hash128& guid, const Bytes& core)
{
    WriteGIFile(root, guid, "iws", true, Bytes().Header(15, 16).Block(4).Block(0).Block(0).Block(2).Block(0).Block(0));
    WriteGIFile(root, guid, "vis", false, Bytes().U32(4).U32(1));
    WriteGIFile(root, guid, "rsc", true, core);
    WriteGIFile(root, guid, "rnt", false, Bytes().U32(1).U32(1).U32(3));
    WriteGIFile(root, guid, "ecm", false, Bytes().U32(0).U32(0));
    WriteGIFile(root, guid, "taw", false, Bytes().Header(3, 16).Block(4).Block(4));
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

// A probe-set core: the environment resolution and the kit GUID in the
// header, then the probe table and four empty blocks. Probe i samples
// point i of the system straight above it, with weight 1.
inline Bytes ProbeSetCore(const Hash128& kitGuid, const Hash128& systemKitGuid, int probes)
{
    Bytes table;
    table.U32(static_cast<uint32_t>(probes));
    const auto f = [&table](float v) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        table.U32(bits);
    };
    for (int i = 0; i < probes; ++i)
    {
        table.U32(1);
        table.data.insert(table.data.end(), systemKitGuid.hashData.u8, systemKitGuid.hashData.u8 + 16);
        table.U32(static_cast<uint32_t>(i));
        f(0.0f), f(1.0f), f(0.0f), f(1.0f);
    }
    Bytes core;
    core.U32(Enlighten::kKitObjectTag).U32(27).U32(0).U32(0).U32(8).U32(0);
    core.data.insert(core.data.end(), kitGuid.hashData.u8, kitGuid.hashData.u8 + 16);
    core.Zeros(128 - 32);
    core.U16(1).U16(2).U32(static_cast<uint32_t>(table.data.size()));
    core.data.insert(core.data.end(), table.data.begin(), table.data.end());
    core.Block(0).Block(0).Block(0).Block(0);
    return core;
}

// Material data: materials M1 and M2, texel 0 of M1 and texel 1 of M2.
inline Bytes TwoMaterials(const Hash128& m1, const Hash128& m2)
{
    Bytes table;
    table.U32(2);
    table.data.insert(table.data.end(), m1.hashData.u8, m1.hashData.u8 + 16);
    table.data.insert(table.data.end(), m2.hashData.u8, m2.hashData.u8 + 16);
    table.U32(2).U16(0).U16(1);
    Bytes file;
    file.Header(3, 16).U16(1).U16(2).U32(static_cast<uint32_t>(table.data.size()));
    file.data.insert(file.data.end(), table.data.begin(), table.data.end());
    file.Block(0);
    return file;
}

// A fresh folder, the current directory for the object's life.
class ScopedGIFolder
{
public:
    explicit ScopedGIFolder(const char* prefix) : root(MakeTestTempFolder(prefix))
    {
        char cwd[4096];
        if (root.empty() || getcwd(cwd, sizeof(cwd)) == nullptr || chdir(root.c_str()) != 0)
            return;
        m_Previous = cwd;
    }
    ~ScopedGIFolder()
    {
        if (!m_Previous.empty())
        {
            EXPECT_EQ(0, chdir(m_Previous.c_str()));
        }
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    ScopedGIFolder(const ScopedGIFolder&) = delete;
    ScopedGIFolder& operator=(const ScopedGIFolder&) = delete;
    bool IsCurrent() const { return !m_Previous.empty(); }

    const std::string root;

private:
    std::string m_Previous;
};

// Makes the albedo of a loaded system white, 8 bytes (2 texels); false
// without data or buffer.
inline bool MakeAlbedoWhite(RadiosityDataStore& store, const Hash128& guid)
{
    RadiosityData* data = store.FindSystemData(guid);
    uint8_t* albedo = data != nullptr ? static_cast<uint8_t*>(store.GetAlbedoBuffer(*data)) : nullptr;
    if (albedo == nullptr)
        return false;
    std::fill(albedo, albedo + 8, 255);
    return true;
}

// Runs in a fresh folder (the current directory while it runs) with a
// counting kit allocator; `folder` is the GI folder of "Scenes/Level1".
class GIFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.reset(new ScopedGIFolder("gi_data"));
        ASSERT_TRUE(scope->IsCurrent());
        root = scope->root;
        Geo::SetMemoryAllocator(&allocator);
        folder = GetGIDataFolder("Scenes/Level1");
    }
    void TearDown() override
    {
        Geo::SetMemoryAllocator(nullptr);
        scope.reset();
    }

    std::unique_ptr<ScopedGIFolder> scope;
    std::string root;
    EngineString folder;
    CountingAllocator allocator;
};
}
