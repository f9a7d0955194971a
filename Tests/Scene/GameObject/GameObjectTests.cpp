/*
 * Exercises GameObject and its components through a live scene: the component list, messages,
 * layers, tags, activation, consistency repair and adding components by class or name. Recorder
 * components append lines such as "awake:mesh:8" to a shared event log, and most tests clear that
 * log right before the step they check, then compare the entries with an expected order. Console
 * reports are caught by a CapturedConsole that must exist before the call that reports. Objects
 * made through the fixture are deleted after the test, while those made directly are deleted in
 * the test or destroyed by the behaviour being tested.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/StoredLayer.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace game_object_tests
{
using namespace SceneTest;

namespace
{
// Holds the game objects a test wants deleted at its end. An object that a test destroys itself
// must not be listed here, because TearDown would then delete through a dangling pointer.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scene setup comes first so that anything it might log is wiped by the clear, and the
        // test starts with an empty event log.
        EnsureSceneReady();
        Events().clear();
    }
    void TearDown() override
    {
        // Only top objects are listed. Children that tests create under them go when the hierarchy
        // of their root is deleted.
        for (GameObject* go : m_Roots)
            DeleteHierarchyNow(go);
        // Runs after every test, including those that installed no service, so script execution
        // orders set up by one test cannot influence the wake order in another.
        UninstallService(GetScriptingServicesSlot());
    }
    // Creates a parentless game object and registers it for deletion. Tests rely on its component
    // list already holding a Transform at index 0, so the first component they add sits at index
    // 1.
    GameObject* Root(const char* name, bool active = true)
    {
        GameObject* go = MakeGameObject(name, nullptr, active);
        m_Roots.push_back(go);
        return go;
    }
    std::vector<GameObject*> m_Roots;
};

TEST_F(GameObjectTest, SceneClassesReplaceTheirStandIns)
{
    EXPECT_EQ(GetRegisterClassFunction(ClassID_GameObject), &RegisterClass_GameObject);
    EXPECT_EQ(GetRegisterClassFunction(ClassID_Component), &RegisterClass_Component);
    EXPECT_EQ(GetRegisterClassFunction(ClassID_Transform), &RegisterClass_Transform);
    EXPECT_FALSE(IsStandInClass(ClassID_Transform));
    EXPECT_TRUE(IsStandInClass(ClassID_Texture2D));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_Transform, ClassID_Component));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_RectTransform, ClassID_Transform));

    const int ids[] = {ClassID_GameObject, ClassID_Component, ClassID_Transform};
    for (int id : ids)
    {
        Object* o = Object::CreateByClassID(id, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(o, nullptr);
        // The stored class ID and the one from the virtual call must agree. A class created
        // through a wrong factory entry would make one of them differ from the requested id.
        EXPECT_EQ(o->GetClassID(), id);
        EXPECT_EQ(o->GetClassIDVirtual(), id);
        if (id == ClassID_GameObject)
            EXPECT_NE(ObjectCast<GameObject>(o), nullptr);
        else
            EXPECT_NE(ObjectCast<Component>(o), nullptr);
        DeleteObject(o);
    }
}

TEST_F(GameObjectTest, FreshGameObjectState)
{
    // Created by class ID without Reset or MakeGameObject, so this is the bare constructed state:
    // no Transform, own active flag off, and the hierarchy state not yet computed, which is
    // distinct from being computed as inactive.
    GameObject* go = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(go->GetComponentCount(), 0u);
    EXPECT_STREQ(go->GetName(), "");
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(go->GetCachedActiveStateInternal(), GameObject::kUnknownActiveState);
    EXPECT_FALSE(go->IsInActiveList());
    EXPECT_FALSE(go->IsStatic());
    DeleteObject(go);
}

TEST_F(GameObjectTest, ComponentNameFollowsItsGameObject)
{
    MeshComponent* detached = NewRegistered<MeshComponent>("m");
    // A component stores no name of its own. Without a game object GetName falls back to the class
    // name, and MeshComponent reports the class MeshFilter. SetName has nothing to write to in
    // that state.
    EXPECT_STREQ(detached->GetName(), "MeshFilter");
    detached->SetName("ignored");
    EXPECT_STREQ(detached->GetName(), "MeshFilter");
    MessageData data;
    detached->SendMessageAny(kOnLayersChanged, data); // detached: nothing, no crash

    GameObject* go = Root("Holder");
    go->AddComponentInternal(detached);
    EXPECT_STREQ(detached->GetName(), "Holder");
    // Once attached, the same call goes through to the game object, so renaming a component
    // renames its owner, and GetName on the component shows the owner's name.
    detached->SetName("Renamed");
    EXPECT_STREQ(go->GetName(), "Renamed");
    EXPECT_EQ(detached->GetGameObjectInstanceID(), go->GetInstanceID());
    EXPECT_EQ(detached->GetTransformPtr(), go->GetTransformComponent());
}

TEST_F(GameObjectTest, QueriesFollowListOrderAndClassTable)
{
    GameObject* go = Root("Q");
    // The list becomes Transform, mesh, col, s1, s2 at indices 0 to 4. The expectations below
    // depend on this order, since a query by type returns the first entry whose class is, or
    // derives from, the one asked for.
    MeshComponent* mesh = AddRecorder<MeshComponent>(*go, "mesh");
    Collider2DComponent* collider = AddRecorder<Collider2DComponent>(*go, "col");
    ScriptComponent* script1 = AddRecorder<ScriptComponent>(*go, "s1");
    AddRecorder<ScriptComponent>(*go, "s2");

    EXPECT_EQ(go->QueryComponentExactClassID(ClassID_MeshFilter), mesh);
    EXPECT_EQ(go->QueryComponentExactClassID(ClassID_Collider2D), nullptr); // exact only
    EXPECT_EQ(go->QueryComponentByType(ClassID_Collider2D), collider);
    EXPECT_EQ(go->QueryComponentByType(ClassID_Component), go->GetTransformComponent());
    EXPECT_EQ(go->QueryComponentByType(ClassID_Behaviour), collider); // Collider2D is a Behaviour, first in list
    EXPECT_EQ(go->CountComponentsOfType(ClassID_MonoBehaviour), 2);
    // Five because the Transform counts as a Component too, next to the four recorders.
    EXPECT_EQ(go->CountComponentsOfType(ClassID_Component), 5);
    EXPECT_EQ(go->GetComponentIndex(script1), 3);
    EXPECT_EQ(go->GetComponentIndex(nullptr), -1);

    // No Rigidbody is present, so the match comes from Behaviour. The test by derivation finds the
    // collider at index 2 before the scripts, which are Behaviours as well but stand later in the
    // list.
    const int conflicts[] = {ClassID_Rigidbody, ClassID_Behaviour};
    EXPECT_EQ(go->FindConflictingComponent(conflicts, 2), collider);
    const int none[] = {ClassID_Rigidbody, ClassID_Camera};
    EXPECT_EQ(go->FindConflictingComponent(none, 2), nullptr);
}

TEST_F(GameObjectTest, AddAndRemoveNotifyAndWake)
{
    GameObject* active = Root("A");
    GameObject* inactive = Root("I", false);
    ScriptComponent* listener = AddRecorder<ScriptComponent>(*active, "listener");
    // The flags are set before the mesh is added, so the value 4 found on the mesh must have been
    // taken over from the game object during the add.
    active->SetHideFlags(4);
    Events().clear();

    MeshComponent* mesh = AddRecorder<MeshComponent>(*active, "mesh");
    EXPECT_EQ(mesh->GetHideFlags(), 4);
    EXPECT_EQ(&mesh->GetGameObject(), active);
    // Woken as activated on an active object; the listener hears of the new component.
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake:mesh:8", "OnDidAddComponent:listener:MeshFilter"}));

    Events().clear();
    // Same add on an inactive object: the component is still woken, but with mode 0 instead of 8,
    // so it can tell that it is not being activated.
    AddRecorder<MeshComponent>(*inactive, "sleeper");
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake:sleeper:0"}));

    Events().clear();
    // The list is Transform, listener, mesh, and removing index 1 moves the mesh down from 2 to 1.
    // Removal only detaches: the component stays alive with a null game object, and the caller has
    // to delete it.
    active->RemoveComponentAtIndex(1); // the listener; order of the rest kept
    EXPECT_EQ(listener->GetGameObjectPtr(), nullptr);
    ASSERT_EQ(active->GetComponentCount(), 2u);
    EXPECT_EQ(&active->GetComponentAtIndex(1), mesh);
    EXPECT_TRUE(Events().empty()) << "the removed listener no longer hears anything";
    DeleteObject(listener);

    ScriptComponent* second = AddRecorder<ScriptComponent>(*active, "second");
    Events().clear();
    // Index 1 is now the mesh, with the second script behind it. The remaining script is told the
    // class of the component that left, and it stays attached, so the fixture deletes it together
    // with the game object.
    active->RemoveComponentAtIndex(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnDidRemoveComponent:second:MeshFilter"}));
    DeleteObject(mesh);
    (void)second;
}

TEST_F(GameObjectTest, MessageBitsFollowListeners)
{
    GameObject* go = Root("Bits");
    Transform& t = go->GetTransform();
    // The supported message bits are the union of what the components handle. A Transform alone
    // contributes none, which gives the zero baseline for the checks below.
    EXPECT_EQ(go->GetSupportedMessages(), 0u);
    EXPECT_FALSE(t.IsTransformListener());

    AddRecorder<MeshComponent>(*go, "mesh"); // takes no messages
    EXPECT_FALSE(t.IsTransformListener());

    AddRecorder<BodyComponent>(*go, "body");
    // The whole mask is compared, not just one bit, so the body must add the transform listener
    // bit and nothing else. The Transform's own listener flag has to change in step with it.
    EXPECT_EQ(go->GetSupportedMessages(), uint32_t(GameObject::kTransformListenerBit));
    EXPECT_TRUE(t.IsTransformListener());
    EXPECT_TRUE(go->WillHandleMessage(kOnTransformChanged));

    // The pointer is fetched before the removal because the list entry is gone afterwards, and the
    // detached component still has to be deleted here.
    Component* body = &go->GetComponentAtIndex(2);
    go->RemoveComponentAtIndex(2);
    DeleteObject(body);
    EXPECT_FALSE(t.IsTransformListener());
    EXPECT_FALSE(go->WillHandleMessage(kOnTransformChanged));
}

TEST_F(GameObjectTest, SendMessageReachesOnlyHandlingClassesAndComponentsAddedOnTheWay)
{
    GameObject* go = Root("Send");
    AddRecorder<MeshComponent>(*go, "mesh");
    ScriptComponent* script = AddRecorder<ScriptComponent>(*go, "script");
    // Adding a component sends its own message to this script, so the ID test keeps the handler
    // from reacting to that one. The count test limits it to a single addition: the list grows
    // from 3 to 4 here, and the direct send further down finds 4 and adds nothing.
    script->onMessage = [](RecordingComponent& self, int messageID) {
        if (messageID == kOnLayersChanged.messageID && self.GetGameObject().GetComponentCount() < 4)
            AddRecorder<BodyComponent>(self.GetGameObject(), "late");
    };
    Events().clear();
    go->SendMessage(kOnLayersChanged);
    // The walk re-reads the count: the component the handler added hears it too.
    EXPECT_EQ(EventsStartingWith("OnLayersChanged"), (std::vector<std::string>{"OnLayersChanged:script", "OnLayersChanged:late"}));

    MessageData data;
    // False means that the component's class does not handle the message, as with the mesh at
    // index 1. The script gives true, and a direct send reaches it alone, so "late" is missing
    // from the log.
    EXPECT_FALSE(go->SendMessageToComponent(go->GetComponentAtIndex(1), kOnLayersChanged, data));
    Events().clear();
    EXPECT_TRUE(go->SendMessageToComponent(*script, kOnLayersChanged, data));
    EXPECT_EQ(EventsStartingWith("OnLayersChanged"), (std::vector<std::string>{"OnLayersChanged:script"}));
}

// A script may destroy its own game object from a message it receives: the
// walk stops there instead of reading the freed component list.
TEST_F(GameObjectTest, AReceiverThatDestroysItsGameObjectEndsTheSend)
{
    // Made without the fixture's Root, since the object is gone before TearDown. Its instance ID
    // is saved up front because the pointer may not be used after the send, and looking up the ID
    // is how the destruction is confirmed.
    GameObject* go = MakeGameObject("Doomed");
    const int id = go->GetInstanceID();
    ScriptComponent* first = AddRecorder<ScriptComponent>(*go, "first");
    AddRecorder<ScriptComponent>(*go, "second");
    first->onMessage = [](RecordingComponent& self, int messageID) {
        if (messageID == kOnLayersChanged.messageID)
            DestroyObjectWithChecks(&self.GetGameObject());
    };
    Events().clear();
    go->SendMessage(kOnLayersChanged);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(EventsStartingWith("OnLayersChanged"), (std::vector<std::string>{"OnLayersChanged:first"}));
}

TEST_F(GameObjectTest, LayerRange)
{
    GameObject* go = Root("Layer");
    AddRecorder<ScriptComponent>(*go, "s");
    Events().clear();
    go->SetLayer(31);
    EXPECT_EQ(go->GetLayer(), 31u);
    // Layer n maps to bit n, so the highest layer, 31, gives 1 << 31 = 0x80000000. That needs an
    // unsigned mask, as the value does not fit a signed 32-bit integer.
    EXPECT_EQ(go->GetLayerMask(), 0x80000000u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnLayersChanged:s"}));

    const int refused[] = {32, 1000, -1};
    for (int layer : refused)
    {
        // A new capture for each value keeps the message of one refused layer from satisfying the
        // check for the next. A refused call must also leave the earlier layer in place and send
        // no OnLayersChanged.
        CapturedConsole console;
        Events().clear();
        go->SetLayer(layer);
        EXPECT_EQ(go->GetLayer(), 31u) << layer;
        EXPECT_TRUE(console.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]")) << layer;
        EXPECT_TRUE(Events().empty()) << layer;
    }
}

// A file may hold a layer the setter refuses: it stays as stored, written
// back unchanged, and is in no layer mask.
TEST_F(GameObjectTest, AStoredLayerPastTheRangeIsInNoMaskAndWrittenBackAsStored)
{
    GameObject* go = Root("Stored layer");
    const uint32_t stored[] = {32, 40, 63, 64, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t layer : stored)
    {
        LoadStoredLayer(*go, layer);
        EXPECT_EQ(go->GetLayerMask(), 0u) << layer;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*go, bytes, 0));
        // The layer is overwritten between writing and reading, so the value found afterwards can
        // only come from the bytes and not from what the object already held.
        go->SetLayer(0);
        ASSERT_TRUE(ReadObjectFromVector(*go, bytes, 0));
        EXPECT_EQ(go->GetLayer(), layer) << "written as stored";
    }
    const struct
    {
        int64_t layer;
        uint32_t mask;
    } masks[] = {{0, 1u}, {8, 0x100u}, {31, 0x80000000u}, {32, 0u}, {40, 0u}, {-1, 0u}, {-32, 0u}, {int64_t(1) << 40, 0u}};
    for (const auto& m : masks)
        EXPECT_EQ(LayerToMask(m.layer), m.mask) << m.layer;
}

TEST_F(GameObjectTest, TagMovesObjectBetweenActiveLists)
{
    GameObject* a = Root("A");
    GameObject* b = Root("B");
    b->SetTag(5);
    // ActiveList hands back a copy taken at the time of the call, so the lists are fetched again
    // after every change of tag or active state.
    std::vector<GameObject*> untagged = ActiveList(Orvix::kActiveUntaggedGameObjects);
    EXPECT_NE(std::find(untagged.begin(), untagged.end(), a), untagged.end());
    EXPECT_EQ(std::find(untagged.begin(), untagged.end(), b), untagged.end());

    a->SetTag(7);
    std::vector<GameObject*> tagged = ActiveList(Orvix::kActiveTaggedGameObjects);
    // Guards the index size() - 2 below. Only the last two places are compared, so other tagged
    // objects in the scene do not matter. b was tagged first and so comes before a, although a was
    // created first.
    ASSERT_GE(tagged.size(), 2u);
    EXPECT_EQ(tagged.back(), a) << "appended at the end of the tagged list";
    EXPECT_EQ(tagged[tagged.size() - 2], b);
    untagged = ActiveList(Orvix::kActiveUntaggedGameObjects);
    EXPECT_EQ(std::find(untagged.begin(), untagged.end(), a), untagged.end());

    a->SetActive(false);
    tagged = ActiveList(Orvix::kActiveTaggedGameObjects);
    EXPECT_EQ(std::find(tagged.begin(), tagged.end(), a), tagged.end());
}

TEST_F(GameObjectTest, PersistentObjectIsNeverActiveInHierarchy)
{
    GameObject* go = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->SetPersistent(true);
    go->SetIsActiveInternal(true);
    // The two queries differ on purpose: being persistent makes the object inactive in the
    // hierarchy whatever its flag says, while IsSelfAndParentsActive looks at the flags alone and
    // is still true.
    EXPECT_FALSE(go->IsActiveInHierarchy());
    EXPECT_TRUE(go->IsSelfAndParentsActive());
    go->SetPersistent(false);
    DeleteObject(go);
}

TEST_F(GameObjectTest, ActivationWakesChildrenFirstInClassOrder)
{
    GameObject* parent = Root("P", false);
    ScriptComponent* parentScript = AddRecorder<ScriptComponent>(*parent, "P.script");
    AddRecorder<MeshComponent>(*parent, "P.mesh");
    AddRecorder<AnimatorComponent>(*parent, "P.animator");
    // The child's own flag is on, but its parent is off, so nothing in this hierarchy is activated
    // until the parent is.
    GameObject* child = MakeGameObject("C", &parent->GetTransform(), true);
    AddRecorder<ScriptComponent>(*child, "C.script");
    AddRecorder<MeshComponent>(*child, "C.mesh");
    AddRecorder<CanvasComponent>(*child, "C.canvas");
    AddRecorder<Collider2DComponent>(*child, "C.col2d");
    AddRecorder<BodyComponent>(*child, "C.body");
    EXPECT_FALSE(child->IsActiveInHierarchy());

    // The parent's script runs before the child's by execution order.
    static ScriptComponent* s_First;
    s_First = parentScript;
    struct Orders : ScriptingServices
    {
        int GetScriptExecutionOrder(Object& script) override { return &script == s_First ? -100 : 0; }
    };
    // The slot keeps a pointer to this object until TearDown uninstalls it, which happens after
    // the test body has ended. A plain local would already be destroyed by then.
    static Orders s_Orders;
    GetScriptingServicesSlot().Install(&s_Orders);
    Events().clear();
    parent->SetActive(true);
    // Class order decides first, so the components of both objects are interleaved. Within one
    // class the child precedes the parent, as with C.mesh before P.mesh. Scripts come last and
    // follow their execution order, -100 before 0.
    EXPECT_EQ(EventsStartingWith("awake"),
              (std::vector<std::string>{"awake:C.body:8", "awake:C.col2d:8", "awake:C.canvas:8", "awake:C.mesh:8", "awake:P.mesh:8",
                                        "awake:P.animator:8", "awake:P.script:8", "awake:C.script:8"}));
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsInActiveList());

    Events().clear();
    parent->SetActive(false);
    // Deactivation is immediate, children before the parent, in list order.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:C.script:0", "deactivate:C.mesh:0", "deactivate:C.canvas:0",
                                                  "deactivate:C.col2d:0", "deactivate:C.body:0", "deactivate:P.script:0",
                                                  "deactivate:P.mesh:0", "deactivate:P.animator:0"}));
    EXPECT_FALSE(child->IsInActiveList());
    EXPECT_FALSE(parent->IsInActiveList());
    EXPECT_TRUE(child->IsActive()) << "the child's own flag is untouched";
}

TEST_F(GameObjectTest, ScriptsWithEqualOrderWakeByDescendingInstanceID)
{
    GameObject* go = Root("S", false);
    ScriptComponent* first = AddRecorder<ScriptComponent>(*go, "first");
    ScriptComponent* second = AddRecorder<ScriptComponent>(*go, "second");
    // The expected order rests on IDs that descend as objects are created. Should that change, the
    // test stops here instead of failing on the wake order.
    ASSERT_GT(first->GetInstanceID(), second->GetInstanceID());
    // Put the later-created script first in the list: the queue still sorts.
    go->GetComponentContainerInternal()[1].component = second;
    go->GetComponentContainerInternal()[2].component = first;
    Events().clear();
    go->SetActive(true);
    EXPECT_EQ(EventsStartingWith("awake"), (std::vector<std::string>{"awake:first:8", "awake:second:8"}));
}

TEST_F(GameObjectTest, DeactivateOnlyWhenActiveAndPassesOperation)
{
    GameObject* go = Root("D");
    AddRecorder<MeshComponent>(*go, "m");
    Events().clear();
    // The argument is passed on to each component and appears as the last part of the event, 2
    // here. SetActive(false) passes 0, as the deactivation events in the activation test show.
    go->Deactivate(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate:m:2"}));
    Events().clear();
    go->Deactivate(0); // already inactive: only the flag
    go->SetActive(false);
    EXPECT_TRUE(Events().empty());
    go->Activate();
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake:m:8"}));
    Events().clear();
    go->Activate(); // already active
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameObjectTest, SetActiveRecursivelySetsEveryFlag)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeGameObject("C", &parent->GetTransform(), false);
    GameObject* grandchild = MakeGameObject("G", &child->GetTransform(), false);
    AddRecorder<MeshComponent>(*grandchild, "g");
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    Events().clear();
    // Three flags are set, yet the only recorder is woken once: activation must not run again for
    // each level. Plain SetActive would leave the flags of the child and grandchild off, and the
    // grandchild would stay inactive.
    parent->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    EXPECT_EQ(Events(), (std::vector<std::string>{"awake:g:8"}));
    parent->SetActiveRecursively(false);
    // The descendants' own flags are cleared as well, so switching on the parent alone would not
    // bring them back.
    EXPECT_FALSE(grandchild->IsActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_FALSE(parent->IsActiveInHierarchy());
    EXPECT_FALSE(grandchild->IsSelfAndParentsActive());
}

TEST_F(GameObjectTest, HierarchyAndActivationCannotChangeWhileDeactivating)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeGameObject("C", &parent->GetTransform(), true);
    GameObject* other = Root("O");
    // Static so that the lambda below can reach it without a capture.
    static GameObject* s_Other;
    s_Other = other;
    MeshComponent* mesh = AddRecorder<MeshComponent>(*child, "m");
    // Runs in the middle of the parent's deactivation, on a component of the child. Both attempts
    // must be refused with a report: SetParent returns false, and SetActive(true) must not start a
    // second pass inside the first.
    mesh->onDeactivate = [](RecordingComponent& self) {
        bool moved = self.GetTransformPtr()->SetParent(&s_Other->GetTransform());
        self.Record(moved ? "moved" : "refused");
        self.GetGameObject().SetActive(true); // re-entrant activation of the same object
    };
    CapturedConsole console;
    Events().clear();
    parent->SetActive(false);
    EXPECT_TRUE(console.Contains("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_TRUE(console.Contains("GameObject is already being activated or deactivated."));
    EXPECT_EQ(EventsStartingWith("refused"), (std::vector<std::string>{"refused:m"}));
    EXPECT_EQ(child->GetTransform().GetParent(), &parent->GetTransform());
    EXPECT_FALSE(parent->IsInActiveList()) << "the outer pass completes";
    // Takes the hook away so that it cannot run while TearDown deletes the hierarchy.
    mesh->onDeactivate = nullptr;
}

TEST_F(GameObjectTest, CheckConsistencyRemovesDuplicatesAndUnloadableEntries)
{
    GameObject* go = Root("Dup");
    MeshComponent* mesh = AddRecorder<MeshComponent>(*go, "m");
    GameObject::ComponentPair extra = {ClassID_MeshFilter, mesh};
    // With these entries the list is Transform, m, m, m, ghost. The check keeps the first m, drops
    // the two repeats with one report each, and drops the ghost because its instance ID leads to
    // no object, leaving 2 of 5.
    go->GetComponentContainerInternal().push_back(extra);
    go->GetComponentContainerInternal().push_back(extra);
    // Never registered: cannot be found by instance ID.
    MeshComponent* ghost = NewObjectWithLabel<MeshComponent>(kMemBaseObject);
    GameObject::ComponentPair lost = {ClassID_MeshFilter, ghost};
    go->GetComponentContainerInternal().push_back(lost);

    CapturedConsole console;
    go->CheckConsistency();
    EXPECT_EQ(console.Count("Object GameObject (named 'Dup') has multiple entries of the same MeshFilter component. Removing it!"), 2);
    EXPECT_EQ(console.Count("Component MeshFilter could not be loaded when loading game object. Cleaning up!"), 1);
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(&go->GetComponentAtIndex(1), mesh);
    // The check only dropped the list entry, so the ghost is still allocated. As it was never
    // registered, it is freed without the usual cleanup.
    DeleteObjectWithoutCleanup(ghost);
}

TEST_F(GameObjectTest, CheckConsistencyRepairsClassIDsAndBackLinks)
{
    GameObject* go = Root("Links");
    GameObject* other = Root("Other");
    MeshComponent* wrongClass = AddRecorder<MeshComponent>(*go, "w");
    // Three kinds of damage are set up: a wrong class ID at index 1, a listed component without a
    // back link at 2, and one that belongs to another game object at 3. The first two are repaired
    // in place, and the last is removed from this list.
    go->GetComponentContainerInternal()[1].classID = ClassID_Camera;
    MeshComponent* orphan = NewRegistered<MeshComponent>("o");
    GameObject::ComponentPair orphanEntry = {ClassID_MeshFilter, orphan};
    go->GetComponentContainerInternal().push_back(orphanEntry);
    MeshComponent* stolen = AddRecorder<MeshComponent>(*other, "s");
    GameObject::ComponentPair stolenEntry = {ClassID_MeshFilter, stolen};
    go->GetComponentContainerInternal().push_back(stolenEntry);

    CapturedConsole console;
    go->CheckConsistency();
    EXPECT_EQ(go->GetComponentClassIDAtIndex(1), ClassID_MeshFilter);
    EXPECT_EQ(orphan->GetGameObjectPtr(), go);
    EXPECT_TRUE(console.Contains("Component (MeshFilter) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(console.Contains("Failed to load component (MeshFilter)! Removing it!"));
    // 61 is below 0x3F (63), so the mask leaves it unchanged. The rejected component is marked
    // with these hide flags but keeps its link to its real owner.
    EXPECT_EQ(stolen->GetHideFlags(), 61 & 0x3F);
    EXPECT_EQ(stolen->GetGameObjectPtr(), other);
    ASSERT_EQ(go->GetComponentCount(), 3u);
    EXPECT_EQ(&go->GetComponentAtIndex(1), wrongClass);
    EXPECT_EQ(&go->GetComponentAtIndex(2), orphan);
}

TEST_F(GameObjectTest, CheckConsistencyAddsMissingTransformAtFront)
{
    // Built by class ID and Reset because MakeGameObject would supply a Transform. The mesh
    // therefore starts at index 0 and must move to 1 when the new Transform is inserted in front.
    GameObject* go = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName("Bare");
    m_Roots.push_back(go);
    MeshComponent* mesh = AddRecorder<MeshComponent>(*go, "m");
    CapturedConsole console;
    go->CheckConsistency();
    EXPECT_TRUE(console.Contains("Transform component could not be found on game object. Adding one!"));
    // Counting line ends shows that exactly one report was printed, so the repair set off no
    // second complaint.
    EXPECT_EQ(console.Count("\n"), 1) << "no other report: " << console.Text();
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID_Transform);
    EXPECT_EQ(&go->GetComponentAtIndex(1), mesh);
    EXPECT_EQ(go->GetTransform().GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
}

TEST_F(GameObjectTest, CheckConsistencyMergesTransformIntoRectTransform)
{
    GameObject* parent = Root("Parent");
    GameObject* go = MakeGameObject("Mixed", &parent->GetTransform());
    GameObject* sibling = MakeGameObject("Sibling", &parent->GetTransform());
    GameObject* child = MakeGameObject("Child", &go->GetTransform());
    Transform* old = &go->GetTransform();
    old->SetLocalPosition(Vector3f(1, 2, 3));
    old->SetLocalScale(Vector3f(2, 2, 2));
    // Saved now because the old Transform is destroyed by the merge and its pointer cannot be used
    // afterwards.
    const int oldID = old->GetInstanceID();
    RectLikeTransform* rt = NewObjectWithLabel<RectLikeTransform>(kMemBaseObject);
    Object::AssignNewInstanceID(rt);
    rt->Reset();
    // Appends the second transform as it is, which gives the inconsistent list the check has to
    // mend.
    go->AddComponentNoNotify(rt);
    AddRecorder<BodyComponent>(*go, "b"); // index 2 now, after the rect transform
    // The list is now Transform, b, rect transform. With the two transforms apart and the one to
    // keep at the end, the check has to search the whole list and move the survivor to index 0.
    std::swap(go->GetComponentContainerInternal()[1], go->GetComponentContainerInternal()[2]);

    CapturedConsole console;
    go->CheckConsistency();
    EXPECT_TRUE(console.Contains("GameObject has multiple Transform components! Merged into single one."));
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID_RectTransform);
    // The survivor must take over everything the old Transform carried: parent, place among the
    // siblings, children, position and scale. A link left out would still point at a destroyed
    // object.
    EXPECT_EQ(go->GetTransformComponent(), rt);
    EXPECT_EQ(rt->GetParent(), &parent->GetTransform());
    EXPECT_EQ(parent->GetTransform().GetChildrenCount(), 2u);
    EXPECT_EQ(&parent->GetTransform().GetChild(0), rt) << "takes the removed one's place among the siblings";
    EXPECT_EQ(&parent->GetTransform().GetChild(1), &sibling->GetTransform());
    ASSERT_EQ(rt->GetChildrenCount(), 1u);
    EXPECT_EQ(child->GetTransform().GetParent(), rt);
    EXPECT_EQ(rt->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rt->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(rt->GetScaleKind(), 1);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr) << "the merged Transform is destroyed";
}

TEST_F(GameObjectTest, PrefabWithTwoTransformsIsLeftAlone)
{
    GameObject* go = Root("Prefab");
    Transform* second = static_cast<Transform*>(Object::CreateByClassID(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
    second->Reset();
    go->AddComponentNoNotify(second);
    go->SetPersistent(true);
    CapturedConsole console;
    go->CheckConsistency();
    EXPECT_TRUE(console.Contains("Prefab has multiple Transform components! Removing them automatically would not be safe."));
    EXPECT_EQ(go->GetComponentCount(), 2u);
    // The second argument permits the merge on a persistent object. With false the call returns 0
    // and changes nothing. With true it also returns 0 while it merges, and 1 comes back only once
    // a single transform was there from the start.
    EXPECT_EQ(go->EnsureSingleTransform(Orvix::kMergeKeepRectTransform, false), 0);
    EXPECT_EQ(go->GetComponentCount(), 2u);

    // Allowed explicitly: the later plain Transform merges into the earlier one.
    Transform* first = go->GetTransformComponent();
    EXPECT_EQ(go->EnsureSingleTransform(Orvix::kMergeKeepRectTransform, true), 0);
    go->SetPersistent(false);
    EXPECT_EQ(go->GetTransformComponent(), first);
    EXPECT_EQ(go->GetComponentCount(), 1u);
    EXPECT_EQ(go->EnsureSingleTransform(Orvix::kMergeKeepRectTransform, true), 1);
}

TEST_F(GameObjectTest, AddingATransformReplacesARectTransform)
{
    // Starts without a Transform so that the rect transform can be its only one. Adding a
    // Transform is then a replacement, whereas an object that already has a plain Transform gets
    // the add refused.
    GameObject* go = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    m_Roots.push_back(go);
    AddRecorder<MeshComponent>(*go, "m");
    RectLikeTransform* rect = NewObjectWithLabel<RectLikeTransform>(kMemBaseObject);
    Object::AssignNewInstanceID(rect);
    rect->Reset();
    go->AddComponentInternal(rect);
    rect->SetLocalPosition(Vector3f(5, 6, 7));
    const int rectID = rect->GetInstanceID();

    EngineString error;
    Component* added = ProduceAndAttachComponent(*go, ClassID_Transform, nullptr, nullptr, &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(&go->GetComponentAtIndex(0), added);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID_Transform);
    // The position was set on the rect transform only, so finding it here shows that the state was
    // carried over before the old transform was destroyed.
    EXPECT_EQ(go->GetTransform().GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(Object::IDToPointer(rectID), nullptr);
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject* go = Root("Hidden");
    MeshComponent* mesh = AddRecorder<MeshComponent>(*go, "m");
    // The mesh is already attached, so the flag has to be pushed to the existing components,
    // including the Transform. AddAndRemoveNotifyAndWake covers the other order, with the flags
    // set before the add.
    go->SetHideFlags(1);
    EXPECT_EQ(go->GetHideFlags(), 1);
    EXPECT_EQ(mesh->GetHideFlags(), 1);
    EXPECT_EQ(go->GetTransform().GetHideFlags(), 1);
}

TEST_F(GameObjectTest, ComponentCheckConsistencyReattaches)
{
    GameObject* go = Root("Owner");
    AddRecorder<ScriptComponent>(*go, "listener");
    MeshComponent* mesh = NewRegistered<MeshComponent>("m");
    // Sets only the component's link to its owner and leaves the owner's list alone, so the two
    // sides disagree. The repair appends the mesh after the Transform and the listener, at index
    // 2, and notifies like an ordinary add.
    mesh->SetGameObjectInternal(go);
    Events().clear();
    CapturedConsole console;
    mesh->CheckConsistency();
    EXPECT_TRUE(console.Contains("CheckConsistency: GameObject does not reference component MeshFilter. Fixing."));
    EXPECT_EQ(go->GetComponentIndex(mesh), 2);
    EXPECT_EQ(EventsStartingWith("OnDidAddComponent"), (std::vector<std::string>{"OnDidAddComponent:listener:MeshFilter"}));
    Events().clear();
    mesh->CheckConsistency(); // listed now: nothing
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameObjectTest, AddComponentKeepsOneTransformAndRefusesNonComponents)
{
    GameObject* go = Root("Add");
    struct Case
    {
        const char* name;
        const char* message;
    };
    // Each row fails at a different check: a transform that is already present, an abstract class,
    // a class that is not a component, and an unknown name. The "Add" in the first message is the
    // name of the game object.
    const Case cases[] = {
        {"Transform", "Can't add component 'Transform' to Add because such a component is already added to the game object!"},
        {"Behaviour", "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that is derived from 'Behaviour' instead."},
        {"Texture2D", "Can't add component because 'Texture2D' is not derived from Component."},
        {"NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        EngineString error;
        EXPECT_EQ(AddComponentByName(*go, c.name, &error), nullptr) << c.name;
        EXPECT_STREQ(error.c_str(), c.message);
    }
    // Only the original Transform is listed, so none of the refused calls left a component behind.
    EXPECT_EQ(go->GetComponentCount(), 1u);
    size_t before = Object::GetLoadedObjectCount();
    EngineString error;
    Component* plain = ProduceAndAttachComponent(*go, ClassID_Component, nullptr, nullptr, &error);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(error.empty());
    // One more loaded object means the attached component came alone, with no helper objects
    // created alongside it.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 1);
}

// A receiver may destroy the game object while components are added to it
// (a script's Awake can): the adding stops there, and nothing is made for
// the destroyed game object.
TEST_F(GameObjectTest, AddingStopsWhenAReceiverDestroysTheGameObject)
{
    // Not made through Root, since the object is destroyed during the test and TearDown must not
    // touch it.
    GameObject* go = MakeGameObject("Doomed");
    const int id = go->GetInstanceID();
    BodyComponent* body = AddRecorder<BodyComponent>(*go, "body");
    // Set after the body was added, so the body's own arrival cannot trigger it. The first
    // component that arrives afterwards does.
    body->onMessage = [](RecordingComponent& self, int messageID) {
        if (messageID == kOnDidAddComponent.messageID)
            DestroyObjectWithChecks(&self.GetGameObject());
    };
    const size_t before = Object::GetLoadedObjectCount();
    EngineString error;
    // The mesh renderer it requires comes first; adding it destroys the game object.
    EXPECT_EQ(AddComponentByName(*go, "TextMesh", &error), nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // The game object, its Transform, the recorder and the renderer are gone.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before - 3);
}

TEST_F(GameObjectTest, CopyBasicStateResetsCache)
{
    GameObject* source = Root("Src");
    source->SetLayer(4);
    source->SetTag(6);
    GameObject* copy = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject::CopyBasicState(*source, *copy);
    EXPECT_STREQ(copy->GetName(), "Src");
    EXPECT_EQ(copy->GetLayer(), 4u);
    EXPECT_EQ(copy->GetTag(), 6);
    // The own active flag is copied, as a fresh object starts with it off. The cached hierarchy
    // state is not: it belongs to the source's place in the scene, so the copy has to work out its
    // own.
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(copy->GetCachedActiveStateInternal(), GameObject::kUnknownActiveState);
    // The copy was not registered with the fixture, so it is deleted here.
    DeleteObject(copy);
}
}
} // namespace game_object_tests
