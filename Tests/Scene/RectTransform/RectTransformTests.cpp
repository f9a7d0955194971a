/*
 * Exercises RectTransform: how anchors, pivot, size delta and anchored position give a rectangle
 * and a local position, when a size change is announced, and how reparenting, sprites and
 * scripting affect the layout. Trees are mostly built with MakeRect, whose probes write the
 * messages they receive to the shared Events() log. Tests that check messages clear that log just
 * before the step of interest, so that entries from building the tree do not count.
 * DimensionEvents then reduces the log to the labels that heard a size change, in order.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace rect_transform_tests
{
using namespace Lifecycle;
using UI::RectTransform;

namespace
{
const char kDimensions[] = "OnRectTransformDimensionsChange";

class RectTransformTest : public LifecycleTest
{
protected:
    void TearDown() override
    {
        // The slot outlives a single test, so the service is removed here, which also covers a
        // test that a failed ASSERT ended early.
        UninstallService(GetRendererServicesSlot());
        LifecycleTest::TearDown();
    }
    // A game object whose Transform is a RectTransform, under an optional parent,
    // with a probe labelled like the game object.
    RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr)
    {
        GameObject* go = CreateGameObject(name, "RectTransform", nullptr);
        // Only roots are listed, as children belong to a root's hierarchy. The ID is kept rather
        // than the pointer because a test may destroy the root itself, after which the ID simply
        // resolves to null.
        if (parent == nullptr)
            m_Roots.push_back(go->GetInstanceID());
        RectTransform* rect = CastToRectTransform(&go->GetTransform());
        EXPECT_NE(rect, nullptr);
        if (parent != nullptr)
            rect->SetParent(parent, kLocalPositionStays);
        // Added after parenting, so this probe does not hear its own object being attached. It
        // becomes component 1, right after the transform, and the destroy test fetches it by that
        // index.
        NewProbe<ProbeComponent>(*go, name);
        return rect;
    }
    // The size is the parent's size times the anchor span plus the size delta. With a span of 1
    // and a delta of 0, a child of a 100 by 100 parent is 100 by 100 too.
    static void Stretch(RectTransform& rect)
    {
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetSizeDelta(Vector2f(0, 0));
    }
    static std::vector<std::string> DimensionEvents()
    {
        std::vector<std::string> out;
        for (const std::string& e : Events())
        {
            // Entries read "<message>:<label>", so one more character is dropped for the colon,
            // and "OnRectTransformDimensionsChange:g" gives "g".
            if (e.compare(0, strlen(kDimensions), kDimensions) == 0)
                out.push_back(e.substr(strlen(kDimensions) + 1));
        }
        return out;
    }
};

// The rectangle is relative to the pivot: its x and y are minus the pivot times the size, whatever
// the node's position.
void ExpectRect(const Rectf& actual, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.width, width);
    EXPECT_FLOAT_EQ(actual.height, height);
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(RectTransformTest, RegistersAsAConcreteTransformWithTheSecondFlag)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_RectTransform);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "RectTransform");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, ClassID_Transform);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_TRUE(record->secondFlag);

    Object* made = Object::CreateByClassID(ClassID_RectTransform, 0, kMemBaseObject, kCreateObjectDefault);
    RectTransform* rect = CastToRectTransform(made);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0.5f));
    // Never computed yet: the first read computes it.
    ExpectRect(rect->GetRect(), -50, -50, 100, 100);
    // The cast has to tell a plain Transform from its derived class, and has to accept null.
    Object* plain = Object::CreateByClassID(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(CastToRectTransform(plain), nullptr);
    EXPECT_EQ(CastToRectTransform(nullptr), nullptr);
    // Neither object was attached to a game object, so the test has to destroy them itself.
    DestroySingleObject(made);
    DestroySingleObject(plain);
}

TEST_F(RectTransformTest, RootRectIsCentredOnItsPivotAtTheAnchoredPosition)
{
    RectTransform* rect = MakeRect("R");
    ExpectRect(rect->GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(0, 0, 0));
    rect->SetAnchoredPosition(Vector2f(10, 20));
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(10, 20, 0));
    ExpectRect(rect->GetRect(), -50, -50, 100, 100);

    // The corner becomes (-0 * 100, -1 * 100), that is (0, -100), while the size stays 100 by 100.
    rect->SetPivot(Vector2f(0, 1));
    ExpectRect(rect->GetRect(), 0, -100, 100, 100);
    // The pivot stays at the anchored position; the rectangle moves around it.
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(10, 20, 0));
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPositionWithoutADimensionMessage)
{
    RectTransform* rect = MakeRect("R");
    Events().clear();
    // Only x and y have a counterpart in the anchored position; the z of 7 has to survive in the
    // local position.
    rect->SetLocalPosition(Vector3f(3, 4, 7));
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(3, 4, 7));
    ExpectRect(rect->GetRect(), -50, -50, 100, 100);
    EXPECT_TRUE(DimensionEvents().empty());

    // Under a parent the anchored position is relative to the anchor point.
    RectTransform* parent = MakeRect("P");
    RectTransform* child = MakeRect("C", parent);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(0, 0));
    // Both anchors sit on the parent's lower left corner, which is (-50, -50) in the parent's
    // space, and the anchored position is still zero.
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(-50, -50, 0));
    // Measured from the anchor point, the new anchored position is (-40 + 50, -45 + 50), that is
    // (10, 5).
    child->SetLocalPosition(Vector3f(-40, -45, 0));
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(10, 5));
}

TEST_F(RectTransformTest, StretchedChildFillsItsParent)
{
    RectTransform* parent = MakeRect("P");
    RectTransform* child = MakeRect("C", parent);
    Stretch(*child);
    child->SetAnchoredPosition(Vector2f(5, 6));
    // Repeats x and y and adds a depth, which the anchored position cannot carry, to show that the
    // layout keeps it.
    child->SetLocalPosition(Vector3f(5, 6, 2));
    ExpectRect(child->GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(5, 6, 2));
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(5, 6));

    // A parent that is no RectTransform counts as a zero rectangle.
    GameObject* plain = Root("Plain");
    // With a zero parent rectangle the stretched size is 0 * 1 + 0, and the anchor point falls on
    // the parent's origin, so the local position does not move.
    child->SetParent(&plain->GetTransform(), kLocalPositionStays);
    ExpectRect(child->GetRect(), 0, 0, 0, 0);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(5, 6, 2));
}

TEST_F(RectTransformTest, SizeChangeReachesChildrenWhoseRectChangedDeepestFirst)
{
    RectTransform* parent = MakeRect("p");
    RectTransform* child = MakeRect("c", parent);
    RectTransform* grandchild = MakeRect("g", child);
    RectTransform* fixedChild = MakeRect("f", parent);
    Stretch(*child);
    Stretch(*grandchild);
    // This child keeps both anchors at the centre, so its size is the size delta alone and the
    // parent's growth cannot change it.
    fixedChild->SetSizeDelta(Vector2f(10, 10));
    Events().clear();

    parent->SetSizeDelta(Vector2f(200, 60));
    // A node reports after its descendants, so the parent comes last. "f" is missing because its
    // rectangle stayed 10 by 10.
    EXPECT_EQ(DimensionEvents(), (std::vector<std::string>{"g", "c", "p"}));
    ExpectRect(grandchild->GetRect(), -100, -30, 200, 60);
    ExpectRect(fixedChild->GetRect(), -5, -5, 10, 10);

    // An equal value changes nothing.
    Events().clear();
    parent->SetSizeDelta(Vector2f(200, 60));
    parent->SetAnchoredPosition(Vector2f(1, 1)); // a move: no size change anywhere
    EXPECT_TRUE(DimensionEvents().empty());
}

// A receiver of the dimension message may destroy the hierarchy being laid
// out (a script can): the layout stops there.
TEST_F(RectTransformTest, ALayoutStopsWhenAReceiverDestroysTheHierarchy)
{
    RectTransform* parent = MakeRect("p");
    RectTransform* child = MakeRect("c", parent);
    RectTransform* sibling = MakeRect("d", parent);
    Stretch(*child);
    Stretch(*sibling);
    // The IDs are read now because the pointers dangle once the hierarchy is destroyed; looking up
    // an ID afterwards gives null.
    const int parentID = parent->GetInstanceID();
    const int siblingID = sibling->GetInstanceID();
    GameObject* root = &parent->GetGameObject();
    ProbeComponent& probe = static_cast<ProbeComponent&>(child->GetGameObject().GetComponentAtIndex(1));
    // Reacts to the dimension message alone, so other messages the probe hears do not start a
    // destruction.
    probe.onMessage = [root](ProbeComponent&, int messageID) {
        if (messageID == kOnRectTransformDimensionsChange.messageID)
            DestroyObjectWithChecks(root);
    };
    Events().clear();

    // The whole tree is gone when this returns, so parent, child, sibling and probe must not be
    // used below.
    parent->SetSizeDelta(Vector2f(200, 60));
    EXPECT_EQ(Object::IDToPointer(parentID), nullptr);
    EXPECT_EQ(Object::IDToPointer(siblingID), nullptr);
    // "c" hears the message first and destroys the root, so neither its sibling "d" nor the parent
    // "p" is told.
    EXPECT_EQ(DimensionEvents(), (std::vector<std::string>{"c"}));
}

TEST_F(RectTransformTest, OnlyPlainPositionChangesAreTakenIntoTheLayout)
{
    RectTransform* parent = MakeRect("P");
    RectTransform* first = MakeRect("A", parent);
    RectTransform* second = MakeRect("B", parent);

    // A position written without notification, then announced with a sibling-order change.
    first->SetLocalPositionDeferred(Vector3f(9, 9, 0));
    // The sibling-order change announces the earlier write along with it, and the layout has to
    // ignore such a mixed announcement.
    first->SetSiblingIndex(1);
    EXPECT_EQ(first->GetAnchoredPosition(), Vector2f(0, 0));

    struct Case
    {
        int mask;
        bool taken;
    };
    // All three masks have bit 0x01 set. Together with 0x40 or 0x80 the new position is ignored,
    // and together with 0x02 it is taken.
    const Case cases[] = {{0x41, false}, {0x81, false}, {0x03, true}};
    for (const Case& c : cases)
    {
        // A fresh root for each case starts at an anchored position of (0, 0), so a position taken
        // in one case cannot leak into the next.
        RectTransform* rect = MakeRect("R");
        rect->SetLocalPositionDeferred(Vector3f(9, 8, 0));
        rect->OnTransformChangedHandler(c.mask);
        EXPECT_EQ(rect->GetAnchoredPosition(), c.taken ? Vector2f(9, 8) : Vector2f(0, 0)) << c.mask;
    }

    // The same write announced as a plain move is taken.
    second->SetLocalPositionDeferred(Vector3f(9, 9, 0));
    // The parent's centre is the anchor point and lies at its origin, so a local position of (9,
    // 9) gives the same anchored position.
    second->SendPendingChanges();
    EXPECT_EQ(second->GetAnchoredPosition(), Vector2f(9, 9));
}

TEST_F(RectTransformTest, ReparentingWithTheWorldPoseKeepsPositionAndSize)
{
    RectTransform* small = MakeRect("Small");
    RectTransform* large = MakeRect("Large");
    large->SetAnchoredPosition(Vector2f(100, 50));
    large->SetSizeDelta(Vector2f(300, 200));
    RectTransform* child = MakeRect("C", small);
    Stretch(*child);
    child->SetAnchoredPosition(Vector2f(7, -3));
    const Vector3f world = child->GetPosition();
    const Rectf before = child->GetRect();

    ASSERT_TRUE(child->SetParent(large, kWorldPositionStays));
    ExpectNear(child->GetPosition(), world);
    EXPECT_FLOAT_EQ(child->GetRect().width, before.width);
    EXPECT_FLOAT_EQ(child->GetRect().height, before.height);
    // To stay 100 by 100 inside a 300 by 200 parent, the stretched child needs a delta of (100 -
    // 300, 100 - 200).
    EXPECT_EQ(child->GetSizeDelta(), Vector2f(-200, -100));
    // The child was at (7, -3) in the world and the new parent is at (100, 50), which leaves (7 -
    // 100, -3 - 50).
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(-93, -53));
}

TEST_F(RectTransformTest, ReparentingARotatedScaledNodeToTheRootKeepsItsWorldPosition)
{
    RectTransform* parent = MakeRect("P");
    // The angle is in radians: half of pi, a quarter turn about z.
    parent->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    RectTransform* child = MakeRect("C", parent);
    child->SetAnchoredPosition(Vector2f(10, 0));
    const Vector3f world = child->GetPosition();
    // The absolute value leaves the direction of the turn open; only the distance is checked here.
    EXPECT_NEAR(std::fabs(world.y), 20.0f, 1e-4f); // a quarter turn of twice (10, 0)

    ASSERT_TRUE(child->SetParent(nullptr, kWorldPositionStays));
    ExpectNear(child->GetPosition(), world);
    // A root's pivot sits at its anchored position.
    EXPECT_NEAR(child->GetAnchoredPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(child->GetAnchoredPosition().y, world.y, 1e-4f);
}

TEST_F(RectTransformTest, RemovalIsAnnouncedToTheWholeHierarchyOnlyWhenTheComponentGoes)
{
    RectTransform* parent = MakeRect("p");
    MakeRect("c", parent);
    Events().clear();
    // Operation 0 has to stay silent. The log is compared unfiltered, so no other message may
    // appear either.
    parent->Deactivate(0);
    EXPECT_TRUE(Events().empty());
    parent->Deactivate(1);
    // The parent hears this before its child, the reverse of the order used for the dimension
    // message.
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnRectTransformRemoved:p", "OnRectTransformRemoved:c"}));
}

// Describes a sprite of 64 by 32 pixels at 32 pixels per unit, so 2 by 1 units, whose bounds are
// centred half a unit to the right of the origin.
class SpriteRenderers : public RendererServices
{
public:
    bool GetSpriteRendererInfo(Component&, RectTransformSpriteInfo& out) override
    {
        out.rectSize = Vector2f(64, 32);
        out.pixelsToUnits = 32;
        out.boundsCenter = Vector3f(0.5f, 0, 0);
        out.boundsExtent = Vector3f(1, 0.5f, 0);
        return true;
    }
};

TEST_F(RectTransformTest, RectTransformBesideASpriteRendererTakesTheSpriteSize)
{
    GameObject* go = Root("Sprite");
    Add(*go, "SpriteRenderer");
    ASSERT_NE(Add(*go, "RectTransform"), nullptr);
    // Adding a RectTransform replaces the plain Transform the object had, so the transform has to
    // be fetched again afterwards.
    RectTransform* rect = CastToRectTransform(&go->GetTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(1, 1)); // a renderer without a sprite
    ExpectRect(rect->GetRect(), -0.5f, -0.5f, 1, 1);

    // Static because the slot refers to it until TearDown uninstalls it, which is after the locals
    // of this test are destroyed.
    static SpriteRenderers s_Sprites;
    GetRendererServicesSlot().Install(&s_Sprites);
    GameObject* withSprite = Root("WithSprite");
    Add(*withSprite, "SpriteRenderer");
    ASSERT_NE(Add(*withSprite, "RectTransform"), nullptr);
    RectTransform* sized = CastToRectTransform(&withSprite->GetTransform());
    EXPECT_EQ(sized->GetSizeDelta(), Vector2f(2, 1));
    // The bounds run from -0.5 to 1.5 in x, so the origin lies 0.5 / 2 = 0.25 of the way across;
    // in y they run from -0.5 to 0.5, which gives 0.5.
    EXPECT_EQ(sized->GetPivot(), Vector2f(0.25f, 0.5f));

    GameObject* noRenderer = Root("Plain");
    ASSERT_NE(Add(*noRenderer, "RectTransform"), nullptr);
    // The service is still installed here, but without a sprite renderer on the object the default
    // size stays.
    EXPECT_EQ(CastToRectTransform(&noRenderer->GetTransform())->GetSizeDelta(), Vector2f(100, 100));
}

TEST_F(RectTransformTest, DrivenPropertiesAreReappliedThroughTheScriptingManager)
{
    // Declared before the scope that installs it, so it is destroyed after that scope has ended.
    LifecycleFakeRuntime runtime;
    ScopedRuntime installed(runtime);
    ScriptingClassPtr klass = runtime.AddClass("OrvixEngine", "RectTransform");
    runtime.AddStaticMethod(klass, "SendReapplyDrivenProperties", 1);

    RectTransform* rect = MakeRect("R");
    EXPECT_TRUE(runtime.invoked.empty()); // no scripting manager yet

    Object* manager = Object::CreateByClassID(ClassID_MonoManager, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    SetManagerInContext(kMonoManagerIndex, ObjectCast<GameManager>(manager));
    // Waking from file and deactivating are the two triggers, and together they account for the
    // two invocations expected below.
    rect->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    rect->Deactivate(0);
    // The context is cleared before the manager is destroyed, so that it does not keep a pointer
    // to a dead object.
    SetManagerInContext(kMonoManagerIndex, nullptr);
    DestroySingleObject(manager);

    EXPECT_EQ(runtime.invoked, (std::vector<std::string>{"SendReapplyDrivenProperties", "SendReapplyDrivenProperties"}));
    ASSERT_FALSE(runtime.lookedUpAssemblies.empty());
    EXPECT_EQ(runtime.lookedUpAssemblies[0], "OrvixEngine.dll");
}
}
} // namespace rect_transform_tests
