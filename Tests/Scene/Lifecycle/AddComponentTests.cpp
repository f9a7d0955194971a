/*
 * Tests how components are added to a game object and which requests are refused. AddComponent and
 * AddComponentByName apply the rules on requirements, conflicts, duplicates and abstract classes,
 * and report a refusal through an error string. ProduceAndAttachComponent skips most of these
 * rules but still keeps a single Transform. The functions that take a list of names and the
 * scripted entry point send their failures to the log, where a capture object collects them.
 */
#include <gtest/gtest.h>

#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"

namespace add_component_tests
{
using namespace Lifecycle;

namespace
{
class AddComponentTest : public LifecycleTest
{
};

TEST_F(AddComponentTest, ComponentClassesWithoutTheirSubsystemAreProducedAsStandIns)
{
    EXPECT_TRUE(IsStandInComponentClass(ClassID_MeshFilter));
    EXPECT_TRUE(IsStandInComponentClass(ClassID_Camera));
    EXPECT_FALSE(IsStandInComponentClass(ClassID_Transform));
    EXPECT_FALSE(IsStandInComponentClass(ClassID_RectTransform));
    EXPECT_FALSE(IsStandInComponentClass(ClassID_Texture2D));

    // Created on their own and never attached to a game object, so the test has to destroy them
    // itself at the end.
    Object* filter = Object::CreateByClassID(ClassID_MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    Object* camera = Object::CreateByClassID(ClassID_Camera, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(filter->GetClassID(), ClassID_MeshFilter);
    EXPECT_NE(ObjectCast<Component>(filter), nullptr);
    // Classes derived from Behaviour can be switched on and off.
    EXPECT_NE(ObjectCast<Behaviour>(camera), nullptr);
    EXPECT_EQ(ObjectCast<Behaviour>(filter), nullptr);
    DestroySingleObject(filter);
    DestroySingleObject(camera);
}

TEST_F(AddComponentTest, RequiredComponentIsAddedFirstAndTheRequestedOneReturned)
{
    GameObject* go = Root("G");
    // Filled beforehand to prove that a successful call clears the string, so that a caller can
    // reuse one string for several requests.
    EngineString error("stale");
    Component* text = AddComponent(*go, ClassID_TextMesh, &error);
    ASSERT_NE(text, nullptr) << error.c_str();
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(text->GetClassID(), ClassID_TextMesh);
    // TextMesh needs a MeshRenderer, which is attached before it. The return value is still the
    // component that was asked for, not the one added last on its behalf or first in the list.
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "MeshRenderer", "TextMesh"}));
    // Requirements are inherited: every Renderer needs a Transform, and a
    // Joint2D subclass needs a Rigidbody2D.
    EXPECT_EQ(std::vector<int>(GetRequiredComponents(ClassID_SpriteRenderer).begin(), GetRequiredComponents(ClassID_SpriteRenderer).end()),
              std::vector<int>{ClassID_Transform});
    EXPECT_EQ(std::vector<int>(GetRequiredComponents(ClassID_HingeJoint2D).begin(), GetRequiredComponents(ClassID_HingeJoint2D).end()),
              (std::vector<int>{ClassID_Transform, ClassID_Rigidbody2D}));

