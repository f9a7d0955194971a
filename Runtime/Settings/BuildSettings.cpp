/*
 * Carries the facts of a built player through the transfer functions and answers questions about
 * them. Transfer moves the stored fields, then OnCreatedOrLoaded derives the level file names and
 * the numeric version from them, so the file-name getters depend on that second step. Level
 * queries work by index or display name, while the two hash lookups are binary searches that rely
 * on the stored arrays being in ascending order. The free functions at the end reach the one
 * instance through the manager context and register its class.
 */
#include "Runtime/Settings/BuildSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kDefaultVersion = "1.6.0";
const char* const kMainDataFileName = "mainData";

// Type-tree names of the build switches nothing in the player reads.
const char* const kReservedFlagNames[BuildSettings::kReservedFlagCount] = {
    "buildFlag0", "buildFlag1", "buildFlag2", "buildFlag3",
    "buildFlag4", "buildFlag5", "buildFlag6", "buildFlag7"};

// Starts at byte 7 so that byte 0 ends up in the lowest bits, whatever the byte order of the host.
// The bytes 01 02 followed by six zeros give 0x0201, which is 513.
uint64_t ReadLittleEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The level's file name without its extension.
EngineString DisplayNameOfLevelPath(const EngineString& path)
{
    // The directory goes first, so a dot in a folder name cannot be taken for the extension:
    // "Scenes/v1.2/Intro.scene" becomes "Intro.scene", then "Intro".
    return StripPathExtension(GetFileNameOfPath(path));
}

Object* BuildSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<BuildSettings>(label);
}
}

// This is not memcmp order, because the last byte of each half weighs most. A key starting 01 00
// sorts before one starting 00 01 when the other bytes are zero, since the halves read as 1 and
// 256.
int CompareHash128AsTwoWords(const Hash128& a, const Hash128& b)
{
    for (int half = 0; half < 2; ++half)
    {
        const uint64_t x = ReadLittleEndian64(a.hashData.u8 + half * 8);
        const uint64_t y = ReadLittleEndian64(b.hashData.u8 + half * 8);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

const char* RuntimeClassHashEntry::GetTypeString() { return CommonString(pair); }
const char* ScriptHashEntry::GetTypeString() { return CommonString(pair); }

template<class TransferFunction>
void RuntimeClassHashEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

template<class TransferFunction>
void ScriptHashEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

// The text and numeric versions start from the same constant, so they agree even before anything
// is loaded. The reserved flags are a plain array and would hold indeterminate values without the
// loop in the body.
BuildSettings::BuildSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , runtimeClassHashes(kMemManager)
    , scriptHashes(kMemManager)
    , isEmbedded(false)
    , hasShadows(true)
    , hasSoftShadows(true)
    , hasLocalLightShadows(true)
    , enableDynamicBatching(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , hasClusterRendering(false)
    , m_Version(kDefaultVersion)
    , m_NumericVersion(VersionStringToNumber(kDefaultVersion))
{
    for (bool& flag : reservedFlags)
        flag = false;
}

// The order of the calls is the order in which fields are visited, and the strings are the field
// names a type tree records, so neither can change without changing the data layout. The early
// return has no else, so the rest of the body is still compiled for the remap type.
template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    // No object references: the remap has nothing to visit.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        return;
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    // Only the first five reserved flags are adjacent. The other three are transferred one by one
    // below to keep their places among the named switches.
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(reservedFlags[i], kReservedFlagNames[i]);
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(reservedFlags[5], kReservedFlagNames[5]);
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(reservedFlags[6], kReservedFlagNames[6]);
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(reservedFlags[7], kReservedFlagNames[7]);
    // Last of sixteen flags in a row; the alignment request separates them from the string that
    // follows.
    transfer.Transfer(hasClusterRendering, "hasClusterRendering", kMetaFlagAlignBytes);
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    // Maps are held as sorted arrays; readers take the stored order as is.
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", CommonString(map), kNoTransferMetaFlags);
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", CommonString(map), kNoTransferMetaFlags);
}
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    // The copy only gives the list its length, one entry per level; every entry is then
    // overwritten.
    m_LevelFileNames = levels;
    if (m_LevelFileNames.empty())
    {
        // A build always has at least one level: the main data file's.
        m_LevelFileNames.push_back(EngineString(kMainDataFileName));
        // Keeps both lists the same length, so GetLevelCount also reports 1 for a build stored
        // without levels.
        levels.push_back(EngineString());
    }
    else
    {
        m_LevelFileNames[0] = kMainDataFileName;
        // Numbering lags the index by one because level 0 lives in the main data file: three
        // levels give "mainData", "level0" and "level1".
        for (size_t k = 1; k < m_LevelFileNames.size(); ++k)
        {
            char name[32];
            snprintf(name, sizeof(name), "level%d", static_cast<int>(k - 1));
            m_LevelFileNames[k] = name;
        }
    }
    m_NumericVersion = VersionStringToNumber(m_Version.c_str());
}

// The bound is the derived list, which is empty until OnCreatedOrLoaded has run; before that each
// index yields an empty string.
EngineString BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelFileNames.size())
        return EngineString();
    return m_LevelFileNames[index];
}

