// Every reader of outside bytes checks a count or size against the bytes
// behind it (or a stated limit of its format) before it allocates: one table
// over the formats, each read truncated and with a count made huge. Each row
// must be refused with its reader's message, keep the heap's growth under a
// limit while it reads, and leave nothing half-applied (the refused value,
// object, file or container is empty or absent, never partly read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Open/AssetBundleOpeningScriptInterface.h"
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/PackedBitVector.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tools/DataBuilder/Animation/AnimationClipSources.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Containers/ContainerTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace reader_bounds_tests
{
namespace
{
// What one refused read may add to the heap at most. The inputs are a few
// kilobytes; the counts made huge ask for gigabytes.
const size_t kHeapGrowthLimit = 16u << 20;
const uint32_t kHugeCount = 0x40000000u;

// One of the process's memory figures in /proc/self/status, in bytes.
size_t ProcessStatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, strlen(field), field) == 0)
            return static_cast<size_t>(strtoull(line.c_str() + strlen(field), nullptr, 10)) * 1024;
    }
    return 0;
}

// An upper bound of what a read added to memory while the probe lived, from
// two counters:
// - the engine's allocators: each one's peak now less what it held when the
//   probe began (a peak that did not rise is older than the probe, so this
//   only overstates);
// - the process's peak resident size, reset when the probe begins (writing
//   5 to /proc/self/clear_refs), less its resident size then. This one sees
//   what the allocators do not count (the new/delete label counts no bytes)
//   as soon as it is written to.
class HeapGrowthProbe
{
#if defined(__SANITIZE_THREAD__)
    // The thread checker keeps four bytes of shadow resident for each byte
    // the program writes, so the resident size grows five times as fast.
    static constexpr size_t kResidentPerWrittenByte = 5;
#else
    static constexpr size_t kResidentPerWrittenByte = 1;
#endif

public:
    HeapGrowthProbe()
    {
        HeapManager& heap = GetHeapManager();
        for (int i = 0; i < heap.GetListedAllocatorCount(); ++i)
            Add(heap.GetListedAllocator(i));
        Add(heap.GetFallbackAllocator());
        std::ofstream("/proc/self/clear_refs") << "5";
        // Where the reset is not allowed the peak stays as it was: growth is
        // then seen only beyond the older peak.
        m_Resident = std::max(ProcessStatusBytes("VmRSS:"), ProcessStatusBytes("VmHWM:"));
    }
    size_t Bound() const
    {
        size_t bound = 0;
        for (const Start& start : m_Starts)
        {
            const size_t peak = start.allocator->GetPeakAllocatedMemorySize();
            bound += peak > start.allocated ? peak - start.allocated : 0;
        }
        const size_t peakResident = ProcessStatusBytes("VmHWM:");
        return bound + (peakResident > m_Resident ? peakResident - m_Resident : 0) / kResidentPerWrittenByte;
    }

private:
    struct Start
    {
        const BaseAllocator* allocator;
        size_t allocated;
    };
    void Add(const BaseAllocator* allocator)
    {
        if (allocator != nullptr)
            m_Starts.push_back({allocator, allocator->GetAllocatedMemorySize()});
    }
    std::vector<Start> m_Starts;
    size_t m_Resident;
};

void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    memcpy(&bytes[at], &value, 4);
}

uint32_t GetU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    if (at + 4 <= bytes.size())
        memcpy(&value, &bytes[at], 4);
    return value;
}

void PutU32BigEndian(std::string& bytes, size_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string ReadDiskBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// --- Stored objects -------------------------------------------------------------

ResourceImage* const kNoResourceImages[3] = {nullptr, nullptr, nullptr};

// Objects as a serialized file with its type trees, written by the engine's writer.
std::string WriteStoredObjects(const std::vector<Object*>& objects)
{
    const std::string folder = MakeTestTempFolder("orvix-bounds-");
    const std::string path = folder + "/objects.assets";
    SerializedFileWriterOptions options;
    options.typeTrees = true;
    std::vector<Object*> list(objects);
    EXPECT_TRUE(GetPersistentManager().WriteFile(path.c_str(), list.data(), static_cast<int>(list.size()), options));
    for (Object* object : objects)
        GetPersistentManager().DetachObject(object->GetInstanceID(), false);
    GetPersistentManager().UnloadFile(path.c_str(), false);
    std::string bytes = ReadDiskBytes(path);
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
    return bytes;
}

// Walks an object's stored data with its stored tree, as the type-tree reader
// positions fields: the position after a field, and the position of a field
// named by a dotted path below a node ("data" steps into an array's first
// element). Positions are absolute in the file; npos when not found.
class StoredFieldWalk
{
public:
    static constexpr uint64_t npos = ~uint64_t(0);
    explicit StoredFieldWalk(const std::string& bytes) : m_Bytes(bytes) {}

    uint64_t Skip(TypeTreeIterator node, uint64_t position) const
    {
        const TypeTreeNode& stored = node.GetNode();
        if (stored.m_ByteSize != -1 && !(stored.m_MetaFlag & kMetaFlagAnyChildUsesAlignBytes))
            position += static_cast<uint64_t>(stored.m_ByteSize);
        else if (stored.m_IsArray)
        {
            const uint32_t count = GetU32(m_Bytes, static_cast<size_t>(position));
            position += 4;
            const TypeTreeIterator element = node.Children().Next();
            for (uint32_t i = 0; i < count && position <= m_Bytes.size(); ++i)
                position = Skip(element, position);
        }
        else
        {
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                position = Skip(child, position);
        }
        if (stored.m_MetaFlag & kMetaFlagAlignBytes)
            position = (position + 3) & ~uint64_t(3);
        return position;
    }

    uint64_t Find(TypeTreeIterator node, uint64_t position, const std::string& path) const
    {
        if (path.empty())
            return position;
        const size_t dot = path.find('.');
        const std::string name = path.substr(0, dot);
        const std::string rest = dot == std::string::npos ? std::string() : path.substr(dot + 1);
        if (node.GetNode().m_IsArray)
            return name == "data" ? Find(node.Children().Next(), position + 4, rest) : npos;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            if (name == child.Name())
                return Find(child, position, rest);
            position = Skip(child, position);
        }
        return npos;
    }

private:
    const std::string& m_Bytes;
};

