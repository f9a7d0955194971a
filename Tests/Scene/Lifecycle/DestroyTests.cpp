/*
 * Exercises DestroyObjectWithChecks: which requests it refuses and with what report, and the order
 * of events it follows when it goes ahead. The tests build a small hierarchy, attach probes whose
 * callbacks can make further requests in the middle of an operation, then compare captured reports
 * and the Events() log with exact expectations. Both logs are process-wide, so they must be empty
 * before the step being measured. Objects made with Root() are destroyed by the fixture if they
 * are still alive, looked up by instance ID, which stays usable for that after the object itself
 * is gone.
 */
#include <gtest/gtest.h>

#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"

namespace destroy_tests
{
using namespace Lifecycle;

namespace
{
// Returns the object itself instead of a bool, or null when it is not listed, so results can be
// collected and compared with a list of expected pointers.
GameObject* ActiveListContains(GameObject* go)
{
    // The list is a ring closed by the sentinel, and the loop stops on its address. It must stay a
    // reference: a copy would have another address and the walk would never end.
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveUntaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* n = sentinel.next; n != &sentinel; n = n->next)
    {
        if (n->owner == go)
            return go;
    }
    return nullptr;
}

class DestroyTest : public LifecycleTest
{
protected:
    // The flag has to be cleared before the base class runs, because the base destroys the
    // remaining roots through the same checked path, which refuses while the flag is set. This
    // also covers a test that left early on a failed ASSERT.
    void TearDown() override
    {
        SetDestroyImmediateDisallowed(false);
        LifecycleTest::TearDown();
    }
};

// The reported line is part of the expectation because several checks share one text and only the
// line tells them apart. A failed ASSERT in here leaves this helper only; the calling test carries
// on.
void ExpectSingleReport(const ReportCapture& capture, const char* text, int line, int context)
{
    const ReportedMessage* m = capture.Single();
    ASSERT_NE(m, nullptr) << "expected exactly one report: " << text << " (got " << capture.All().size() << ")";
    EXPECT_EQ(m->text, text);
    EXPECT_EQ(m->line, line);
    EXPECT_EQ(m->mode, kLogModeError);
    EXPECT_EQ(m->context, context);
}

// The Transform holds the hierarchy's links both ways: skipping the
// dependency check must not let it go alone either.
TEST_F(DestroyTest, TransformIsNeverDestroyedOnItsOwn)
{
    GameObject* parent = Root("P");
    GameObject* go = MakeGameObject("G", &parent->GetTransform());
    MakeGameObject("C", &go->GetTransform());
    Transform& transform = go->GetTransform();
    // Each pass makes its own capture, whose constructor empties the shared message list, so
    // exactly one report is expected per pass.
    for (bool skipDependencyCheck : {false, true})
    {
        SCOPED_TRACE(skipDependencyCheck);
        ReportCapture capture;
        DestroyObjectWithChecks(&transform, skipDependencyCheck);
        ExpectSingleReport(capture,
                           "Can't destroy Transform component of 'G'. If you want to destroy the game object, please call 'Destroy' on "
                           "the game object instead. Destroying the transform component is not allowed.",
                           1384, transform.GetInstanceID());
        // Fatal on purpose: the next checks go through this reference, which would dangle if the
        // transform had been deleted.
        ASSERT_TRUE(Exists(transform.GetInstanceID()));
        EXPECT_EQ(go->GetComponentCount(), 1u);
        EXPECT_EQ(parent->GetTransform().GetChildrenCount(), 1u);
        EXPECT_EQ(transform.GetChildrenCount(), 1u);
    }
}

TEST_F(DestroyTest, ComponentOthersDependOnStaysUnlessTheCheckIsSkipped)
{
    GameObject* go = Root("G");
    // Only TextMesh is asked for by name; the MeshRenderer it depends on arrives with it, as the
    // query below confirms.
    Component* text = Add(*go, "TextMesh");
    Component* renderer = go->QueryComponentExactClassID(ClassID_MeshRenderer);
    ASSERT_NE(renderer, nullptr);
    const int rendererID = renderer->GetInstanceID();

    ReportCapture capture;
    DestroyObjectWithChecks(renderer);
    ExpectSingleReport(capture, "Can't remove MeshRenderer because TextMesh depends on it", 1384, rendererID);
    EXPECT_TRUE(Exists(rendererID));

    // The dependency runs one way: TextMesh can go while the renderer stays, and a successful
    // check leaves the error empty.
    EngineString error;
    EXPECT_TRUE(CanRemoveComponent(*text, -1, &error));
    EXPECT_TRUE(error.empty());

    // The refusal above is still recorded, so without this the check for no reports would fail.
    capture.Clear();
    DestroyObjectWithChecks(renderer, true);
    EXPECT_TRUE(capture.All().empty());
    EXPECT_FALSE(Exists(rendererID));
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "TextMesh"}));
}

