// Fuzz target "scriptfields": a script's serialized fields read from bytes,
// the way a MonoBehaviour's stored data reaches its managed instance. The
// reader needs the scripting runtime with a script assembly loaded, so the
// target launches a player of this build in-process, on data the data
// builder makes with FuzzScripts.dll (fuzz/Scripts), and reads every input
// into one FuzzScripts.Fields component: strings, arrays, lists, nested
// classes and structs, engine value types and a reference.
//
// Input: a mode byte, then the field bytes. Mode bit 0: read as a file of
// the other byte order.
//
// Checked: whatever was read, written out, read back and written again gives
// the same bytes (the writer's output is always read as it was written).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
MonoBehaviour* s_FuzzFields = nullptr;
std::string s_ScriptFieldsAppFolder;

void RemoveScriptFieldsAppFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_ScriptFieldsAppFolder, ignored);
}

// The data builder (on the engine tests' small board) and the assemblies of
// this build, into a fresh folder.
bool MakeScriptFieldsPlayerData()
{
    char pattern[] = "/tmp/orvix_fuzz_scriptfields_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s_ScriptFieldsAppFolder = pattern;
    atexit(RemoveScriptFieldsAppFolder);
    const std::filesystem::path build(ORVIX_FUZZ_BUILD_FOLDER);
    const std::string data = s_ScriptFieldsAppFolder + "/Data";
    // A sanitized builder's leak report at its exit is not this target's concern.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + (build / "Tools" / "orvix-databuilder").string() +
                                "' '" + data + "' --assets '" + ORVIX_FUZZ_TEST_ASSETS + "' --assembly FuzzScripts.dll >/dev/null 2>&1";
    if (system(command.c_str()) != 0)
        return false;
    std::error_code error;
    std::filesystem::create_directories(data + "/Managed", error);
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(build / "Data" / "Managed" / "OrvixEngine.dll", data + "/Managed/OrvixEngine.dll",
                               overwrite, error);
    if (!error)
        std::filesystem::copy_file(build / "fuzz" / "FuzzScripts.dll", data + "/Managed/FuzzScripts.dll", overwrite, error);
    return !error;
}

void ReadFields(MonoBehaviour& behaviour, const uint8_t* data, size_t size, uint32_t flags)
{
    MemoryCacheReader cache(data, static_cast<uint32_t>(size));
    SequentialReader reader(flags, kMemDefault);
    reader.BeginReading(cache, 0, static_cast<uint32_t>(size));
    TransferScriptInstance(reader, behaviour.GetInstance(), behaviour.GetClass(), behaviour.GetScriptCache());
    reader.End();
}

dynamic_array<uint8_t> WriteFields(MonoBehaviour& behaviour)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter cache(bytes);
    SequentialWriter writer(0);
    writer.BeginWriting(cache);
    TransferScriptInstance(writer, behaviour.GetInstance(), behaviour.GetClass(), behaviour.GetScriptCache());
    if (!writer.FinishWriting())
        abort();
    return bytes;
}
}

void InitializeScriptFieldsFuzzTarget()
{
    if (s_FuzzFields != nullptr)
        return;
    SilenceFuzzConsole();
    if (!MakeScriptFieldsPlayerData() || PlayerLaunchEngine(EngineString(s_ScriptFieldsAppFolder.c_str())) != 0)
    {
        fprintf(stderr, "scriptfields: the player did not start\n");
        abort();
    }
    ScriptingClassPtr fields = GetMonoManager().GetScriptingClass("Fields", "FuzzScripts", "FuzzScripts.dll");
    Orvix::GameObject* go = CreateGameObjectWithComponents("Fields", true, 0, "Transform", nullptr);
    ScriptingObjectPtr instance = fields != nullptr ? AddComponentWithType(*go, ScriptingClassToSystemType(fields)) : nullptr;
    s_FuzzFields = instance != nullptr ? ObjectCast<MonoBehaviour>(ScriptingObjectToObject(instance)) : nullptr;
    if (s_FuzzFields == nullptr)
    {
        fprintf(stderr, "scriptfields: no FuzzScripts.Fields component\n");
        abort();
    }
}

MonoBehaviour& GetScriptFieldsFuzzComponent()
{
    InitializeScriptFieldsFuzzTarget();
    return *s_FuzzFields;
}

void RunScriptFieldsFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    ReadFields(*s_FuzzFields, input.Rest(), input.RestSize(), (mode & 1) != 0 ? static_cast<uint32_t>(kSwapEndianess) : 0u);

    const dynamic_array<uint8_t> first = WriteFields(*s_FuzzFields);
    ReadFields(*s_FuzzFields, first.data(), first.size(), 0);
    const dynamic_array<uint8_t> second = WriteFields(*s_FuzzFields);
    if (first.size() != second.size() || memcmp(first.data(), second.data(), first.size()) != 0)
    {
        fprintf(stderr, "scriptfields: written fields read back write %zu bytes instead of %zu\n", second.size(),
                first.size());
        abort();
    }
}

void MakeScriptFieldsFuzzSeeds(FuzzSeeds& seeds)
{
    InitializeScriptFieldsFuzzTarget();
    MonoBehaviour& fields = *s_FuzzFields;
    for (int filled = 0; filled < 2; ++filled)
    {
        if (filled != 0)
        {
            ScriptingInvocation fill(fields.GetClass(), "Fill");
            fill.object = fields.GetInstance();
            fill.Invoke();
        }
        const dynamic_array<uint8_t> bytes = WriteFields(fields);
        for (char mode : {'\0', '\1'})
            seeds.Add(std::string(1, mode) + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
}
