#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace listener_list_tests
{
using namespace SceneTest;

namespace
{
// Every entry's partner points back at it.
void ExpectConsistent(const ListenerList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ListenerList::Entry& e = list.GetEntry(i);
        if (e.index == -1)
        {
            const ListenerListNode* node = static_cast<const ListenerListNode*>(e.target);
            EXPECT_EQ(node->GetList(), &list) << "entry " << i;
            EXPECT_EQ(node->GetIndex(), static_cast<int>(i)) << "entry " << i;
        }
        else
        {
            const ListenerList* other = static_cast<const ListenerList*>(e.target);
            ASSERT_LT(static_cast<size_t>(e.index), other->size()) << "entry " << i;
            const ListenerList::Entry& back = other->GetEntry(static_cast<size_t>(e.index));
            EXPECT_EQ(back.target, &list) << "entry " << i;
            EXPECT_EQ(back.index, static_cast<int>(i)) << "entry " << i;
        }
    }
}

std::vector<std::string> Messages() { return EventsStartingWith("OnLayersChanged"); }

// Receivers reach the test's lists and nodes through these.
ListenerList* s_List = nullptr;
std::vector<ListenerListNode*> s_Nodes;
std::vector<std::string> s_ClearOnMessage; // labels whose receipt clears the nodes below
std::vector<size_t> s_NodesToClear;

class ListenerListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneReady();
        Events().clear();
        m_GameObject = MakeGameObject("Source");
        m_Source = AddRecorder<MeshComponent>(*m_GameObject, "source");
        for (const char* label : {"a", "b", "c", "d"})
        {
            RecordingComponent* c = AddRecorder<BodyComponent>(*m_GameObject, label);
            m_Receivers.push_back(c);
            m_Nodes.emplace_back(new ListenerListNode(c));
        }
        s_Nodes.clear();
        for (auto& n : m_Nodes)
            s_Nodes.push_back(n.get());
        s_ClearOnMessage.clear();
        s_NodesToClear.clear();
    }
    void TearDown() override
    {
        m_Nodes.clear();
        s_List = nullptr;
        DeleteHierarchyNow(m_GameObject);
        Events().clear();
    }

    GameObject* m_GameObject = nullptr;
    RecordingComponent* m_Source = nullptr;
    std::vector<RecordingComponent*> m_Receivers;
    std::vector<std::unique_ptr<ListenerListNode> > m_Nodes;
};

TEST_F(ListenerListTest, AddNodeLinksAndMessagesGoLastToFirst)
{
    ListenerList list(m_Source);
    for (auto& n : m_Nodes)
        list.AddNode(*n);
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        EXPECT_EQ(m_Nodes[i]->GetList(), &list);
        EXPECT_EQ(m_Nodes[i]->GetIndex(), static_cast<int>(i));
        EXPECT_EQ(list.GetEntry(i).index, -1);
    }
    list.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:d", "OnLayersChanged:c", "OnLayersChanged:b",
                                                    "OnLayersChanged:a"}));
}

TEST_F(ListenerListTest, OwnersWhoseClassIgnoresTheMessageAreSkipped)
{
    ListenerList list(m_Source);
    ListenerListNode deaf(m_Source); // MeshFilter class: no handler
    ListenerListNode detached(nullptr);
    list.AddNode(*m_Nodes[0]);
    list.AddNode(deaf);
    list.AddNode(detached);
    list.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Messages(), std::vector<std::string>{"OnLayersChanged:a"});
}

// Assets such as controllers keep their links in lists of their own and have
// no game object; they hear the message through their class's handler.
TEST_F(ListenerListTest, AssetOwnersWithoutAGameObjectHearTheMessage)
{
    RecordingAsset* first = NewRegistered<RecordingAsset>("first");
    RecordingAsset* second = NewRegistered<RecordingAsset>("second");
    NamedObject* deafAsset = NewObjectWithLabel<NamedObject>(kMemBaseObject); // no handler for the message
    ASSERT_NE(deafAsset, nullptr);
    Object::AssignNewInstanceID(deafAsset);
    BodyComponent* loose = NewRegistered<BodyComponent>("loose"); // never added to a game object
    {
        ListenerList firstUsers(first), secondUsers(second), deafUsers(deafAsset);
        ListenerListNode looseNode(loose);
        ListenerList list(m_Source);
        ListenerList::Link(list, firstUsers);
        list.AddNode(*m_Nodes[0]);
        ListenerList::Link(list, deafUsers);
        list.AddNode(looseNode);
        ListenerList::Link(list, secondUsers);
        list.SendMessage(kOnLayersChanged);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:second", "OnLayersChanged:a",
                                                        "OnLayersChanged:first"}));
    }
    DeleteObject(loose);
    DeleteObject(deafAsset);
    DeleteObject(second);
    DeleteObject(first);
}

TEST_F(ListenerListTest, AddingALinkedNodeMovesItOutOfItsOldList)
{
    ListenerList first(m_Source), second(m_Source);
    for (auto& n : m_Nodes)
        first.AddNode(*n);
    second.AddNode(*m_Nodes[1]);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(m_Nodes[1]->GetList(), &second);
    EXPECT_EQ(m_Nodes[1]->GetIndex(), 0);
    // The last node took the freed slot.
    EXPECT_EQ(m_Nodes[3]->GetIndex(), 1);
    ExpectConsistent(first);
    ExpectConsistent(second);
}