TEST_F(DestroyTest, ASecondComponentOfTheSameClassStandsInForTheRemovedOne)
{
    GameObject* go = Root("G");
    // Two cameras only through the unchecked path; the flare layer needs one.
    Component* first = ProduceAndAttachComponent(*go, ClassID_Camera, nullptr, nullptr, nullptr);
    Component* second = ProduceAndAttachComponent(*go, ClassID_Camera, nullptr, nullptr, nullptr);
    ASSERT_NE(Add(*go, "FlareLayer"), nullptr);
    EngineString error;
    // With two cameras the flare layer still has one left after the first goes. Once it is gone,
    // the second is the last that satisfies the dependency and the same question gets the opposite
    // answer.
    EXPECT_TRUE(CanRemoveComponent(*first, -1, &error));
    DestroyObjectWithChecks(first);
    EXPECT_FALSE(CanRemoveComponent(*second, -1, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Camera because FlareLayer depends on it");
}

TEST_F(DestroyTest, DestroyedComponentIsDeactivatedAnnouncedRemovedAndDeleted)
{
    GameObject* go = Root("G");
    ProbeComponent* watcher = NewProbe<ProbeComponent>(*go, "watcher");
    ProbeComponent* doomed = NewProbe<ProbeComponent>(*go, "doomed");
    const int doomedID = doomed->GetInstanceID();
    Events().clear();
    DestroyObjectWithChecks(doomed);
    EXPECT_FALSE(Exists(doomedID));
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "OcclusionArea"}));
    // Both probes report the same class name, so the name list cannot show which one survived; the
    // pointer can.
    EXPECT_EQ(&go->GetComponentAtIndex(1), watcher);
    // The trailing 1 is the operation passed to Deactivate when a single component is destroyed;
    // destroying a whole game object passes 2. The removal message reaches only the watcher, since
    // the doomed probe is off the list by then.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:doomed:1", "willdestroy:doomed", "OnDidRemoveComponent:watcher"}));

    // Inactive game object: no deactivation.
    ProbeComponent* sleeping = NewProbe<ProbeComponent>(*go, "sleeping");
    go->SetActive(false);
    // Cleared after SetActive, which has already deactivated both probes and logged it.
    Events().clear();
    DestroyObjectWithChecks(sleeping);
    EXPECT_EQ(Events(), (std::vector<std::string>{"willdestroy:sleeping", "OnDidRemoveComponent:watcher"}));
}

TEST_F(DestroyTest, ComponentThatDestroysItselfWhileDisabledIsNotTouchedAgain)
{
    GameObject* go = Root("G");
    ProbeComponent* probe = NewProbe<ProbeComponent>(*go, "p");
    const int id = probe->GetInstanceID();
    probe->onDeactivate = [](ProbeComponent& self) {
        // What a script's OnDisable may do: take itself away at once.
        self.GetGameObject().RemoveComponentAtIndex(static_cast<size_t>(self.GetGameObject().GetComponentIndex(&self)));
        DestroySingleObject(&self);
    };
    ReportCapture capture;
    DestroyObjectWithChecks(probe);
    EXPECT_FALSE(Exists(id));
    EXPECT_TRUE(capture.All().empty());
    EXPECT_EQ(go->GetComponentCount(), 1u);
}

