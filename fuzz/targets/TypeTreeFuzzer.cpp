// libFuzzer target for the stored type-tree readers and the type-tree-guided
// reader (and, for comparison, the sequential reader) on untrusted bytes.
// Built with -DORVIX_FUZZ=ON and clang; not part of the test run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
// Field names from the common table, so that fuzzed trees can name them cheaply.
struct FuzzTarget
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
    Vector3Curve m_IsArray;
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
    FuzzTarget target;
    reader.Transfer(target, "Base");
    reader.End();
}

const TypeTree& GeneratedTree()
{
    static TypeTree* tree = [] {
        TypeTree* t = new TypeTree;
        FuzzTarget target;
        TypeTreeGenerator generator(0, *t, &target, sizeof(target));
        generator.Transfer(target, "Base");
        return t;
    }();
    return *tree;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EngineRuntimeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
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
            static const int kFormats[] = {2, 3, 9, 11, 14, 10, 12, 17};
            int format = kFormats[(mode >> 3) & 7];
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
            FuzzTarget target;
            reader.Transfer(target, "Base");
            reader.End();
            break;
        }
    }
    return 0;
}