TEST_F(ListenerListTest, ClearingANodeSwapRemovesItsEntry)
{
    for (size_t removed = 0; removed < 4; ++removed)
    {
        SCOPED_TRACE(removed);
        ListenerList list(m_Source);
        for (auto& n : m_Nodes)
            list.AddNode(*n);
        m_Nodes[removed]->Clear();
        EXPECT_FALSE(m_Nodes[removed]->IsLinked());
        EXPECT_EQ(m_Nodes[removed]->GetIndex(), -1);
        EXPECT_EQ(list.size(), 3u);
        ExpectConsistent(list);
        m_Nodes[removed]->Clear(); // a second clear is harmless
        EXPECT_EQ(list.size(), 3u);
        Events().clear();
        list.SendMessage(kOnLayersChanged);
        EXPECT_EQ(Messages().size(), 3u);
        for (const std::string& m : Messages())
            EXPECT_NE(m, std::string("OnLayersChanged:") + m_Receivers[removed]->GetLabel());
    }
}

TEST_F(ListenerListTest, LinkedListsDeliverBothWays)
{
    RecordingComponent* other = AddRecorder<ScriptComponent>(*m_GameObject, "other");
    ListenerList a(m_Receivers[0]), b(other);
    a.AddNode(*m_Nodes[1]);
    b.AddNode(*m_Nodes[2]);
    ListenerList::Link(a, b);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a.GetEntry(1).index, 1); // b's entry for a sits at b's old count
    EXPECT_EQ(b.GetEntry(1).index, 1);
    ExpectConsistent(a);
    ExpectConsistent(b);

    a.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:other", "OnLayersChanged:b"}));
    Events().clear();
    b.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:a", "OnLayersChanged:c"}));
}

TEST_F(ListenerListTest, ClearingOneSideRemovesItFromTheOther)
{
    ListenerList a(m_Receivers[0]), b(m_Receivers[1]), c(m_Receivers[2]);
    b.AddNode(*m_Nodes[3]);
    ListenerList::Link(a, b);
    ListenerList::Link(c, b);
    ListenerList::Link(a, b); // twice: both links go
    a.AddNode(*m_Nodes[2]);
    ASSERT_EQ(b.size(), 4u);
    a.Clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_FALSE(m_Nodes[2]->IsLinked());
    ASSERT_EQ(b.size(), 2u);
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_NE(b.GetEntry(i).target, static_cast<void*>(&a));
    ExpectConsistent(b);
    ExpectConsistent(c);
    // Removing a's entry moved c's link inside b; c still finds it.
    c.Clear();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b.GetEntry(0).target, static_cast<void*>(m_Nodes[3].get()));
    ExpectConsistent(b);
}

TEST_F(ListenerListTest, EitherSideDyingUnlinks)
{
    std::unique_ptr<ListenerList> owner(new ListenerList(m_Source));
    ListenerList dependant(m_Receivers[0]);
    owner->AddNode(*m_Nodes[1]);
    ListenerList::Link(*owner, dependant);
    {
        ListenerListNode shortLived(m_Receivers[2]);
        owner->AddNode(shortLived);
        ASSERT_EQ(owner->size(), 3u);
    }
    EXPECT_EQ(owner->size(), 2u);
    ExpectConsistent(*owner);
    ExpectConsistent(dependant);

    owner.reset();
    EXPECT_FALSE(m_Nodes[1]->IsLinked());
    EXPECT_EQ(dependant.size(), 0u);
    m_Nodes[1].reset(); // destroying an unlinked node touches nothing
}

TEST_F(ListenerListTest, ReceiversMayUnlinkThemselvesAndOthersDuringDelivery)
{
    ListenerList list(m_Source);
    s_List = &list;
    for (auto& n : m_Nodes)
        list.AddNode(*n);
    // d, reached first, unlinks itself and c (the next entry).
    m_Receivers[3]->onMessage = [](RecordingComponent&, int) {
        s_Nodes[3]->Clear();
        s_Nodes[2]->Clear();
    };
    list.SendMessage(kOnLayersChanged);
    m_Receivers[3]->onMessage = nullptr;
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:d", "OnLayersChanged:b", "OnLayersChanged:a"}));
    EXPECT_EQ(list.size(), 2u);
    ExpectConsistent(list);
}

TEST_F(ListenerListTest, AReceiverThatClearsTheWholeListEndsDelivery)
{
    ListenerList list(m_Source);
    s_List = &list;
    for (auto& n : m_Nodes)
        list.AddNode(*n);
    m_Receivers[2]->onMessage = [](RecordingComponent&, int) { s_List->Clear(); };
    list.SendMessage(kOnLayersChanged);
    m_Receivers[2]->onMessage = nullptr;
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:d", "OnLayersChanged:c"}));
    for (auto& n : m_Nodes)
        EXPECT_FALSE(n->IsLinked());
}

TEST_F(ListenerListTest, AReceiverDestroyedDuringDeliveryLeavesTheList)
{
    ListenerList list(m_Source);
    for (auto& n : m_Nodes)
        list.AddNode(*n);
    // b's node dies while b handles the message (its owner going away).
    m_Receivers[1]->onMessage = [](RecordingComponent&, int) {
        delete s_Nodes[1];
        s_Nodes[1] = nullptr;
    };
    m_Nodes[1].release();
    list.SendMessage(kOnLayersChanged);
    m_Receivers[1]->onMessage = nullptr;
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnLayersChanged:d", "OnLayersChanged:c", "OnLayersChanged:b",
                                                    "OnLayersChanged:a"}));
    EXPECT_EQ(list.size(), 3u);
    ExpectConsistent(list);
}
}
} // namespace listener_list_tests
