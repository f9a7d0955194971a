// Fuzz target "typetree": the stored type-tree readers and the
// type-tree-guided reader (and, for comparison, the sequential reader).
//
// Input: a mode byte, then bytes. Mode bits 0-1 choose the reader: 0 a
// stored tree read from the bytes in the format that bits 3-5 pick, then the
// rest read through it; 1 the running layout over the bytes as object data;
// 2 a valid stored tree with the bytes XORed over it, then the rest as data;
// 3 the sequential reader. Bit 2 swaps the byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzSeeds.h"

namespace
{
// Field names from the common table, so that fuzzed trees can name them cheaply.
struct TypeTreeFuzzRecord
{
    EngineString m_Name;
    AnimationCurve m_Curve;
    int32_t first = 0;
    std::vector<EngineString> second;
    float data = 0;
    bool m_Enabled = false;
    PPtr<Object> m_GameObject;
    Hash128 m_Script;
    Gradient m_Type;
    dynamic_array<int32_t> m_Index;
    uint64_t m_Version = 0;
    int16_t m_ByteSize = 0;
    AnimationCurveVec3 m_IsArray;
    dynamic_array<Vector3f> m_MetaFlag;
    uint8_t m_IsStatic = 0;
    double size = 0;

    static const char* GetTypeString() { return "GameObject"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Curve, "m_Curve");
        t.Transfer(first, "first");
        t.Transfer(second, "second");
        t.Transfer(data, "data");
        t.Transfer(m_Enabled, "m_Enabled");
        t.Align();
        t.Transfer(m_GameObject, "m_GameObject");
        t.Transfer(m_Script, "m_Script");
        t.Transfer(m_Type, "m_Type");
        t.Transfer(m_Index, "m_Index");
        t.Transfer(m_Version, "m_Version");
        t.Transfer(m_ByteSize, "m_ByteSize");
        t.Align();
        t.Transfer(m_IsArray, "m_IsArray");
        t.Transfer(m_MetaFlag, "m_MetaFlag");
        t.Transfer(m_IsStatic, "m_IsStatic", kMetaFlagAlignBytes);
        t.Transfer(size, "size");
        uint32_t typelessSize = 0;
        t.TransferTypeless(&typelessSize, "TypelessData");
        std::vector<uint8_t> typeless(typelessSize);
        t.TransferTypelessData(typelessSize, typeless.empty() ? nullptr : typeless.data());
    }
};

void ReadGuided(const TypeTree& tree, const uint8_t* data, size_t size, uint32_t flags)
{
    MemoryCacheReader cache(data, static_cast<uint32_t>(size));
    TypeTreeReader reader(tree.Root(), 0, static_cast<uint32_t>(size), flags, kMemDefault);
    reader.BeginReading(cache);
    TypeTreeFuzzRecord target;
    reader.Transfer(target, "Base");
    reader.End();
}

const int kTypeTreeFuzzFormats[] = {2, 3, 9, 11, 14, 10, 12, 17};

const TypeTree& GeneratedTree()
{
    static TypeTree* tree = [] {
        TypeTree* t = new TypeTree;
        TypeTreeFuzzRecord target;
        TypeTreeGenerator generator(0, *t, &target, sizeof(target));
        generator.Transfer(target, "Base");
        return t;
    }();
    return *tree;
}
}

void InitializeTypeTreeFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunTypeTreeFuzzTarget(const uint8_t* input, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return;
    const uint8_t mode = input[0];
    const bool swap = (mode & 0x04) != 0;
    const uint32_t flags = swap ? kSwapEndianess : 0u;
    const uint8_t* bytes = input + 1;
    const size_t length = size - 1;
    // Object data is never empty here: an empty source is a case of the
    // cursor's own tests, not of the readers fuzzed here.

    switch (mode & 0x03)
    {
        case 0: // a stored tree from the bytes, then the rest read through it
        {
            int format = kTypeTreeFuzzFormats[(mode >> 3) & 7];
            TypeTree tree;
            const uint8_t* cursor = bytes;
            if (ReadTypeTree(tree, cursor, bytes + length, format, swap))
            {
                size_t rest = static_cast<size_t>(bytes + length - cursor);
                if (rest != 0)
                    ReadGuided(tree, cursor, rest, flags);
            }
            break;
        }
        case 1: // the running layout over fuzzed object data
            ReadGuided(GeneratedTree(), bytes, length, flags);
            break;
        case 2: // a valid stored tree with fuzzed bytes laid over it, then data
        {
            dynamic_array<uint8_t> blob;
            WriteTypeTreeBlob(GeneratedTree(), blob, swap);
            size_t patch = length < blob.size() ? length : blob.size();
            for (size_t i = 0; i < patch; ++i)
                blob[i] ^= bytes[i];
            std::vector<uint8_t> all(blob.begin(), blob.end());
            all.insert(all.end(), bytes + patch, bytes + length);
            TypeTree tree;
            const uint8_t* cursor = all.data();
            if (ReadTypeTree(tree, cursor, all.data() + all.size(), 15, swap))
            {
                size_t rest = static_cast<size_t>(all.data() + all.size() - cursor);
                if (rest != 0)
                    ReadGuided(tree, cursor, rest, flags);
            }
            break;
        }
        default: // the sequential reader on the same bytes
        {
            MemoryCacheReader cache(bytes, static_cast<uint32_t>(length));
            SequentialReader reader(flags, kMemDefault);
            reader.BeginReading(cache, 0, static_cast<uint32_t>(length));
            TypeTreeFuzzRecord target;
            reader.Transfer(target, "Base");
            reader.End();
            break;
        }
    }
}

void MakeTypeTreeFuzzSeeds(FuzzSeeds& seeds)
{
    for (const bool swap : {false, true})
    {
        TypeTreeFuzzRecord record;
        record.m_Name = "seed";
        record.second.push_back(EngineString("value"));
        record.m_Index.push_back(7);
        record.m_MetaFlag.push_back(Vector3f(1, 2, 3));
        record.m_Curve.AddKey(KeyframeTpl<float>(0.5f, 2.0f));
        dynamic_array<uint8_t> data;
        MemoryCacheWriter cache(data);
        SequentialWriter writer(swap ? kSwapEndianess : 0u);
        writer.BeginWriting(cache);
        writer.Transfer(record, "Base");
        // Into memory: finishing only fixes the length.
        (void)writer.FinishWriting();
        const std::string objectData(data.begin(), data.end());
        const char swapBit = swap ? 0x04 : 0x00;

        seeds.Add(std::string(1, char(1 | swapBit)) + objectData);
        seeds.Add(std::string(1, char(3 | swapBit)) + objectData);
        dynamic_array<uint8_t> blob;
        WriteTypeTreeBlob(GeneratedTree(), blob, swap);
        // XOR mode: zeros keep the valid tree.
        seeds.Add(std::string(1, char(2 | swapBit)) + std::string(blob.size(), '\0') + objectData);
        for (size_t i = 0; i < sizeof(kTypeTreeFuzzFormats) / sizeof(kTypeTreeFuzzFormats[0]); ++i)
        {
            const int format = kTypeTreeFuzzFormats[i];
            if (format != 10 && format != 12 && format != 14)
                continue; // the blob is the stored form of these
            seeds.Add(std::string(1, char(0 | swapBit | int(i) << 3)) + std::string(blob.begin(), blob.end()) +
                      objectData);
        }
    }
}
