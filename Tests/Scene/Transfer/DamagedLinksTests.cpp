// A batch read from a damaged file whose links do not hold together is made
// to hold before it wakes: the broken objects are refused (one error naming
// the file and the object) and nothing later follows a null or looping link.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace damaged_links_tests
{
using namespace SceneTransferTest;
using Orvix::Component;
using Orvix::GameObject;

namespace
{
const char* const kFile = "level7";

class DamagedLinks : public ::testing::Test
{
protected:
    void SetUp() override { SceneTest::EnsureSceneReady(); }
    void TearDown() override
    {
        // Whatever is left is cut loose first, then deleted.
        std::vector<Object*> alive;
        for (int id : m_IDs)
            if (Object* o = Object::IDToPointer(id))
                alive.push_back(o);
        for (Object* o : alive)
            Unlink(o);
        for (Object* o : alive)
            DestroySingleObject(o);
    }

    Object* Make(int classID)
    {
        Object* o = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(nullptr, o);
        m_IDs.push_back(o->GetInstanceID());
        return o;
    }

    // A game object as a file leaves it after reading: named, listing a
    // Transform whose owner link is set, under `parent` when one is given.
    GameObject* MakeLoaded(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = static_cast<GameObject*>(Make(ClassID_GameObject));
        go->SetName(name);
        Transform* transform = static_cast<Transform*>(Make(ClassID_Transform));
        Attach(*go, *transform);
        if (parent != nullptr)
            Link(*parent, *transform);
        return go;
    }

    static void Attach(GameObject& go, Component& component)
    {
        go.GetComponentContainerInternal().push_back(GameObject::ComponentPair{component.GetClassID(), &component});
        component.SetGameObjectInternal(&go);
    }

    static void Link(Transform& parent, Transform& child)
    {
        parent.GetChildrenInternal().push_back(&child);
        child.SetParentInternal(&parent);
    }

    static Transform& TransformOf(GameObject* go) { return *go->GetTransformComponent(); }

    static void Unlink(Object* o)
    {
        // Woken game objects leave the active lists first.
        if (GameObject* go = ObjectCast<GameObject>(o))
            go->Deactivate(2);
        CutLoadedLinks(o);
    }

    // Queues every object made so far, checks the links and wakes the rest,
    // as a level load does.
    void LoadBatch(LoadedObjectQueue& queue)
    {
        for (int id : m_IDs)
            if (Object* o = Object::IDToPointer(id))
                queue.Add(*o);
        queue.RefuseBrokenLinks(kFile);
        queue.AwakeAllByInstanceID();
    }

    static bool Queued(const LoadedObjectQueue& queue, int instanceID)
    {
        for (int b = 0; b < LoadedObjectQueue::kBucketCount; ++b)
            for (const LoadedObjectQueue::Record& r : queue.GetBucket(b))
                if (r.instanceID == instanceID)
                    return true;
        return false;
    }

    // Walks down every child and component, as searches and activation do.
    static size_t CountSubtree(const Transform& transform)
    {
        size_t count = 1;
        const GameObject* go = transform.GetGameObjectPtr();
        for (size_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
            EXPECT_EQ(go, go->GetComponentAtIndex(i).GetGameObjectPtr());
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            EXPECT_EQ(&transform, transform.GetChild(i).GetParent());
            count += CountSubtree(transform.GetChild(i));
        }
        return count;
    }

    static void ExpectOneErrorNaming(const CapturedMessages& messages, const char* name)
    {
        ASSERT_EQ(1u, messages.Count());
        const std::string& text = messages.All()[0];
        EXPECT_NE(std::string::npos, text.find(std::string("'") + kFile + "'")) << text;
        EXPECT_NE(std::string::npos, text.find(std::string("'") + name + "'")) << text;
    }

    std::vector<int> m_IDs;
};

TEST_F(DamagedLinks, AWellFormedBatchLoadsUntouchedAndSilent)
{
    GameObject* root = MakeLoaded("Root");
    GameObject* child = MakeLoaded("Child", &TransformOf(root));
    MakeLoaded("Grandchild", &TransformOf(child));
    Attach(*child, *static_cast<Component*>(Make(ClassID_Light)));

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    EXPECT_EQ(0u, messages.Count()) << (messages.Count() ? messages.All()[0] : "");
    EXPECT_EQ(3u, CountSubtree(TransformOf(root)));
    EXPECT_EQ(2u, child->GetComponentCount());
    for (int id : m_IDs)
        EXPECT_NE(nullptr, Object::IDToPointer(id));
}

// Children that cannot be followed are dropped from their parent's list.
TEST_F(DamagedLinks, ChildrenThatDoNotHoldAreDroppedFromTheParent)
{
    struct Case
    {
        const char* label;
        const char* expected;
        void (*damage)(Transform& parent, Transform& child, Transform& stranger);
    };
    const Case cases[] = {
        {"missing child", "child 1 is missing or not a Transform",
         [](Transform& parent, Transform&, Transform&) { parent.GetChildrenInternal().push_back(nullptr); }},
        {"child of another parent", "child 1 has another parent",
         [](Transform& parent, Transform&, Transform& stranger) { parent.GetChildrenInternal().push_back(&stranger); }},
        {"child listed twice", "child 1 repeats an earlier one",
         [](Transform& parent, Transform& child, Transform&) { parent.GetChildrenInternal().push_back(&child); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameObject* root = MakeLoaded("Root");
        GameObject* child = MakeLoaded("Child", &TransformOf(root));
        GameObject* other = MakeLoaded("Other");
        GameObject* stranger = MakeLoaded("Stranger", &TransformOf(other));
        c.damage(TransformOf(root), TransformOf(child), TransformOf(stranger));

        CapturedMessages messages;
        LoadedObjectQueue queue;
        LoadBatch(queue);
        ExpectOneErrorNaming(messages, "Root");
        if (messages.Count() == 1)
        {
            EXPECT_NE(std::string::npos, messages.All()[0].find(c.expected)) << messages.All()[0];
        }
        ASSERT_EQ(1u, TransformOf(root).GetChildrenCount());
        EXPECT_EQ(&TransformOf(child), &TransformOf(root).GetChild(0));
        EXPECT_EQ(2u, CountSubtree(TransformOf(root)));
        EXPECT_EQ(2u, CountSubtree(TransformOf(other)));
        TearDown();
        m_IDs.clear();
    }
}

// A child reference naming an object of another class reads as null, and
// the null entry is dropped before anything walks the children.
TEST_F(DamagedLinks, AChildOfTheWrongClassReadsAsMissingAndIsDropped)
{
    GameObject* root = MakeLoaded("Root");
    GameObject* child = MakeLoaded("Child", &TransformOf(root));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(TransformOf(root), bytes, 0));
    // The child's reference is made to name its game object instead.
    const int32_t childID = TransformOf(child).GetInstanceID(), goID = child->GetInstanceID();
    size_t replaced = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        int32_t value;
        memcpy(&value, bytes.data() + at, 4);
        if (value == childID)
        {
            memcpy(bytes.data() + at, &goID, 4);
            ++replaced;
        }
    }
    ASSERT_EQ(1u, replaced);
    Transform& read = *static_cast<Transform*>(Make(ClassID_Transform));
    ASSERT_TRUE(ReadObjectFromVector(read, bytes, 0));
    ASSERT_EQ(1u, read.GetChildrenCount());
    EXPECT_EQ(nullptr, read.GetChildrenInternal()[0]);
    // The read transform is another game object's, beside the source.
    GameObject* reader = static_cast<GameObject*>(Make(ClassID_GameObject));
    reader->SetName("Reader");
    Attach(*reader, read);

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    ExpectOneErrorNaming(messages, "Reader");
    EXPECT_EQ(0u, read.GetChildrenCount());
    EXPECT_EQ(1u, CountSubtree(read));
    EXPECT_EQ(2u, CountSubtree(TransformOf(root)));
}

TEST_F(DamagedLinks, AParentChainThatLoopsIsCutOnce)
{
    GameObject* a = MakeLoaded("A");
    GameObject* b = MakeLoaded("B", &TransformOf(a));
    GameObject* c = MakeLoaded("C", &TransformOf(b));
    Link(TransformOf(c), TransformOf(a)); // A under C: A -> B -> C -> A

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    ASSERT_EQ(1u, messages.Count());
    EXPECT_NE(std::string::npos, messages.All()[0].find("its parent chain loops back to it")) << messages.All()[0];
    EXPECT_NE(std::string::npos, messages.All()[0].find(kFile)) << messages.All()[0];
    // One of the three became the root of the other two.
    size_t roots = 0;
    for (GameObject* go : {a, b, c})
    {
        if (TransformOf(go).GetParent() != nullptr)
            continue;
        ++roots;
        EXPECT_EQ(3u, CountSubtree(TransformOf(go)));
    }
    EXPECT_EQ(1u, roots);
}

TEST_F(DamagedLinks, ATransformWhoseParentDoesNotListItBecomesARoot)
{
    GameObject* root = MakeLoaded("Root");
    GameObject* lost = MakeLoaded("Lost");
    TransformOf(lost).SetParentInternal(&TransformOf(root));

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    ExpectOneErrorNaming(messages, "Lost");
    EXPECT_EQ(nullptr, TransformOf(lost).GetParent());
    EXPECT_EQ(1u, CountSubtree(TransformOf(root)));
}

// The entries of a game object's list must name components that name it back.
TEST_F(DamagedLinks, ComponentEntriesThatDoNotHoldAreDropped)
{
    GameObject* go = MakeLoaded("Holder");
    GameObject* other = MakeLoaded("Other");
    Component* foreign = static_cast<Component*>(Make(ClassID_Light));
    Attach(*other, *foreign);
    GameObject::Container& entries = go->GetComponentContainerInternal();
    entries.push_back(GameObject::ComponentPair{ClassID_MonoBehaviour, nullptr}); // missing
    entries.push_back(GameObject::ComponentPair{ClassID_Light, foreign});         // another's
    const GameObject::ComponentPair transformEntry = entries[0];
    entries.push_back(transformEntry); // the Transform again

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    ExpectOneErrorNaming(messages, "Holder");
    if (messages.Count() == 1)
    {
        const std::string& text = messages.All()[0];
        EXPECT_NE(std::string::npos, text.find("component entry 1 is missing or not a component;")) << text;
        EXPECT_NE(std::string::npos, text.find("component entry 2 belongs to another game object;")) << text;
        EXPECT_NE(std::string::npos, text.find("component entry 3 repeats an earlier one;")) << text;
    }
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(&TransformOf(go), &go->GetComponentAtIndex(0));
    EXPECT_EQ(2u, other->GetComponentCount());
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
}

// A component whose game object is none is refused: destroyed, out of the
// batch, and out of the list that named it.
TEST_F(DamagedLinks, AComponentWithoutAGameObjectIsRefused)
{
    GameObject* go = MakeLoaded("Holder");
    Component* orphan = static_cast<Component*>(Make(ClassID_Light));
    Attach(*go, *orphan);
    orphan->SetGameObjectInternal(nullptr);
    const int orphanID = orphan->GetInstanceID();

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    // The refusal, then the holder's list losing the entry.
    ASSERT_EQ(2u, messages.Count());
    EXPECT_NE(std::string::npos, messages.All()[0].find("is refused: its game object is none")) << messages.All()[0];
    EXPECT_NE(std::string::npos, messages.All()[0].find(kFile)) << messages.All()[0];
    EXPECT_EQ(nullptr, Object::IDToPointer(orphanID));
    EXPECT_FALSE(Queued(queue, orphanID));
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(&TransformOf(go), &go->GetComponentAtIndex(0));
}

// Everything that places a game object reads its Transform: one without it
// is refused with its components, and its children become roots.
TEST_F(DamagedLinks, AGameObjectWithoutATransformIsRefusedWithItsComponents)
{
    GameObject* parent = MakeLoaded("Parent");
    GameObject* go = MakeLoaded("Broken", &TransformOf(parent));
    GameObject* child = MakeLoaded("Child", &TransformOf(go));
    Component* light = static_cast<Component*>(Make(ClassID_Light));
    Attach(*go, *light);
    // Its Transform entry is lost (missing in the file).
    go->GetComponentContainerInternal()[0].component = nullptr;
    const int goID = go->GetInstanceID(), lightID = light->GetInstanceID();

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    EXPECT_TRUE(messages.Contains("'level7': GameObject 'Broken'")) << (messages.Count() ? messages.All()[0] : "");
    EXPECT_TRUE(messages.Contains("is refused: it has no Transform"));
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(nullptr, Object::IDToPointer(lightID));
    EXPECT_FALSE(Queued(queue, goID));
    // The lost Transform is still under Parent and names a refused owner:
    // the links check gives it none and drops it, and the child stands alone.
    EXPECT_EQ(nullptr, TransformOf(child).GetParent());
    EXPECT_EQ(1u, CountSubtree(TransformOf(child)));
    EXPECT_EQ(1u, CountSubtree(TransformOf(parent)));
}
// A component list whose stored length runs past the data reads as empty,
// and a game object without its Transform is refused at load.
TEST_F(DamagedLinks, AComponentCountPastTheDataLeavesAGameObjectThatIsRefused)
{
    GameObject* source = MakeLoaded("Counted");
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    const int32_t huge = 0x7FFFFFFF;
    memcpy(bytes.data(), &huge, 4); // the list's count comes first
    GameObject* read = static_cast<GameObject*>(Make(ClassID_GameObject));
    // Damaged links: what was read is what this looks at.
    (void)ReadObjectFromVector(*read, bytes, 0);
    EXPECT_EQ(0u, read->GetComponentCount());
    const int readID = read->GetInstanceID();

    CapturedMessages messages;
    LoadedObjectQueue queue;
    LoadBatch(queue);
    ASSERT_EQ(1u, messages.Count());
    EXPECT_NE(std::string::npos, messages.All()[0].find("'level7': GameObject '")) << messages.All()[0];
    EXPECT_NE(std::string::npos, messages.All()[0].find("is refused: it has no Transform")) << messages.All()[0];
    EXPECT_EQ(nullptr, Object::IDToPointer(readID));
    EXPECT_FALSE(Queued(queue, readID));
    EXPECT_EQ(1u, CountSubtree(TransformOf(source)));
}
// An object integrated alone (time-sliced loading) only loses its broken
// links: nothing it links to is destroyed while it may still be queued.
TEST_F(DamagedLinks, AnObjectCheckedAloneLosesItsBrokenLinksAndIsNotRefused)
{
    GameObject* go = MakeLoaded("Alone");
    Component* light = static_cast<Component*>(Make(ClassID_Light));
    Attach(*go, *light);
    GameObject::Container& entries = go->GetComponentContainerInternal();
    entries[0].component = nullptr; // its Transform is missing
    const int goID = go->GetInstanceID(), lightID = light->GetInstanceID();

    CapturedMessages messages;
    LoadedObjectQueue single;
    single.Add(*go);
    single.RefuseBrokenLinks(kFile, false);
    ExpectOneErrorNaming(messages, "Alone");
    EXPECT_EQ(go, Object::IDToPointer(goID));
    EXPECT_EQ(light, Object::IDToPointer(lightID));
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(light, &go->GetComponentAtIndex(0));
    EXPECT_EQ(1u, single.GetTotalCount());
}
}
}