TEST_F(DestroyTest, DetachedComponentIsAnnouncedAndDeleted)
{
    ProbeComponent* loose = NewObjectWithLabel<ProbeComponent>(kMemBaseObject);
    // Made without a game object, it needs an ID assigned by hand or Exists() could not look it
    // up.
    Object::AssignNewInstanceID(loose);
    loose->label = "loose";
    const int id = loose->GetInstanceID();
    DestroyObjectWithChecks(loose);
    EXPECT_FALSE(Exists(id));
    // No deactivate entry: the component belongs to no active game object.
    EXPECT_EQ(Events(), std::vector<std::string>{"willdestroy:loose"});
}

TEST_F(DestroyTest, ImmediateDestructionRefusedDuringPhysicsAndAnimationCallbacks)
{
    GameObject* go = Root("G");
    Component* filter = Add(*go, "MeshFilter");
    SetDestroyImmediateDisallowed(true);
    {
        ReportCapture capture;
        DestroyObjectWithChecks(filter);
        ExpectSingleReport(capture,
                           "Destroying components immediately is not permitted during physics trigger/contact, animation event "
                           "callbacks or OnValidate. You must use Destroy instead.",
                           1364, filter->GetInstanceID());
    }
    {
        ReportCapture capture;
        DestroyObjectWithChecks(go);
        ExpectSingleReport(capture,
                           "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                           "callbacks or OnValidate. You must use Destroy instead.",
                           1442, go->GetInstanceID());
    }
    SetDestroyImmediateDisallowed(false);
    // Transform and MeshFilter are both still there, and the refusal came before the game object
    // was deactivated.
    EXPECT_EQ(go->GetComponentCount(), 2u);
    EXPECT_TRUE(go->IsActiveInHierarchy());
}

TEST_F(DestroyTest, RectTransformCannotBeDestroyedOnItsOwn)
{
    GameObject* go = Root("UI");
    Component* rect = ProduceAndAttachComponent(*go, ClassID_RectTransform, nullptr, nullptr, nullptr);
    ASSERT_NE(rect, nullptr);
    ReportCapture capture;
    DestroyObjectWithChecks(rect);
    ExpectSingleReport(capture,
                       "Can't destroy RectTransform component of 'UI'. If you want to destroy the game object, please call 'Destroy' "
                       "on the game object instead. Destroying the RectTransform component is not allowed.",
                       1398, rect->GetInstanceID());
    // The RectTransform holds the first slot, where a plain Transform otherwise sits, and the
    // refusal leaves it there.
    EXPECT_EQ(&go->GetComponentAtIndex(0), rect);
}

