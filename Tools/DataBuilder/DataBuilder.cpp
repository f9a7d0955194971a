#include "Tools/DataBuilder/DataBuilder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Session/BuildSession.h"

namespace fs = std::filesystem;

const char* const kDataBuilderMainDataName = "mainData";
const char* const kDataBuilderSharedAssetsName = "sharedassets0.assets";
const char* const kDataBuilderResourcesName = "resources.assets";
const char* const kDataBuilderDefaultResourcesName = "orvix default resources";
#ifdef ORVIX_DATABUILDER_ASSETS
const char* const kDataBuilderDefaultAssetsFolder = ORVIX_DATABUILDER_ASSETS;
#else
const char* const kDataBuilderDefaultAssetsFolder = "Assets";
#endif

namespace
{
bool g_EngineInitialized = false;

// Whether a name in the data folder is one the builder writes: a later build
// replaces or removes it, nothing else there is touched.
bool IsBuilderFileName(const std::string& written)
{
    // The resource file beside a data file (its clips' sound data).
    const std::string suffix = ".resS";
    const bool image = written.size() > suffix.size() && written.compare(written.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string name = image ? written.substr(0, written.size() - suffix.size()) : written;
    if (name == kDataBuilderMainDataName || name == kDataBuilderResourcesName || name == kDataBuilderDefaultResourcesName)
        return true;
    auto digitsBetween = [&name](const char* prefix, const char* suffix) {
        const std::string head(prefix), tail(suffix);
        if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        return true;
    };
    return digitsBetween("level", "") || digitsBetween("sharedassets", ".assets");
}

// Everything made is forgotten by the persistent manager, then destroyed.
void ReleaseMadeObjects(BuildSession& session)
{
    PersistentManager& persistentManager = GetPersistentManager();
    for (Object* object : session.GetAllObjects())
    {
        if (object->IsPersistent())
            persistentManager.DetachObject(object->GetInstanceID(), false);
        // Identities given ahead of a write that did not happen.
        persistentManager.Lock();
        persistentManager.GetRemapper().RemoveInstanceID(object->GetInstanceID());
        persistentManager.Unlock();
    }
    session.Release();
}

// "\"name\" could not be written", with the system's reason when it gave one.
std::string NotWrittenError(const std::string& name, int32_t code)
{
    std::string error = "\"" + name + "\" could not be written";
    if (code > 0)
        error += ": " + std::generic_category().message(code);
    return error;
}

// A file of the build written whole, or `error` naming it and why not. A
// half-written file is left only in the folder being built, which goes.
bool WriteBuiltFile(const fs::path& path, const std::string& name, const void* bytes, size_t size, std::string& error)
{
    int32_t code = 0;
    if (WriteWholeFile(bytes, size, path.c_str(), &code))
        return true;
    error = NotWrittenError(name, code);
    return false;
}

// Writes the files into `folder`. Every object gets its file identity first,
// so references between the files are stored whatever the writing order.
bool WriteFiles(const std::vector<BuildOutputFile>& files, const fs::path& folder, DataBuilderReport& report,
                std::string& error)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.Lock();
    for (const BuildOutputFile& file : files)
    {
        const int fileIndex = persistentManager.PathToFileIndex(file.pathName.c_str(), true);
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            const SerializedIdentifier identifier = {fileIndex, file.pathIDs.empty() ? int64_t(i + 1) : file.pathIDs[i]};
            persistentManager.GetRemapper().SetMapping(file.objects[i]->GetInstanceID(), identifier);
        }
    }
    persistentManager.Unlock();

    for (const BuildOutputFile& file : files)
    {
        // Known under the names the player opens them by, so references
        // between them are stored with those names.
        const fs::path path = folder / file.fileName;
        if (!file.resourceImage.empty())
        {
            const std::string imageName = file.fileName + ".resS";
            if (!WriteBuiltFile(folder / imageName, imageName, file.resourceImage.data(), file.resourceImage.size(), error))
                return false;
            report.files.push_back(DataBuilderWrittenFile{EngineString(imageName.c_str()), 0, uint64_t(file.resourceImage.size())});
        }
        persistentManager.SetPathRedirect(file.pathName.c_str(), nullptr);
        persistentManager.SetPathRedirect(file.pathName.c_str(), path.c_str());
        int32_t code = 0;
        const bool written = persistentManager.WriteFile(file.pathName.c_str(), file.objects.data(), file.objects.size(),
                                                         SerializedFileWriterOptions(),
                                                         file.pathIDs.empty() ? nullptr : file.pathIDs.data(), &code);
        persistentManager.SetPathRedirect(file.pathName.c_str(), nullptr);
        if (!written)
        {
            error = NotWrittenError(file.fileName, code);
            return false;
        }
        std::error_code failure;
        const uintmax_t size = fs::file_size(path, failure);
        report.files.push_back(DataBuilderWrittenFile{EngineString(file.fileName.c_str()), file.objects.size(),
                                                      failure ? 0 : uint64_t(size)});
    }
    return true;
}

