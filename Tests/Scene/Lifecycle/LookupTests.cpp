#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"

namespace lookup_tests
{
using namespace Lifecycle;

namespace
{
class LookupTest : public LifecycleTest
{
};

std::vector<std::string> OwnerNames(const dynamic_array<Component*>& components)
{
    std::vector<std::string> names;
    for (Component* c : components)
        names.push_back(std::string(c->GetName()) + "/" + c->GetClassName());
    return names;
}

TEST_F(LookupTest, ComponentsInChildrenFollowChildOrderAndActivity)
{
    GameObject* root = Root("R");
    GameObject* sleeping = MakeGameObject("S", &root->GetTransform());
    GameObject* awake = MakeGameObject("A", &root->GetTransform());
    GameObject* leaf = MakeGameObject("L", &awake->GetTransform());
    Add(*root, "BoxCollider");
    Add(*sleeping, "BoxCollider");
    Add(*awake, "SphereCollider");
    Add(*leaf, "BoxCollider");
    sleeping->SetActive(false);

    dynamic_array<Component*> found;
    GetComponentsInChildren(*root, false, ClassID_Collider, found);
    EXPECT_EQ(OwnerNames(found), (std::vector<std::string>{"R/BoxCollider", "A/SphereCollider", "L/BoxCollider"}));
    found.clear();
    GetComponentsInChildren(*root, true, ClassID_Collider, found);
    EXPECT_EQ(OwnerNames(found), (std::vector<std::string>{"R/BoxCollider", "S/BoxCollider", "A/SphereCollider", "L/BoxCollider"}));
    found.clear();
    GetComponentsInChildrenExactClass(*root, ClassID_BoxCollider, found);
    EXPECT_EQ(OwnerNames(found), (std::vector<std::string>{"R/BoxCollider", "S/BoxCollider", "L/BoxCollider"}));
    found.clear();
    root->SetActive(false);
    GetComponentsInChildrenDerived(*root, ClassID_Collider, found);
    EXPECT_EQ(found.size(), 4u);

    // Parents: exact class only, nearest first.
    EXPECT_EQ(FindComponentInParents(*leaf, ClassID_BoxCollider), leaf->QueryComponentExactClassID(ClassID_BoxCollider));
    EXPECT_EQ(FindComponentInParents(*leaf, ClassID_SphereCollider), awake->QueryComponentExactClassID(ClassID_SphereCollider));
    EXPECT_EQ(FindComponentInParents(*leaf, ClassID_Collider), nullptr);
}

TEST_F(LookupTest, TaggedAndMainCameraLookupsUseTheActiveTaggedList)
{
    const int kPlayer = 6;
    const int kMainCamera = 5;
    GameObject* first = Root("First");
    GameObject* hidden = Root("Hidden");
    GameObject* second = Root("Second");
    first->SetTag(kPlayer);
    hidden->SetTag(kPlayer);
    second->SetTag(kPlayer);
    hidden->SetActive(false);
    EXPECT_EQ(FindGameObjectWithTag(kPlayer), first);
    dynamic_array<GameObject*> all;
    FindGameObjectsWithTag(kPlayer, all);
    EXPECT_EQ(std::vector<GameObject*>(all.begin(), all.end()), (std::vector<GameObject*>{first, second}));
    EXPECT_EQ(FindGameObjectWithTag(3), nullptr);

    GameObject* untagged = Root("Untagged");
    Add(*untagged, "Camera");
    GameObject* off = Root("Off");
    Behaviour* offCamera = ObjectCast<Behaviour>(Add(*off, "Camera"));
    ASSERT_NE(offCamera, nullptr);
    offCamera->SetEnabled(false);
    off->SetTag(kMainCamera);
    GameObject* noCamera = Root("NoCamera");
    noCamera->SetTag(kMainCamera);
    GameObject* main = Root("Main");
    Component* mainCamera = Add(*main, "Camera");
    main->SetTag(kMainCamera);
    EXPECT_EQ(FindMainCamera(), mainCamera);
    offCamera->SetEnabled(true);
    EXPECT_EQ(FindMainCamera(), offCamera);
    off->SetActive(false);
    EXPECT_EQ(FindMainCamera(), mainCamera);

    EXPECT_EQ(ObjectToString(mainCamera), "Main (OrvixEngine.Camera)");
    EXPECT_EQ(ObjectToString(main), "Main (OrvixEngine.GameObject)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
    // A name longer than any stack buffer comes back whole; the buffer form cuts it and says how long it is.
    const std::string longName(400, 'n');
    main->SetName(longName.c_str());
    EXPECT_EQ(std::string(ObjectToString(main).c_str()), longName + " (OrvixEngine.GameObject)");
    char small[16];
    EXPECT_EQ(FormatObjectText(main, small, sizeof(small)), static_cast<int>(longName.size() + 25));
    EXPECT_STREQ(small, std::string(15, 'n').c_str());
}

TEST_F(LookupTest, BroadcastGoesInInstanceIDOrderAndSkipsObjectsDeactivatedOnTheWay)
{
    GameObject* a = Root("A");
    GameObject* b = Root("B");
    GameObject* c = Root("C");
    // Run-time IDs count down: the newest object has the lowest ID and hears first.
    ASSERT_LT(c->GetInstanceID(), b->GetInstanceID());
    ASSERT_LT(b->GetInstanceID(), a->GetInstanceID());
    NewProbe<ProbeComponent>(*a, "a");
    ProbeComponent* pb = NewProbe<ProbeComponent>(*b, "b");
    ProbeComponent* pc = NewProbe<ProbeComponent>(*c, "c");
    pc->onMessage = [a](ProbeComponent&, int) { a->SetActive(false); };
    std::vector<int> created;
    pb->onMessage = [this, &created](ProbeComponent&, int) {
        GameObject* late = Root("Late");
        NewProbe<ProbeComponent>(*late, "late");
        created.push_back(late->GetInstanceID());
    };
    Events().clear();
    MessageData data;
    data.SetBool(true);
    BroadcastToActiveGameObjects(kOnApplicationPause, data);
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnApplicationPause:c:1", "deactivate:a:0", "OnApplicationPause:b:1"}));
    EXPECT_EQ(created.size(), 1u);
}

TEST_F(LookupTest, TagNamesFromScriptsRaiseForNullAndUnknownNames)
{
    LifecycleFakeRuntime runtime;
    ScopedRuntime installed(runtime);
    Object* manager = Object::CreateByClassID(ClassID_TagManager, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    manager->Reset();
    SetManagerInContext(kTagManagerIndex, ObjectCast<GameManager>(manager));

    EXPECT_EQ(TagFromName(runtime.MakeString("Player")), 6);
    EXPECT_TRUE(runtime.raised.empty());
    EXPECT_EQ(TagFromName(runtime.MakeString("Nope")), -1);
    EXPECT_EQ(TagFromName(nullptr), -1);
    ASSERT_EQ(runtime.raised.size(), 2u);
    EXPECT_EQ(runtime.raised[0].name, "OrvixException");
    EXPECT_EQ(runtime.raised[0].message, "Tag: Nope is not defined.");
    EXPECT_EQ(runtime.raised[1].name, "NullReferenceException");
    EXPECT_EQ(runtime.raised[1].message, "Tag: tag name is null.");

    SetManagerInContext(kTagManagerIndex, nullptr);
    DestroySingleObject(manager);
}

class ResetRecorder : public Component
{
public:
    explicit ResetRecorder(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return kProbeClassID; }
    void Reset() override { calls.push_back("Reset"); }
    void ResetDefaults() override { calls.push_back("ResetDefaults"); }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { calls.push_back("Awake" + std::to_string(mode)); }
    std::vector<std::string> calls;
};

TEST_F(LookupTest, NewObjectsAreResetThenAwoken)
{
    ResetRecorder* recorder = NewObjectWithLabel<ResetRecorder>(kMemBaseObject);
    Object::AssignNewInstanceID(recorder);
    ResetAndAwakeNewObject(*recorder);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Reset", "ResetDefaults", "Awake0"}));
    DestroySingleObject(recorder);

    ReportCapture capture;
    OpenConsoleFile();
    const ReportedMessage* m = capture.Single();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Opening Console File is not supported on this platform.");
    EXPECT_EQ(m->line, 490);
    EXPECT_EQ(m->mode, kLogModeError);
}
}
} // namespace lookup_tests
