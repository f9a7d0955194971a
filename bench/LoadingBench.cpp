// Loading serialized files into objects beside memcpy of the same number of
// bytes: a file of about 50 MB of game objects with their Transforms (a
// hierarchy four children wide) and a file of about 50 MB of raw float
// arrays (50 assets of 1 MB). Each step opens the file, reads every object
// and integrates it (registration and awake), as a level load does; the
// objects are deleted and the file unloaded outside the timing. The table at
// the end prints the ratios; objects per second are in items_per_second.
// ORVIX_BENCH_FILE_MB sets another file size.
//
//   taskset -c 2-5 orvix_bench_loading --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "bench/EngineSetup.h"
#include "bench/PeerTable.h"

namespace
{
// ORVIX_BENCH_FILE_MB picks another size (profiling under valgrind wants a small one).
size_t TargetFileBytes()
{
    const char* megabytes = getenv("ORVIX_BENCH_FILE_MB");
    const long value = megabytes != nullptr ? atol(megabytes) : 0;
    return size_t(value > 0 ? value : 50) << 20;
}
const size_t kArrayAssetBytes = 1u << 20;
const size_t kFloatsPerAsset = kArrayAssetBytes / sizeof(float);
const int kChildrenPerNode = 4;

// An asset holding one float array, registered in place of TextAsset (whose
// engine class is a stand-in here).
class RawArrayAsset : public NamedObject
{
public:
    explicit RawArrayAsset(MemLabelIdentifier label) : NamedObject(label), m_Data(label) {}
    int GetClassIDVirtual() const override { return ClassID_TextAsset; }

    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<float> m_Data;
};

template<class TransferFunction>
void RawArrayAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
}

IMPLEMENT_OBJECT_SERIALIZE(RawArrayAsset)

Object* RawArrayAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<RawArrayAsset>(label);
}

void RegisterClass_RawArrayAsset()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_TextAsset, ClassID_NamedObject, "TextAsset", sizeof(RawArrayAsset),
                          RawArrayAssetFactory, false, false);
}

PathNamePersistentManager* s_Manager = nullptr;
std::string s_Directory;
std::string s_ObjectsPath;
std::string s_ArraysPath;
size_t s_ObjectsFileBytes = 0;
size_t s_ArraysFileBytes = 0;
size_t s_ObjectsInFile = 0;

size_t FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

void WriteAndForget(const std::string& path, const std::vector<Object*>& objects)
{
    if (!s_Manager->WriteFile(path.c_str(), objects.data(), objects.size(), SerializedFileWriterOptions()))
    {
        fprintf(stderr, "could not write %s\n", path.c_str());
        exit(1);
    }
    for (Object* object : objects)
        s_Manager->DetachObject(object->GetInstanceID(), false);
    s_Manager->UnloadFile(path.c_str(), true);
    s_Manager->ForgetFileInstanceIDs(path.c_str());
}

// Game objects named "Node_<index>" with Transforms, in batches whose size is
// chosen from a first small file so the whole comes to about 50 MB.
void WriteObjectsFile()
{
    auto build = [](int count, std::vector<Object*>& objects) {
        std::vector<Transform*> transforms;
        char name[32];
        for (int i = 0; i < count; ++i)
        {
            snprintf(name, sizeof(name), "Node_%06d", i);
            Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", nullptr);
            Transform& t = go->GetTransform();
            if (i > 0)
                t.SetParent(transforms[(i - 1) / kChildrenPerNode], kLocalPositionStays);
            t.SetLocalPosition(Vector3f(1.0f + float(i % 3), 0.5f, 0.1f * float(i % 5)));
            transforms.push_back(&t);
            objects.push_back(go);
            objects.push_back(&t);
        }
    };
    std::vector<Object*> probe;
    build(1000, probe);
    const std::string probePath = s_Directory + "/probe.sfile";
    WriteAndForget(probePath, probe);
    const size_t perGameObject = FileSize(probePath) / 1000;
    const int count = int(TargetFileBytes() / (perGameObject ? perGameObject : 1));

    std::vector<Object*> objects;
    build(count, objects);
    WriteAndForget(s_ObjectsPath, objects);
    s_ObjectsFileBytes = FileSize(s_ObjectsPath);
    s_ObjectsInFile = objects.size();
    // The run-time originals stay alive (detached from the file): deleting a
    // live hierarchy object by object is not what this measures.
}

