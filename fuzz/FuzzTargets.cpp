/*
 * Holds the table that maps a target's name to its two entry points, and the set-up and clean-up
 * helpers the targets share. A runner looks up a row, calls its initialize and then its run for
 * each input. For input kept in memory the helpers form a sequence: mount the memory file system,
 * load, unload the file with its objects, then abort if anything is left. State that outlives an
 * input is the engine's own, the started flag and the map of temporary folders.
 */
#include "fuzz/FuzzTargets.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// Names are the lookup key and the first match wins, so each must be unique. Targets that read
// stored objects of one class mostly share InitializeStoredFormFuzzTarget and differ only in run.
const FuzzTarget kFuzzTargets[] = {
    {"typetree", InitializeTypeTreeFuzzTarget, RunTypeTreeFuzzTarget},
    {"serializedfile", InitializeSerializedFileFuzzTarget, RunSerializedFileFuzzTarget},
    {"bundle", InitializeBundleFuzzTarget, RunBundleFuzzTarget},
    {"archive", InitializeArchiveFuzzTarget, RunArchiveFuzzTarget},
    {"webstream", InitializeWebStreamFuzzTarget, RunWebStreamFuzzTarget},
    {"cacheinfo", InitializeCacheInfoFuzzTarget, RunCacheInfoFuzzTarget},
    {"objects", InitializeObjectsFuzzTarget, RunObjectsFuzzTarget},
    {"commandline", InitializeCommandLineFuzzTarget, RunCommandLineFuzzTarget},
    {"url", InitializeURLFuzzTarget, RunURLFuzzTarget},
    {"programbinary", InitializeProgramBinaryFuzzTarget, RunProgramBinaryFuzzTarget},
    {"scriptfields", InitializeScriptFieldsFuzzTarget, RunScriptFieldsFuzzTarget},
    {"plist", InitializePropertyListFuzzTarget, RunPropertyListFuzzTarget},
    {"crashreport", InitializeCrashReportFuzzTarget, RunCrashReportFuzzTarget},
    {"navmeshtile", InitializeNavMeshTileFuzzTarget, RunNavMeshTileFuzzTarget},
    {"audiodecode", InitializeAudioDecodeFuzzTarget, RunAudioDecodeFuzzTarget},
    {"shadertext", InitializeShaderTextFuzzTarget, RunShaderTextFuzzTarget},
    {"image", InitializeImageFuzzTarget, RunImageFuzzTarget},
    {"mesh", InitializeStoredFormFuzzTarget, RunMeshFuzzTarget},
    {"particlesystem", InitializeStoredFormFuzzTarget, RunParticleSystemFuzzTarget},
    {"audioclip", InitializeStoredFormFuzzTarget, RunAudioClipFuzzTarget},
    {"httpheaders", InitializeHTTPHeadersFuzzTarget, RunHTTPHeadersFuzzTarget},
    {"font", InitializeStoredFormFuzzTarget, RunFontFuzzTarget},
    {"animclip", InitializeStoredFormFuzzTarget, RunAnimationClipFuzzTarget},
    {"controller", InitializeControllerFuzzTarget, RunControllerFuzzTarget},
    {"avatar", InitializeStoredFormFuzzTarget, RunAvatarFuzzTarget},
    {"netmessage", InitializeNetworkMessageFuzzTarget, RunNetworkMessageFuzzTarget},
    {"netdatabase", InitializeNetworkDatabaseFuzzTarget, RunNetworkDatabaseFuzzTarget},
    {"terrain", InitializeStoredFormFuzzTarget, RunTerrainDataFuzzTarget},
    {"procedural", InitializeProceduralFuzzTarget, RunProceduralFuzzTarget},
    {"gidata", InitializeGIDataFuzzTarget, RunGIDataFuzzTarget},
    {"assemblyimage", SilenceFuzzConsole, RunAssemblyImageFuzzTarget},
    {"symbolfile", SilenceFuzzConsole, RunSymbolFileFuzzTarget},
    {"movie", InitializeMovieFuzzTarget, RunMovieFuzzTarget},
    {"gltf", InitializeGltfFuzzTarget, RunGltfFuzzTarget},
};

// Objects read from files carry positive instance IDs.
void DeleteStoredObjects()
{
    // The IDs are gathered in full before anything is deleted, so the walk never touches an object
    // that is already gone. Objects with a zero or negative ID are not deleted here.
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Object, &all, false);
    dynamic_array<int> stored(kMemTempAlloc);
    for (Object* object : all)
    {
        if (object->GetInstanceID() > 0)
            stored.push_back(object->GetInstanceID());
    }
    DeleteObjectsByInstanceID(stored.data(), stored.size());
}

// Inputs are at most 1 MiB: a larger dictionary only lets a match reach
// further back, while allocating and freeing gigabytes under AddressSanitizer
// costs seconds per input.
const uint32_t kFuzzMaxLzmaDictionary = 1u << 24;

// A line over 1023 characters is cut to fit, yet vsnprintf still works through every argument to
// compute the full length, so long lines are checked to their end too.
int DropFuzzConsoleLine(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    return 0;
}
}

size_t GetFuzzTargetCount()
{
    return sizeof(kFuzzTargets) / sizeof(kFuzzTargets[0]);
}

// The index must be below GetFuzzTargetCount(); it is not checked.
const FuzzTarget& GetFuzzTarget(size_t index)
{
    return kFuzzTargets[index];
}