    GameObject* joint = Root("J");
    // Of the two requirements, the Transform is already present, so only the Rigidbody2D is added
    // ahead of the joint.
    ASSERT_NE(Add(*joint, "HingeJoint2D"), nullptr);
    EXPECT_EQ(ComponentNames(*joint), (std::vector<std::string>{"Transform", "Rigidbody2D", "HingeJoint2D"}));
}

// Each case: what the game object holds, what is added, and the refusal.
TEST_F(AddComponentTest, RefusalsNameTheClassesInvolvedAndAddNothing)
{
    struct Case
    {
        std::vector<const char*> existing;
        const char* added;
        const char* message;
    };
    // The expected texts are compared in full, and the game object is called G in each case
    // because its name is part of most messages.
    const Case cases[] = {
        {{"SpriteRenderer"}, "MeshFilter",
         "Can't add component 'MeshFilter' to G because it conflicts with the existing 'SpriteRenderer' derived component!"},
        {{"Rigidbody"}, "Rigidbody", "Can't add component 'Rigidbody' to G because such a component is already added to the game object!"},
        {{}, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
        {{"BoxCollider2D"}, "Rigidbody",
         "Can't add component 'Rigidbody' to G because it conflicts with the existing 'BoxCollider2D' derived component!"},
        {{"PointEffector2D"}, "AreaEffector2D",
         "Can't add component 'AreaEffector2D' to G because it conflicts with the existing 'PointEffector2D' derived component!"},
        // A conflict of a requirement refuses the whole request.
        {{"SpriteRenderer"}, "TextMesh",
         "Can't add component 'MeshRenderer' to G because it conflicts with the existing 'SpriteRenderer' derived component!"},
        // A Transform is there already (a RectTransform counts as one).
        {{}, "Transform", "Can't add component 'Transform' to G because such a component is already added to the game object!"},
        {{}, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'G' first."},
        {{}, "Texture2D", "Can't add component because 'Texture2D' is not derived from Component."},
        {{}, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own game object, so components from an earlier case cannot cause a
        // conflict in a later one.
        GameObject* go = Root("G");
        for (const char* name : c.existing)
            ASSERT_NE(Add(*go, name), nullptr);
        const std::vector<std::string> before = ComponentNames(*go);
        // Taken after the existing components are in place. An equal count afterwards shows that a
        // refused request leaves no half-made component behind, not even one that was never
        // attached.
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        EngineString error;
        EXPECT_EQ(AddComponentByName(*go, c.added, &error), nullptr) << c.added;
        EXPECT_STREQ(error.c_str(), c.message) << c.added;
        EXPECT_EQ(ComponentNames(*go), before) << c.added;
        EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore) << c.added;
    }
}

TEST_F(AddComponentTest, ClassesAllowedSeveralTimesCanBeAddedAgain)
{
    GameObject* go = Root("G");
    ASSERT_NE(Add(*go, "BoxCollider"), nullptr);
    // A name with a namespace prefix resolves to the same class as the short name.
    ASSERT_NE(Add(*go, "OrvixEngine.BoxCollider"), nullptr);
    ASSERT_NE(Add(*go, "SphereCollider"), nullptr);
    // Counting goes by base class, so two boxes and one sphere make three colliders.
    EXPECT_EQ(go->CountComponentsOfType(ClassID_Collider), 3);
    EXPECT_TRUE(IsMultipleAllowed(ClassID_BoxCollider));
    // The permission belongs to the concrete classes; the abstract base does not have it, although
    // classes derived from it do.
    EXPECT_FALSE(IsMultipleAllowed(ClassID_Collider));
    // The satisfied abstract requirement: an AudioSource is an AudioBehaviour.
    ASSERT_NE(Add(*go, "AudioSource"), nullptr);
    // On a bare game object this request is refused, because the required class is abstract and
    // cannot be created automatically. The AudioSource added just before meets the requirement.
    ASSERT_NE(Add(*go, "AudioLowPassFilter"), nullptr);
}

TEST_F(AddComponentTest, CanvasBringsARectTransformThatReplacesTheTransform)
{
    GameObject* go = Root("UI");
    go->GetTransform().SetLocalPosition(Vector3f(7, 8, 9));
    // Kept as an ID because the Transform is about to be destroyed. Looking up an ID afterwards is
    // harmless, whereas a kept pointer would dangle.
    const int oldTransformID = go->GetTransform().GetInstanceID();
    ASSERT_NE(Add(*go, "Canvas"), nullptr);
    // The RectTransform takes the first slot, where the old Transform was, and the Canvas follows.
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"RectTransform", "Canvas"}));
    EXPECT_FALSE(Exists(oldTransformID));
    UI::RectTransform* rect = CastToRectTransform(&go->GetTransform());
    ASSERT_NE(rect, nullptr);
    // The merged Transform's position becomes the anchored position.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(7, 8));
    // The depth of 9 has no place in the two-dimensional anchored position but survives in the
    // local position.
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(7, 8, 9));
}

