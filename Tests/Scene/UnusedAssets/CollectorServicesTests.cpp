/*
 * Runs the unused-asset collection against the fixture's recording services and checks which
 * objects survive, which service calls were made and what gets printed. A test builds tracked
 * objects, sets the record's answers, collects, then looks the objects up again by instance ID.
 * The returned count is checked in most tests, so the expected numbers rely on the fixture having
 * cleared earlier leftovers in its SetUp.
 */
#include <regex>

#include "Tests/Scene/UnusedAssets/UnusedAssetsTestSupport.h"

namespace collector_services_tests
{
using namespace UnusedAssetsTest;

namespace
{
class CollectorServicesTest : public UnusedAssetsFixture
{
protected:
    // The capture lives until the function returns, so the collection's own lines stay out of the
    // test output. Tests that check those lines call CollectUnusedAssets directly under their own
    // capture.
    int Collect()
    {
        CapturedConsole quiet;
        return CollectUnusedAssets(1);
    }
};

TEST_F(CollectorServicesTest, WithoutScriptingScriptsAreScannedThroughTheirSerializedFields)
{
    TestScript* script = AddScript(MakeGameObject("scripted"));
    TestAsset* field = MakeAsset();
    script->references.Add(field);

    Collect();
    // scriptingRunning is false by default: the record counts the begin call and then answers
    // false. After that answer the collector must neither end the pass nor hand scripts over, and
    // `field` survives through the script's reference transfer alone.
    EXPECT_EQ(1, services.beginCount);
    EXPECT_EQ(0, services.endCount);
    EXPECT_TRUE(services.scannedScripts.empty());
    EXPECT_TRUE(IsAlive(field->GetInstanceID()));
}

TEST_F(CollectorServicesTest, WithScriptingTheManagedSideDecidesWhatScriptsAndStaticsKeep)
{
    services.scriptingRunning = true;
    TestScript* script = AddScript(MakeGameObject("scripted"));
    TestAsset* serializedOnly = MakeAsset();
    script->references.Add(serializedOnly);
    TestAsset* heldByScript = MakeAsset();
    TestAsset* heldByStatic = MakeAsset();
    TestAsset* chained = MakeAsset();
    heldByStatic->references.Add(chained);
    services.managedHeld = {heldByScript->GetInstanceID()};
    services.staticRoots = {heldByStatic->GetInstanceID()};
    TestAsset* unused = MakeAsset();

    // The two are serializedOnly and unused. The script's own reference no longer counts once the
    // managed side answers, while `chained` lives because a marked static root is still followed
    // through its references.
    EXPECT_EQ(2, Collect());
    EXPECT_EQ(1, services.beginCount);
    EXPECT_EQ(1, services.endCount);
    // A lower bound: the script and the five assets make 6, and the game object comes on top.
    EXPECT_GE(services.lastMaxObjects, 6u);
    EXPECT_EQ(std::vector<int>{script->GetInstanceID()}, services.scannedScripts);
    EXPECT_FALSE(IsAlive(serializedOnly->GetInstanceID()));
    EXPECT_TRUE(IsAlive(heldByScript->GetInstanceID()));
    EXPECT_TRUE(IsAlive(heldByStatic->GetInstanceID()));
    EXPECT_TRUE(IsAlive(chained->GetInstanceID()));
    EXPECT_FALSE(IsAlive(unused->GetInstanceID()));
}

TEST_F(CollectorServicesTest, AHandWalkReplacesTheGenericReferenceTransfer)
{
    GameObject* go = MakeGameObject("renderer");
    TestComponent* renderer = AddComponent(*go, ClassID_MeshRenderer);
    TestAsset* material = MakeAsset(ClassID_Material);
    renderer->references.Add(material);
    TestAsset* inTransferOnly = MakeAsset();
    material->references.Add(inTransferOnly);
    TestAsset* handMarked = MakeAsset();
    services.handledClassID = ClassID_Material;
    services.handMarked = {handMarked->GetInstanceID()};

    // The record returns true for the material, so its references are not transferred and
    // inTransferOnly goes. The renderer component has another class and gets false, so its
    // transfer still reaches the material.
    EXPECT_EQ(1, Collect());
    EXPECT_EQ(std::vector<int>{material->GetInstanceID()}, services.handledObjects);
    EXPECT_TRUE(IsAlive(material->GetInstanceID()));
    EXPECT_TRUE(IsAlive(handMarked->GetInstanceID()));
    EXPECT_FALSE(IsAlive(inTransferOnly->GetInstanceID()));
}

TEST_F(CollectorServicesTest, UnusedScriptObjectsRunTheirShutdownCallbacksBeforeTheyGo)
{
    TestScript* loose = AddScript(nullptr);
    TestScript* attached = AddScript(MakeGameObject("scripted"));
    TestScript* kept = AddScript(nullptr);
    kept->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
    // Saved while the script exists, since the collection deletes it.
    const int looseID = loose->GetInstanceID();

    EXPECT_EQ(1, Collect());
    EXPECT_EQ(std::vector<int>{looseID}, services.shutdowns);
    // True means the ID still resolved to this very object during the callback, so shutdown has to
    // come before unregistering.
    EXPECT_EQ(std::vector<bool>{true}, services.shutdownWhileRegistered);
    EXPECT_FALSE(IsAlive(looseID));
    EXPECT_TRUE(IsAlive(attached->GetInstanceID()));
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    kept->Object::SetHideFlags(0);
}

TEST_F(CollectorServicesTest, EveryCollectionPrintsItsCountAndPhaseTimes)
{
    MakeAsset();
    MakeAsset();
    MakeAsset()->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
    CapturedConsole console;
    const int unloaded = CollectUnusedAssets(1);
    const std::string text = console.Text();

    EXPECT_EQ(2, unloaded);
    const std::string first = "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                              std::to_string(Object::GetLoadedObjectCount()) + ".\n";
    // Position 0 means the text begins with this line. It must be fatal, because substr below
    // throws when the text is shorter than `first`.
    ASSERT_EQ(0u, text.find(first)) << text;
    // The two spaces before DeleteObjects are part of the format. regex_match has to cover the
    // whole rest of the text, so extra output fails too.
    const std::regex second("Total: [0-9]+\\.[0-9]{6} ms \\(FindLiveObjects: [0-9]+\\.[0-9]{6} ms CreateObjectMapping: "
                            "[0-9]+\\.[0-9]{6} ms MarkObjects: [0-9]+\\.[0-9]{6} ms  DeleteObjects: [0-9]+\\.[0-9]{6} "
                            "ms\\)\n\n");
    EXPECT_TRUE(std::regex_match(text.substr(first.size()), second)) << text;

    // Nothing left to unload: the lines still come.
    CapturedConsole again;
    EXPECT_EQ(0, CollectUnusedAssets(1));
    EXPECT_EQ(0u, again.Text().find("\nUnloading 0 unused Assets to reduce memory usage."));
    for (int id : m_Created)
    {
        // The IDs of the two unloaded assets resolve to null and are skipped; the flagged one gets
        // its flags cleared.
        if (Object* object = Object::IDToPointer(id))
            object->Object::SetHideFlags(0);
    }
}

// onBegin is a plain function pointer, so its lambda cannot capture and passes the ID out through
// this variable.
int s_LoadedDuringMarking = 0;

TEST_F(CollectorServicesTest, ObjectsAppearingDuringMarkingAreReportedAndSpared)
{
    // Needed for the hook: the record returns before calling onBegin when scripting is not
    // running.
    services.scriptingRunning = true;
    services.onBegin = []() {
        TestAsset* late = NewObjectWithLabel<TestAsset>(kMemBaseObject);
        Object::AssignNewInstanceID(late);
        s_LoadedDuringMarking = late->GetInstanceID();
    };
    TestAsset* unused = MakeAsset();
    CapturedConsole console;
    EXPECT_EQ(1, CollectUnusedAssets(1));

    EXPECT_TRUE(console.Contains(
        "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."));
    EXPECT_FALSE(IsAlive(unused->GetInstanceID()));
    Object* late = Object::IDToPointer(s_LoadedDuringMarking);
    ASSERT_NE(nullptr, late);
    // Never tracked in m_Created, so the fixture would not delete it.
    DeleteObject(late);
}

// The services are looked up once per collection; none installed means
// the engine without a managed runtime or graphics walks.
TEST_F(CollectorServicesTest, TheDefaultServicesAnswerForAnEngineWithoutThoseSubsystems)
{
    UninstallService(GetScriptingServicesSlot());
    UninstallService(GetRendererServicesSlot());
    TestScript* script = AddScript(MakeGameObject("scripted"));
    TestAsset* field = MakeAsset();
    script->references.Add(field);
    GameObject* go = MakeGameObject("renderer");
    TestComponent* filter = AddComponent(*go, ClassID_MeshFilter);
    TestAsset* mesh = MakeAsset(ClassID_Mesh);
    filter->references.Add(mesh);
    TestAsset* unused = MakeAsset();

    // Without services both the script's field and the filter's mesh are reached by plain
    // reference transfer, which leaves one asset to unload.
    EXPECT_EQ(1, Collect());
    EXPECT_TRUE(IsAlive(field->GetInstanceID()));
    EXPECT_TRUE(IsAlive(mesh->GetInstanceID()));
    EXPECT_FALSE(IsAlive(unused->GetInstanceID()));
}
}
} // namespace collector_services_tests
