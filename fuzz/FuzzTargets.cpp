#include "fuzz/FuzzTargets.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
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
};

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

const FuzzTarget& GetFuzzTarget(size_t index)
{
    return kFuzzTargets[index];
}

const FuzzTarget* FindFuzzTarget(const char* name)
{
    for (const FuzzTarget& target : kFuzzTargets)
    {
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
    started = true;
    InitializeDataBuilderEngine();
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

void AbortOnLeftMemoryFiles(const char* target)
{
    dynamic_array<FileEntryInfo> list(kMemFile);
    GetFileSystem().Enumerate(kMemoryFileSystemPrefix, list, true, 0);
    if (list.empty())
        return;
    fprintf(stderr, "%s: the input left %zu file(s) in memory, first %s\n", target, list.size(), list[0].path);
    abort();
}