TEST_F(AddComponentTest, GeneratedPrefabsRefuseNewComponents)
{
    GameObject* go = Root("G");
    // The refusal needs both this flag value and persistence. Further down only persistence is
    // taken away, the flags stay at 8, and the same request goes through.
    go->SetHideFlags(8);
    go->SetPersistent(true);
    EngineString error;
    EXPECT_EQ(AddComponentByName(*go, "MeshFilter", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component 'MeshFilter' to G because the game object is a generated prefab and can only be "
                                "modified through an AssetPostprocessor.");
    go->SetPersistent(false);
    EXPECT_NE(AddComponentByName(*go, "MeshFilter", &error), nullptr);
}

TEST_F(AddComponentTest, ProduceAttachesWithoutTheRulesButKeepsOneTransform)
{
    GameObject* go = Root("G");
    EngineString error;
    // One rule holds even here: a plain Transform is refused while the game object has one.
    EXPECT_EQ(ProduceAndAttachComponent(*go, ClassID_Transform, nullptr, nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add a Transform component because one is already added.");

    // A second Rigidbody only through the unchecked path.
    ASSERT_NE(ProduceAndAttachComponent(*go, ClassID_Rigidbody, nullptr, nullptr, &error), nullptr);
    ASSERT_NE(ProduceAndAttachComponent(*go, ClassID_Rigidbody, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(go->CountComponentsOfType(ClassID_Rigidbody), 2);

    // A RectTransform replaces the Transform and sits at index 0.
    const int oldTransformID = go->GetTransform().GetInstanceID();
    Component* rect = ProduceAndAttachComponent(*go, ClassID_RectTransform, nullptr, nullptr, &error);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(&go->GetComponentAtIndex(0), rect);
    EXPECT_FALSE(Exists(oldTransformID));
    // A RectTransform counts as a Transform, so the result of 1 proves that the old one was
    // replaced and not joined by a second.
    EXPECT_EQ(go->CountComponentsOfType(ClassID_Transform), 1);

    // The message differs from that of AddComponentByName, which rejects the same class for not
    // being derived from Component before trying to produce it.
    EXPECT_EQ(ProduceAndAttachComponent(*go, ClassID_Texture2D, nullptr, nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because the component 'Texture2D' can't be produced.");
}

TEST_F(AddComponentTest, NamedComponentsOfANewGameObjectReportEachFailureWithItsLine)
{
    ReportCapture capture;
    // The names end with a null pointer. Two of them fail, yet the MeshFilter behind them is still
    // added: a bad name is reported and skipped without ending the list.
    GameObject* go = CreateGameObject("Made", "Transform", "NoSuchThing", "Texture2D", "MeshFilter", nullptr);
    ASSERT_NE(go, nullptr);
    // Registers the object with the fixture's list of roots, as it was not made through Root.
    m_Roots.push_back(go->GetInstanceID());
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "MeshFilter"}));
    EXPECT_TRUE(go->IsActive());
    ASSERT_EQ(capture.All().size(), 2u);
    EXPECT_EQ(capture.All()[0].text, "Can't add component because class 'NoSuchThing' doesn't exist!");
    // The line number is part of the reported message and tells the entry points apart: 683 when
    // components are named on creation, 675 when AddComponentsByName is called directly.
    EXPECT_EQ(capture.All()[0].line, 683);
    EXPECT_EQ(capture.All()[0].mode, kLogModeError);
    EXPECT_EQ(capture.All()[0].context, go->GetInstanceID());
    EXPECT_EQ(capture.All()[1].line, 683);

    capture.Clear();
    AddComponentsByName(*go, "NoSuchThing", nullptr);
    ASSERT_EQ(capture.All().size(), 1u);
    EXPECT_EQ(capture.All()[0].line, 675);

    // Inactive with hide flags 1; the flags are passed on to the components, as the check on index
    // 1 shows.
    GameObject* hidden = CreateGameObjectWithComponents("Hidden", false, 1, "Transform", "MeshFilter", nullptr);
    m_Roots.push_back(hidden->GetInstanceID());
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetHideFlags(), 1);
    EXPECT_EQ(hidden->GetComponentAtIndex(1).GetHideFlags(), 1);

    // Without a name the object gets a default one, and it is active with just a Transform.
    GameObject* unnamed = Internal_CreateGameObject(nullptr);
    m_Roots.push_back(unnamed->GetInstanceID());
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_TRUE(unnamed->IsActiveInHierarchy());
    EXPECT_EQ(ComponentNames(*unnamed), std::vector<std::string>{"Transform"});
}

TEST_F(AddComponentTest, ScriptedAddByNameLogsFailuresAsPlainLines)
{
    GameObject* go = Root("G");
    ReportCapture capture;
    EXPECT_EQ(AddComponentInternal(*go, "Collider"), nullptr);
    const ReportedMessage* m = capture.Single();
    ASSERT_NE(m, nullptr);
    // Logged as a plain message, unlike the failures of the name lists above, which are logged as
    // errors.
    EXPECT_EQ(m->mode, kLogModeLog);
    EXPECT_EQ(m->line, 37);
    EXPECT_EQ(m->context, go->GetInstanceID());
    EXPECT_NE(AddComponentInternal(*go, "MeshFilter"), nullptr);
}
}
} // namespace add_component_tests
