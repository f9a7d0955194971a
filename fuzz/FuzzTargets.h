#pragma once
// The fuzz targets: each hands one input to one reader of outside bytes.
// The libFuzzer programs (FuzzMain.cpp, built with -DORVIX_FUZZ=ON) run one
// target each; the regression suite (Tests/Fuzz) feeds every file under
// fuzz/corpus/<name>/ through the same entry, so an input that once
// crashed stays fixed.
//
// An entry reports nothing and never fails for bad input: it returns. It
// calls abort() when the code under test broke a promise the entry checks
// (a leak of memory files, a name that leaves its folder), which libFuzzer
// and the regression suite both treat as a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzTarget
{
    const char* name;     // the program is orvix_fuzz_<name>, the corpus fuzz/corpus/<name>
    void (*initialize)(); // once per process, after EngineRuntimeStartup; may run again (no effect)
    void (*run)(const uint8_t* data, size_t size);
};

size_t GetFuzzTargetCount();
const FuzzTarget& GetFuzzTarget(size_t index);
// Null when no target has the name.
const FuzzTarget* FindFuzzTarget(const char* name);

// --- Shared by the targets ------------------------------------------------------

// Class registration, message tables, manager class IDs, the module start
// list (the data builder's start-up), the persistent manager and a table of
// managers made from code, as a player has them. Once per process.
void StartFuzzEngine();

// Console lines are still formatted (a format fault shows), then dropped:
// bad input makes the engine report, and printing would slow fuzzing down.
void SilenceFuzzConsole();

// Reads values off the front of an input; past its end every value is 0.
class MonoBehaviour;
class Object;

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    uint8_t TakeByte()
    {
        if (m_Size == 0)
            return 0;
        --m_Size;
        return *m_Data++;
    }
    uint32_t TakeU32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | TakeByte();
        return value;
    }
    const uint8_t* Rest() const { return m_Data; }
    size_t RestSize() const { return m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// Piece sizes for feeding a stream in chunks: a small generator seeded from
// the input, so the same input always cuts the same way. Sizes lie in
// [1, limit].
class FuzzPieceSizes
{
public:
    explicit FuzzPieceSizes(uint32_t seed) : m_State(seed | 1u) {}
    size_t Next(size_t limit)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // Mostly small pieces, now and then a large one.
        const size_t cap = (m_State & 0x70000000u) == 0 ? limit : (limit < 64 ? limit : 64);
        return 1 + m_State % (cap != 0 ? cap : 1);
    }

private:
    uint32_t m_State;
};

// The memory file system ("mem:/") is mounted by whoever needs it and
// unmounts itself once it holds nothing: a target that keeps its input there
// mounts it first, for every input.
void MountFuzzMemoryFileSystem();

// For readers that open paths only: a folder of the target's own under
// /tmp, made on the first call and removed with what it holds when the
// process ends.
const std::string& GetFuzzTempFolder(const char* target);
// Writes an input to `path`, replacing what was there; aborts when it cannot.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);

// Aborts when the memory file system still holds a file under "mem:/":
// whatever an input made there must be gone once the target is done with it.
void AbortOnLeftMemoryFiles(const char* target);

// Deletes every object read from files, then unloads and forgets the file
// at `path` (in memory), the files it names, and deletes it.
void UnloadFuzzObjectFile(const char* path);

// A copy of a streamed container ("OrvixWeb"/"OrvixRaw") whose LZMA stream
// states a dictionary of at most 16 MiB: a header may ask for up to 4 GiB,
// which costs seconds per input to allocate and free under the sanitizers
// and finds nothing a 16 MiB one does not. Other bytes are copied unchanged.
std::vector<uint8_t> BoundStreamedContainerDictionary(const uint8_t* data, size_t size);