// The file position of a field of the first object of `classID` in a
// serialized file: its path below the object's root, as the stored tree names
// it (or, in a file without trees, the tree the class makes). `size`, when
// given, receives the object's size in the object table.
uint64_t StoredFieldPosition(const std::string& bytes, int classID, const char* path, uint32_t* size = nullptr)
{
    dynamic_array<uint8_t> copy;
    copy.assign(reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
    SerializedFile* file = new SerializedFile();
    uint64_t found = StoredFieldWalk::npos;
    if (file->OpenFromReader(new MemoryCacheReader(copy), kNoResourceImages, 0, 0, -1))
    {
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            if (file->GetObjectClassID(entry.pathID) != classID)
                continue;
            TypeTree made;
            const TypeTree* tree = file->GetObjectTypeTree(entry.pathID);
            if (tree == nullptr)
            {
                Object* fresh = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
                if (fresh == nullptr)
                    break;
                GenerateTypeTree(*fresh, made, file->GetOptions());
                DeleteObject(fresh);
                tree = &made;
            }
            found = StoredFieldWalk(bytes).Find(tree->Root(), static_cast<uint32_t>(entry.byteStart), path);
            if (size != nullptr)
                *size = static_cast<uint32_t>(entry.byteSize);
            break;
        }
    }
    file->Release();
    return found;
}

// Every node of the first object's stored tree, one dotted path a line: what
// a path may name, for the message of a test whose path is not found.
std::string StoredTreePaths(const std::string& bytes, int classID)
{
    dynamic_array<uint8_t> copy;
    copy.assign(reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
    SerializedFile* file = new SerializedFile();
    std::string paths;
    if (file->OpenFromReader(new MemoryCacheReader(copy), kNoResourceImages, 0, 0, -1))
    {
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            const TypeTree* tree = file->GetObjectClassID(entry.pathID) == classID ? file->GetObjectTypeTree(entry.pathID) : nullptr;
            if (tree == nullptr)
                continue;
            std::vector<std::string> stack;
            for (size_t i = 1; i < tree->GetNodeCount(); ++i)
            {
                const TypeTreeIterator node(tree, i);
                stack.resize(node.GetNode().m_Level - 1);
                stack.push_back(node.Name());
                std::string path;
                for (const std::string& name : stack)
                    path += (path.empty() ? "" : ".") + name;
                paths += path + "\n";
            }
            break;
        }
    }
    file->Release();
    return paths;
}

// The loaded objects of a stored file, as the fuzz targets load them; `look`
// sees each object while it is loaded.
void LoadStoredObjects(const std::string& bytes, const std::function<void(Object&)>& look)
{
    static const std::function<void(Object&)>* current = nullptr;
    current = &look;
    RunStoredForm("bounds", [](Object& object) { (*current)(object); }, reinterpret_cast<const uint8_t*>(bytes.data()),
                  bytes.size());
    current = nullptr;
}

Object* MadeObject(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_NE(nullptr, object);
    object->OnCreatedOrLoaded(kAwakeDefault);
    return object;
}

std::string StoredSkinnedMesh()
{
    Mesh* mesh = ObjectCast<Mesh>(MadeObject(ClassID_Mesh));
    mesh->SetName("bounded");
    std::vector<Vector3f> positions;
    std::vector<BoneInfluence> skin(37);
    for (int i = 0; i < 37; ++i)
    {
        positions.push_back(Vector3f(float(i), float(i % 5), 1.0f));
        skin[i].weight[0] = 1.0f;
        skin[i].boneIndex[0] = i % 3;
    }
    mesh->SetVertices(positions.data(), 37);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetIndicesFromInts(0, triangle, 3, kMeshTopologyTriangles);
    mesh->SetBoneWeights(skin.data(), 37);
    mesh->SetMeshCompression(1);
    std::string bytes = WriteStoredObjects({mesh});
    DeleteObject(mesh);
    return bytes;
}

