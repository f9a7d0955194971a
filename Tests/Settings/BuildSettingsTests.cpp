/*
 * Checks how BuildSettings is created, stored, read back and queried. A typical storage test makes
 * an instance through the fixture, fills it, writes it to bytes with WriteObjectToVector, reads
 * those into a second instance and compares the two. Reads come in two forms: sequential, which
 * relies on the bytes having the current field order, and guided, which follows a type tree that
 * describes the stored fields. OnCreatedOrLoaded has to run after a read before the numeric
 * version reflects the loaded string. The hash lookup tests add their entries in ascending key
 * order themselves.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Tests/Settings/SettingsTestSupport.h"

namespace build_settings_tests
{
namespace
{
// Byte i holds seed * 31 + i cut to eight bits: seed 1 gives 31 to 46, and seed 9 starts at 279 -
// 256 = 23. Because 31 is odd, no two seeds share a first byte, so a hash attached to the wrong
// key shows as a mismatch. The bytes within one hash differ too, so a reordering also shows.
Hash128 HashOf(uint8_t seed)
{
    Hash128 h;
    for (int i = 0; i < 16; ++i)
        h.hashData.u8[i] = static_cast<uint8_t>(seed * 31 + i);
    return h;
}

// Replaces the list instead of adding to it, so level indices in a test match the positions in the
// braces whatever the instance held before.
void SetLevels(BuildSettings& settings, std::initializer_list<const char*> paths)
{
    settings.levels.clear();
    for (const char* p : paths)
        settings.levels.push_back(EngineString(p));
}

// Seven of the eight named switches get the opposite of their default, so one that is lost in
// storage comes back as the default and fails ExpectSame. hasLocalLightShadows keeps its default
// of true.
void Fill(BuildSettings& s)
{
    SetLevels(s, {"Scenes/Boot.dat", "Scenes/Menu.dat", "Scenes/Arena.dat"});
    s.preloadedPlugins.push_back(EngineString("libnative.so"));
    s.isEmbedded = true;
    s.hasShadows = false;
    s.hasSoftShadows = false;
    s.hasLocalLightShadows = true;
    s.enableDynamicBatching = false;
    s.isDebugBuild = false;
    s.usesOnMouseEvents = false;
    s.hasClusterRendering = true;
    // Flags 0, 3, 6 and so on are set, so a shift by one or two positions changes the pattern.
    for (int i = 0; i < BuildSettings::kReservedFlagCount; ++i)
        s.reservedFlags[i] = (i % 3) == 0;
    s.m_AuthToken = "token-xyz";
    s.m_Version = "4.6.2f1";
    // The class IDs ascend as signed numbers, -4 before 1 before 300, the same order that the
    // class hash lookup test relies on.
    RuntimeClassHashEntry c1{-4, HashOf(1)}, c2{1, HashOf(2)}, c3{300, HashOf(3)};
    s.runtimeClassHashes.push_back(c1);
    s.runtimeClassHashes.push_back(c2);
    s.runtimeClassHashes.push_back(c3);
    ScriptHashEntry e1{HashOf(4), HashOf(5)}, e2{HashOf(6), HashOf(7)};
    // Puts the smaller key first, judged by the comparison that also orders the script lookup
    // test. Whole entries are swapped, so each key keeps its own hash.
    if (CompareHash128AsTwoWords(e2.first, e1.first) < 0)
        std::swap(e1, e2);
    s.scriptHashes.push_back(e1);
    s.scriptHashes.push_back(e2);
}

// The size checks are ASSERTs because a shorter list in b would otherwise be indexed past its end
// in the loops. A failed ASSERT returns from this function alone; the calling test carries on with
// its next statement.
void ExpectSame(const BuildSettings& a, const BuildSettings& b)
{
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t i = 0; i < a.levels.size(); ++i)
        EXPECT_EQ(a.levels[i], b.levels[i]);
    ASSERT_EQ(a.preloadedPlugins.size(), b.preloadedPlugins.size());
    for (size_t i = 0; i < a.preloadedPlugins.size(); ++i)
        EXPECT_EQ(a.preloadedPlugins[i], b.preloadedPlugins[i]);
    EXPECT_EQ(a.isEmbedded, b.isEmbedded);
    EXPECT_EQ(a.hasShadows, b.hasShadows);
    EXPECT_EQ(a.hasSoftShadows, b.hasSoftShadows);
    EXPECT_EQ(a.hasLocalLightShadows, b.hasLocalLightShadows);
    EXPECT_EQ(a.enableDynamicBatching, b.enableDynamicBatching);
    EXPECT_EQ(a.isDebugBuild, b.isDebugBuild);
    EXPECT_EQ(a.usesOnMouseEvents, b.usesOnMouseEvents);
    EXPECT_EQ(a.hasClusterRendering, b.hasClusterRendering);
    for (int i = 0; i < BuildSettings::kReservedFlagCount; ++i)
        EXPECT_EQ(a.reservedFlags[i], b.reservedFlags[i]) << "reserved flag " << i;
    EXPECT_EQ(a.m_AuthToken, b.m_AuthToken);
    EXPECT_EQ(a.m_Version, b.m_Version);
    ASSERT_EQ(a.runtimeClassHashes.size(), b.runtimeClassHashes.size());
    for (size_t i = 0; i < a.runtimeClassHashes.size(); ++i)
    {
        EXPECT_EQ(a.runtimeClassHashes[i].first, b.runtimeClassHashes[i].first);
        EXPECT_EQ(a.runtimeClassHashes[i].second, b.runtimeClassHashes[i].second);
    }
    ASSERT_EQ(a.scriptHashes.size(), b.scriptHashes.size());
    for (size_t i = 0; i < a.scriptHashes.size(); ++i)
    {
        EXPECT_EQ(a.scriptHashes[i].first, b.scriptHashes[i].first);
        EXPECT_EQ(a.scriptHashes[i].second, b.scriptHashes[i].second);
    }
}

// Reads a stored 32-bit integer at a byte offset; the caller must make sure that four bytes exist
// there. Big-endian data is reversed first, which assumes a little-endian host: stored 01 02 03 04
// becomes 04 03 02 01 and reads as 0x01020304. Copying with memcpy avoids any alignment demand on
// the offset.
int32_t ReadS32(const dynamic_array<uint8_t>& bytes, size_t at, bool bigEndian)
{
    uint8_t b[4];
    memcpy(b, bytes.data() + at, 4);
    if (bigEndian)
        std::reverse(b, b + 4);
    int32_t v;
    memcpy(&v, b, 4);
    return v;
}

// An older stored layout of the class: only two of its fields.
struct OldBuildSettingsLayout
{
    SettingsStringArray levels;
    EngineString m_Version;
    // Reports the current class's type name, so a tree generated from this struct presents itself
    // as a stored BuildSettings.
    static const char* GetTypeString() { return "BuildSettings"; }
    template<class T>
    void Transfer(T& t)
    {
        // The call order is the stored order. The tree and the bytes are both produced from this
        // struct, so a field added here appears in both and they stay in step.
        t.Transfer(levels, "levels");
        t.Transfer(m_Version, "m_Version");
    }
};

class BuildSettingsTest : public SettingsObjectTest
{
protected:
    // Uses EXPECT because a fatal ASSERT needs a function that returns void. A null result is
    // therefore still returned, and a caller that wants to stop there must check again.
    BuildSettings* Make()
    {
        BuildSettings* s = Create<BuildSettings>(ClassID_BuildSettings);
        EXPECT_NE(nullptr, s);
        return s;
    }
    // The state of `source` as loading leaves it: read back and woken.
    BuildSettings* Loaded(BuildSettings& source)
    {
        dynamic_array<uint8_t> bytes;
        EXPECT_TRUE(WriteObjectToVector(source, bytes, 0));
        // A second instance receives the data, so what the caller inspects comes from the bytes,
        // the defaults or the wake call, never from values left in source.
        BuildSettings* loaded = Make();
        EXPECT_TRUE(ReadObjectFromVector(*loaded, bytes, 0));
        loaded->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
        return loaded;
    }
};
}

TEST_F(BuildSettingsTest, RegistryCreatesTheClassWithItsDefaults)
{
    BuildSettings* s = Make();
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("BuildSettings", s->GetClassName());
    EXPECT_STREQ("BuildSettings", s->GetName());
    EXPECT_EQ(ClassID_GlobalGameManager, Object::GetSuperClassID(ClassID_BuildSettings));
    EXPECT_TRUE(s->hasShadows && s->hasSoftShadows && s->hasLocalLightShadows);
    EXPECT_TRUE(s->enableDynamicBatching && s->isDebugBuild && s->usesOnMouseEvents);
    EXPECT_FALSE(s->isEmbedded || s->hasClusterRendering);
    EXPECT_EQ("1.6.0", s->m_Version);
    EXPECT_TRUE(s->m_AuthToken.empty());
    // The number already matches the default string although the test has made no wake call.
    EXPECT_EQ(VersionStringToNumber("1.6.0"), s->GetNumericVersion());
    EXPECT_NE(0u, s->GetNumericVersion());
    EXPECT_EQ(0, s->GetLevelCount());
    EXPECT_EQ(-1, s->FindLevelIndex("anything")) << "no levels";
}

TEST_F(BuildSettingsTest, LoadingDerivesOneDataFileNamePerLevel)
{
    struct Case
    {
        std::vector<const char*> stored;
        std::vector<const char*> files;
    };
    // File names run one behind the level index: index 0 is mainData and index i is "level" plus i
    // - 1, so twelve levels end with level10 at index 11. An empty stored list still yields one
    // file. Shared asset names use the index unshifted, so mainData pairs with
    // sharedassets0.assets.
    const Case cases[] = {
        {{}, {"mainData"}},
        {{"A.dat"}, {"mainData"}},
        {{"A.dat", "B.dat", "C.dat"}, {"mainData", "level0", "level1"}},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {"mainData", "level0", "level1", "level2", "level3", "level4", "level5", "level6", "level7", "level8", "level9",
          "level10"}},
    };
    for (const Case& c : cases)
    {
        BuildSettings* source = Make();
        source->levels.clear();
        for (const char* p : c.stored)
            source->levels.push_back(EngineString(p));
        BuildSettings* s = Loaded(*source);
        const int count = static_cast<int>(c.files.size());
        // ASSERT guards the loop below, which indexes c.files and the levels by the same count.
        ASSERT_EQ(count, s->GetLevelCount()) << c.stored.size() << " stored levels";
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(c.files[i], s->GetLevelFileName(i));
            // The longest int takes 11 characters, so the name needs at most 12 + 11 + 7
            // characters and a terminator, 31 in all.
            char shared[32];
            snprintf(shared, sizeof(shared), "sharedassets%d.assets", i);
            EXPECT_EQ(shared, s->GetLevelSharedAssetsFileName(i));
        }
        if (c.stored.empty())
        {
            EXPECT_EQ("", s->levels[0]) << "an empty list gains one level with an empty path";
        }
        // Indices on both sides of the valid range give an empty string, not a failure. The first
        // invalid index is the count after loading, which is 1 for an empty stored list.
        EXPECT_EQ("", s->GetLevelFileName(-1));
        EXPECT_EQ("", s->GetLevelFileName(count));
        EXPECT_EQ("", s->GetLevelSharedAssetsFileName(count));
        EXPECT_EQ("", s->GetLevelDisplayName(count));
        EXPECT_EQ("", s->GetLevelDisplayName(-1));
    }
}

TEST_F(BuildSettingsTest, DisplayNamesAndLookupByNameIgnoreFoldersExtensionsAndCase)
{
    BuildSettings* s = Make();
    // The folder goes first, then the last extension. "Data/v1.2/Menu" shows that a dot in a
    // folder name is not taken for an extension, "x/a.b.c" loses just ".c", and "dir/.hidden" is
    // left with nothing because its one dot starts the file name.
    SetLevels(*s, {"Scenes/Menu.dat", "Intro", "Data/v1.2/Menu", "x/a.b.c", "dir/.hidden", "Scenes/Arena.dat"});
    s->OnCreatedOrLoaded(kAwakeDefault);
    const char* const displayNames[] = {"Menu", "Intro", "Menu", "a.b", "", "Arena"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(displayNames[i], s->GetLevelDisplayName(i)) << "level " << i;

    // The query is compared as a whole with the display names and is not stripped itself, so
    // "Menu.dat" and "Scenes/Menu" find nothing. Levels 0 and 2 are both called Menu, and the
    // lower index wins. An empty query matches level 4, whose display name is empty.
    const struct
    {
        const char* name;
        int index;
    } lookups[] = {
        {"menu", 0},   {"MENU", 0},      {"Menu", 0},  {"intro", 1}, {"a.b", 3}, {"ARENA", 5},
        {"Menu.dat", -1}, {"Scenes/Menu", -1}, {"Men", -1}, {"Menus", -1}, {"", 4},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(l.index, s->FindLevelIndex(l.name)) << "'" << l.name << "'";
}

TEST_F(BuildSettingsTest, ClassHashLookupOrdersClassIDsAsSignedNumbers)
{
    BuildSettings* s = Make();
    // Compared as unsigned values, -7 and -1 would rank above 300 and this list would no longer be
    // ascending. Entries are appended in this order and are not sorted afterwards.
    const int ids[] = {-7, -1, 0, 1, 114, 300};
    for (int i = 0; i < 6; ++i)
        s->runtimeClassHashes.push_back(RuntimeClassHashEntry{ids[i], HashOf(static_cast<uint8_t>(i + 1))});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(HashOf(static_cast<uint8_t>(i + 1)), s->GetRuntimeClassHash(ids[i])) << ids[i];
    // -8 lies before the first key and 301 after the last; the others fall into gaps between
    // stored keys. A missing key gives a hash whose IsValid is false.
    for (int absent : {-8, -2, 2, 113, 115, 301})
        EXPECT_FALSE(s->GetRuntimeClassHash(absent).IsValid()) << absent;
}

TEST_F(BuildSettingsTest, ScriptKeysAreOrderedByTheirTwoLittleEndianHalves)
{
    Hash128 byte8Low, byte8High, byte7Low, byte7High;
    byte8Low.hashData.u8[8] = 1;
    byte8High.hashData.u8[8] = 2;
    // Byte 7 is the high byte of the first half: it outranks byte 0.
    byte7Low.hashData.u8[7] = 1;
    // Byte 0 is larger in the key that has to sort lower, 9 against 1. Comparing bytes from the
    // front would decide on it and reverse the order, while as little-endian words the first
    // halves are 0x0100000000000009 and 0x0200000000000001.
    byte7Low.hashData.u8[0] = 9;
    byte7High.hashData.u8[7] = 2;
    byte7High.hashData.u8[0] = 1;
    EXPECT_LT(CompareHash128AsTwoWords(byte8Low, byte8High), 0);
    EXPECT_LT(CompareHash128AsTwoWords(byte7Low, byte7High), 0);
    EXPECT_GT(CompareHash128AsTwoWords(byte7High, byte7Low), 0);
    EXPECT_EQ(0, CompareHash128AsTwoWords(byte7High, byte7High));
    EXPECT_LT(CompareHash128AsTwoWords(byte8High, byte7Low), 0) << "the first half decides first";

    BuildSettings* s = Make();
    std::vector<ScriptHashEntry> entries = {{byte7High, HashOf(1)}, {byte8High, HashOf(2)},
                                            {byte7Low, HashOf(3)},  {byte8Low, HashOf(4)}};
    // Sorting gives byte8Low, byte8High, byte7Low, byte7High, so the attached hashes end up in the
    // order 4, 2, 3, 1. The lookups below must still return the hash that was paired with each
    // key.
    std::sort(entries.begin(), entries.end(), [](const ScriptHashEntry& a, const ScriptHashEntry& b) {
        return CompareHash128AsTwoWords(a.first, b.first) < 0;
    });
    for (const ScriptHashEntry& e : entries)
        s->scriptHashes.push_back(e);
    EXPECT_EQ(HashOf(1), s->GetScriptHash(byte7High));
    EXPECT_EQ(HashOf(2), s->GetScriptHash(byte8High));
    EXPECT_EQ(HashOf(3), s->GetScriptHash(byte7Low));
    EXPECT_EQ(HashOf(4), s->GetScriptHash(byte8Low));
    Hash128 absent;
    // With 3 in byte 7 this key ranks above byte7High, the largest stored key, so the lookup has
    // to cope with a position after the last entry.
    absent.hashData.u8[7] = 3;
    EXPECT_FALSE(s->GetScriptHash(absent).IsValid());
    EXPECT_FALSE(s->GetScriptHash(Hash128()).IsValid());
}

TEST_F(BuildSettingsTest, SequentialLayoutMatchesTheStoredForm)
{
    BuildSettings* s = Make();
    SetLevels(*s, {"ab"});
    // These six switches default to true. Clearing them leaves three set bools in the object, each
    // of which can then be tied to one byte position.
    s->hasShadows = s->hasSoftShadows = s->hasLocalLightShadows = false;
    s->enableDynamicBatching = s->isDebugBuild = s->usesOnMouseEvents = false;
    s->isEmbedded = true;
    s->hasClusterRendering = true;
    s->reservedFlags[6] = true; // the switch between hasLocalLightShadows and enableDynamicBatching
    s->runtimeClassHashes.push_back(RuntimeClassHashEntry{0x01020304, HashOf(9)});
    s->scriptHashes.push_back(ScriptHashEntry{HashOf(10), HashOf(11)});
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*s, bytes, bigEndian ? kSwapEndianess : 0u));
        // The parts add up as 12 for the level list, 4 for the plug-in count, 16 for the bools, 12
        // for the version, 4 for the empty token, 24 for the class map and 36 for the script map.
        // Strings are padded to four bytes: "ab" takes 4 + 2 + 2.
        ASSERT_EQ(108u, bytes.size());
        EXPECT_EQ(1, ReadS32(bytes, 0, bigEndian));
        EXPECT_EQ(2, ReadS32(bytes, 4, bigEndian));
        EXPECT_EQ(0, memcmp(bytes.data() + 8, "ab\0\0", 4));
        EXPECT_EQ(0, ReadS32(bytes, 12, bigEndian)) << "no plug-ins";
        // Byte 5 is isEmbedded, after five reserved switches, byte 10 is reservedFlags[6] and byte
        // 15 is hasClusterRendering, the last one. Sixteen bools fill whole words, so the version
        // length follows at 32 without padding.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((i == 5 || i == 10 || i == 15) ? 1 : 0, bytes[16 + i]) << "bool byte " << i;
        EXPECT_EQ(5, ReadS32(bytes, 32, bigEndian));
        EXPECT_EQ(0, memcmp(bytes.data() + 36, "1.6.0\0\0\0", 8));
        EXPECT_EQ(0, ReadS32(bytes, 44, bigEndian)) << "empty auth token";
        EXPECT_EQ(1, ReadS32(bytes, 48, bigEndian));
        EXPECT_EQ(0x01020304, ReadS32(bytes, 52, bigEndian));
        EXPECT_EQ(0, memcmp(bytes.data() + 56, HashOf(9).hashData.u8, 16)) << "hash bytes keep their order";
        EXPECT_EQ(1, ReadS32(bytes, 72, bigEndian));
        EXPECT_EQ(0, memcmp(bytes.data() + 76, HashOf(10).hashData.u8, 16));
        EXPECT_EQ(0, memcmp(bytes.data() + 92, HashOf(11).hashData.u8, 16));
    }
}

TEST_F(BuildSettingsTest, RoundTripsSequentiallyAndThroughStoredTreesInBothByteOrders)
{
    BuildSettings* source = Make();
    Fill(*source);
    for (bool bigEndian : {false, true})
    {
        // The same flags go to the writer and to both readers; a mismatch would make counts and
        // lengths come out byte-swapped.
        const uint32_t flags = bigEndian ? kSwapEndianess : 0u;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, flags));

        BuildSettings* sequential = Make();
        // Created before the reads, so a message logged during either one makes the count below
        // non-zero.
        CapturedMessages messages;
        ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
        ExpectSame(*source, *sequential);

        TypeTree stored;
        ASSERT_TRUE(StoredTreeOf(*source, stored, bigEndian));
        BuildSettings* guided = Make();
        EXPECT_LE(ReadObjectGuided(*guided, stored, bytes, flags), bytes.size()) << "a guided read never runs past the object";
        ExpectSame(*source, *guided);
        EXPECT_EQ(0u, messages.Count());

        // Reading does not touch the numeric version; waking does.
        EXPECT_EQ(VersionStringToNumber("1.6.0"), guided->GetNumericVersion());
        guided->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
        EXPECT_EQ(VersionStringToNumber("4.6.2f1"), guided->GetNumericVersion());
        // Level index 2 maps to level1 because index 0 is mainData.
        EXPECT_EQ("level1", guided->GetLevelFileName(2));
        EXPECT_EQ(1, guided->FindLevelIndex("menu"));
        EXPECT_EQ(HashOf(3), guided->GetRuntimeClassHash(300));
    }
}

TEST_F(BuildSettingsTest, TypeTreeNamesTheFieldsAndMapLayout)
{
    BuildSettings* s = Make();
    TypeTree tree;
    GenerateTypeTree(*s, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("BuildSettings", root.Type());
    EXPECT_EQ(2, root.GetNode().m_Version);
    // Two lists, sixteen bools, two strings and two maps make 22 children. A new stored field
    // changes this count.
    EXPECT_EQ(22, CountTypeTreeChildren(root));

    const char* const named[] = {"levels", "preloadedPlugins", "isEmbedded", "hasShadows", "hasSoftShadows",
                                 "hasLocalLightShadows", "enableDynamicBatching", "isDebugBuild",
                                 "usesOnMouseEvents", "hasClusterRendering", "m_Version", "m_AuthToken",
                                 "runtimeClassHashes", "scriptHashes"};
    for (const char* name : named)
        EXPECT_FALSE(root.FindByPath(name).IsNull()) << name;
    TypeTreeIterator child = root.Children();
    // Seven steps from the first child pass the two lists and the five switches, which ends on the
    // eighth child.
    for (int i = 0; i < 7; ++i)
        child = child.Next();
    EXPECT_STREQ("isEmbedded", child.Name()) << "five switches come first";

    EXPECT_STREQ("vector", root.FindByPath("levels").Type());
    EXPECT_STREQ("string", root.FindByPath("levels.Array.data").Type());
    EXPECT_STREQ("bool", root.FindByPath("hasShadows").Type());
    EXPECT_EQ(1, root.FindByPath("hasShadows").GetNode().m_ByteSize);
    // The bit marks a field that is followed by alignment. It sits on the last bool, so the
    // sixteen are stored without padding between them.
    EXPECT_EQ(0x4000u, root.FindByPath("hasClusterRendering").GetNode().m_MetaFlag & 0x4000u);
    EXPECT_STREQ("map", root.FindByPath("runtimeClassHashes").Type());
    EXPECT_STREQ("pair", root.FindByPath("runtimeClassHashes.Array.data").Type());
    EXPECT_STREQ("int", root.FindByPath("runtimeClassHashes.Array.data.first").Type());
    EXPECT_EQ(4, root.FindByPath("runtimeClassHashes.Array.data.first").GetNode().m_ByteSize);
    EXPECT_STREQ("Hash128", root.FindByPath("runtimeClassHashes.Array.data.second").Type());
    EXPECT_STREQ("UInt8", root.FindByPath("runtimeClassHashes.Array.data.second.bytes[15]").Type());
    EXPECT_STREQ("map", root.FindByPath("scriptHashes").Type());
    EXPECT_STREQ("Hash128", root.FindByPath("scriptHashes.Array.data.first").Type());
    EXPECT_STREQ("Hash128", root.FindByPath("scriptHashes.Array.data.second").Type());
}

TEST_F(BuildSettingsTest, GuidedReadOfAnOlderLayoutKeepsFieldsItLacks)
{
    OldBuildSettingsLayout old;
    old.levels.push_back(EngineString("Old/Start.dat"));
    old.levels.push_back(EngineString("Old/End.dat"));
    old.m_Version = "3.5.7f6";
    TypeTree tree;
    GenerateValueTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(old, 0);

    BuildSettings* s = Make();
    // The default is true, so false after the read proves that the missing field was left alone
    // and not reset. The class hash entry below serves the same purpose for a map.
    s->isDebugBuild = false;
    s->runtimeClassHashes.push_back(RuntimeClassHashEntry{5, HashOf(5)});
    CapturedMessages messages;
    EXPECT_LE(ReadObjectGuided(*s, tree, bytes, 0), bytes.size()) << "a guided read never runs past the object";
    EXPECT_EQ(0u, messages.Count());
    // ASSERT, because levels[1] is read next.
    ASSERT_EQ(2, s->GetLevelCount());
    EXPECT_EQ("Old/End.dat", s->levels[1]);
    EXPECT_EQ("3.5.7f6", s->m_Version);
    EXPECT_FALSE(s->isDebugBuild) << "absent from the stored tree: unchanged";
    EXPECT_EQ(HashOf(5), s->GetRuntimeClassHash(5));
}

TEST_F(BuildSettingsTest, AccessorsFindTheManagerInSlotTen)
{
    // The manager context outlives this test, so the earlier manager is kept and put back at the
    // end. The checks in between are EXPECTs: an ASSERT would return early and leave the slot
    // changed.
    GameManager* previous = GetManagerFromContext(kBuildSettingsIndex);
    BuildSettings* s = Make();
    SetManagerInContext(kBuildSettingsIndex, s);
    EXPECT_EQ(s, GetBuildSettingsPtr());
    EXPECT_EQ(s, &GetBuildSettings());
    // With the slot empty just the pointer accessor is called, since the other one returns a
    // reference.
    SetManagerInContext(kBuildSettingsIndex, nullptr);
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
    SetManagerInContext(kBuildSettingsIndex, previous);
}
} // namespace build_settings_tests
