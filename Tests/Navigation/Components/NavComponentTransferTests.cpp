/*
 * Checks how the navigation components read and write their stored data: settings copied from one
 * agent to another under each round-trip case, the byte positions of an agent's fields, and
 * obstacles and links read from older layouts. For the older layouts, a small struct writes the
 * fields of its version, ReadOld turns it into a type tree and bytes, and the current component
 * reads those. The getters then show what the conversion made of the old values. Components are
 * created loose, without a GameObject, and the fixture keeps them in a list until TearDown
 * destroys them.
 */
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Tests/Navigation/NavComponentTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace nav_component_transfer_tests
{
using namespace SceneTransferTest;

// An obstacle as version 1 stored it: a capsule of radius and height.
struct ObstacleVersion1
{
    float radius = 0.6f;
    float height = 2.0f;
    // Carries the type name of the current component, so the tree built from this struct describes
    // a NavMeshObstacle.
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
};

// An obstacle as version 2 stored it: a shape and a full size.
struct ObstacleVersion2
{
    int shape = 1;
    Vector3f size = Vector3f(2.0f, 2.0f, 4.0f);
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(size, "m_Size");
    }
};

// A link as versions 1 and 2 stored the area.
struct LinkWithLayer
{
    // A member and not a constant, because the same single field is written under version 1 and
    // under version 2.
    int version = 2;
    // Any area other than 0 would do: the test tells a converted layer from an untouched area by 3
    // against 0.
    uint32_t layer = 3;
    static const char* GetTypeString() { return "OffMeshLink"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
};

class NavComponentTransferTest : public NavComponentTest::NavComponentFixture
{
protected:
    template<class T>
    T* MakeLoose()
    {
        // The cast yields null when the created object is not a T, and a null result is returned
        // but never put in the list.
        T* object = dynamic_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (object != nullptr)
            loose.push_back(object);
        return object;
    }

    // Returns how many of the stored bytes the object's reader took.
    template<class Old>
    uint32_t ReadOld(Old& old, Object& target)
    {
        // The tree describes the old fields and the bytes hold their values. The target needs
        // both, since its own current layout does not match the data.
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        return ReadObjectGuided(target, tree, bytes, 0);
    }

    void TearDown() override
    {
        // Loose objects belong to no GameObject, so nothing else here destroys them. They go
        // before the base fixture takes down its own state.
        for (Object* o : loose)
            DestroySingleObject(o);
        NavComponentFixture::TearDown();
    }

    std::vector<Object*> loose;
};

TEST_F(NavComponentTransferTest, AgentSettingsRoundTripUnderEveryTransferKind)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new pair for each case, so a value left by an earlier transfer cannot make a later one
        // pass.
        NavMeshAgent* source = MakeLoose<NavMeshAgent>();
        NavMeshAgent* destination = MakeLoose<NavMeshAgent>();
        ASSERT_NE(nullptr, source);
        source->SetRadius(0.75f);
        source->SetSpeed(6.0f);
        source->SetAvoidancePriority(12);
        source->SetAutoBraking(false);
        source->SetHeight(3.0f);
        source->SetBaseOffset(0.25f);
        source->SetWalkableMask(0x5u);
        source->SetObstacleAvoidanceType(2);
        CopyThrough(*source, *destination, cases[i]);
        EXPECT_EQ(0.75f, destination->GetRadius()) << cases[i].label;
        EXPECT_EQ(6.0f, destination->GetSpeed()) << cases[i].label;
        EXPECT_EQ(12, destination->GetAvoidancePriority()) << cases[i].label;
        EXPECT_FALSE(destination->GetAutoBraking()) << cases[i].label;
        // Not set on the source: the default of true has to arrive next to the false of auto
        // braking, which would show the two flags being swapped.
        EXPECT_TRUE(destination->GetAutoRepath()) << cases[i].label;
        EXPECT_EQ(3.0f, destination->GetHeight()) << cases[i].label;
        EXPECT_EQ(0.25f, destination->GetBaseOffset()) << cases[i].label;
        EXPECT_EQ(0x5u, destination->GetWalkableMask()) << cases[i].label;
        EXPECT_EQ(2, destination->GetObstacleAvoidanceType()) << cases[i].label;
    }
}