std::string StoredClip()
{
    AnimationClip* clip = ObjectCast<AnimationClip>(MadeObject(ClassID_AnimationClip));
    const SourceValue source = SourceValue::parse(R"({"sampleRate": 24, "curves": [
        {"path": "arm", "property": "m_LocalPosition.y", "keys": [[0, 1, 0, 0], [2, 3, 0, 0]]},
        {"path": "arm", "property": "m_LocalScale.x", "keys": [[0, 1, 0, 0], [1, 2, 0, 0], [2, 1, 0, 0]]}]})");
    std::string problem;
    EXPECT_TRUE(ReadAnimationClipSource(source, *clip, problem)) << problem;
    clip->SetName("bounded");
    std::string bytes = WriteStoredObjects({clip});
    DeleteObject(clip);
    return bytes;
}

// The stored form of the first object of `classID` among a seed maker's files.
std::string StoredSeed(void (*make)(FuzzSeeds&, const FuzzObjectWriter&), int classID)
{
    FuzzSeeds seeds;
    make(seeds, [](const std::vector<Object*>& objects, bool) { return WriteStoredObjects(objects); });
    for (const std::string& seed : seeds.inputs)
    {
        if (StoredFieldPosition(seed, classID, "") != StoredFieldWalk::npos)
            return seed;
    }
    ADD_FAILURE() << "no seed holds class " << classID;
    return std::string();
}

// --- The table ------------------------------------------------------------------

struct Outcome
{
    bool nothingApplied = false;
    std::string what;   // what was left, for the failure message
    std::string report; // what a reader that answers instead of logging said
};

struct BoundsCase
{
    std::string name;
    const char* message; // a text of the reader's report
    std::function<Outcome()> run;
    std::function<void()> prepare = {}; // what the read needs first, outside its measure (may be empty)
};

std::ostream& operator<<(std::ostream& out, const BoundsCase& c) { return out << c.name; }

// The value read back into `T` from changed stored bytes.
template<class T>
Outcome ReadValue(const dynamic_array<uint8_t>& bytes, bool guided, const std::function<Outcome(const T&)>& judge)
{
    T value;
    T source;
    if (guided)
    {
        TypeTree tree;
        GenerateValueTree(source, tree);
        ReadGuided(value, tree, bytes, 0);
    }
    else
        ReadSequential(value, bytes, 0);
    return judge(value);
}

Outcome JudgeWords(const std::vector<uint32_t>& words)
{
    return {words.empty(), std::to_string(words.size()) + " words", std::string()};
}

Outcome JudgeNames(const std::vector<EngineString>& names)
{
    return {names.empty(), std::to_string(names.size()) + " names", std::string()};
}

// The claimed string and all after it read empty: no name is partly there.
Outcome JudgeNoNameRead(const std::vector<EngineString>& names)
{
    Outcome outcome = JudgeNames(names);
    outcome.nothingApplied = true;
    for (const EngineString& name : names)
        outcome.nothingApplied = outcome.nothingApplied && name.empty();
    return outcome;
}

Outcome JudgePacked(const PackedIntVector& vector)
{
    return {vector.m_NumItems == 0 && vector.m_Data.empty(),
            std::to_string(vector.m_NumItems) + " items in " + std::to_string(vector.m_Data.size()) + " bytes", std::string()};
}

dynamic_array<uint8_t> StoredWords()
{
    std::vector<uint32_t> words(64, 7u);
    return WriteSequential(words, 0);
}

dynamic_array<uint8_t> StoredNames()
{
    std::vector<EngineString> names = {EngineString("first"), EngineString("second"), EngineString("third")};
    return WriteSequential(names, 0);
}

dynamic_array<uint8_t> StoredPacked()
{
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 37; ++i)
        values.push_back(i % 31);
    PackedIntVector vector;
    vector.PackInts(values.data(), static_cast<uint32_t>(values.size()));
    return WriteSequential(vector, 0);
}

// Half a million one-word arrays in an array that claims `count` of them,
// written directly: their stored form takes 8 bytes each.
dynamic_array<uint8_t> StoredNestedWords(uint32_t count)
{
    const uint32_t stored = 500000;
    dynamic_array<uint8_t> bytes;
    bytes.resize_initialized(4 + size_t(stored) * 8, 0);
    memcpy(bytes.data(), &count, 4);
    for (uint32_t i = 0; i < stored; ++i)
    {
        const uint32_t one = 1;
        memcpy(bytes.data() + 4 + size_t(i) * 8, &one, 4);
        memcpy(bytes.data() + 8 + size_t(i) * 8, &i, 4);
    }
    return bytes;
}

Outcome JudgeNestedWords(const std::vector<std::vector<uint32_t>>& arrays)
{
    return {arrays.empty(), std::to_string(arrays.size()) + " arrays", std::string()};
}

// 150000 points (12 stored bytes each) in an array that claims `count` of them.
dynamic_array<uint8_t> StoredPoints(uint32_t count)
{
    std::vector<Vector3f> points(150000, Vector3f(1.0f, 2.0f, 3.0f));
    dynamic_array<uint8_t> bytes = WriteSequential(points, 0);
    memcpy(bytes.data(), &count, 4);
    return bytes;
}

Outcome JudgePoints(const std::vector<Vector3f>& points)
{
    return {points.empty(), std::to_string(points.size()) + " points", std::string()};
}

dynamic_array<uint8_t> Cut(dynamic_array<uint8_t> bytes, size_t keep)
{
    bytes.resize_uninitialized(keep);
    return bytes;
}