TEST_F(DestroyTest, AssetBundlesAreNotDestroyedDirectly)
{
    Object* bundle = Object::CreateByClassID(ClassID_AssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(bundle, nullptr);
    ReportCapture capture;
    DestroyObjectWithChecks(bundle);
    ExpectSingleReport(capture, "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                       1477, bundle->GetInstanceID());
    EXPECT_TRUE(Exists(bundle->GetInstanceID()));
    // The checked path refuses bundles, so the test cleans up through the unchecked one.
    DestroySingleObject(bundle);

    // Any other object is simply deleted.
    Object* texture = Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    const int textureID = texture->GetInstanceID();
    DestroyObjectWithChecks(texture);
    EXPECT_FALSE(Exists(textureID));
    DestroyObjectWithChecks(nullptr);
}

// Destruction requested from a callback that runs while the game object (or
// its parent) is being deactivated is refused and destroys nothing.
TEST_F(DestroyTest, NothingIsDestroyedFromWithinAnActivationChange)
{
    const char kWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

    // The game object itself, from its component's OnDisable.
    GameObject* go = Root("G");
    ProbeComponent* probe = NewProbe<ProbeComponent>(*go, "p");
    probe->onDeactivate = [](ProbeComponent& self) { DestroyObjectWithChecks(self.GetGameObjectPtr()); };
    {
        ReportCapture capture;
        go->SetActive(false);
        // Same text as in the child case below, but another line: 1455 when the object itself is
        // changing state, 1465 when its parent is.
        ExpectSingleReport(capture, kWhileActivating, 1455, go->GetInstanceID());
    }
    EXPECT_EQ(go->GetComponentCount(), 2u);
    EXPECT_FALSE(go->IsDestroying());

    // A child from the parent's OnDisable: the parent is still being deactivated.
    GameObject* parent = Root("P");
    GameObject* child = MakeGameObject("C", &parent->GetTransform());
    ProbeComponent* parentProbe = NewProbe<ProbeComponent>(*parent, "parent");
    const int childID = child->GetInstanceID();
    parentProbe->onDeactivate = [childID](ProbeComponent&) { DestroyObjectWithChecks(Object::IDToPointer(childID)); };
    {
        ReportCapture capture;
        parent->SetActive(false);
        ExpectSingleReport(capture, kWhileActivating, 1465, childID);
    }
    EXPECT_TRUE(Exists(childID));

    // A component from its neighbour's OnDisable.
    GameObject* third = Root("T");
    ProbeComponent* first = NewProbe<ProbeComponent>(*third, "first");
    Component* filter = Add(*third, "MeshFilter");
    first->onDeactivate = [filter](ProbeComponent&) { DestroyObjectWithChecks(filter); };
    {
        ReportCapture capture;
        third->SetActive(false);
        // The context here is the game object, not the component whose destruction was asked for.
        ExpectSingleReport(capture, "Cannot destroy Component while GameObject is being activated or deactivated.", 1377,
                           third->GetInstanceID());
    }
    EXPECT_EQ(third->GetComponentCount(), 3u);
}

TEST_F(DestroyTest, DestroyingTwiceFromTheDestroyCallbacksIsReported)
{
    const char kMultiple[] = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    GameObject* go = MakeGameObject("G");
    const int goID = go->GetInstanceID();
    ProbeComponent* probe = NewProbe<ProbeComponent>(*go, "p");
    Component* filter = Add(*go, "MeshFilter");
    const int filterID = filter->GetInstanceID();
    ReportCapture capture;
    // Runs while the outer destruction is under way, so both requests hit objects already being
    // destroyed: first the game object (1449), then its component (1370).
    probe->onWillDestroy = [goID, filterID](ProbeComponent&) {
        DestroyObjectWithChecks(Object::IDToPointer(goID));
        DestroyObjectWithChecks(Object::IDToPointer(filterID));
    };
    DestroyObjectWithChecks(go);
    ASSERT_EQ(capture.All().size(), 2u);
    EXPECT_EQ(capture.All()[0].text, kMultiple);
    EXPECT_EQ(capture.All()[0].line, 1449);
    EXPECT_EQ(capture.All()[1].text, kMultiple);
    EXPECT_EQ(capture.All()[1].line, 1370);
    // The refused inner requests do not stop the outer one, which still deletes both.
    EXPECT_FALSE(Exists(goID));
    EXPECT_FALSE(Exists(filterID));
}

TEST_F(DestroyTest, HierarchyIsDeactivatedAnnouncedParentFirstAndDetached)
{
    GameObject* parent = Root("P");
    GameObject* go = MakeGameObject("G", &parent->GetTransform());
    GameObject* child = MakeGameObject("C", &go->GetTransform());
    ProbeComponent* parentProbe = NewProbe<ProbeComponent>(*parent, "parent");
    NewProbe<ProbeComponent>(*go, "go");
    NewProbe<ProbeComponent>(*child, "child");
    // Collected up front, because neither the objects nor their transforms can be asked for an ID
    // afterwards.
    std::vector<int> ids = {go->GetInstanceID(), child->GetInstanceID(), go->GetTransform().GetInstanceID(),
                            child->GetTransform().GetInstanceID()};
    (void)parentProbe;
    Events().clear();
    DestroyObjectWithChecks(go);
    for (int id : ids)
        EXPECT_FALSE(Exists(id));
    EXPECT_EQ(parent->GetTransform().GetChildrenCount(), 0u);
    // Deactivation goes from the child up, destruction notices from the parent down. The surviving
    // parent is not deactivated; it only hears once that its children changed.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:child:2", "deactivate:go:2", "willdestroy:go", "willdestroy:child",
                                                  "OnTransformChildrenChanged:parent"}));
}