EngineString BuildSettings::GetLevelSharedAssetsFileName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelFileNames.size())
        return EngineString();
    char name[48];
    // Uses the index unshifted, unlike the level files: level 1 has data file "level0" but shared
    // assets "sharedassets1.assets".
    snprintf(name, sizeof(name), "sharedassets%d.assets", index);
    return EngineString(name);
}

EngineString BuildSettings::GetLevelDisplayName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return EngineString();
    return DisplayNameOfLevelPath(levels[index]);
}

// Compares bare file names, so of two levels with the same name in different folders only the
// first in build order can be found.
int BuildSettings::FindLevelIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < GetLevelCount(); ++i)
    {
        if (StrICmp(DisplayNameOfLevelPath(levels[i]).c_str(), name) == 0)
            return i;
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(int classID) const
{
    // Lower bound over the ascending class IDs.
    size_t low = 0, high = runtimeClassHashes.size();
    while (low < high)
    {
        // The middle is always below high, so both branches shrink the range. With IDs 1, 4, 21
        // and a search for 4, high drops to 1, then low rises to 1 and the loop stops on the
        // match.
        const size_t middle = low + (high - low) / 2;
        if (runtimeClassHashes[middle].first < classID)
            low = middle + 1;
        else
            high = middle;
    }
    // A search for an ID above all stored ones ends with low equal to the size, so the bound must
    // be tested before the element is read.
    if (low < runtimeClassHashes.size() && runtimeClassHashes[low].first == classID)
        return runtimeClassHashes[low].second;
    return Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptKey) const
{
    size_t low = 0, high = scriptHashes.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        // Has to be the comparison the array is sorted by; a plain byte comparison could turn into
        // the wrong half and miss a stored key.
        if (CompareHash128AsTwoWords(scriptHashes[middle].first, scriptKey) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < scriptHashes.size() && CompareHash128AsTwoWords(scriptHashes[low].first, scriptKey) == 0)
        return scriptHashes[low].second;
    return Hash128();
}

BuildSettings* GetBuildSettingsPtr()
{
    return ObjectCast<BuildSettings>(GetManagerFromContext(kBuildSettingsIndex));
}

BuildSettings& GetBuildSettings()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
    {
        FatalErrorString("The build settings are not loaded.");
        // Guarantees that the dereference below is never reached with a null pointer, even if the
        // error report returns.
        abort();
    }
    return *settings;
}

void RegisterClass_BuildSettings()
{
    // The parent class is registered first because the call below names it as the base; the test
    // avoids registering it again when another manager already did.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_BuildSettings, ClassID_GlobalGameManager, "BuildSettings", sizeof(BuildSettings),
                          BuildSettingsFactory, false, false);
}