dynamic_array<uint8_t> WithWord(dynamic_array<uint8_t> bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

// --- Script fields ---------------------------------------------------------------

// The fields of the fuzz scripts' component as one stored value.
struct StoredScriptFields
{
    MonoBehaviour* behaviour;
    static const char* GetTypeString() { return "ScriptFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, behaviour->GetInstance(), behaviour->GetClass(), behaviour->GetScriptCache());
    }
};

// The slot of the component's managed field `name`.
char* ScriptFieldSlot(MonoBehaviour& behaviour, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(behaviour.GetClass(), name);
    EXPECT_NE(nullptr, field) << name;
    return field != nullptr ? reinterpret_cast<char*>(behaviour.GetInstance()) + ScriptingFieldGetOffset(field) : nullptr;
}

ScriptingArrayPtr ScriptArrayField(MonoBehaviour& behaviour, const char* name)
{
    ScriptingArrayPtr array = nullptr;
    if (char* slot = ScriptFieldSlot(behaviour, name))
        memcpy(&array, slot, sizeof(array));
    return array;
}

// The component's fields read from their stored form with the array field
// `name` (null before) claiming `count` elements, and `count` bytes more behind
// the fields: one byte for each element, fewer than any element stores.
Outcome ReadScriptArrayClaim(const char* name, uint32_t count)
{
    MonoBehaviour& behaviour = GetScriptFieldsFuzzComponent();
    if (char* slot = ScriptFieldSlot(behaviour, name))
        memset(slot, 0, sizeof(ScriptingArrayPtr));
    StoredScriptFields fields = {&behaviour};
    dynamic_array<uint8_t> bytes = WriteSequential(fields, 0);
    TypeTree tree;
    GenerateValueTree(fields, tree);
    const std::string stored(bytes.begin(), bytes.end());
    const uint64_t at = StoredFieldWalk(stored).Find(tree.Root(), 0, name);
    EXPECT_NE(StoredFieldWalk::npos, at) << name;
    if (at == StoredFieldWalk::npos)
        return Outcome();
    bytes = WithWord(bytes, static_cast<size_t>(at), count);
    bytes.resize_initialized(bytes.size() + count, 0);
    ReadSequential(fields, bytes, 0);
    ScriptingArrayPtr array = ScriptArrayField(behaviour, name);
    return {array == nullptr, std::to_string(array != nullptr ? GetScriptingArrayLength(array) : 0) + " elements",
            std::string()};
}

// The first loaded object of class T of a stored file (the one a case
// changed), judged by `judge`; nothing loaded is nothing applied.
template<class T>
Outcome LoadFirst(const std::string& bytes, const char* none, Outcome (*judge)(T&))
{
    Outcome outcome{true, none, std::string()};
    bool seen = false;
    LoadStoredObjects(bytes, [&](Object& object) {
        T* typed = ObjectCast<T>(&object);
        if (typed == nullptr || seen)
            return;
        seen = true;
        outcome = judge(*typed);
    });
    return outcome;
}

Outcome JudgeMesh(Mesh& mesh)
{
    const size_t skin = mesh.GetSharedMeshData().m_Skin.size();
    return {mesh.GetVertexCount() == 0 && mesh.GetTotalIndexCount() == 0 && skin == 0,
            std::to_string(mesh.GetVertexCount()) + " vertices, " + std::to_string(skin) + " skin entries", std::string()};
}

// A clip that loads is sampled as a player samples it: its memory and output
// are sized from its curve count.
Outcome JudgeClip(AnimationClip& clip)
{
    const trovel::ClipMuscleConstant* muscle = clip.GetRuntimeMuscleClip();
    if (muscle != nullptr && !muscle->m_Clip.IsNull())
    {
        trovel::memory::TrovelAllocator allocator(kMemAnimation);
        const trovel::Clip* curves = muscle->m_Clip.Get();
        const uint32_t count = trovel::GetClipCurveCount(curves);
        trovel::ClipMemory* memory = trovel::CreateClipMemory(curves, static_cast<int32_t>(count), allocator);
        trovel::ClipOutput* output = trovel::CreateClipOutput(count, allocator);
        trovel::DestroyClipOutput(output, allocator);
        trovel::DestroyClipMemory(memory, allocator);
    }
    return {muscle == nullptr, muscle == nullptr ? "a clip that plays nothing" : "a clip with a muscle clip", std::string()};
}

Outcome JudgeAvatar(Avatar& avatar)
{
    return {!avatar.IsValid(), avatar.IsValid() ? "an avatar with a blob" : "an empty avatar", std::string()};
}

Outcome JudgeController(AnimatorController& controller)
{
    const bool empty = controller.GetControllerConstant() == nullptr;
    return {empty, empty ? "a controller that plays nothing" : "a controller with a blob", std::string()};
}

Outcome LoadMesh(const std::string& bytes) { return LoadFirst<Mesh>(bytes, "no mesh loaded", JudgeMesh); }
Outcome LoadClip(const std::string& bytes) { return LoadFirst<AnimationClip>(bytes, "no clip loaded", JudgeClip); }
Outcome LoadAvatar(const std::string& bytes) { return LoadFirst<Avatar>(bytes, "no avatar loaded", JudgeAvatar); }
Outcome LoadController(const std::string& bytes)
{
    return LoadFirst<AnimatorController>(bytes, "no controller loaded", JudgeController);
}

std::string WithStoredWord(std::string bytes, int classID, const char* path, uint32_t value)
{
    const uint64_t at = StoredFieldPosition(bytes, classID, path);
    EXPECT_NE(StoredFieldWalk::npos, at) << path << " among\n" << StoredTreePaths(bytes, classID);
    if (at != StoredFieldWalk::npos)
        PutU32(bytes, static_cast<size_t>(at), value);
    return bytes;
}

// The first object of `classID` cut inside its field at `path`: its entry in
// the object table (start and size, little-endian, the start relative to the
// data offset, the header's fourth big-endian word) ends two bytes into the
// field. The file keeps its length; the object's data is what is truncated.
std::string CutObjectAtStoredField(std::string bytes, int classID, const char* path)
{
    uint32_t size = 0;
    const uint64_t at = StoredFieldPosition(bytes, classID, path);
    const uint64_t start = StoredFieldPosition(bytes, classID, "", &size);
    EXPECT_NE(StoredFieldWalk::npos, at) << path << " among\n" << StoredTreePaths(bytes, classID);
    if (at == StoredFieldWalk::npos)
        return bytes;
    uint32_t dataOffset = 0;
    for (int i = 0; i < 4; ++i)
        dataOffset = dataOffset << 8 | static_cast<uint8_t>(bytes[12 + i]);
    const uint32_t relativeStart = static_cast<uint32_t>(start - dataOffset);
    for (size_t i = 16; i + 8 <= dataOffset; i += 4)
    {
        if (GetU32(bytes, i) == relativeStart && GetU32(bytes, i + 4) == size)
        {
            PutU32(bytes, i + 4, static_cast<uint32_t>(at + 2 - start));
            return bytes;
        }
    }
    ADD_FAILURE() << "no object table entry starts at " << relativeStart;
    return bytes;
}

Outcome OpenArchive(const std::string& bytes)
{
    const std::string folder = MakeTestTempFolder("orvix-bounds-");
    const std::string path = folder + "/archive";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    ArchiveReader reader;
    const bool opened = reader.Open(path.c_str());
    Outcome outcome;
    outcome.nothingApplied = !opened && reader.GetNodes().empty() && reader.GetBlockCount() == 0;
    outcome.what = std::to_string(reader.GetNodes().size()) + " nodes";
    outcome.report = reader.GetOpenError();
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
    return outcome;
}

Archive5 ThreeNodeArchive()
{
    Archive5 archive;
    archive.nodes = {{"CAB-one", 0, 100, 4}, {"CAB-two", 100, 200, 0}, {"CAB-three", 300, 50, 0}};
    archive.SetStoredData(Pattern(350, 3), 128);
    return archive;
}

// Where an archive's node count lies: behind its header and the data offset.
size_t ArchiveNodeCountPosition(const Archive5& archive)
{
    Archive5 empty = archive;
    empty.nodes.clear();
    empty.blockStarts.clear();
    empty.blocks.clear();
    empty.stored.clear();
    return empty.Build().size() - 8;
}

Outcome ParseStream(const std::string& bytes)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(bytes.data());
    WebStreamHeader header;
    Outcome outcome;
    const WebStreamHeaderResult result = ParseWebStreamHeader(start, start + bytes.size(), header);
    if (result != kWebStreamHeaderParsed)
    {
        outcome.nothingApplied = !header.parsed && header.levels.empty();
        outcome.what = std::to_string(header.levels.size()) + " levels";
        outcome.report = result == kWebStreamHeaderInvalid ? "kWebStreamHeaderInvalid" : "kWebStreamHeaderNeedsMoreData";
        return outcome;
    }
    outcome.what = "a parsed header";
    return outcome;
}

