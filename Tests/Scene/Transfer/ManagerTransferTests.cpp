/*
 * Checks how the time, input and tag managers are described, written and read back. Each test
 * creates its managers through the fixture or a helper that puts them on the fixture's list, which
 * teardown deletes. Current data is written, then copied through all the round trip cases, or read
 * back after its bytes, field names or version were altered. Guided reads take names and version
 * from a type tree and can so upgrade older settings, while sequential reads treat the data as
 * current. For the time manager, values are repaired by the wake call that follows the read.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace manager_transfer_tests
{
using namespace SceneTransferTest;

namespace
{
class ManagerTransfer : public ::testing::Test
{
protected:
    void SetUp() override { SceneTest::EnsureSceneReady(); }
    void TearDown() override
    {
        for (Object* o : m_Objects)
            DeleteObjectLocked(o);
    }
    template<class T>
    T* Make(int classID)
    {
        // The cast checks that the class ID really yields a T. A null is reported here and
        // returned without being listed, so each caller has to stop on null by itself before using
        // the result.
        T* manager = dynamic_cast<T*>(CreateManagerFromCode(classID));
        EXPECT_NE(nullptr, manager);
        if (manager != nullptr)
            m_Objects.push_back(manager);
        return manager;
    }
    // Everything teardown must delete. The tag tests pass this list to MakeTagManager, which adds
    // to it directly.
    std::vector<Object*> m_Objects;
};

// Names of the direct children in stored order, without going deeper. Comparing the whole list
// catches a missing, an extra and a misplaced field at once.
std::vector<std::string> ChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

// Gives the offset of the first match, or npos if there is none. The bound is written as a sum
// because sizes are unsigned: with 3 bytes and a text of 4, 0 + 4 <= 3 ends the loop at once,
// whereas 3 - 4 would wrap round to a huge number.
size_t FindText(const dynamic_array<uint8_t>& bytes, const char* text)
{
    const size_t length = strlen(text);
    for (size_t at = 0; at + length <= bytes.size(); ++at)
        if (memcmp(bytes.data() + at, text, length) == 0)
            return at;
    return std::string::npos;
}
}

// --- Time manager -----------------------------------------------------------------

TEST_F(ManagerTransfer, TimeManagerStoresThreeNamedFloatsWithTheirDefaults)
{
    TimeManager* time = Make<TimeManager>(ClassID_TimeManager);
    ASSERT_NE(nullptr, time);
    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("TimeManager", tree.Root().Type());
    // These names are part of the stored format, spaces included. A guided read finds fields by
    // name, so renaming one here and in the manager would leave older files without a match.
    EXPECT_EQ((std::vector<std::string>{"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"}), ChildNames(tree.Root()));
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        EXPECT_STREQ("float", child.Type());
        EXPECT_EQ(4, child.GetNode().m_ByteSize);
    }

    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*time, bytes, 0));
    ASSERT_EQ(12u, bytes.size());
    EXPECT_EQ(0.02f, FloatAt(bytes, 0));
    // Compares the bits of the float nearest to one third, so even a change in the last digit of
    // the default is noticed.
    EXPECT_EQ(0x3EAAAAAB, IntAt(bytes, 4)) << "0.33333334";
    EXPECT_EQ(1.0f, FloatAt(bytes, 8));
}

TEST_F(ManagerTransfer, TimeManagerRoundTrips)
{
    TimeManager* source = Make<TimeManager>(ClassID_TimeManager);
    ASSERT_NE(nullptr, source);
    // All three values differ from the defaults checked above and lie inside the limits that the
    // repair test shows, so a copy has no reason to alter them.
    source->SetFixedDeltaTime(0.005f);
    source->SetMaximumDeltaTime(0.1f);
    source->SetTimeScale(2.5f);
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t k = 0; k < count; ++k)
    {
        TimeManager* target = Make<TimeManager>(ClassID_TimeManager);
        ASSERT_NE(nullptr, target);
        CopyThrough(*source, *target, cases[k]);
        EXPECT_EQ(0.005f, target->GetFixedDeltaTime()) << cases[k].label;
        EXPECT_EQ(0.1f, target->GetMaximumDeltaTime()) << cases[k].label;
        EXPECT_EQ(2.5f, target->GetTimeScale()) << cases[k].label;
    }
}

// A damaged settings file, as the loading path wakes it: a fixed step or a
// time scale that is no number would make the fixed-step loop run for good
// (fixed time never catches up with NaN), a maximum step that is no number
// would bound no frame.
TEST_F(ManagerTransfer, TimeManagerLoadedFromAFileRepairsItsValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A scale outside 0 to 100 falls back to 1, not to the nearer limit: 101 gives 1. Both limits
    // are accepted as they are. The fixed step is held between 0.0001 and 10, with NaN going to
    // the lower end. A maximum step that is NaN or below the fixed step takes the fixed step's
    // value: a stored 20 and 0.2 become 10 and 10.
    struct Case
    {
        float fixed, maximum, scale; // stored
        float keptFixed, keptMaximum, keptScale;
        // Only a bad scale is reported; the two steps are corrected without this message.
        bool reported;
    } cases[] = {
        {0.02f, 0.2f, nan, 0.02f, 0.2f, 1.0f, true},
        {0.02f, 0.2f, 101.0f, 0.02f, 0.2f, 1.0f, true},
        {0.02f, 0.2f, -0.5f, 0.02f, 0.2f, 1.0f, true},
        {0.02f, 0.2f, 100.0f, 0.02f, 0.2f, 100.0f, false},
        {0.02f, 0.2f, 0.0f, 0.02f, 0.2f, 0.0f, false},
        {0.02f, nan, 1.0f, 0.02f, 0.02f, 1.0f, false},
        {nan, 0.2f, 1.0f, 0.0001f, 0.2f, 1.0f, false},
        {20.0f, 0.2f, 1.0f, 10.0f, 10.0f, 1.0f, false},
    };
    TimeManager* source = Make<TimeManager>(ClassID_TimeManager);
    ASSERT_NE(nullptr, source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // The patches below write 4 bytes at 0, 4 and 8, so the data must be exactly three floats.
    ASSERT_EQ(12u, bytes.size());
    for (const Case& c : cases)
    {
        // Names the row in every failure below, as the checks themselves print no label.
        SCOPED_TRACE(testing::Message() << c.fixed << " " << c.maximum << " " << c.scale);
        memcpy(bytes.data() + 0, &c.fixed, 4);
        memcpy(bytes.data() + 4, &c.maximum, 4);
        memcpy(bytes.data() + 8, &c.scale, 4);
        // A new manager for each row, so a value repaired in one row cannot pass for the result of
        // the next.
        TimeManager* target = Make<TimeManager>(ClassID_TimeManager);
        ASSERT_NE(nullptr, target);
        ASSERT_TRUE(ReadObjectFromVector(*target, bytes, 0));
        // Starts capturing after the read and ends with the row, so the count covers the wake call
        // of this row alone.
        CapturedMessages messages;
        target->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
        EXPECT_EQ(c.keptFixed, target->GetFixedDeltaTime());
        EXPECT_EQ(c.keptMaximum, target->GetMaximumDeltaTime());
        EXPECT_EQ(c.keptScale, target->GetTimeScale());
        EXPECT_EQ(c.reported ? 1u : 0u, messages.CountOf("Time.timeScale is out of range. Needs to be between 0 and 100."));
    }
}

// --- Input manager ----------------------------------------------------------------

namespace
{
void ExpectSameAxes(const InputAxes& a, const InputAxes& b, const char* label)
{
    // Ends the helper before it indexes past the shorter list. An ASSERT leaves only the function
    // it stands in, so the calling test goes on to its own checks.
    ASSERT_EQ(a.size(), b.size()) << label;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_STREQ(a[i].m_Name.c_str(), b[i].m_Name.c_str()) << label << " axis " << i;
        EXPECT_STREQ(a[i].m_DescriptiveName.c_str(), b[i].m_DescriptiveName.c_str()) << label;
        EXPECT_STREQ(a[i].m_DescriptiveNegativeName.c_str(), b[i].m_DescriptiveNegativeName.c_str()) << label;
        // In memory the buttons are key numbers, although the data stores their names; equal
        // numbers here mean that the names were turned back into the same keys.
        EXPECT_EQ(a[i].m_PositiveButton, b[i].m_PositiveButton) << label << " axis " << i;
        EXPECT_EQ(a[i].m_NegativeButton, b[i].m_NegativeButton) << label << " axis " << i;
        EXPECT_EQ(a[i].m_AltPositiveButton, b[i].m_AltPositiveButton) << label << " axis " << i;
        EXPECT_EQ(a[i].m_AltNegativeButton, b[i].m_AltNegativeButton) << label << " axis " << i;
        EXPECT_EQ(a[i].m_Gravity, b[i].m_Gravity) << label;
        EXPECT_EQ(a[i].m_Dead, b[i].m_Dead) << label;
        EXPECT_EQ(a[i].m_Sensitivity, b[i].m_Sensitivity) << label;
        EXPECT_EQ(a[i].m_Snap, b[i].m_Snap) << label;
        EXPECT_EQ(a[i].m_Invert, b[i].m_Invert) << label;
        EXPECT_EQ(a[i].m_Type, b[i].m_Type) << label;
        EXPECT_EQ(a[i].m_Axis, b[i].m_Axis) << label;
        EXPECT_EQ(a[i].m_JoyNum, b[i].m_JoyNum) << label;
    }
}
}

TEST_F(ManagerTransfer, InputAxisTypeTreeKeepsTheStoredOrderAndFlags)
{
    InputManager* input = Make<InputManager>(ClassID_InputManager);
    ASSERT_NE(nullptr, input);
    TypeTree tree;
    GenerateTypeTree(*input, tree, 0);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    TypeTreeIterator axes = tree.Root().FindByPath("m_Axes");
    ASSERT_FALSE(axes.IsNull());
    EXPECT_EQ(0x800u, axes.GetNode().m_MetaFlag & 0x800u);
    TypeTreeIterator axis = tree.Root().FindByPath("m_Axes.Array.data");
    ASSERT_FALSE(axis.IsNull());
    EXPECT_STREQ("InputAxis", axis.Type());
    EXPECT_EQ(3, axis.GetNode().m_Version);
    // The order is part of the format, as sequential data has nothing else to go by. Note that
    // each negative button comes before its positive one; swapping them would exchange the two
    // directions when such data is read.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                                        "positiveButton", "altNegativeButton", "altPositiveButton", "gravity", "dead",
                                        "sensitivity", "snap", "invert", "type", "axis", "joyNum"}),
              ChildNames(axis));
    struct Row { const char* path; const char* type; uint32_t flags; };
    // The buttons appear as strings and the axis type as an int. The third column lists bits that
    // must be set; other flags on the node are ignored by the check.
    const Row rows[] = {{"m_Axes.Array.data.negativeButton", "string", 0x800}, {"m_Axes.Array.data.altPositiveButton", "string", 0x800},
                        {"m_Axes.Array.data.sensitivity", "float", 0x800}, {"m_Axes.Array.data.type", "int", 0x800},
                        {"m_Axes.Array.data.invert", "bool", 0x4000}};
    for (const Row& row : rows)
    {
        TypeTreeIterator node = tree.Root().FindByPath(row.path);
        ASSERT_FALSE(node.IsNull()) << row.path;
        EXPECT_STREQ(row.type, node.Type()) << row.path;
        EXPECT_EQ(row.flags, node.GetNode().m_MetaFlag & row.flags) << row.path;
    }
}

TEST_F(ManagerTransfer, InputAxesRoundTripWithButtonsStoredByName)
{
    InputManager* source = Make<InputManager>(ClassID_InputManager);
    ASSERT_NE(nullptr, source);
    InputAxes& axes = source->GetAxes();
    // The lines below change axes 0 to 2, so the default settings must hold at least three.
    ASSERT_GE(axes.size(), 3u);
    // A joystick button has a longer name than a plain key, and its text is easy to find in the
    // bytes further down.
    axes[0].m_PositiveButton = StringToKey("joystick 3 button 4");
    axes[0].m_Invert = true;
    axes[0].m_Snap = false;
    axes[1].m_DescriptiveName = "Up we go";
    axes[1].m_Sensitivity = 0.75f;
    axes[2].m_Type = kAxisJoystick;
    axes[2].m_JoyNum = 4;
    axes[2].m_Axis = 19;

    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // The negative button of the first axis by default. Both searches return the first match, so
    // the comparison shows that it was written ahead of the positive button set above.
    const size_t left = FindText(bytes, "left");
    const size_t joystick = FindText(bytes, "joystick 3 button 4");
    ASSERT_NE(std::string::npos, left);
    ASSERT_NE(std::string::npos, joystick);
    EXPECT_LT(left, joystick) << "the negative button is stored first";

    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t k = 0; k < count; ++k)
    {
        InputManager* target = Make<InputManager>(ClassID_InputManager);
        ASSERT_NE(nullptr, target);
        // The target starts with one axis while the source has at least three, so the read has to
        // grow the list and not just overwrite what is there.
        target->GetAxes().resize(1);
        CopyThrough(*source, *target, cases[k]);
        ExpectSameAxes(source->GetAxes(), target->GetAxes(), cases[k].label);
        // The key number that "joystick 3 button 4" stands for. Written as a literal, it also
        // fails if the name and the number were both converted wrongly in a matching way.
        EXPECT_EQ(394, target->GetAxes()[0].m_PositiveButton) << cases[k].label;
    }
}

TEST_F(ManagerTransfer, InputSettingsOfVersionOneGainTheSubmitAndCancelAxes)
{
    InputManager* source = Make<InputManager>(ClassID_InputManager);
    ASSERT_NE(nullptr, source);
    // Leaves Horizontal and Vertical, so any further axis in a target must come from the upgrade.
    source->GetAxes().resize(2);
    for (bool bigEndian : {false, true})
    {
        // The same flags go to the write and to both reads, and the tree is made for the same byte
        // order; if they disagreed, counts and lengths would be read with their bytes reversed.
        const uint32_t flags = bigEndian ? static_cast<uint32_t>(kSwapEndianess) : 0u;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, flags));
        TypeTree stored;
        StoredTreeOf(*source, stored, bigEndian);

        struct Case { int storedVersion; size_t expectedAxes; };
        // A version below 2 adds three axes to the two stored ones: Submit twice, then Cancel,
        // which makes 5. Version 2 is current and keeps its 2.
        const Case cases[] = {{1, 5}, {0, 5}, {2, 2}};
        for (const Case& c : cases)
        {
            // Only the claimed version in the root node changes. The axis data is written once for
            // each byte order and serves all three rows.
            stored.GetNode(0).m_Version = static_cast<uint16_t>(c.storedVersion);
            InputManager* target = Make<InputManager>(ClassID_InputManager);
            ASSERT_NE(nullptr, target);
            ReadObjectGuided(*target, stored, bytes, flags);
            const InputAxes& read = target->GetAxes();
            ASSERT_EQ(c.expectedAxes, read.size()) << "version " << c.storedVersion;
            EXPECT_STREQ("Horizontal", read[0].m_Name.c_str());
            EXPECT_STREQ("Vertical", read[1].m_Name.c_str());
            if (c.expectedAxes == 5)
            {
                EXPECT_STREQ("Submit", read[2].m_Name.c_str());
                EXPECT_STREQ("Submit", read[3].m_Name.c_str());
                EXPECT_STREQ("Cancel", read[4].m_Name.c_str());
            }
        }
        // No tree is passed, so there is no older version to be seen and the upgrade must not run.
        InputManager* sequential = Make<InputManager>(ClassID_InputManager);
        ASSERT_NE(nullptr, sequential);
        ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
        EXPECT_EQ(2u, sequential->GetAxes().size()) << "sequential data is always current";
    }
}

TEST_F(ManagerTransfer, AbsentButtonFieldsKeepTheirKeys)
{
    InputManager* source = Make<InputManager>(ClassID_InputManager);
    ASSERT_NE(nullptr, source);
    source->GetAxes().resize(1);
    source->GetAxes()[0].m_AltPositiveButton = StringToKey("space");
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    TypeTree stored;
    StoredTreeOf(*source, stored, false);
    TypeTreeIterator node = stored.Root().FindByPath("m_Axes.Array.data.positiveButton");
    ASSERT_FALSE(node.IsNull());
    // Renames the node, not the data: the string's bytes stay in place but no longer belong to a
    // field that the reader asks for. One node describes every element of the array, so the field
    // would be absent from all axes.
    stored.AddString(stored.GetNode(node.GetIndex()).m_NameStrOffset, "someOtherButton");

    InputManager* target = Make<InputManager>(ClassID_InputManager);
    ASSERT_NE(nullptr, target);
    // The target gets the same number of axes as the data, so its first axis is there to be read
    // into. The key "x" can then only survive if the read leaves absent fields of an existing axis
    // alone.
    target->GetAxes().resize(1);
    target->GetAxes()[0].m_PositiveButton = StringToKey("x");
    ReadObjectGuided(*target, stored, bytes, 0);
    ASSERT_EQ(1u, target->GetAxes().size());
    EXPECT_EQ(StringToKey("x"), target->GetAxes()[0].m_PositiveButton) << "absent: kept";
    // This field is stored after the renamed one, so reading it correctly shows that the unknown
    // string was passed over at its full length.
    EXPECT_EQ(StringToKey("space"), target->GetAxes()[0].m_AltPositiveButton) << "present: read";
    EXPECT_EQ(StringToKey("left"), target->GetAxes()[0].m_NegativeButton);
}

// --- Tag manager ------------------------------------------------------------------

namespace
{
// Makes a tag manager through the object factory and resets it before it is used. It is put on the
// caller's list first, so teardown deletes it in any case. On null the failure is already
// recorded, and callers still have to stop by themselves.
TagManager* MakeTagManager(std::vector<Object*>& owned)
{
    Object* object = Object::CreateByClassID(ClassID_TagManager, 0, kMemManager, kCreateObjectDefault);
    TagManager* manager = ObjectCast<TagManager>(object);
    EXPECT_NE(nullptr, manager);
    if (manager == nullptr)
        return nullptr;
    owned.push_back(manager);
    manager->Reset();
    return manager;
}

void FillTags(TagManager& manager)
{
    // The empty name is skipped and takes no number: Enemy becomes 20000 and Boss 20001, not
    // 20002. The 3 below still counts the empty entry, as it is the length of the array.
    const EngineString tags[] = {EngineString("Enemy"), EngineString(""), EngineString("Boss")};
    manager.RegisterUserTags(tags, 3);
    // One entry for every layer, empty unless set. Layer 8 gets a name of its own, and 31 is the
    // last index of the 32, which tests the upper end.
    std::vector<EngineString> layers(kLayerCount);
    layers[4] = "Lava"; // built in: ignored
    layers[8] = "Ground";
    layers[31] = "Last";
    manager.RegisterUserLayers(layers.data(), layers.size());
    // Default has ID 0 and is deliberately not first, so its index of 1 has to be found from the
    // list.
    const SortingLayerEntry sorting[] = {SortingLayerEntry("Back", 5), SortingLayerEntry("Default", 0),
                                         SortingLayerEntry("Front", 9)};
    manager.SetSortingLayers(sorting, 3);
}

void ExpectFilledTags(const TagManager& manager, const char* label)
{
    EXPECT_EQ(20000, manager.StringToTag("Enemy")) << label;
    EXPECT_EQ(20001, manager.StringToTag("Boss")) << label;
    EXPECT_EQ(kMainCameraTag, manager.StringToTag("MainCamera")) << label;
    // Layer 4 keeps its built-in name although FillTags passed "Lava" for it.
    EXPECT_STREQ("Water", manager.LayerToString(4).c_str()) << label;
    EXPECT_STREQ("Ground", manager.LayerToString(8).c_str()) << label;
    EXPECT_STREQ("Last", manager.LayerToString(31).c_str()) << label;
    EXPECT_EQ(8, manager.NameToLayer("Ground")) << label;
    const SortingLayerVector& sorting = manager.GetSortingLayers();
    ASSERT_EQ(3u, sorting.size()) << label;
    EXPECT_STREQ("Back", sorting[0].name.c_str());
    EXPECT_EQ(5u, sorting[0].uniqueID);
    EXPECT_EQ(0u, sorting[1].uniqueID);
    EXPECT_EQ(9u, sorting[2].uniqueID);
    EXPECT_EQ(1, manager.GetDefaultSortingLayerIndex()) << label;
    // Back, with ID 5, is at index 0 and Default at index 1, so its place relative to Default is 0
    // - 1 = -1.
    EXPECT_EQ(-1, manager.GetSortingLayerValueFromUniqueID(5)) << label;
}
}

TEST_F(ManagerTransfer, TagManagerStoresUserTagsAllLayersAndSortingLayers)
{
    TagManager* source = MakeTagManager(m_Objects);
    ASSERT_NE(nullptr, source);
    FillTags(*source);
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_EQ((std::vector<std::string>{"tags", "layers", "m_SortingLayers"}), ChildNames(tree.Root()));
    EXPECT_EQ(0x800u, tree.Root().FindByPath("tags").GetNode().m_MetaFlag & 0x800u);
    EXPECT_EQ(0x800u, tree.Root().FindByPath("layers").GetNode().m_MetaFlag & 0x800u);
    EXPECT_EQ((std::vector<std::string>{"name", "uniqueID"}), ChildNames(tree.Root().FindByPath("m_SortingLayers.Array.data")));
    EXPECT_STREQ("unsigned int", tree.Root().FindByPath("m_SortingLayers.Array.data.uniqueID").Type());

    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // Bytes 0 to 3 hold the count and 4 to 7 the length of "Enemy", whose 5 letters end at 13.
    // Padding leads to 16, where the length of "Boss" stands; its 4 letters end at 24 with no
    // padding needed, and there the layer list begins with its own count.
    EXPECT_EQ(2, IntAt(bytes, 0)) << "the empty tag name took no number";
    EXPECT_EQ(5, IntAt(bytes, 4));
    EXPECT_EQ(0, memcmp(bytes.data() + 8, "Enemy", 5));
    EXPECT_EQ(4, IntAt(bytes, 16)) << "aligned after the first name";
    EXPECT_EQ(kLayerCount, IntAt(bytes, 24)) << "then all 32 layers";
}

TEST_F(ManagerTransfer, TagManagerRoundTripsAndReplacesWhatItHeld)
{
    TagManager* source = MakeTagManager(m_Objects);
    ASSERT_NE(nullptr, source);
    FillTags(*source);
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t k = 0; k < count; ++k)
    {
        TagManager* target = MakeTagManager(m_Objects);
        ASSERT_NE(nullptr, target);
        // Entries that the source does not have. If a read merged the data into the target instead
        // of replacing its content, they would still be found below.
        const EngineString stale[] = {EngineString("Stale")};
        target->RegisterUserTags(stale, 1);
        target->RegisterUserLayer(20, "OldLayer");
        CopyThrough(*source, *target, cases[k]);
        ExpectFilledTags(*target, cases[k].label);
        EXPECT_EQ(-1, target->StringToTag("Stale")) << cases[k].label;
        EXPECT_EQ(-1, target->NameToLayer("OldLayer")) << cases[k].label;
    }
}

namespace
{
// Tag settings as files of version 1 stored them: one string per layer.
struct OldSortingLayer
{
    EngineString name;
    uint32_t uniqueID;
    // The type name written into the tree is the current one, so the reader meets the old entries
    // under the type it expects.
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

struct OldTagSettings
{
    std::vector<EngineString> tags;
    // Field name and layer name, one pair per stored layer. Because the names are data, a test can
    // choose which layer fields the old settings contain.
    std::vector<std::pair<std::string, EngineString> > layerFields;
    std::vector<OldSortingLayer> sortingLayers;
    static const char* GetTypeString() { return "TagManager"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // Puts version 1 in the root node of the generated tree, which is what tells the reader to
        // look for single layer fields.
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        // Each pair becomes a field of its own in tree and bytes, in the order of the vector. Both
        // are produced by this one function, so they cannot drift apart.
        for (auto& field : layerFields)
            transfer.Transfer(field.second, field.first.c_str());
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};
}

TEST_F(ManagerTransfer, TagSettingsOfVersionOneReadOneFieldPerUserLayer)
{
    OldTagSettings old;
    old.tags = {EngineString("Enemy")};
    // Just four layer fields are present. Of these, layers 8 and 31 are taken over, the two
    // built-in ones are ignored, and a layer without a field, such as 9, reads as empty.
    old.layerFields = {{"Builtin Layer 0", EngineString("Renamed")}, {"Builtin Layer 4", EngineString("Lava")},
                       {"User Layer 8", EngineString("Ground")}, {"User Layer 31", EngineString("Last")}};
    old.sortingLayers = {{EngineString("Front"), 9}};
    for (bool bigEndian : {false, true})
    {
        const uint32_t flags = bigEndian ? static_cast<uint32_t>(kSwapEndianess) : 0u;
        TypeTree tree;
        GenerateValueTree(old, tree);
        ASSERT_EQ(1, tree.Root().GetNode().m_Version);
        dynamic_array<uint8_t> bytes = WriteSequential(old, flags);

        TagManager* target = MakeTagManager(m_Objects);
        ASSERT_NE(nullptr, target);
        CapturedMessages messages;
        // The read returns how many bytes it went through. Having it equal the whole size shows
        // that the fields it does not use, such as the built-in layers, were passed over correctly
        // and nothing was left at the end.
        EXPECT_EQ(bytes.size(), ReadObjectGuided(*target, tree, bytes, flags));
        EXPECT_EQ(20000, target->StringToTag("Enemy"));
        EXPECT_STREQ("Default", target->LayerToString(0).c_str()) << "built-in names win";
        EXPECT_STREQ("Water", target->LayerToString(4).c_str());
        EXPECT_STREQ("Ground", target->LayerToString(8).c_str());
        EXPECT_STREQ("", target->LayerToString(9).c_str());
        EXPECT_STREQ("Last", target->LayerToString(31).c_str());
        const SortingLayerVector& sorting = target->GetSortingLayers();
        // The stored list has just Front with ID 9. As no entry has ID 0, Default is added at
        // index 0 and Front moves to index 1.
        ASSERT_EQ(2u, sorting.size()) << "Default is put in front";
        EXPECT_EQ(0u, sorting[0].uniqueID);
        EXPECT_STREQ("Front", sorting[1].name.c_str());
        EXPECT_EQ(0, target->GetDefaultSortingLayerIndex());
    }
}
} // namespace manager_transfer_tests
