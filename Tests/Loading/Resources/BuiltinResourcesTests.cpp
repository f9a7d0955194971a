#include <cstring>

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Loading/Resources/ResourcesTestSupport.h"

namespace builtin_resources_tests
{
namespace
{
// Objects are put in the fake store under this path, so it has to equal the manager's resource
// file or the lookups and loads would miss them.
const char* const kFile = "Library/orvix default resources";

class BuiltinResourcesTest : public FakeStoredObjectsTest
{
protected:
    void TearDown() override
    {
        GetDefaultResourceManager().Clear();
        FakeStoredObjectsTest::TearDown();
    }
};

TEST_F(BuiltinResourcesTest, RowsMapNameAndClassToTheirLocalIDInTheBuiltinFile)
{
    InitializeBuiltinResources();
    const DefaultResourceManager& manager = GetDefaultResourceManager();
    EXPECT_STREQ(kFile, manager.GetResourceFile().c_str());
    // The exact row count: adding or removing a built-in resource means changing this number too.
    EXPECT_EQ(71u, manager.GetEntries().size());
    for (const BuiltinResourceEntry& entry : manager.GetEntries())
        EXPECT_GT(entry.classID, 0) << entry.name; // every class name is known

    struct Row { int classID; const char* name; int64_t localID; };
    // A name alone does not pick a row: "Arial.ttf" stands for 10100, 10102 or 10103 depending on
    // the class. Names are compared as spelled, odd spacing included.
    const Row rows[] = {
        {ClassID_Shader, "Internal-ErrorShader.shader", 17},
        {ClassID_Shader, "Internal-Halo.shader", 105},
        {ClassID_Shader, "Internal-CubeBlend.shader", 108},
        {ClassID_Texture2D, "Soft.psd", 10001},
        {ClassID_Material, "Arial.ttf", 10100},
        {ClassID_Font, "Arial.ttf", 10102},
        {ClassID_Texture2D, "Arial.ttf", 10103},
        {ClassID_Mesh, "pyramid.fbx", 10213},
        {ClassID_Mesh, "Capsule.fbx", 10205},
        {ClassID_Material, "Sprites-Default.mat", 10754},
        {ClassID_Shader, "UI-Default.shader", 10760},
        {ClassID_Shader, "UI-DefaultFont.shader", 10761},
        {ClassID_MonoBehaviour, "GameSkin/GameSkin.guiskin", 11000},
        {ClassID_Texture2D, "GameSkin/box.png", 11001},
        {ClassID_Texture2D, "GameSkin/slidert humb hover.png", 11012},
        {ClassID_Texture2D, "GameSkin/textfield hover.png", 11026},
        {ClassID_MonoScript, "DeveloperConsole", 11998},
        {ClassID_MonoScript, "GUISkin", 12001},
    };
    for (const Row& row : rows)
    {
        // The ID the file would give that local ID: nothing is loaded for it.
        EXPECT_EQ(m_Stored.InstanceIDForLocalID(kFile, row.localID), manager.GetResourceInstanceID(row.classID, row.name))
            << row.name;
    }
    // The fake store lists each load, so an empty list proves that the lookups above only computed
    // IDs.
    EXPECT_TRUE(m_Stored.loaded.empty());
}

TEST_F(BuiltinResourcesTest, TableIsSortedByNameThenClass)
{
    InitializeBuiltinResources();
    const dynamic_array<BuiltinResourceEntry>& entries = GetDefaultResourceManager().GetEntries();
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // strcmp orders by byte value, so "Soft.psd" comes before "pyramid.fbx". For equal names,
        // as with the "Arial.ttf" rows, the class ID has to rise strictly, which also rules out
        // two rows with the same name and class.
        const int byName = strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
    }
}

TEST_F(BuiltinResourcesTest, LookupNeedsExactNameAndClass)
{
    InitializeBuiltinResources();
    const DefaultResourceManager& manager = GetDefaultResourceManager();
    // An ID of 0 means that no row matched.
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Font, "arial.ttf"));      // case matters
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Texture, "Soft.psd"));    // base class has no row
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Shader, "Arial.ttf"));
    // The name cut short and, below, the name with text added must both miss, so matching a prefix
    // in either direction is not enough.
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Shader, "Internal-ErrorShader"));
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Shader, "Internal-ErrorShader.shader.x"));
    EXPECT_NE(0, manager.GetResourceInstanceID(ClassID_Shader, "Internal-ErrorShader.shader"));
}