OldForm TwoFileStream()
{
    OldForm form;
    form.SetFiles({{"CAB-alpha", Pattern(300, 5)}, {"CAB-beta", Pattern(120, 6)}});
    return form;
}

Outcome OpenBundle(const std::string& bytes)
{
    AssetBundle* bundle = AssetBundleScriptInterface::CreateFromMemoryImmediate(bytes.data(), bytes.size());
    Outcome outcome;
    outcome.nothingApplied = bundle == nullptr;
    outcome.what = bundle == nullptr ? "no bundle" : "an opened bundle";
    if (bundle != nullptr)
    {
        EXPECT_TRUE(bundle->Unload(true));
    }
    return outcome;
}

// A stored bundle container of the bundle target's seeds: the first
// "OrvixRaw" one, without the target's mode byte.
std::string StoredBundle()
{
    for (int n = 0; n < 16; ++n)
    {
        char name[24];
        snprintf(name, sizeof(name), "/seed-%02d", n);
        const std::string seed = ReadDiskBytes(std::string(ORVIX_FUZZ_CORPUS_DIR) + "/bundle" + name);
        if (seed.size() > 9 && seed.compare(1, 8, "OrvixRaw") == 0)
            return seed.substr(1);
    }
    ADD_FAILURE() << "no stored bundle among the bundle seeds";
    return std::string();
}