const FuzzTarget* FindFuzzTarget(const char* name)
{
    for (const FuzzTarget& target : kFuzzTargets)
    {
        // A null name matches no row and never reaches strcmp.
        if (name != nullptr && strcmp(target.name, name) == 0)
            return &target;
    }
    return nullptr;
}

void StartFuzzEngine()
{
    static bool started = false;
    if (started)
        return;
    // Set before the work starts, so a call made from within the start-up returns at once instead
    // of starting again.
    started = true;
    InitializeDataBuilderEngine();
    // Created only if the start-up above has not already made one; the manager table is rebuilt
    // after it exists.
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    RebuildManagerTable();
}

void SilenceFuzzConsole()
{
    SetConsolePrintHook(DropFuzzConsoleLine);
}

void MountFuzzMemoryFileSystem()
{
    GetFileSystem().MountMemoryFileSystem();
}

namespace
{
std::map<std::string, std::string>& FuzzTempFolders()
{
    static std::map<std::string, std::string> s_Folders; // by target
    return s_Folders;
}

void RemoveFuzzTempFolders()
{
    // With an error code, remove_all reports a failed removal there instead of throwing while the
    // process exits. One folder that cannot be removed does not keep the others.
    std::error_code ignored;
    for (const auto& entry : FuzzTempFolders())
        std::filesystem::remove_all(entry.second, ignored);
}
}

const std::string& GetFuzzTempFolder(const char* target)
{
    // Looking up a new target inserts an empty string, which marks its folder as not made yet.
    // References into a std::map survive later insertions, so the one returned stays valid when
    // other targets add theirs.
    std::string& folder = FuzzTempFolders()[target];
    if (!folder.empty())
        return folder;
    std::string pattern = std::string("/tmp/orvix-fuzz-") + target + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, hence the writable string. The map entry is
    // filled in only after this succeeded.
    if (mkdtemp(&pattern[0]) == nullptr)
        abort();
    // The entry is already in the map, so the size is 1 for the first folder and 2 for the next:
    // the handler is registered once and removes them all. The map was built before this
    // registration, and exit work runs in reverse order, so the handler still finds it alive.
    if (FuzzTempFolders().size() == 1)
        atexit(&RemoveFuzzTempFolders);
    folder = pattern;
    return folder;
}

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    // fclose is checked as well, because buffered bytes may reach the disk only then. A size of 0
    // passes and leaves an empty file.
    if (file == nullptr || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();
}

void AbortOnLeftMemoryFiles(const char* target)
{
    dynamic_array<FileEntryInfo> list(kMemFile);
    // A missing prefix lists nothing, which means nothing was left.
    (void)GetFileSystem().Enumerate(kMemoryFileSystemPrefix, list, true, 0);
    if (list.empty())
        return;
    fprintf(stderr, "%s: the input left %zu file(s) in memory, first %s\n", target, list.size(), list[0].path);
    abort();
}

void UnloadFuzzObjectFile(const char* path)
{
    PersistentManager& manager = GetPersistentManager();
    // Objects of the files the input names are loaded when its objects refer to them.
    std::vector<EngineString> paths(1, EngineString(path));
    // The names are copied now, while the file is still loaded, since the loop below unloads it.
    // If the manager has no file for the path, only the path itself is cleaned up.
    if (SerializedFile* file = manager.GetFileByPath(path))
    {
        for (size_t i = 0; i < file->GetExternalCount(); ++i)
            paths.push_back(file->GetExternal(i).pathName);
    }
    // Objects go before the files they were read from.
    DeleteStoredObjects();
    for (const EngineString& name : paths)
    {
        manager.UnloadFile(name.c_str(), true);
        manager.ForgetFileInstanceIDs(name.c_str());
    }
    // AbortOnLeftMemoryFiles afterwards catches whatever stays.
    (void)DeletePath(path);
}

std::vector<uint8_t> BoundStreamedContainerDictionary(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> container(data, data + size);
    WebStreamHeader header;
    // The header size is compared first because the subtraction is unsigned: a header of 12 bytes
    // in an input of 10 would wrap to a huge remainder and pass. Too short, uncompressed or
    // unparsed input comes back as an exact copy.
    if (ParseWebStreamHeader(data, data + size, header) != kWebStreamHeaderParsed || !header.compressed ||
        header.headerSize > size || size - header.headerSize < kLzmaAloneHeaderSize)
        return container;
    // The LZMA-alone header: a properties byte, then the dictionary size (little-endian).
    uint8_t* dictionary = container.data() + header.headerSize + 1;
    // Built byte by byte, so neither alignment nor the host's byte order matters. Bytes 00 00 00
    // 01 give 0x01000000, exactly 16 MiB, and stay; FF FF FF FF is over the limit and becomes 00
    // 00 00 01.
    uint32_t stated = 0;
    for (int i = 0; i < 4; ++i)
        stated |= uint32_t(dictionary[i]) << (8 * i);
    // Sizes are only ever lowered, and in place, so the container keeps its length and every
    // offset in it still holds.
    if (stated > kFuzzMaxLzmaDictionary)
    {
        for (int i = 0; i < 4; ++i)
            dictionary[i] = uint8_t(kFuzzMaxLzmaDictionary >> (8 * i));
    }
    return container;
}
