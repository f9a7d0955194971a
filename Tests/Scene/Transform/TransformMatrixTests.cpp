/*
 * Checks how Transform turns local position, rotation and scale into world matrices, and how
 * points, directions and rotations pass through them. The fixture builds chains of transforms
 * through Node, which records them so that TearDown can delete them. Most tests compare two routes
 * to one result, such as a product multiplied by hand against the cached walk up the parents, or
 * an inverse call against its forward call. Two tests also pin when a cached matrix is filled,
 * reused and dropped, so they depend on which calls came before.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace transform_matrix_tests
{
using namespace SceneTest;

namespace
{
// Bare Transforms (no game object) are enough for the matrix operations.
class TransformMatrixTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureSceneReady(); }
    void TearDown() override
    {
        // Nodes are recorded parent first, so counting down deletes a child before its parent. The
        // decrement sits in the condition because i is unsigned: three nodes give 2, 1, 0, and an
        // empty list skips the body.
        for (size_t i = m_Nodes.size(); i-- > 0;)
        {
            // Emptied first, so no node is deleted while it still lists children.
            m_Nodes[i]->GetChildrenInternal().clear();
            DeleteObject(m_Nodes[i]);
        }
    }
    Transform* Node(Transform* parent, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        Transform* t = static_cast<Transform*>(Object::CreateByClassID(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
        t->Reset();
        // The parent is attached before the local values are set, so position, rotation and scale
        // end up exactly as passed, relative to that parent.
        if (parent != nullptr)
            t->SetParent(parent, kLocalPositionStays);
        t->SetLocalTRS(position, rotation, scale);
        m_Nodes.push_back(t);
        return t;
    }
    Transform* Scaled(Transform* parent, const Vector3f& scale) { return Node(parent, Vector3f(), Quaternionf(), scale); }
    std::vector<Transform*> m_Nodes;
};

// The axis is normalized here, so callers may pass one of any length except zero.
Quaternionf Turn(float x, float y, float z, float radians)
{
    return AxisAngleToQuaternion(Normalize(Vector3f(x, y, z)), radians);
}

void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // A tolerance of 0 demands equal elements, which the cache test uses to prove reuse.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

TEST_F(TransformMatrixTest, FortyNodeChainMatchesTheProductAndCachesTheNearest32)
{
    std::vector<Transform*> chain;
    Matrix4x4f product;
    for (int i = 0; i < 40; ++i)
    {
        // Unit scale on some levels (TR only), uniform and non-uniform on others.
        Vector3f scale = i % 3 == 0 ? Vector3f(1, 1, 1) : i % 3 == 1 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f(1.02f, 0.99f, 1.0f);
        Transform* t = Node(chain.empty() ? nullptr : chain.back(), Vector3f(0.1f * i, 1.0f, -0.05f * i),
                            Turn(1.0f, float(i % 5), 0.5f, 0.07f * i), scale);
        Matrix4x4f trs;
        trs.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
        // The running product is both input and output. The new local matrix goes on the right, so
        // after the loop it is the root's matrix times the next, down to the leaf's.
        MultiplyMatrices4x4(product, trs, product);
        chain.push_back(t);
    }
    // Building the chain must leave no cache behind, or the walk below could stop early and the
    // cache pattern would prove nothing.
    for (Transform* t : chain)
        ASSERT_FALSE(t->HasValidCachedMatrix());

    Matrix4x4f world;
    chain.back()->CalculateLocalToWorldMatrix(world);
    ExpectNear(world, product, 2e-4f);
    // The walk starts at node 39 and caches the nearest 32 nodes, 39 down to 8, since 40 - 32 = 8.
    // Nodes 0 to 7 count towards the result but get no cache.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(chain[i]->HasValidCachedMatrix(), i >= 8) << "node " << i;

    // Every cache filled on the way holds that node's full world matrix.
    Matrix4x4f partial;
    // Runs through node 8 itself, so partial is the product of nine local matrices.
    for (int i = 0; i <= 8; ++i)
    {
        Matrix4x4f trs;
        trs.SetTRS(chain[i]->GetLocalPosition(), chain[i]->GetLocalRotation(), chain[i]->GetLocalScale());
        MultiplyMatrices4x4(partial, trs, partial);
    }
    Matrix4x4f cached;
    // Node 8 answers from its cache. Had it walked again, its nine-node path would fit within the
    // 32 and node 7 would be cached too, which the last check rules out.
    chain[8]->CalculateLocalToWorldMatrix(cached);
    ExpectNear(cached, partial, 1e-4f);
    EXPECT_FALSE(chain[7]->HasValidCachedMatrix()) << "ancestors passed by the long walk stay uncached";
}

TEST_F(TransformMatrixTest, CachedMatrixIsReusedUntilANotification)
{
    Transform* root = Node(nullptr, Vector3f(1, 2, 3), Turn(0, 1, 0, 0.5f), Vector3f(2, 2, 2));
    Transform* leaf = Node(root, Vector3f(0, 1, 0), Quaternionf(), Vector3f(1, 1, 1));
    // Stored by value, so it keeps the old matrix after root moves.
    const Matrix4x4f first = leaf->GetLocalToWorldMatrix();
    // A silent change leaves the cache in place: the second request must not recompute.
    root->SetPositionSilently(Vector3f(100, 0, 0));
    ExpectNear(leaf->GetLocalToWorldMatrix(), first, 0.0f);
    // The notification goes to root, yet leaf has to lose its cache, because its world matrix
    // depends on its parent.
    root->NotifyTransformChanged(kPositionChanged);
    EXPECT_FALSE(leaf->HasValidCachedMatrix());
    // Element 12 is the x translation. The leaf's offset (0, 1, 0) is doubled by the root's scale
    // and left alone by its turn about y, so x is the root's 100.
    EXPECT_NEAR(leaf->GetLocalToWorldMatrix()[12], 100.0f, 1e-4f);
}

TEST_F(TransformMatrixTest, TransformTypesCombineKindsWithMirrorParity)
{
    const Vector3f unit(1, 1, 1), uniform(2, 2, 2), nonUniform(1, 2, 3), mirrored(-1, -1, -1);
    struct Case
    {
        std::vector<Vector3f> scales; // root first
        int type;
    };
    // A non-uniform level outranks a uniform one: {nonUniform, uniform} gives 2, not 3. A mirrored
    // level counts as non-uniform although its components are equal, and adds 4 for an odd number
    // of mirrors. One or three mirrors give 2 + 4 = 6, while two cancel the 4 and leave 2.
    const Case cases[] = {
        {{unit, unit}, 0},        {{uniform, unit}, 1},           {{nonUniform, uniform}, 2},    {{unit, mirrored}, 6},
        {{mirrored, mirrored}, 2}, {{mirrored, mirrored, mirrored}, 6}, {{uniform, mirrored}, 6}, {{mirrored, unit, unit}, 6},
    };
    for (const Case& c : cases)
    {
        Transform* parent = nullptr;
        // The loop leaves parent at the deepest node, whose type covers the whole chain.
        for (const Vector3f& s : c.scales)
            parent = Scaled(parent, s);
        Matrix4x4f m;
        EXPECT_EQ(parent->CalculateLocalToWorldMatrix(m), c.type) << c.scales.size();
        EXPECT_EQ(parent->CalculateTransformType(), c.type);
        Vector3f p;
        Quaternionf q;
        EXPECT_EQ(parent->GetPositionRotationAndType(p, q), c.type);
        // Through a cached parent as well.
        Transform* child = Scaled(parent, unit);
        // A unit child adds neither a kind nor a mirror, so it must report its parent's type
        // unchanged.
        EXPECT_EQ(child->CalculateLocalToWorldMatrix(m), c.type);
    }
}

TEST_F(TransformMatrixTest, InverseTransformPointDividesScaleOnlyForNonUnitKinds)
{
    Transform* flat = Scaled(nullptr, Vector3f(1, 0, 2));
    // An axis with zero scale yields 0 instead of a division by zero: (3/1, 0, 4/2) = (3, 0, 2).
    // The vector call and the inverse matrix have to follow the same rule.
    EXPECT_EQ(flat->InverseTransformPoint(Vector3f(3, 5, 4)), Vector3f(3, 0, 2));
    EXPECT_EQ(flat->InverseTransformVector(Vector3f(3, 5, 4)), Vector3f(3, 0, 2));
    const Matrix4x4f w2l = flat->GetWorldToLocalMatrix();
    EXPECT_EQ(w2l.MultiplyPoint3(Vector3f(3, 5, 4)), Vector3f(3, 0, 2));

    // Within the unit tolerance the kind is 0 and the scale is not divided out,
    // although forward transforms still apply it.
    Transform* almost = Scaled(nullptr, Vector3f(1.00005f, 1.00005f, 1.00005f));
    ASSERT_EQ(almost->GetScaleKind(), 0);
    EXPECT_EQ(almost->InverseTransformPoint(Vector3f(0, 1, 0)), Vector3f(0, 1, 0));
    EXPECT_EQ(almost->TransformPoint(Vector3f(0, 1, 0)), Vector3f(0, 1.00005f, 0));
    Transform* real = Scaled(nullptr, Vector3f(1.001f, 1.001f, 1.001f));
    // 1.001 lies outside the tolerance, so here the scale is divided out and y becomes about
    // 0.999.
    EXPECT_FLOAT_EQ(real->InverseTransformPoint(Vector3f(0, 1, 0)).y, 1.0f / 1.001f);
}

TEST_F(TransformMatrixTest, ConversionsRoundTripThroughAChain)
{
    // Rotations between non-uniform scales skew the world matrix, and b mirrors x. One position,
    // rotation and scale could not describe the result, so the inverse has to undo the chain level
    // by level or with a full matrix.
    Transform* a = Node(nullptr, Vector3f(1, -2, 3), Turn(1, 2, 3, 0.7f), Vector3f(2, 3, 0.5f));
    Transform* b = Node(a, Vector3f(-1, 0.5f, 2), Turn(0, 1, 0, -1.1f), Vector3f(-1, 1, 1));
    Transform* c = Node(b, Vector3f(0, 0, 4), Turn(1, 0, 0, 0.3f), Vector3f(1.5f, 1.5f, 1.5f));
    const Vector3f p(0.3f, -4, 2.5f);

    EXPECT_TRUE(CompareApproximately(c->InverseTransformPoint(c->TransformPoint(p)), p, 1e-4f));
    EXPECT_TRUE(CompareApproximately(c->InverseTransformVector(c->TransformVector(p)), p, 1e-4f));
    EXPECT_TRUE(CompareApproximately(c->InverseTransformDirection(c->TransformDirection(p)), p, 1e-4f));
    // Directions are rotated but not scaled, so the length of about 4.73 survives the scales in
    // the chain.
    EXPECT_NEAR(Magnitude(c->TransformDirection(p)), Magnitude(p), 1e-4f);
    EXPECT_TRUE(CompareApproximately(c->TransformPoint(p), c->GetLocalToWorldMatrix().MultiplyPoint3(p), 1e-4f));
    EXPECT_TRUE(CompareApproximately(c->TransformVector(p), c->GetLocalToWorldMatrix().MultiplyVector3(p), 1e-4f));
    EXPECT_TRUE(CompareApproximately(c->TransformPoint(Vector3f()), c->GetPosition(), 1e-5f));

    Matrix4x4f identity;
    ExpectNear(c->GetWorldToLocalMatrix() * c->GetLocalToWorldMatrix(), identity, 1e-4f);

    // Without scale: the TR matrix of the world pose and its exact inverse.
    Matrix4x4f tr;
    tr.SetTR(c->GetPosition(), c->GetRotation());
    ExpectNear(c->GetLocalToWorldMatrixNoScale(), tr, 1e-5f);
    ExpectNear(c->GetWorldToLocalMatrixNoScale() * tr, identity, 1e-4f);
}

TEST_F(TransformMatrixTest, WorldScaleMatrix)
{
    Transform* plain = Node(nullptr, Vector3f(4, 5, 6), Turn(0, 0, 1, 0.4f), Vector3f(1, 1, 1));
    Matrix4x4f m;
    EXPECT_EQ(plain->GetWorldScaleMatrix(m), 0);
    EXPECT_TRUE(m.IsIdentity());

    Transform* scaled = Node(nullptr, Vector3f(4, 5, 6), Turn(0, 0, 1, 0.4f), Vector3f(2, 3, 4));
    // The same m is passed again, so the call has to overwrite the identity left by the first one.
    // Position and rotation must not show up in the result.
    EXPECT_EQ(scaled->GetWorldScaleMatrix(m), 2);
    Matrix4x4f expected;
    expected.SetScale(Vector3f(2, 3, 4));
    ExpectNear(m, expected, 1e-5f);
    EXPECT_TRUE(CompareApproximately(scaled->GetWorldScaleLossy(), Vector3f(2, 3, 4), 1e-5f));
}

TEST_F(TransformMatrixTest, RotateAroundWorldAndLocalAxes)
{
    // The parent is tilted about x so that the world y axis and the parent's y axis differ, which
    // keeps the two rotation calls distinguishable.
    Transform* parent = Node(nullptr, Vector3f(), Turn(1, 0, 0, 0.9f), Vector3f(1, 1, 1));
    Transform* node = Node(parent, Vector3f(0, 1, 0), Turn(0, 0, 1, 0.3f), Vector3f(1, 1, 1));
    const Quaternionf before = node->GetLocalRotation();
    const Vector3f position = node->GetPosition();

    // 0.001 squared is 0.000001, so the axis counts as too short and the call leaves the rotation
    // untouched, bit for bit.
    node->RotateAround(Vector3f(0, 0.001f, 0), 1.0f); // squared length below 0.00001
    EXPECT_EQ(node->GetLocalRotation(), before);
    node->RotateAroundLocal(Vector3f(), 1.0f);
    EXPECT_EQ(node->GetLocalRotation(), before);

    const Quaternionf world = node->GetRotation();
    node->RotateAround(Vector3f(0, 2, 0), 0.5f);
    // The turn multiplies the world rotation from the left, so the axis is read in world space.
    // Its length of 2 does not change the angle.
    EXPECT_TRUE(CompareApproximately(node->GetRotation(), Turn(0, 1, 0, 0.5f) * world, 1e-5f));
    EXPECT_TRUE(CompareApproximately(node->GetPosition(), position, 1e-6f)) << "about the node's own pivot";

    const Quaternionf local = node->GetLocalRotation();
    node->RotateAroundLocal(Vector3f(3, 0, 0), -0.25f);
    // Here the turn multiplies the local rotation from the left, so the axis is read in the
    // parent's space, not along the node's own turned axes.
    EXPECT_TRUE(CompareApproximately(node->GetLocalRotation(), Turn(1, 0, 0, -0.25f) * local, 1e-5f));
}

TEST_F(TransformMatrixTest, RotationsNotifyOnlyWhenTheyHappen)
{
    GameObject* go = MakeGameObject("R");
    AddRecorder<BodyComponent>(*go, "R");
    Transform& t = go->GetTransform();
    // Drops whatever was recorded while the object was set up, so the checks see the rotations
    // alone.
    Events().clear();
    t.RotateAround(Vector3f(), 1.0f);
    t.RotateAroundLocal(Vector3f(0.001f, 0, 0), 1.0f);
    EXPECT_TRUE(EventsStartingWith("OnTransformChanged").empty());
    t.RotateAround(Vector3f(0, 1, 0), 1.0f);
    t.RotateAroundLocal(Vector3f(0, 1, 0), 1.0f);
    // Two real rotations give exactly two events; they are neither merged nor doubled.
    EXPECT_EQ(EventsStartingWith("OnTransformChanged"), (std::vector<std::string>{"OnTransformChanged:R:2", "OnTransformChanged:R:2"}));
    // This object did not come from Node, so TearDown does not know it and the test deletes it
    // itself.
    DeleteHierarchyNow(go);
}

TEST_F(TransformMatrixTest, MoveLocalPointTo)
{
    Transform* parent = Node(nullptr, Vector3f(1, 1, 1), Turn(0, 1, 0, 0.8f), Vector3f(2, 2, 2));
    Transform* node = Node(parent, Vector3f(0, 3, 0), Turn(1, 1, 0, 0.4f), Vector3f(1, 1, 1));
    const Vector3f local(0.5f, -1, 2);
    const Vector3f target(10, -3, 7);
    const Vector3f position = node->GetPositionForLocalPointAt(target, local);
    // The query must only compute a position. The node still stands elsewhere, so the move below
    // has real work to do.
    EXPECT_NE(node->GetPosition(), position);
    node->MoveLocalPointTo(target, local);
    EXPECT_TRUE(CompareApproximately(node->GetPosition(), position, 1e-4f));
    // The point given in the node's own space, not its pivot, has to land on the target, with the
    // parent's scale and both rotations applied.
    EXPECT_TRUE(CompareApproximately(node->TransformPoint(local), target, 1e-4f));
}
}
} // namespace transform_matrix_tests