// The position of a stored container's directory count: its header size,
// from the signature.
size_t StreamDirectoryPosition(const std::string& bytes)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(bytes.data());
    WebStreamHeader header;
    EXPECT_EQ(kWebStreamHeaderParsed, ParseWebStreamHeader(start, start + bytes.size(), header));
    return header.headerSize;
}

// A tree in its stored (blob) form, changed, read back as a file's type table reads it.
Outcome ReadChangedTypeTree(const std::function<dynamic_array<uint8_t>(const dynamic_array<uint8_t>&)>& change)
{
    TypeTree source;
    std::vector<EngineString> names;
    GenerateValueTree(names, source);
    dynamic_array<uint8_t> stored;
    WriteTypeTreeBlob(source, stored, false);
    const dynamic_array<uint8_t> blob = change(stored);
    TypeTree tree;
    const uint8_t* cursor = blob.data();
    const bool read = ReadTypeTree(tree, cursor, blob.data() + blob.size(), 17, false);
    return Outcome{!read, std::to_string(tree.GetNodeCount()) + " nodes", std::string()};
}

// The stored skinned mesh with one packed vector claiming `items` items of bit size 0.
std::string MeshWithZeroBitClaim(const char* vector, uint32_t items)
{
    const std::string path = std::string("m_CompressedMesh.") + vector;
    std::string bytes = WithStoredWord(StoredSkinnedMesh(), ClassID_Mesh, (path + ".m_NumItems").c_str(), items);
    const uint64_t bitSize = StoredFieldPosition(bytes, ClassID_Mesh, (path + ".m_BitSize").c_str());
    EXPECT_NE(StoredFieldWalk::npos, bitSize);
    if (bitSize != StoredFieldWalk::npos)
        bytes[static_cast<size_t>(bitSize)] = 0;
    return bytes;
}

