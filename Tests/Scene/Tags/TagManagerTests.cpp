/*
 * Pins down how TagManager maps tags, layers and sorting layers between names and numbers, and
 * what it answers or logs for unknown, duplicate and out-of-range input. The base fixture creates
 * a manager for each test, resets it to the built-in entries and destroys it afterwards. A derived
 * fixture adds the manager context table, through which the free functions find their manager.
 * Tests that check messages open a MessageLog before the calls of interest, since its constructor
 * empties the record.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Scene/Tags/MessageLog.h"

namespace tag_manager_tests
{
namespace
{
// Builds the contiguous array that the Register calls take as pointer and size. Empty names are
// kept, because some tests depend on their position.
std::vector<EngineString> Names(std::initializer_list<const char*> names)
{
    std::vector<EngineString> result;
    for (const char* name : names)
        result.push_back(EngineString(name));
    return result;
}

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object is created by class ID, so the class records have to be registered first.
        EnsureClassesRegistered();
        Object* object = Object::CreateByClassID(ClassID_TagManager, 0, kMemManager, kCreateObjectDefault);
        manager = ObjectCast<TagManager>(object);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, which is one
        // reason for its null check.
        ASSERT_NE(nullptr, manager) << "class 78 must create the real manager, not a stand-in";
        // Puts the built-in tags, the built-in layers and the single default sorting layer in
        // place.
        manager->Reset();
    }

    void TearDown() override
    {
        // Also null when a test destroyed the manager itself and cleared the pointer.
        if (manager != nullptr)
            DestroySingleObject(manager);
    }

    // Loads layer names as a file's full layer list would deliver them.
    void LoadLayers(const std::vector<EngineString>& layers)
    {
        // The position in the list is the layer number, so a name meant for layer 8 must stand at
        // index 8.
        manager->RegisterUserLayers(layers.data(), layers.size());
    }

    TagManager* manager = nullptr;
};

TEST_F(TagManagerTest, RegisteredAsGlobalManagerClass78)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_TagManager);
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ("TagManager", record->name);
    ASSERT_NE(nullptr, record->base);
    EXPECT_EQ(ClassID_GlobalGameManager, record->base->classID);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_EQ(static_cast<int>(sizeof(TagManager)), record->size);

    EXPECT_EQ(ClassID_TagManager, manager->GetClassID());
    EXPECT_STREQ("TagManager", manager->GetName());
    EXPECT_TRUE(manager->GetClassQueryFlag());
}

TEST_F(TagManagerTest, ManagerCreatedFromCodeKnowsTheBuiltInNames)
{
    // Unlike SetUp, this test does not call Reset on the new manager, so the built-in names must
    // already be there when CreateManagerFromCode returns.
    GameManager* created = CreateManagerFromCode(ClassID_TagManager);
    TagManager* fromCode = ObjectCast<TagManager>(created);
    ASSERT_NE(nullptr, fromCode);
    EXPECT_EQ(kPlayerTag, fromCode->StringToTag("Player"));
    EXPECT_STREQ("Default", fromCode->LayerToString(0).c_str());
    EXPECT_EQ(1u, fromCode->GetSortingLayers().size());
    // The fixture destroys only its own manager, so this second one has to be destroyed here.
    DestroySingleObject(created);
}

TEST_F(TagManagerTest, BuiltInTagsConvertBothWays)
{
    struct Case
    {
        int number;
        const char* name;
    };
    const Case cases[] = {{0, "Untagged"}, {1, "Respawn"},    {2, "Finish"},         {3, "EditorOnly"},
                          {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.number, manager->StringToTag(c.name)) << c.name;
        EXPECT_STREQ(c.name, manager->TagToString(c.number).c_str()) << c.number;
    }
    // Number 4 is a gap between EditorOnly at 3 and MainCamera at 5, and 20000 is the first user
    // tag number, still unused here. Both read as empty, as does a negative number.
    EXPECT_STREQ("", manager->TagToString(4).c_str());
    EXPECT_STREQ("", manager->TagToString(20000).c_str());
    EXPECT_STREQ("", manager->TagToString(-1).c_str());
}

TEST_F(TagManagerTest, UnknownTagNamesAreMinusOneAndCaseSensitive)
{
    // The failure answer is -1 and not 0, because 0 is a real tag, Untagged. Callers must not
    // treat zero as "not found".
    EXPECT_EQ(-1, manager->StringToTag("Enemy"));
    EXPECT_EQ(-1, manager->StringToTag("player"));
    EXPECT_EQ(-1, manager->StringToTag(""));
    EXPECT_EQ(-1, manager->StringToTag(nullptr));
}

TEST_F(TagManagerTest, UnknownTagNumbersShareOneEmptyString)
{
    const EngineString& first = manager->TagToString(4);
    const EngineString& second = manager->TagToString(12345);
    // TagToString returns a reference, so the addresses can be compared: two different unknown
    // numbers yield the same string object.
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(first.empty());
}

TEST_F(TagManagerTest, BuiltInLayersHaveTheirNamesAndTheRestAreUnnamed)
{
    MessageLog log;
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const char* expected = "";
        switch (layer)
        {
            case 0: expected = "Default"; break;
            case 1: expected = "TransparentFX"; break;
            case 2: expected = "Ignore Raycast"; break;
            case 4: expected = "Water"; break;
            case 5: expected = "UI"; break;
            default: break;
        }
        EXPECT_STREQ(expected, manager->LayerToString(layer).c_str()) << layer;
        // Only named layers are looked up in reverse; the empty name is shared by several layers
        // and cannot identify one of them.
        if (expected[0] != '\0')
        {
            EXPECT_EQ(layer, manager->NameToLayer(expected)) << expected;
        }
    }
    // Reading an unnamed layer within range, such as 3 or 6, is not an error and logs nothing.
    EXPECT_TRUE(log.All().empty());
    EXPECT_EQ(-1, manager->NameToLayer("Ground"));
    EXPECT_EQ(-1, manager->NameToLayer("default"));
    EXPECT_EQ(-1, manager->NameToLayer(""));
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsLogsAndAnswersEmpty)
{
    // The last layer is 31, so 32 is the first index past the end.
    for (int layer : {32, -1, 1000, INT_MIN})
    {
        // A new log in each pass starts from an empty record, so exactly one message is expected
        // for each index.
        MessageLog log;
        EXPECT_STREQ("", manager->LayerToString(layer).c_str()) << layer;
        ASSERT_EQ(1u, log.All().size()) << layer;
        EXPECT_EQ("Layer index out of bounds", log.All()[0].text);
        EXPECT_EQ(kLogModeError, log.All()[0].mode);
    }
}

TEST_F(TagManagerTest, UserTagsNumberFrom20000SkippingEmptyNames)
{
    // The empty name uses up no number: Enemy gets 20000 and Boss gets 20001, not 20002. A user
    // tag's number therefore depends on the non-empty names before it, not on its position in the
    // list.
    std::vector<EngineString> tags = Names({"Enemy", "", "Boss"});
    manager->RegisterUserTags(tags.data(), tags.size());

    EXPECT_EQ(20000, manager->StringToTag("Enemy"));
    EXPECT_EQ(20001, manager->StringToTag("Boss"));
    EXPECT_STREQ("Enemy", manager->TagToString(20000).c_str());
    EXPECT_STREQ("Boss", manager->TagToString(20001).c_str());
    EXPECT_STREQ("", manager->TagToString(20002).c_str());
    EXPECT_EQ(-1, manager->StringToTag(""));
}

TEST_F(TagManagerTest, UserTagNamedLikeABuiltInKeepsTheBuiltInNumber)
{
    MessageLog log;
    std::vector<EngineString> tags = Names({"Player"});
    manager->RegisterUserTags(tags.data(), tags.size());

    // The two directions are kept apart. Both 6 and 20000 now read as "Player", but "Player" leads
    // only to 6.
    EXPECT_EQ(kPlayerTag, manager->StringToTag("Player"));
    EXPECT_STREQ("Player", manager->TagToString(20000).c_str());
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Default GameObject Tag: Player already registered", log.All()[0].text);
    EXPECT_EQ(kLogModeLog, log.All()[0].mode);
    EXPECT_EQ(manager->GetInstanceID(), log.All()[0].context);
}

TEST_F(TagManagerTest, DuplicateTagNumberKeepsTheFirstName)
{
    MessageLog log;
    // The reverse clash: the number is taken but the name is new. The message differs too, as it
    // contains "for name:".
    manager->RegisterDefaultTag(kPlayerTag, "Hero");

    EXPECT_STREQ("Player", manager->TagToString(kPlayerTag).c_str());
    EXPECT_EQ(kPlayerTag, manager->StringToTag("Hero")) << "the new name still maps to its number";
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Default GameObject Tag for name: Hero already registered", log.All()[0].text);
    EXPECT_EQ(manager->GetInstanceID(), log.All()[0].context);
}

TEST_F(TagManagerTest, ResetForgetsUserTagsAndLayers)
{
    std::vector<EngineString> tags = Names({"Enemy"});
    manager->RegisterUserTags(tags.data(), tags.size());
    manager->RegisterUserLayer(9, "Enemies");
    SortingLayerEntry front("Front", 7);
    // This list has no entry with ID 0, so the manager holds two sorting layers before the Reset:
    // the inserted default and Front.
    manager->SetSortingLayers(&front, 1);

    manager->Reset();

    EXPECT_EQ(-1, manager->StringToTag("Enemy"));
    EXPECT_STREQ("", manager->TagToString(20000).c_str());
    EXPECT_EQ(-1, manager->NameToLayer("Enemies"));
    EXPECT_STREQ("", manager->LayerToString(9).c_str());
    ASSERT_EQ(1u, manager->GetSortingLayers().size());
    EXPECT_FALSE(manager->IsSortingLayerUniqueIDValid(7));
    // Reset does more than clear the maps; the built-in names have to work again afterwards.
    EXPECT_EQ(kPlayerTag, manager->StringToTag("Player"));
}

TEST_F(TagManagerTest, FileLayersRegisterOnlyUserIndices)
{
    MessageLog log;
    // Entries not assigned below stay empty, and registering them must not log anything.
    std::vector<EngineString> layers(kLayerCount);
    layers[0] = "Ground";   // built-in: ignored
    layers[3] = "Hidden";   // built-in but unnamed: still ignored
    layers[8] = "Enemies";
    layers[31] = "Last";
    LoadLayers(layers);

    EXPECT_STREQ("Default", manager->LayerToString(0).c_str());
    EXPECT_EQ(-1, manager->NameToLayer("Ground"));
    EXPECT_STREQ("", manager->LayerToString(3).c_str());
    EXPECT_EQ(-1, manager->NameToLayer("Hidden"));
    EXPECT_EQ(8, manager->NameToLayer("Enemies"));
    EXPECT_STREQ("Enemies", manager->LayerToString(8).c_str());
    EXPECT_EQ(31, manager->NameToLayer("Last"));
    // Names given for indices 0 to 7 are dropped silently, even where they differ from the
    // built-in name.
    EXPECT_TRUE(log.All().empty());
}

// The built-in layers register only their names; the user layers read from
// a file register theirs, empty ones included, the first one winning quietly.
TEST_F(TagManagerTest, TheEmptyNameFindsTheFirstUnnamedUserLayer)
{
    // Indices 0 to 7 are ignored and 8 has a name, so 9 is the first user layer to register the
    // empty name. Layers 11 to 31 are empty as well but do not replace it.
    std::vector<EngineString> layers(kLayerCount);
    layers[8] = "Floor";
    layers[10] = "Props";
    MessageLog log;
    LoadLayers(layers);

    EXPECT_EQ(9, manager->NameToLayer(""));
    EXPECT_EQ(10, manager->NameToLayer("Props"));
    EXPECT_STREQ("", manager->LayerToString(9).c_str());
    EXPECT_TRUE(log.All().empty());
}

TEST_F(TagManagerTest, ShortLayerListLeavesTheOtherLayersAsTheyWere)
{
    MessageLog log;
    // The eight empty names fill the built-in indices, so that Enemies lands on 8 and Pickups on
    // 9.
    std::vector<EngineString> layers = Names({"", "", "", "", "", "", "", "", "Enemies", "Pickups"});
    LoadLayers(layers);

    EXPECT_EQ(8, manager->NameToLayer("Enemies"));
    EXPECT_EQ(9, manager->NameToLayer("Pickups"));
    // The list has ten entries, so registration must stop after index 9 and leave the remaining
    // layers unnamed.
    for (int layer = 10; layer < kLayerCount; ++layer)
        EXPECT_STREQ("", manager->LayerToString(layer).c_str()) << layer;
    EXPECT_TRUE(log.All().empty());
}

TEST_F(TagManagerTest, UserLayerNamedLikeABuiltInKeepsTheBuiltInIndex)
{
    MessageLog log;
    manager->RegisterUserLayer(10, "Water");

    // As with tags, the first number wins for a name: layers 4 and 10 both read as "Water", but
    // "Water" leads to 4.
    EXPECT_EQ(4, manager->NameToLayer("Water"));
    EXPECT_STREQ("Water", manager->LayerToString(10).c_str());
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Default GameObject BitMask: Water already registered", log.All()[0].text);
    EXPECT_EQ(kLogModeLog, log.All()[0].mode);
    EXPECT_EQ(manager->GetInstanceID(), log.All()[0].context);
}

TEST_F(TagManagerTest, NamedLayerKeepsItsFirstName)
{
    manager->RegisterUserLayer(12, "Enemies");
    // Opened after the first registration, so the single message counted below comes from the
    // second one.
    MessageLog log;
    manager->RegisterUserLayer(12, "Allies");

    EXPECT_STREQ("Enemies", manager->LayerToString(12).c_str());
    EXPECT_EQ(12, manager->NameToLayer("Allies")) << "the name map still learns the new name";
    ASSERT_EQ(1u, log.All().size());
    EXPECT_EQ("Default GameObject BitMask for name: Allies already registered", log.All()[0].text);
}

TEST_F(TagManagerTest, SingleLayerFieldsBelowEightAreIgnored)
{
    MessageLog log;
    manager->RegisterUserLayer(0, "Ground");
    // Layer 7 is the last index ignored and 8 the first accepted, the same limit as for a whole
    // list.
    manager->RegisterUserLayer(7, "Seven");
    manager->RegisterUserLayer(8, "Eight");

    EXPECT_STREQ("Default", manager->LayerToString(0).c_str());
    EXPECT_STREQ("", manager->LayerToString(7).c_str());
    EXPECT_EQ(-1, manager->NameToLayer("Seven"));
    EXPECT_EQ(8, manager->NameToLayer("Eight"));
    EXPECT_TRUE(log.All().empty());
}

TEST_F(TagManagerTest, NewSortingLayerEntryDefaults)
{
    SortingLayerEntry entry;
    EXPECT_TRUE(entry.name.empty());
    // ID 0 marks the default sorting layer, so an entry left at its initial ID of 1 is not taken
    // for the default.
    EXPECT_EQ(1u, entry.uniqueID);
    EXPECT_FALSE(entry.flag);
}

TEST_F(TagManagerTest, ResetLeavesOnlyTheDefaultSortingLayer)
{
    ASSERT_EQ(1u, manager->GetSortingLayers().size());
    EXPECT_STREQ("Default", manager->GetSortingLayers()[0].name.c_str());
    EXPECT_EQ(0u, manager->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());
    EXPECT_STREQ("Default", manager->GetSortingLayerNameFromUniqueID(0).c_str());
    EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(0));
    // An ID is valid only if an entry carries it, so 1 is unknown here although a new
    // SortingLayerEntry starts with it.
    EXPECT_FALSE(manager->IsSortingLayerUniqueIDValid(1));
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefaultEntry)
{
    // A layer's value is its index minus the index of the default entry: Background gives 0 - 1 =
    // -1 and Front gives 2 - 1 = 1. The size of the ID plays no part, since 11 sorts below 7.
    const SortingLayerEntry entries[] = {SortingLayerEntry("Background", 11), SortingLayerEntry("Default", 0),
                                         SortingLayerEntry("Front", 7)};
    manager->SetSortingLayers(entries, 3);

    EXPECT_EQ(1, manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(-1, manager->GetSortingLayerValueFromUniqueID(11));
    EXPECT_EQ(0, manager->GetSortingLayerValueFromUniqueID(0));
    EXPECT_EQ(1, manager->GetSortingLayerValueFromUniqueID(7));

    EXPECT_STREQ("Background", manager->GetSortingLayerNameFromUniqueID(11).c_str());
    EXPECT_STREQ("Front", manager->GetSortingLayerNameFromUniqueID(7).c_str());
    EXPECT_EQ(11u, manager->GetSortingLayerUniqueIDFromName("Background"));
    EXPECT_EQ(7u, manager->GetSortingLayerUniqueIDFromName("Front"));
    EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(11));
    EXPECT_TRUE(manager->IsSortingLayerUniqueIDValid(7));
}

TEST_F(TagManagerTest, UnknownSortingLayersGiveTheNeutralAnswers)
{
    const SortingLayerEntry entries[] = {SortingLayerEntry("Background", 11), SortingLayerEntry("Default", 0),
                                         SortingLayerEntry("Front", 7)};
    manager->SetSortingLayers(entries, 3);

    // The answer 0 is also the value of the default layer, so only IsSortingLayerUniqueIDValid
    // tells an unknown ID from the default.
    EXPECT_EQ(0, manager->GetSortingLayerValueFromUniqueID(99));
    EXPECT_STREQ("<unknown layer>", manager->GetSortingLayerNameFromUniqueID(99).c_str());
    EXPECT_FALSE(manager->IsSortingLayerUniqueIDValid(99));
    // An unknown name gives 0, the ID of the default layer. The result for "Default" below is a
    // real match, yet it looks the same as a miss.
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName("Middle"));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName("front")) << "names compare case-sensitively";
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName("default"));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName("Default"));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ(0u, manager->GetSortingLayerUniqueIDFromName(nullptr));
}

TEST_F(TagManagerTest, SortingLayersWithoutTheDefaultGetItInsertedAtTheFront)
{
    const SortingLayerEntry entries[] = {SortingLayerEntry("Back", 3), SortingLayerEntry("Top", 4)};
    // Neither entry has ID 0, so the default is added at index 0 and moves Back to index 1 and Top
    // to index 2. With the default at 0, their values equal these indices.
    manager->SetSortingLayers(entries, 2);

    const SortingLayerVector& layers = manager->GetSortingLayers();
    ASSERT_EQ(3u, layers.size());
    EXPECT_STREQ("Default", layers[0].name.c_str());
    EXPECT_EQ(0u, layers[0].uniqueID);
    EXPECT_STREQ("Back", layers[1].name.c_str());
    EXPECT_EQ(0, manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(1, manager->GetSortingLayerValueFromUniqueID(3));
    EXPECT_EQ(2, manager->GetSortingLayerValueFromUniqueID(4));
}

TEST_F(TagManagerTest, DefaultSortingLayerIsFoundByIDNotByName)
{
    // The entry with ID 0 is the default whatever its name and position. Here it is at index 2, so
    // the entry with ID 5 at index 0 gets the value 0 - 2 = -2.
    SortingLayerEntry renamedDefault("Middle", 0);
    renamedDefault.flag = true;
    const SortingLayerEntry entries[] = {SortingLayerEntry("Default", 5), SortingLayerEntry("Low", 6), renamedDefault};
    manager->SetSortingLayers(entries, 3);

    ASSERT_EQ(3u, manager->GetSortingLayers().size()) << "an entry with ID 0 exists, nothing is inserted";
    EXPECT_EQ(2, manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(-2, manager->GetSortingLayerValueFromUniqueID(5));
    // ID 0 reads as "Default" although its entry is named "Middle", while looking up the name
    // "Default" finds the entry with ID 5. Going from ID to name and back therefore need not
    // return the same ID.
    EXPECT_STREQ("Default", manager->GetSortingLayerNameFromUniqueID(0).c_str());
    EXPECT_EQ(5u, manager->GetSortingLayerUniqueIDFromName("Default"));
    EXPECT_TRUE(manager->GetSortingLayers()[2].flag) << "the flag is copied with the entry";
}

TEST_F(TagManagerTest, OnlyUserTagsUpTo30000AreWrittenBack)
{
    std::vector<EngineString> tags = Names({"Enemy", "", "Boss"});
    manager->RegisterUserTags(tags.data(), tags.size());
    // RegisterDefaultTag takes an explicit number, which lets the test place one tag exactly on
    // the limit and one just above it.
    manager->RegisterDefaultTag(kLastWrittenUserTag, "Edge");
    manager->RegisterDefaultTag(kLastWrittenUserTag + 1, "TooFar");

    TagNameVector written;
    // Built-in tags are left out and the rest come in ascending number order. Only names are
    // collected, so Edge would be numbered 20002 if this list were registered again.
    manager->CollectUserTagNames(written);
    ASSERT_EQ(3u, written.size());
    EXPECT_STREQ("Enemy", written[0].c_str());
    EXPECT_STREQ("Boss", written[1].c_str());
    EXPECT_STREQ("Edge", written[2].c_str());
}

TEST_F(TagManagerTest, WrittenTagsReadBackToTheSameNumbers)
{
    // The empty name is dropped at registration, so the numbers have no gap and the collected
    // names can reproduce them.
    std::vector<EngineString> tags = Names({"A", "", "B", "C"});
    manager->RegisterUserTags(tags.data(), tags.size());
    TagNameVector written;
    manager->CollectUserTagNames(written);

    // Without this Reset the old names would still hold their numbers, and the checks below would
    // prove nothing about reading back.
    manager->Reset();
    std::vector<EngineString> reread(written.begin(), written.end());
    manager->RegisterUserTags(reread.data(), reread.size());
    EXPECT_EQ(20000, manager->StringToTag("A"));
    EXPECT_EQ(20001, manager->StringToTag("B"));
    EXPECT_EQ(20002, manager->StringToTag("C"));
}

class TagManagerTableTest : public TagManagerTest
{
protected:
    void TearDown() override
    {
        // The table outlives the fixture, so the entry is cleared before the base class destroys
        // the manager. The tests below also count on starting with an empty table.
        SetManagerInContext(kTagManagerIndex, nullptr);
        TagManagerTest::TearDown();
    }
};

TEST_F(TagManagerTableTest, FreeFunctionsUseTheTableManager)
{
    // An entry left by another test would make the results below depend on test order, so the test
    // stops here if there is one.
    ASSERT_EQ(nullptr, GetManagerFromContext(kTagManagerIndex));
    SetManagerInContext(kTagManagerIndex, manager);
    ASSERT_EQ(manager, GetTagManager());

    std::vector<EngineString> tags = Names({"Enemy"});
    manager->RegisterUserTags(tags.data(), tags.size());
    const SortingLayerEntry entries[] = {SortingLayerEntry("Default", 0), SortingLayerEntry("Front", 7)};
    manager->SetSortingLayers(entries, 2);

    // The free functions take no manager argument. Enemy and Front were registered only on this
    // manager, so finding them proves that the lookup goes through the table.
    EXPECT_EQ(6, StringToTag("Player"));
    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_STREQ("GameController", TagToString(7).c_str());
    EXPECT_EQ(5, NameToLayer("UI"));
    EXPECT_STREQ("Ignore Raycast", LayerToString(2).c_str());
    EXPECT_STREQ("Front", GetSortingLayerNameFromUniqueID(7).c_str());
    EXPECT_EQ(7u, GetSortingLayerUniqueIDFromName("Front"));
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(7));
}

TEST_F(TagManagerTableTest, FreeFunctionsWithoutAManagerGiveTheUnknownAnswers)
{
    // The fixture's manager exists but was not put in the table, so the free functions cannot find
    // it.
    ASSERT_EQ(nullptr, GetTagManager());
    EXPECT_EQ(-1, StringToTag("Player"));
    EXPECT_STREQ("", TagToString(6).c_str());
    EXPECT_EQ(-1, NameToLayer("Default"));
    EXPECT_STREQ("", LayerToString(0).c_str());
    // The default sorting layer is known even without a manager, unlike the built-in tags and
    // layers above, which all come back as unknown.
    EXPECT_STREQ("Default", GetSortingLayerNameFromUniqueID(0).c_str());
    EXPECT_STREQ("<unknown layer>", GetSortingLayerNameFromUniqueID(3).c_str());
    EXPECT_EQ(0u, GetSortingLayerUniqueIDFromName("Default"));
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(0));
    EXPECT_FALSE(IsSortingLayerUniqueIDValid(3));

    MessageLog log;
    // The bounds error is reported even when there is no manager to ask.
    EXPECT_STREQ("", LayerToString(32).c_str());
    EXPECT_EQ(1u, log.Count("Layer index out of bounds"));
}

TEST_F(TagManagerTableTest, DestroyedManagerLeavesTheTable)
{
    SetManagerInContext(kTagManagerIndex, manager);
    // The table entry is not cleared by hand here; destroying the manager has to remove it, or
    // GetTagManager would return a dangling pointer.
    DestroySingleObject(manager);
    // Keeps TearDown from destroying the same object twice.
    manager = nullptr;
    EXPECT_EQ(nullptr, GetTagManager());
    EXPECT_EQ(-1, StringToTag("Player"));
}
}
} // namespace tag_manager_tests