TEST_F(BuiltinResourcesTest, GetResourceLoadsTheRowOfTheRequestedClass)
{
    // Two objects share one resource name and differ in local ID and class, so a lookup that
    // ignored the class would return the same object for both requests.
    m_Stored.Store(kFile, 10102, ClassID_Font);
    m_Stored.Store(kFile, 10103, ClassID_Texture2D);
    InitializeBuiltinResources();
    DefaultResourceManager& manager = GetDefaultResourceManager();

    Object* font = manager.GetResource(ClassID_Font, "Arial.ttf");
    Object* texture = manager.GetResource(ClassID_Texture2D, "Arial.ttf");
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, texture);
    EXPECT_NE(font, texture);
    EXPECT_EQ(ClassID_Font, font->GetClassID());
    EXPECT_EQ(ClassID_Texture2D, texture->GetClassID());
    // A second request finds the loaded object.
    EXPECT_EQ(font, manager.GetResource(ClassID_Font, "Arial.ttf"));
    // Three requests but two loads: the repeated font request did not read the store again.
    EXPECT_EQ(2u, m_Stored.loaded.size());
}

TEST_F(BuiltinResourcesTest, FailuresLogOneMessageAndReturnNull)
{
    m_Stored.Store(kFile, 10001, ClassID_Texture2D);
    // Local ID 17 belongs to a Shader row, so the lookup succeeds and the load finds a Mesh; the
    // class check after loading has to reject it.
    m_Stored.Store(kFile, 17, ClassID_Mesh); // the file holds an object of another class
    InitializeBuiltinResources();
    DefaultResourceManager& manager = GetDefaultResourceManager();

    struct Case { int classID; const char* name; };
    const Case cases[] = {
        {ClassID_Texture, "Soft.psd"},                    // no row for the base class
        {ClassID_Font, "arial.ttf"},                      // unknown name
        {ClassID_Shader, "Internal-ErrorShader.shader"},  // wrong stored class
        {ClassID_Shader, "Internal-Clear.shader"},        // cannot be read
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so the count of 1 below covers this request alone and a
        // message logged twice fails.
        CapturedConsole console;
        EXPECT_EQ(nullptr, manager.GetResource(c.classID, c.name)) << c.name;
        // The whole message is compared, so rewording it in the manager breaks this test.
        const std::string expected = std::string("The resource ") + c.name + " could not be loaded from the resource file!";
        EXPECT_EQ(1, console.Count(expected.c_str())) << console.Text();
    }
    // Nothing is cached: the row itself still resolves.
    EXPECT_NE(nullptr, manager.GetResource(ClassID_Texture2D, "Soft.psd"));
}

TEST_F(BuiltinResourcesTest, NothingIsFoundBeforeTheTableIsFilled)
{
    // Cleared explicitly, so the result does not depend on whether something filled the shared
    // table earlier.
    GetDefaultResourceManager().Clear();
    EXPECT_EQ(0, GetDefaultResourceManager().GetResourceInstanceID(ClassID_Font, "Arial.ttf"));
}

