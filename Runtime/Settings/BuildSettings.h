#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

typedef std::vector<EngineString, stl_allocator<EngineString, kMemManager> > SettingsStringArray;

// One entry of the native-class hash map: (class ID, type hash). 20 bytes stored.
struct RuntimeClassHashEntry
{
    int32_t first;  // class ID; the map is ascending by signed ID
    Hash128 second;

    static const char* GetTypeString();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One entry of the script hash map: (script key, type hash). 32 bytes stored.
struct ScriptHashEntry
{
    Hash128 first;  // the map is ascending in CompareHash128AsTwoWords order
    Hash128 second;

    static const char* GetTypeString();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The order of the script hash map: bytes 0-7 as a little-endian u64 first,
// then bytes 8-15 the same way. Negative, zero or positive like strcmp.
int CompareHash128AsTwoWords(const Hash128& a, const Hash128& b);

// Class 141, global manager 10: what the built player contains (levels and
// their data files, build switches, engine version, type hashes of every
// native class and script class). Read-only once loaded; readers take no lock.
class BuildSettings : public GlobalGameManager
{
public:
    explicit BuildSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(BuildSettings)
    // Derives the level file names (at least one level) and the numeric version.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    // "mainData" for level 0, "level{k-1}" for level k; empty outside the list.
    EngineString GetLevelFileName(int index) const;
    // "sharedassets{index}.assets", the shared assets of that level; empty outside the list.
    EngineString GetLevelSharedAssetsFileName(int index) const;
    // The level's path after the last "/", cut before its last "."; empty outside the list.
    EngineString GetLevelDisplayName(int index) const;
    // First level whose display name equals `name` ignoring ASCII case; -1 when none.
    int FindLevelIndex(const char* name) const;
    // Sixteen zero bytes when absent.
    Hash128 GetRuntimeClassHash(int classID) const;
    Hash128 GetScriptHash(const Hash128& scriptKey) const;
    uint32_t GetNumericVersion() const { return m_NumericVersion; }

    // --- Stored fields (the switches are read directly by their users) ------------
    SettingsStringArray levels;           // level paths in build order
    SettingsStringArray preloadedPlugins; // kept, not acted on
    dynamic_array<RuntimeClassHashEntry> runtimeClassHashes; // sorted, unique keys
    dynamic_array<ScriptHashEntry> scriptHashes;             // sorted, unique keys
    bool isEmbedded;
    bool hasShadows;
    bool hasSoftShadows;       // needs hasShadows too
    bool hasLocalLightShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;    // the player loop sends mouse events only when set
    bool hasClusterRendering;
    // Eight further build switches, kept as read: five before isEmbedded, then
    // one after it, one after hasLocalLightShadows and one after usesOnMouseEvents.
    enum { kReservedFlagCount = 8 };
    bool reservedFlags[kReservedFlagCount];
    EngineString m_AuthToken;
    EngineString m_Version; // engine version text of the build

private:
    SettingsStringArray m_LevelFileNames; // one per level, derived after every load
    uint32_t m_NumericVersion;            // VersionStringToNumber(m_Version)
};

// The manager in slot 10; null before the main data file is loaded.
BuildSettings* GetBuildSettingsPtr();
// The same; reports a fatal error and aborts when absent.
BuildSettings& GetBuildSettings();

void RegisterClass_BuildSettings();