TEST_F(NavComponentTransferTest, AgentFieldsFollowTheStoredOrder)
{
    // Numeric fields get different values, so two fields stored in the wrong order show up as
    // wrong numbers.
    NavMeshAgent* agent = MakeLoose<NavMeshAgent>();
    agent->SetRadius(1.0f);
    agent->SetSpeed(2.0f);
    agent->SetAcceleration(3.0f);
    agent->SetAvoidancePriority(4);
    agent->SetAngularSpeed(5.0f);
    agent->SetStoppingDistance(6.0f);
    agent->SetAutoBraking(false);
    agent->SetHeight(7.0f);
    agent->SetBaseOffset(8.0f);
    agent->SetWalkableMask(9u);
    agent->SetObstacleAvoidanceType(3);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*agent, bytes, 0));
    // After Behaviour's fields: six 4-byte values, three flags aligned to 4, four 4-byte values.
    ASSERT_GE(bytes.size(), 44u);
    // Counted back from the end, so the size of what Behaviour writes first does not matter: 6 * 4
    // + 3 flags + 1 byte of padding + 4 * 4 = 44.
    const size_t base = bytes.size() - 44;
    EXPECT_EQ(1.0f, FloatAt(bytes, base));
    EXPECT_EQ(2.0f, FloatAt(bytes, base + 4));
    EXPECT_EQ(3.0f, FloatAt(bytes, base + 8));
    EXPECT_EQ(4, IntAt(bytes, base + 12));
    EXPECT_EQ(5.0f, FloatAt(bytes, base + 16));
    EXPECT_EQ(6.0f, FloatAt(bytes, base + 20));
    // Only the middle flag, auto braking, was switched off. The flags fill offsets 24 to 26, and
    // the alignment moves the next float from 27 to 28.
    EXPECT_EQ(1, bytes[base + 24]);
    EXPECT_EQ(0, bytes[base + 25]);
    EXPECT_EQ(1, bytes[base + 26]);
    EXPECT_EQ(7.0f, FloatAt(bytes, base + 28));
    EXPECT_EQ(8.0f, FloatAt(bytes, base + 32));
    EXPECT_EQ(9, IntAt(bytes, base + 36));
    EXPECT_EQ(3, IntAt(bytes, base + 40));
}

TEST_F(NavComponentTransferTest, OldObstaclesBecomeShapesAndExtents)
{
    NavMeshObstacle* capsule = MakeLoose<NavMeshObstacle>();
    ObstacleVersion1 v1;
    // Two floats of 4 bytes: the reader has to take all 8, not skip the old fields as unknown.
    EXPECT_EQ(8u, ReadOld(v1, *capsule));
    EXPECT_EQ(0, capsule->GetShape());
    // The radius of 0.6 becomes the x and z extents as it is, while the height of 2 is halved to
    // 1.
    EXPECT_EQ(Vector3f(0.6f, 1.0f, 0.6f), capsule->GetExtents());
    EXPECT_EQ(1.0f, capsule->GetCenter().y);
    EXPECT_FALSE(capsule->GetCarveOnlyStationary());

    NavMeshObstacle* box = MakeLoose<NavMeshObstacle>();
    ObstacleVersion2 v2;
    // One int and three floats make 16 bytes. For a box each part of the size is halved: (2, 2, 4)
    // becomes (1, 1, 2).
    EXPECT_EQ(16u, ReadOld(v2, *box));
    EXPECT_EQ(1, box->GetShape());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 2.0f), box->GetExtents());
    EXPECT_FALSE(box->GetCarveOnlyStationary());

    NavMeshObstacle* oldCapsule = MakeLoose<NavMeshObstacle>();
    // The same size read as a capsule: only y is halved, so x and z stay 2 and 4.
    v2.shape = 0;
    ReadOld(v2, *oldCapsule);
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 4.0f), oldCapsule->GetExtents());
    EXPECT_EQ(1.0f, oldCapsule->GetCenter().y);
}

TEST_F(NavComponentTransferTest, LinkAreaComesFromTheLayerOnlyInVersionTwo)
{
    for (int version : {1, 2})
    {
        OffMeshLink* link = MakeLoose<OffMeshLink>();
        LinkWithLayer old;
        old.version = version;
        static_cast<void>(ReadOld(old, *link));
        // The stored layer is 3 in both rounds. Version 2 turns it into the area, version 1 leaves
        // the area at 0.
        EXPECT_EQ(version == 2 ? 3u : 0u, link->GetArea()) << version;
    }
}
}
