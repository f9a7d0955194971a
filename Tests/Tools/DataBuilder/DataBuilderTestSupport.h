#pragma once
// Small projects written into a temporary folder for the data builder, and a
// player's view of what it wrote.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace data_builder_test_support
{
typedef std::vector<uint8_t> Bytes;

inline Bytes ReadFileBytes(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        return Bytes();
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void EnsureBuilderReady()
{
    InitializeDataBuilderEngine();
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
}

// <temp>/Assets with the sources a test writes, <temp>/Data for the build.
class SourceProject
{
public:
    SourceProject()
    {
        m_Root = MakeTestTempFolder("orvix_sources_");
        std::filesystem::create_directories(Assets());
    }
    ~SourceProject()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    std::string Root() const { return m_Root; }
    std::string Assets() const { return m_Root + "/Assets"; }
    std::string Data() const { return m_Root + "/Data"; }

    void Write(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file = std::filesystem::path(Assets()) / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void Write(const std::map<std::string, std::string>& files)
    {
        for (const std::pair<const std::string, std::string>& file : files)
            Write(file.first, file.second);
    }

    bool Build(EngineString& error, DataBuilderOptions options = DataBuilderOptions(), DataBuilderReport* report = nullptr)
    {
        EnsureBuilderReady();
        options.assetsFolder = Assets().c_str();
        return BuildPlayerData(Data().c_str(), options, report, error);
    }
    Bytes ReadData(const std::string& name) const { return ReadFileBytes(Data() + "/" + name); }

private:
    std::string m_Root;
};

// What the player reads: a fresh persistent manager over the data folder,
// installed as the object model's while the view lives. Everything it loaded
// goes with it.
class DataView
{
public:
    explicit DataView(const std::string& data)
    {
        for (const char* name : {"mainData", "resources.assets"})
            m_Manager.SetPathRedirect(name, (data + "/" + name).c_str());
        m_Manager.SetPathRedirect("library/orvix default resources", (data + "/orvix default resources").c_str());
        for (int k = 0; k < 8; ++k)
        {
            const std::string shared = "sharedassets" + std::to_string(k) + ".assets";
            const std::string level = "level" + std::to_string(k);
            m_Manager.SetPathRedirect(shared.c_str(), (data + "/" + shared).c_str());
            m_Manager.SetPathRedirect(level.c_str(), (data + "/" + level).c_str());
        }
        SetPersistentManagerServices(&m_Manager);
    }
    ~DataView()
    {
        // By instance ID: destroying a root (or a game object) frees its
        // children and components, which may come later in the list.
        dynamic_array<int> gameObjects(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID_GameObject, &gameObjects, false);
        for (int instanceID : gameObjects)
        {
            Orvix::GameObject* go = static_cast<Orvix::GameObject*>(Object::IDToPointer(instanceID));
            if (go != nullptr && go->IsPersistent() && go->GetTransformComponent() != nullptr &&
                go->GetTransformComponent()->GetParent() == nullptr)
                DestroyObjectWithChecks(go);
        }
        for (int index = 0; index < kManagerCount; ++index)
            SetManagerInContext(index, nullptr);
        dynamic_array<int> loaded(kMemTempAlloc);
        Object::FindAllDerivedObjects(0, &loaded, false);
        for (int instanceID : loaded)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && object->IsPersistent())
                DestroySingleObject(object);
        }
        SetPersistentManagerServices(GetPersistentManagerPtr());
    }

    PathNamePersistentManager& Manager() { return m_Manager; }

    // (path ID, class ID) of every stored object, in file order.
    std::vector<std::pair<int64_t, int> > List(const char* name)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int> classIDs(kMemTempAlloc);
        m_Manager.ListFileObjects(name, pathIDs, classIDs);
        std::vector<std::pair<int64_t, int> > out;
        for (size_t i = 0; i < pathIDs.size() && i < classIDs.size(); ++i)
            out.push_back(std::make_pair(pathIDs[i], classIDs[i]));
        return out;
    }
    Object* Read(const char* name, int64_t pathID) { return m_Manager.ReadFileObject(name, pathID); }
    // The first stored object of that class in the file; null when there is none.
    Object* ReadFirst(const char* name, int classID)
    {
        for (const std::pair<int64_t, int>& entry : List(name))
            if (entry.second == classID)
                return Read(name, entry.first);
        return nullptr;
    }
    // The stored identity of a loaded object: (file path name, path ID).
    std::pair<std::string, int64_t> IdentityOf(int instanceID)
    {
        SerializedIdentifier identifier;
        if (!m_Manager.IdentifierOf(instanceID, identifier))
            return std::make_pair(std::string(), int64_t(0));
        return std::make_pair(std::string(m_Manager.FileIndexToPath(identifier.fileIndex).c_str()), identifier.pathID);
    }

private:
    PathNamePersistentManager m_Manager;
};

// build/ of this build: the suites run as build/Tests/<suite>.
inline std::filesystem::path BuildFolder()
{
    return TestBuildFolder();
}

inline std::filesystem::path BuilderProgram()
{
    return BuildFolder() / "Tools" / "orvix-databuilder";
}

struct ProgramResult
{
    int exitCode = -1;
    std::string output; // standard output and error
};

// Runs the builder program from `folder` with `arguments`.
inline ProgramResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments)
{
    ProgramLaunch launch;
    launch.arguments.push_back(BuilderProgram().string());
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.folder = folder;
    launch.errorsToOutput = true;
    const ChildResult run = ::RunProgram(launch);
    ProgramResult result;
    result.exitCode = run.exitCode;
    result.output = run.output;
    return result;
}

// A 16-bit PCM RIFF/WAVE image of a sine, the same on every channel.
inline std::string SineWav(int channels, int rate, int frames, double frequency = 440.0, double amplitude = 0.5)
{
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string data;
    for (int i = 0; i < frames; ++i)
    {
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c)
            put(data, static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFFFu, 2);
    }
    std::string out = "RIFF";
    put(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(channels), 2);
    put(out, static_cast<uint32_t>(rate), 4);
    put(out, static_cast<uint32_t>(rate * channels * 2), 4);
    put(out, static_cast<uint32_t>(channels * 2), 2);
    put(out, 16, 2);
    out += "data";
    put(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

// The smallest project: one empty level.
// The GI fixture's room mesh (its "Floor" among them) and a game object
// drawing the floor, for scenes that need one real mesh renderer.
inline std::string GIRoomMeshText()
{
    const Bytes bytes = ReadFileBytes(std::string(ORVIX_GI_ASSETS) + "/Meshes/Room.gltf");
    return std::string(bytes.begin(), bytes.end());
}
inline const char* GIFloorObjectSource()
{
    return R"({"name": "Floor", "components": [
        {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Meshes/Room.gltf", "ref": "Floor"}}},
        {"class": "MeshRenderer"}]})";
}

inline const char* MinimalProjectSettings()
{
    return "{\"levels\": [\"Scenes/Main.scene.json\"]}";
}
}
