// Fuzz target "serializedfile": the header, the metadata (type, object,
// script-type and externals tables, stored type trees) and the reading of
// every object the file lists, in both byte orders.
//
// Input: a mode byte, then bytes. Mode bit 7 clear: the bytes are the file.
// Set: one of four valid files (bits 0-1: with type trees, big-endian) with
// the bytes after the first two XORed over it from the offset those two
// give; bit 6 also cuts the file short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// An asset with every kind of field the readers treat differently.
class FuzzAsset : public NamedObject
{
public:
    explicit FuzzAsset(MemLabelIdentifier label) : NamedObject(label), m_Values(label) {}
    int GetClassIDVirtual() const override { return ClassID_TextAsset; }

    void TransferStreamWrite(SequentialWriter& t) override { Transfer(t); }
    void TransferStreamRead(SequentialReader& t) override { Transfer(t); }
    void TransferRemapPPtrs(PPtrRemapTransfer& t) override { Transfer(t); }
    void TransferStreamReadSwapped(SequentialReader& t) override { Transfer(t); }
    void TransferTypeTree(TypeTreeGenerator& t) override
    {
        t.BeginTransfer("Base", GetClassName(), this, 0);
        Transfer(t);
        t.EndTransfer();
    }
    void TransferTypeTreeRead(TypeTreeReader& t) override
    {
        ConversionFunction* converter = nullptr;
        int result = t.BeginTransfer("Base", GetClassName(), &converter, false);
        if (result == TypeTreeReader::kFieldAbsent)
            return;
        if (result == TypeTreeReader::kFieldTypeDiffers)
        {
            if (converter != nullptr)
                converter(this, t);
        }
        else
            Transfer(t);
        t.EndTransfer();
    }

    template<class T>
    void Transfer(T& t)
    {
        NamedObject::Transfer(t);
        t.Transfer(m_Value, "m_Value");
        t.Transfer(m_Values, "m_Values");
        t.Transfer(m_Ref, "m_Ref");
        t.Transfer(m_Curve, "m_Curve");
        t.Transfer(m_Flag, "m_Flag", kMetaFlagAlignBytes);
        t.Transfer(m_Names, "m_Names");
    }

    int32_t m_Value = 0;
    dynamic_array<int32_t> m_Values;
    PPtr<Object> m_Ref;
    AnimationCurve m_Curve;
    bool m_Flag = false;
    std::vector<EngineString> m_Names;
};

// Valid files to lay fuzzed bytes over: {typeless, typed} x {little, big}.
std::vector<std::vector<uint8_t>>& Seeds()
{
    static std::vector<std::vector<uint8_t>> seeds;
    return seeds;
}

void BuildSeeds()
{
    for (int variant = 0; variant < 4; ++variant)
    {
        SerializedFileWriterOptions options;
        options.typeTrees = (variant & 1) != 0;
        options.bigEndian = (variant & 2) != 0;
        SerializedFileWriter writer(options);
        writer.FindOrAddExternal("library/orvix default resources");
        writer.AddScriptType(1, 12000);
        for (int i = 1; i <= 3; ++i)
        {
            FuzzAsset* asset = NewObjectWithLabel<FuzzAsset>(kMemBaseObject);
            asset->SetName("asset");
            asset->m_Value = i;
            asset->m_Values.push_back(i);
            asset->m_Names.push_back(EngineString("name"));
            writer.AddObject(i, *asset);
            DeleteObjectWithoutCleanup(asset);
        }
        dynamic_array<uint8_t> bytes;
        // A seed that does not write stays empty, which is still a seed.
        (void)writer.Write(bytes);
        Seeds().emplace_back(bytes.begin(), bytes.end());
    }
}

void OpenAndReadAll(const uint8_t* data, size_t size)
{
    SerializedFile* file = new SerializedFile();
    ResourceImage* const none[3] = {nullptr, nullptr, nullptr};
    if (file->OpenFromReader(new MemoryCacheReader(data, static_cast<uint32_t>(size)), none, 0, 0, -1))
    {
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            FuzzAsset* target = NewObjectWithLabel<FuzzAsset>(kMemBaseObject);
            file->ReadObjectData(entry.pathID, *target, kDereferenceThreadSafe, false, nullptr, nullptr);
            DeleteObjectWithoutCleanup(target);
        }
        dynamic_array<int64_t> creatable;
        file->ListCreatablePathIDs(creatable);
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            int classID, scriptFile;
            int64_t scriptPath;
            MemLabelIdentifier label;
            file->GetCreationInfo(entry.pathID, classID, scriptFile, scriptPath, label);
        }
    }
    file->Release();
}
}

void InitializeSerializedFileFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
    if (Seeds().empty())
        BuildSeeds();
}

void RunSerializedFileFuzzTarget(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return;
    const uint8_t mode = input[0];
    const uint8_t* bytes = input + 1;
    const size_t length = size - 1;
    if ((mode & 0x80) == 0)
    {
        // The input is the file.
        OpenAndReadAll(bytes, length);
        return;
    }
    // A valid file with the input XORed over it from a chosen offset, so that
    // mutations reach the tables and the object data of well-formed files.
    const std::vector<uint8_t>& seed = Seeds()[mode & 3];
    std::vector<uint8_t> file(seed);
    if (length >= 2)
    {
        size_t offset = (size_t(bytes[0]) << 8 | bytes[1]) % file.size();
        for (size_t i = 2; i < length && offset < file.size(); ++i, ++offset)
            file[offset] ^= bytes[i];
    }
    if ((mode & 0x40) != 0 && length >= 1)
        file.resize(file.size() - (bytes[0] % file.size()));
    OpenAndReadAll(file.data(), file.size());
}

void MakeSerializedFileFuzzSeeds(FuzzSeeds& seeds)
{
    if (Seeds().empty())
        BuildSeeds();
    for (const std::vector<uint8_t>& file : Seeds())
        seeds.Add(std::string(1, '\0') + std::string(file.begin(), file.end()));
    // Each valid file, untouched, through the XOR mode.
    for (char variant = 0; variant < 4; ++variant)
        seeds.Add(std::string(1, char(0x80 | variant)) + std::string(3, '\0'));
}