// Moves the written files into the data folder and removes the builder's
// files it no longer holds. A folder in the way is found before anything
// moves. The files about to be replaced are first set aside in `previous`
// (beside the data folder, on its file system); when a move fails, what was
// moved in is taken out and the set-aside files go back, so the data folder
// holds the earlier build, whole. Only a restore that fails too leaves
// `previous` in place, named in the error.
class DataFolderSwap
{
public:
    DataFolderSwap(const fs::path& built, const fs::path& data, const fs::path& previous,
                   int (*renameFile)(const char*, const char*))
        : m_Built(built), m_Data(data), m_Previous(previous), m_Rename(renameFile != nullptr ? renameFile : &::rename)
    {
    }

    bool Run(std::string& error)
    {
        std::error_code failure;
        std::set<std::string> written;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Built, failure))
            written.insert(entry.path().filename().string());
        if (failure)
        {
            error = "the written files cannot be listed: " + failure.message();
            return false;
        }
        for (const std::string& name : written)
        {
            if (fs::is_directory(m_Data / name, failure) && !fs::is_directory(m_Built / name, failure))
            {
                error = "\"" + (m_Data / name).string() + "\" is a folder";
                return false;
            }
        }
        std::set<std::string> stale;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Data, failure))
        {
            const std::string name = entry.path().filename().string();
            if (IsBuilderFileName(name) && written.count(name) == 0 && !entry.is_directory())
                stale.insert(name);
        }
        for (const std::string& name : written)
        {
            if (!fs::exists(fs::symlink_status(m_Data / name, failure)))
                continue;
            if (!Move(m_Data / name, m_Previous / name, error))
                return Restore(error);
            m_SetAside.push_back(name);
        }
        for (const std::string& name : written)
        {
            if (!Move(m_Built / name, m_Data / name, error))
                return Restore(error);
            m_MovedIn.push_back(name);
        }
        for (const std::string& name : stale)
            fs::remove(m_Data / name, failure);
        return true;
    }

    // True when a failed restore left the earlier files in `previous`.
    bool KeepsPrevious() const { return m_KeepPrevious; }

private:
    bool Move(const fs::path& from, const fs::path& to, std::string& error)
    {
        if (m_Rename(from.c_str(), to.c_str()) == 0)
            return true;
        const int code = errno;
        error = "\"" + to.string() + "\" cannot be replaced: " + std::generic_category().message(code);
        return false;
    }

    // Always false: the build failed, whether or not the restore held.
    bool Restore(std::string& error)
    {
        std::error_code failure;
        for (const std::string& name : m_MovedIn)
            fs::remove(m_Data / name, failure);
        bool restored = true;
        std::string ignored;
        for (const std::string& name : m_SetAside)
            restored = Move(m_Previous / name, m_Data / name, ignored) && restored;
        if (!restored)
        {
            m_KeepPrevious = true;
            error += "; the earlier files are kept in \"" + m_Previous.string() + "\"";
        }
        return false;
    }

    fs::path m_Built, m_Data, m_Previous;
    int (*m_Rename)(const char*, const char*);
    std::vector<std::string> m_SetAside, m_MovedIn;
    bool m_KeepPrevious = false;
};

// The assemblies the build was made against join the written files.
bool MoveManagedFolderIn(const DataBuilderOptions& options, const fs::path& building, std::string& error)
{
    if (!options.installManagedFolder)
        return true;
    if (rename(options.managedFolder.c_str(), (building / "Managed").c_str()) == 0)
        return true;
    error = "the assemblies in \"" + std::string(options.managedFolder.c_str()) +
            "\" cannot be moved into the data: " + std::generic_category().message(errno);
    return false;
}