void WriteArraysFile()
{
    std::vector<Object*> objects;
    const int assets = int(TargetFileBytes() / kArrayAssetBytes);
    for (int i = 0; i < assets; ++i)
    {
        RawArrayAsset* asset = NewObjectWithLabel<RawArrayAsset>(kMemBaseObject);
        Object::AssignNewInstanceID(asset);
        asset->m_Data.resize_initialized(kFloatsPerAsset, float(i));
        objects.push_back(asset);
    }
    WriteAndForget(s_ArraysPath, objects);
    s_ArraysFileBytes = FileSize(s_ArraysPath);
    for (Object* object : objects)
        DeleteObject(object);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Opens, reads and integrates the whole file; then (untimed) deletes what
// it loaded and unloads the file so the next step starts from disk again.
void LoadFile(benchmark::State& state, const std::string* path, const size_t* bytes)
{
    double readSeconds = 0.0, integrateSeconds = 0.0;
    size_t objects = 0;
    for (auto _ : state)
    {
        dynamic_array<int> ids;
        const auto start = std::chrono::steady_clock::now();
        if (!s_Manager->LoadFileObjects(path->c_str(), nullptr, ids, -1, false, nullptr))
        {
            state.SkipWithError("the file did not load");
            break;
        }
        const auto read = std::chrono::steady_clock::now();
        s_Manager->IntegrateQueuedObjects();
        const auto integrated = std::chrono::steady_clock::now();
        readSeconds += Seconds(start, read);
        integrateSeconds += Seconds(read, integrated);
        objects += ids.size();

        state.PauseTiming();
        for (int id : ids)
            DeleteObject(Object::IDToPointer(id));
        s_Manager->UnloadFile(path->c_str(), true);
        s_Manager->ForgetFileInstanceIDs(path->c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(objects));
    state.SetBytesProcessed(int64_t(state.iterations() * *bytes));
    state.counters["read_ms"] = benchmark::Counter(readSeconds * 1e3 / double(state.iterations()));
    state.counters["integrate_ms"] = benchmark::Counter(integrateSeconds * 1e3 / double(state.iterations()));
}

void Memcpy(benchmark::State& state, const size_t* bytes)
{
    std::vector<char> source(*bytes, 1), destination(*bytes, 0);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), *bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * *bytes));
}
}

int main(int argc, char** argv)
{
    // The scripting bridge registers the engine's TextAsset: the stand-in replaces it afterwards.
    StartEngineForScenes([]() { OverrideRegisterClassFunction(ClassID_TextAsset, &RegisterClass_RawArrayAsset); });
    char pattern[] = "/tmp/orvix_bench_loading_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Directory = pattern;
    s_ObjectsPath = s_Directory + "/objects.sfile";
    s_ArraysPath = s_Directory + "/arrays.sfile";
    s_Manager = new PathNamePersistentManager();
    SetPersistentManagerServices(s_Manager);

    WriteObjectsFile();
    WriteArraysFile();
    printf("objects file: %zu bytes, %zu objects; arrays file: %zu bytes\n", s_ObjectsFileBytes, s_ObjectsInFile,
           s_ArraysFileBytes);

    benchmark::RegisterBenchmark("Objects/Memcpy", Memcpy, &s_ObjectsFileBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Objects/Engine/Load", LoadFile, &s_ObjectsPath, &s_ObjectsFileBytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("RawArrays/Memcpy", Memcpy, &s_ArraysFileBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawArrays/Engine/Load", LoadFile, &s_ArraysPath, &s_ArraysFileBytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    PeerTable::Add("game objects and Transforms, ~50 MB", "Objects/Engine/Load/real_time", "Objects/Memcpy");
    PeerTable::Add("raw float arrays, ~50 MB", "RawArrays/Engine/Load/real_time", "RawArrays/Memcpy", 2.0);
    PeerTable::Run(argc, argv);

    SetPersistentManagerServices(nullptr);
    std::error_code error;
    std::filesystem::remove_all(s_Directory, error);
    if (error)
        fprintf(stderr, "could not remove %s: %s\n", s_Directory.c_str(), error.message().c_str());
    return 0;
}