std::vector<BoundsCase> Cases()
{
    std::vector<BoundsCase> cases;
    const char* corrupted = "is corrupted";
    // Serialized objects and their arrays, through both transfer readers.
    for (bool guided : {false, true})
    {
        const std::string reader = guided ? "type-tree reader" : "sequential reader";
        cases.push_back({"word array, truncated, " + reader, corrupted, [guided] {
                             const dynamic_array<uint8_t> bytes = StoredWords();
                             return ReadValue<std::vector<uint32_t>>(Cut(bytes, bytes.size() / 2), guided, JudgeWords);
                         }});
        cases.push_back({"word array, count inflated, " + reader, corrupted, [guided] {
                             return ReadValue<std::vector<uint32_t>>(WithWord(StoredWords(), 0, kHugeCount), guided, JudgeWords);
                         }});
        cases.push_back({"string array, truncated, " + reader, corrupted, [guided] {
                             const dynamic_array<uint8_t> bytes = StoredNames();
                             return ReadValue<std::vector<EngineString>>(Cut(bytes, 6), guided, JudgeNames);
                         }});
        cases.push_back({"string array, count inflated, " + reader, corrupted, [guided] {
                             return ReadValue<std::vector<EngineString>>(WithWord(StoredNames(), 0, kHugeCount), guided, JudgeNames);
                         }});
        // A string's own length inside the array.
        cases.push_back({"string array, length inflated, " + reader, corrupted, [guided] {
                             return ReadValue<std::vector<EngineString>>(WithWord(StoredNames(), 4, kHugeCount), guided,
                                                                        JudgeNoNameRead);
                         }});
        // Packed bit vectors: a count whose bits are not there, and one of
        // bit size 0 (no bytes at all) past the stated limit.
        cases.push_back({"packed vector, truncated, " + reader, corrupted, [guided] {
                             const dynamic_array<uint8_t> bytes = StoredPacked();
                             return ReadValue<PackedIntVector>(Cut(bytes, 12), guided, JudgePacked);
                         }});
        cases.push_back({"packed vector, count inflated, " + reader, corrupted, [guided] {
                             return ReadValue<PackedIntVector>(WithWord(StoredPacked(), 0, kHugeCount), guided, JudgePacked);
                         }});
        cases.push_back({"packed vector, zero-bit count inflated, " + reader, corrupted, [guided] {
                             dynamic_array<uint8_t> bytes = StoredPacked();
                             const uint32_t dataBytes = GetU32(std::string(bytes.begin(), bytes.end()), 4);
                             bytes = WithWord(bytes, 0, kHugeCount);
                             bytes[8 + ((dataBytes + 3) & ~3u)] = 0; // m_BitSize
                             return ReadValue<PackedIntVector>(bytes, guided, JudgePacked);
                         }});
    }
    // Arrays of arrays and of structures: each element takes at least its
    // own count or its fixed fields, so a count of elements of 24 or 12
    // bytes in memory is held to a quarter or a twelfth of the bytes behind
    // it, not to all of them.
    for (bool guided : {false, true})
    {
        const std::string reader = guided ? "type-tree reader" : "sequential reader";
        cases.push_back({"nested array, count inflated, " + reader, corrupted, [guided] {
                             return ReadValue<std::vector<std::vector<uint32_t>>>(StoredNestedWords(4000000u), guided,
                                                                                  JudgeNestedWords);
                         }});
        cases.push_back({"point array, count inflated, " + reader, corrupted, [guided] {
                             return ReadValue<std::vector<Vector3f>>(StoredPoints(1500000u), guided, JudgePoints);
                         }});
    }
    // Type trees as a serialized file stores them.
    cases.push_back({"type tree, node count inflated", "Header is invalid", [] {
                         return ReadChangedTypeTree([](const dynamic_array<uint8_t>& blob) { return WithWord(blob, 0, kHugeCount); });
                     }});
    cases.push_back({"type tree, string size inflated", "Header is invalid", [] {
                         return ReadChangedTypeTree([](const dynamic_array<uint8_t>& blob) { return WithWord(blob, 4, kHugeCount); });
                     }});
    cases.push_back({"type tree, truncated", "Header is invalid", [] {
                         return ReadChangedTypeTree([](const dynamic_array<uint8_t>& blob) { return Cut(blob, blob.size() - 5); });
                     }});
    // A serialized file shorter than it says.
    cases.push_back({"serialized file, truncated", "the file is larger than its stream", [] {
                         const std::string bytes = StoredSkinnedMesh();
                         return LoadMesh(bytes.substr(0, bytes.size() - 40));
                     }});
    // Compressed meshes: the skin stream's weights claimed by the hundred
    // million, with their bits missing or with bit size 0.
    cases.push_back({"compressed mesh, truncated", "its data claims more than the file holds", [] {
                         return LoadMesh(CutObjectAtStoredField(StoredSkinnedMesh(), ClassID_Mesh, "m_CompressedMesh.m_Weights.m_Data"));
                     }});
    cases.push_back({"compressed mesh, weight count inflated", "its data claims more than the file holds", [] {
                         return LoadMesh(WithStoredWord(StoredSkinnedMesh(), ClassID_Mesh, "m_CompressedMesh.m_Weights.m_NumItems",
                                                        300000000u));
                     }});
    cases.push_back({"compressed mesh, zero-bit weight count inflated", "Corrupt compressed mesh", [] {
                         return LoadMesh(MeshWithZeroBitClaim("m_Weights", 1000000u));
                     }});
    cases.push_back({"compressed mesh, zero-bit weight count past the vector limit", "its data claims more than the file holds", [] {
                         return LoadMesh(MeshWithZeroBitClaim("m_Weights", 300000000u));
                     }});
    cases.push_back({"compressed mesh, zero-bit vertex count inflated", "Corrupt compressed mesh", [] {
                         return LoadMesh(MeshWithZeroBitClaim("m_Vertices", 3000000u));
                     }});
    // Clips and their curves: streamed curves take no bytes of their own.
    cases.push_back({"clip, truncated", "its data claims more than the file holds", [] {
                         return LoadClip(CutObjectAtStoredField(StoredClip(), ClassID_AnimationClip,
                                                                "m_MuscleClip.m_Clip.data.m_StreamedClip.data"));
                     }});
    cases.push_back({"clip, streamed curve count inflated", "more curves than a clip may have", [] {
                         return LoadClip(WithStoredWord(StoredClip(), ClassID_AnimationClip,
                                                        "m_MuscleClip.m_Clip.data.m_StreamedClip.curveCount", 40000000u));
                     }});
    cases.push_back({"clip, key stream size inflated", "its data claims more than the file holds", [] {
                         return LoadClip(WithStoredWord(StoredClip(), ClassID_AnimationClip,
                                                        "m_MuscleClip.m_Clip.data.m_StreamedClip.data", kHugeCount));
                     }});
    // Controllers and avatars: blobs whose size and arrays are claimed.
    cases.push_back({"avatar, blob size inflated and truncated", "the avatar blob is invalid", [] {
                         std::string bytes = WithStoredWord(StoredSeed(MakeAvatarFuzzSeeds, ClassID_Avatar), ClassID_Avatar,
                                                            "m_AvatarSize", 0xFFFFFFF0u);
                         return LoadAvatar(CutObjectAtStoredField(bytes, ClassID_Avatar, "m_Avatar.m_AvatarSkeleton.data.m_ID"));
                     }});
    cases.push_back({"avatar, skeleton count inflated", "the avatar blob is invalid", [] {
                         return LoadAvatar(WithStoredWord(StoredSeed(MakeAvatarFuzzSeeds, ClassID_Avatar), ClassID_Avatar,
                                                          "m_Avatar.m_AvatarSkeleton.data.m_Node", kHugeCount));
                     }});
    cases.push_back({"controller, blob size inflated and truncated", "the controller blob is invalid", [] {
                         std::string bytes = WithStoredWord(StoredSeed(MakeControllerFuzzSeeds, ClassID_AnimatorController),
                                                            ClassID_AnimatorController, "m_ControllerSize", 0xFFFFFFF0u);
                         return LoadController(CutObjectAtStoredField(bytes, ClassID_AnimatorController, "m_Controller.m_LayerArray"));
                     }});
    cases.push_back({"controller, layer count inflated", "the controller blob is invalid", [] {
                         return LoadController(WithStoredWord(StoredSeed(MakeControllerFuzzSeeds, ClassID_AnimatorController),
                                                              ClassID_AnimatorController, "m_Controller.m_LayerArray", kHugeCount));
                     }});
    // Archives and web streams.
    cases.push_back({"archive, truncated", "past the end of the file", [] {
                         const Archive5 archive = ThreeNodeArchive();
                         return OpenArchive(archive.Build().substr(0, ArchiveNodeCountPosition(archive) + 30));
                     }});
    cases.push_back({"archive, node count inflated", "past the end of the file", [] {
                         const Archive5 archive = ThreeNodeArchive();
                         std::string bytes = archive.Build();
                         PutU32BigEndian(bytes, ArchiveNodeCountPosition(archive), kHugeCount);
                         return OpenArchive(bytes);
                     }});
    cases.push_back({"web stream, truncated", "kWebStreamHeaderNeedsMoreData", [] {
                         const std::string header = TwoFileStream().Header();
                         return ParseStream(header.substr(0, header.size() - 6));
                     }});
    cases.push_back({"web stream, level count inflated", "kWebStreamHeaderInvalid", [] {
                         OldForm form = TwoFileStream();
                         std::string bytes = form.Build();
                         const std::string header = form.Header();
                         // The level count stands before the levels' pairs and the two closing words.
                         PutU32BigEndian(bytes, header.size() - 8 - 8 * form.levels.size() - 4, kHugeCount);
                         return ParseStream(bytes);
                     }});
    // The directory is read by the stream a bundle opens from memory.
    cases.push_back({"web stream, directory count inflated", "Can't read Directory", [] {
                         std::string bytes = StoredBundle();
                         PutU32BigEndian(bytes, StreamDirectoryPosition(bytes), kHugeCount);
                         return OpenBundle(bytes);
                     }});
    // Bundles: the container of a stored bundle.
    cases.push_back({"bundle, truncated", "Bad file length", [] {
                         const std::string bytes = StoredBundle();
                         return OpenBundle(bytes.substr(0, bytes.size() * 2 / 3));
                     }});
    cases.push_back({"bundle, asset table count inflated", "is corrupted", [] {
                         std::string bytes = StoredBundle();
                         const size_t directory = StreamDirectoryPosition(bytes);
                         const std::string plain = bytes.substr(directory);
                         std::vector<StreamDirectoryEntry> entries;
                         const uint8_t* start = reinterpret_cast<const uint8_t*>(plain.data());
                         EXPECT_EQ(kStreamDirectoryParsed, ParseStreamDirectory(start, start + plain.size(), entries));
                         if (entries.empty())
                             return Outcome();
                         const std::string inner = WithStoredWord(plain.substr(entries[0].offset, entries[0].size),
                                                                  ClassID_AssetBundle, "m_Container", kHugeCount);
                         bytes.replace(directory + entries[0].offset, inner.size(), inner);
                         return OpenBundle(bytes);
                     }});
    return cases;
}