// A new folder beside `data`, named after it; empty when none can be made.
// The files written as they are, each in its folder.
bool WriteRawFiles(const std::vector<BuildRawFile>& files, const fs::path& folder, DataBuilderReport& report,
                   std::string& error)
{
    for (const BuildRawFile& file : files)
    {
        const fs::path path = folder / file.fileName;
        std::error_code failure;
        fs::create_directories(path.parent_path(), failure);
        if (failure)
        {
            error = NotWrittenError(file.fileName, failure.value());
            return false;
        }
        if (!WriteBuiltFile(path, file.fileName, file.bytes.data(), file.bytes.size(), error))
            return false;
        report.files.push_back(DataBuilderWrittenFile{EngineString(file.fileName.c_str()), 0, uint64_t(file.bytes.size())});
    }
    return true;
}

std::string MakeFolderBeside(const fs::path& data, const char* purpose)
{
    std::string pattern = (data.parent_path() / ("." + data.filename().string() + "." + purpose + "-XXXXXX")).string();
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

bool Build(const fs::path& data, const DataBuilderOptions& options, DataBuilderReport& report, std::string& error)
{
    size_t rowCount = options.builtinRowCount;
    const BuiltinResourceRow* rows = options.builtinRows;
    if (rows == nullptr)
        rows = GetBuiltinResourceRows(rowCount);
    AssetsFolder assets(options.assetsFolder.empty() ? kDataBuilderDefaultAssetsFolder : options.assetsFolder.c_str(),
                        options.engineAssetsFolder.c_str());
    BuildSession session(assets, options, data.string(), rows, rowCount);
    std::vector<BuildOutputFile> files;
    bool built = session.Make(error) && session.LayOut(files, error);
    report.sourceCount = assets.GetLoadedCount();
    if (built)
    {
        // Written beside the data folder, on its file system, and moved in whole.
        std::error_code failure;
        const std::string building = MakeFolderBeside(data, "building");
        const std::string previous = building.empty() ? std::string() : MakeFolderBeside(data, "previous");
        if (previous.empty())
        {
            error = "no folder to write in can be made beside \"" + data.string() + "\"";
            built = false;
        }
        else
        {
            DataFolderSwap swap(building, data, previous, options.renameFile);
            built = WriteFiles(files, building, report, error) &&
                    WriteRawFiles(session.GetRawFiles(), building, report, error) &&
                    MoveManagedFolderIn(options, building, error) && swap.Run(error);
            if (!swap.KeepsPrevious())
                fs::remove_all(previous, failure);
        }
        if (!building.empty())
            fs::remove_all(building, failure);
    }
    ReleaseMadeObjects(session);
    return built;
}
}

void InitializeDataBuilderEngine()
{
    if (g_EngineInitialized)
        return;
    g_EngineInitialized = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RegisterModulesOnce();
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

void ShutdownDataBuilderEngine()
{
    if (!g_EngineInitialized)
        return;
    g_EngineInitialized = false;
    // The built session is released already; what is left the engine made for
    // itself on the way (the built-in textures a light asks for). It goes now,
    // while the engine's allocators still take its memory back.
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(ClassID_Object, &ids, false);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (Object* object = Object::IDToPointer(ids[i]))
            DeleteObject(object);
    }
    Object::CallCleanupClassCallbacks();
    RunModuleCallbacks(kModuleCleanupList, nullptr);
    CleanupMessageHandlerTable();
}

bool BuildPlayerData(const char* dataFolder, const DataBuilderOptions& options, DataBuilderReport* report,
                     EngineString& error)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    error.clear();
    DataBuilderReport local;
    DataBuilderReport& out = report != nullptr ? *report : local;
    out = DataBuilderReport();
    std::string problem;
    std::error_code failure;
    fs::path data;
    if (dataFolder == nullptr || dataFolder[0] == 0)
        problem = "no data folder was given";
    else if (GetPersistentManagerPtr() == nullptr)
        problem = "the persistent manager does not exist";
    else
    {
        data = fs::absolute(dataFolder, failure).lexically_normal();
        if (data.filename().empty()) // "Data/"
            data = data.parent_path();
        fs::create_directories(data, failure);
        if (!fs::is_directory(data, failure))
            problem = "the folder \"" + data.string() + "\" cannot be made";
    }
    if (problem.empty() && Build(data, options, out, problem))
    {
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return true;
    }
    error = problem.c_str();
    if (options.logFailure)
        ErrorString(Format("Building the player data failed: %s", problem.c_str()).c_str());
    return false;
}

bool BuildPlayerData(const char* dataFolder, EngineString& error)
{
    return BuildPlayerData(dataFolder, DataBuilderOptions(), nullptr, error);
}