TEST_F(BuiltinResourcesTest, AStandInAnswersForItsRowAndEndsLeavingTheTableAsItWas)
{
    InitializeBuiltinResources();
    DefaultResourceManager& manager = GetDefaultResourceManager();
    // The real ID has to be kept, because EndStandIn is told what to put back: a non-zero ID
    // restores the row, 0 removes it.
    const int stored = manager.GetResourceInstanceID(ClassID_Font, "Arial.ttf");
    const size_t rows = manager.GetEntries().size();
    ASSERT_NE(0, stored);

    // A row the table has: its ID is replaced, then given back.
    EXPECT_EQ(stored, manager.BeginStandIn("Arial.ttf", ClassID_Font, 10102, -42));
    EXPECT_EQ(-42, manager.GetResourceInstanceID(ClassID_Font, "Arial.ttf"));
    EXPECT_EQ(rows, manager.GetEntries().size());
    manager.EndStandIn("Arial.ttf", ClassID_Font, stored);
    EXPECT_EQ(stored, manager.GetResourceInstanceID(ClassID_Font, "Arial.ttf"));

    // Rows the table lacks (an empty table, as in the data builder): added in
    // order, so lookups find them, and taken out again.
    manager.Clear();
    // Returns 0 because there was no row to replace; that 0 is what the matching EndStandIn calls
    // pass back to have the row removed.
    EXPECT_EQ(0, manager.BeginStandIn("Soft.psd", ClassID_Texture2D, 10001, -7));
    EXPECT_EQ(0, manager.BeginStandIn("Arial.ttf", ClassID_Material, 10100, -8));
    // The "Arial.ttf" rows arrive after "Soft.psd" but sort before it, so they have to be inserted
    // in front and not appended.
    EXPECT_EQ(0, manager.BeginStandIn("Arial.ttf", ClassID_Font, 10102, -9));
    EXPECT_EQ(-7, manager.GetResourceInstanceID(ClassID_Texture2D, "Soft.psd"));
    EXPECT_EQ(-8, manager.GetResourceInstanceID(ClassID_Material, "Arial.ttf"));
    EXPECT_EQ(-9, manager.GetResourceInstanceID(ClassID_Font, "Arial.ttf"));
    // Removal goes by name and class together: the Material row goes while the Font row of the
    // same name still answers -9.
    manager.EndStandIn("Arial.ttf", ClassID_Material, 0);
    EXPECT_EQ(0, manager.GetResourceInstanceID(ClassID_Material, "Arial.ttf"));
    EXPECT_EQ(-9, manager.GetResourceInstanceID(ClassID_Font, "Arial.ttf"));
    manager.EndStandIn("Arial.ttf", ClassID_Font, 0);
    manager.EndStandIn("Soft.psd", ClassID_Texture2D, 0);
    EXPECT_TRUE(manager.GetEntries().empty());
}
}
} // namespace builtin_resources_tests

namespace builtin_resources_tests
{
// Finds the module by comparing name text and returns null when none matches, which the caller
// asserts against before using it.
const EngineModuleDefinition* FindLoadingModule()
{
    for (int i = 0; i < GetDeclaredEngineModuleCount(); ++i)
        if (std::strcmp(GetDeclaredEngineModule(i)->name, "Loading") == 0)
            return GetDeclaredEngineModule(i);
    return nullptr;
}

// The loading module's stop drops the table; the start after it fills it
// again, so the built-in resources answer as they did.
TEST_F(BuiltinResourcesTest, TheLoadingModuleStartedAgainAnswersAsBeforeItsStop)
{
    const EngineModuleDefinition* module = FindLoadingModule();
    ASSERT_NE(nullptr, module);
    m_Stored.Store(kFile, 10102, ClassID_Font);
    InitializeBuiltinResources();
    // Loaded before the stop, so the pointer can be compared with what the restarted module
    // returns.
    Object* font = GetDefaultResourceManager().GetResource(ClassID_Font, "Arial.ttf");
    ASSERT_NE(nullptr, font);
    const size_t rows = GetDefaultResourceManager().GetEntries().size();

    StopEngineModule(*module);
    // The stop removes the manager itself, not just its rows. The test therefore fetches it again
    // after each start and keeps no reference across a stop.
    EXPECT_FALSE(HasDefaultResourceManager());
    StartEngineModule(*module);
    ASSERT_TRUE(HasDefaultResourceManager());
    EXPECT_EQ(rows, GetDefaultResourceManager().GetEntries().size());
    // The same pointer comes back, so the refilled row resolves to the object that was already
    // loaded.
    EXPECT_EQ(font, GetDefaultResourceManager().GetResource(ClassID_Font, "Arial.ttf"));

    // A table never filled stays empty across a stop and a start.
    GetDefaultResourceManager().Clear();
    StopEngineModule(*module);
    StartEngineModule(*module);
    // A start that always filled the table would show rows here; it has to depend on whether the
    // table was filled before the stop.
    EXPECT_TRUE(GetDefaultResourceManager().GetEntries().empty());
}
}