// A refused claim: reported with the case's message, the heap's growth under
// the limit, nothing applied.
void ExpectRefusedClaim(const BoundsCase& c)
{
    if (c.prepare)
        c.prepare();
    CapturedMessages messages;
    const HeapGrowthProbe probe;
    const Outcome outcome = c.run();
    const size_t growth = probe.Bound();
    std::string reported = outcome.report + "\n";
    for (const std::string& message : messages.All())
        reported += message + "\n";
    EXPECT_NE(std::string::npos, reported.find(c.message)) << "expected a report with \"" << c.message << "\", got:\n" << reported;
    EXPECT_FALSE(messages.Contains("Could not allocate memory")) << reported;
    EXPECT_LT(growth, kHeapGrowthLimit) << "memory grew by up to " << growth << " bytes";
    EXPECT_TRUE(outcome.nothingApplied) << "left " << outcome.what;
}

std::string CaseName(const ::testing::TestParamInfo<BoundsCase>& info)
{
    std::string name;
    for (char ch : info.param.name)
        name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

class ReaderBounds : public ::testing::TestWithParam<BoundsCase>
{
protected:
    static void SetUpTestSuite()
    {
        StartFuzzEngine();
        SilenceFuzzConsole();
    }
};

TEST_P(ReaderBounds, ARefusedClaimAllocatesLittleAndLeavesNothingHalfApplied)
{
    ExpectRefusedClaim(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Formats, ReaderBounds, ::testing::ValuesIn(Cases()), CaseName);

// A script's arrays of nested classes and structs, read by the player's
// scripting runtime (which does not start in a process where the engine of
// the table above runs): each element stores at least its type tree's fixed
// fields (24 and 4 bytes here), so a count that one byte per element would
// fit is still refused. Made, the class elements would take some hundred
// bytes each.
std::vector<BoundsCase> ScriptCases()
{
    const auto startScripts = [] { GetScriptFieldsFuzzComponent(); };
    return {{"class array, count inflated, sequential reader", "is corrupted",
             [] { return ReadScriptArrayClaim("entries", 1u << 20); }, startScripts},
            {"struct array, count inflated, sequential reader", "is corrupted",
             [] { return ReadScriptArrayClaim("steps", 1u << 20); }, startScripts}};
}

class ScriptFieldBounds : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(ScriptFieldBounds, ARefusedClaimAllocatesLittleAndLeavesNothingHalfApplied)
{
    ExpectRefusedClaim(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Arrays, ScriptFieldBounds, ::testing::ValuesIn(ScriptCases()), CaseName);
}
}