// The targets' entries.
void RunFontFuzzTarget(const uint8_t* data, size_t size);
void InitializeHTTPHeadersFuzzTarget();
void RunHTTPHeadersFuzzTarget(const uint8_t* data, size_t size);
void InitializeTypeTreeFuzzTarget();
void RunTypeTreeFuzzTarget(const uint8_t* data, size_t size);
void InitializeSerializedFileFuzzTarget();
void RunSerializedFileFuzzTarget(const uint8_t* data, size_t size);
void InitializeBundleFuzzTarget();
void RunBundleFuzzTarget(const uint8_t* data, size_t size);
void InitializeArchiveFuzzTarget();
void RunArchiveFuzzTarget(const uint8_t* data, size_t size);
void InitializeWebStreamFuzzTarget();
void RunWebStreamFuzzTarget(const uint8_t* data, size_t size);
void InitializeCacheInfoFuzzTarget();
void RunCacheInfoFuzzTarget(const uint8_t* data, size_t size);
void InitializeObjectsFuzzTarget();
void RunObjectsFuzzTarget(const uint8_t* data, size_t size);
void InitializeCommandLineFuzzTarget();
void RunCommandLineFuzzTarget(const uint8_t* data, size_t size);
void InitializeURLFuzzTarget();
void RunURLFuzzTarget(const uint8_t* data, size_t size);
void InitializeProgramBinaryFuzzTarget();
void RunProgramBinaryFuzzTarget(const uint8_t* data, size_t size);
void InitializeScriptFieldsFuzzTarget();
void RunScriptFieldsFuzzTarget(const uint8_t* data, size_t size);
// The FuzzScripts.Fields component that target reads into (the target is initialized first).
MonoBehaviour& GetScriptFieldsFuzzComponent();
void InitializePropertyListFuzzTarget();
void RunPropertyListFuzzTarget(const uint8_t* data, size_t size);
void InitializeCrashReportFuzzTarget();
void RunCrashReportFuzzTarget(const uint8_t* data, size_t size);
void InitializeNavMeshTileFuzzTarget();
void RunNavMeshTileFuzzTarget(const uint8_t* data, size_t size);
void InitializeAudioDecodeFuzzTarget();
void RunAudioDecodeFuzzTarget(const uint8_t* data, size_t size);
void InitializeShaderTextFuzzTarget();
void RunShaderTextFuzzTarget(const uint8_t* data, size_t size);
void InitializeImageFuzzTarget();
void RunImageFuzzTarget(const uint8_t* data, size_t size);
// The stored forms of single classes (StoredFormFuzzer.cpp).
void InitializeStoredFormFuzzTarget();
// Loads `data` as a serialized file, hands every object read to `use` and unloads it.
void RunStoredForm(const char* target, void (*use)(Object&), const uint8_t* data, size_t size);
void RunMeshFuzzTarget(const uint8_t* data, size_t size);
void RunParticleSystemFuzzTarget(const uint8_t* data, size_t size);
void RunAudioClipFuzzTarget(const uint8_t* data, size_t size);
void RunAnimationClipFuzzTarget(const uint8_t* data, size_t size);
// Stored animator controllers, loaded and stepped (ControllerFuzzer.cpp).
void InitializeControllerFuzzTarget();
void RunControllerFuzzTarget(const uint8_t* data, size_t size);
// Stored avatars, loaded and evaluated (AvatarFuzzer.cpp).
void RunAvatarFuzzTarget(const uint8_t* data, size_t size);

// What network peers send: engine messages, state, remote calls, view IDs
// (NetworkMessageFuzzer.cpp).
void InitializeNetworkMessageFuzzTarget();
void RunNetworkMessageFuzzTarget(const uint8_t* data, size_t size);
// What database and master servers send (NetworkDatabaseFuzzer.cpp).
void InitializeNetworkDatabaseFuzzTarget();
void RunNetworkDatabaseFuzzTarget(const uint8_t* data, size_t size);
// Stored terrain data, loaded and read as terrains read it (TerrainDataFuzzer.cpp).
void RunTerrainDataFuzzTarget(const uint8_t* data, size_t size);
// Procedural-material packages and linked data (ProceduralFuzzer.cpp).
void InitializeProceduralFuzzTarget();
void RunProceduralFuzzTarget(const uint8_t* data, size_t size);
// A level's precomputed GI files (GIDataFuzzer.cpp).
void InitializeGIDataFuzzTarget();
void RunGIDataFuzzTarget(const uint8_t* data, size_t size);
// A compiled assembly's structural check, and its debug symbols' (AssemblyImageFuzzer.cpp).
void RunAssemblyImageFuzzTarget(const uint8_t* data, size_t size);
void RunSymbolFileFuzzTarget(const uint8_t* data, size_t size);
// Movie files through the media asset reader (MovieFuzzer.cpp).
void InitializeMovieFuzzTarget();
void RunMovieFuzzTarget(const uint8_t* data, size_t size);
// glTF and binary glTF files through the data builder's mesh import (GltfFuzzer.cpp).
void InitializeGltfFuzzTarget();
void RunGltfFuzzTarget(const uint8_t* data, size_t size);
// A stored Texture2D, for the image target.
void RunStoredTexture2DFuzzInput(const uint8_t* data, size_t size);