// A descendant in the middle of its own deactivation survives its ancestor's
// destruction with its whole subtree, detached: deleting its children would
// leave it pointing at freed transforms while its deactivation goes on.
TEST_F(DestroyTest, DescendantBeingDeactivatedSurvivesWithItsSubtree)
{
    const char kWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";
    GameObject* top = MakeGameObject("Top");
    GameObject* middle = MakeGameObject("Middle", &top->GetTransform());
    GameObject* leaf = MakeGameObject("Leaf", &middle->GetTransform());
    // Middle outlives Top and becomes a root, so the fixture has to destroy it; Leaf goes with it.
    m_Roots.push_back(middle->GetInstanceID());
    const int topID = top->GetInstanceID();
    ProbeComponent* probe = NewProbe<ProbeComponent>(*middle, "m");
    probe->onDeactivate = [topID](ProbeComponent& self) {
        // Cleared first so that another deactivation of this probe cannot start the request again.
        // Probes call a copy, so dropping the member while it runs is harmless.
        self.onDeactivate = nullptr;
        DestroyObjectWithChecks(Object::IDToPointer(topID));
    };
    ReportCapture capture;
    // Deactivating Middle runs the probe, which destroys Top while Middle is still changing state.
    // Top itself is not changing state, so its destruction goes ahead.
    middle->SetActive(false);

    EXPECT_FALSE(Exists(topID));
    ASSERT_TRUE(Exists(middle->GetInstanceID()));
    ASSERT_TRUE(Exists(leaf->GetInstanceID()));
    EXPECT_EQ(middle->GetTransform().GetParent(), nullptr);
    ASSERT_EQ(middle->GetTransform().GetChildrenCount(), 1u);
    EXPECT_EQ(&middle->GetTransform().GetChild(0), &leaf->GetTransform());
    EXPECT_FALSE(middle->IsDestroying());
    std::vector<int> lines;
    for (const ReportedMessage& m : capture.All())
    {
        // Other messages may be reported along the way; only the refusals are compared, in the
        // order they came.
        if (m.text == kWhileActivating)
            lines.push_back(m.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{1240, 1223}));
}

TEST_F(DestroyTest, HierarchyActivatedAgainByADestroyCallbackIsDeactivatedBeforeDeletion)
{
    GameObject* go = MakeGameObject("G");
    GameObject* child = MakeGameObject("C", &go->GetTransform());
    ProbeComponent* probe = NewProbe<ProbeComponent>(*go, "p");
    NewProbe<ProbeComponent>(*child, "c");
    probe->onWillDestroy = [](ProbeComponent& self) { self.GetGameObject().SetActive(true); };
    // Read before the destruction, as the list can only be searched for live objects; afterwards
    // just the pointer values are compared.
    const std::vector<GameObject*> activeBefore = {ActiveListContains(go), ActiveListContains(child)};
    Events().clear();
    DestroyObjectWithChecks(go);
    // The first pair is the normal deactivation. The probe's notice then switches the hierarchy
    // back on, which probes do not log, so both are deactivated a second time, again child first,
    // before deletion.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:c:2", "deactivate:p:2", "willdestroy:p", "willdestroy:c",
                                                  "deactivate:c:2", "deactivate:p:2"}));
    EXPECT_EQ(activeBefore, (std::vector<GameObject*>{go, child}));
}
}
} // namespace destroy_tests
