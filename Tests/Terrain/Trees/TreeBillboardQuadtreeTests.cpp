// The partition of a terrain's mesh trees into billboard leaves, the quads a
// leaf is drawn with, and their back-to-front order per view cell.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Terrain/TreeBillboardQuadtree.h"

namespace tree_billboard_quadtree_tests
{
// Holds the trees and prototypes a quadtree is built from. Source() hands out pointers to these
// two vectors, so a Forest must outlive the sources taken from it, and trees planted later are
// seen through them.
struct Forest
{
    std::vector<TreeInstance> instances;
    std::vector<TreePrototypeRenderData> prototypes;
    TreeQuadtreeSource Source() const
    {
        // Tree positions are fractions of the terrain: with this origin and size, x 0.5 and z 0.5
        // land at world (10 + 50, 0, 20 + 50) = (60, 0, 70).
        return TreeQuadtreeSource{&instances, &prototypes, Vector3f(10, 0, 20), Vector3f(100, 50, 100)};
    }
    void AddPrototype(int kind)
    {
        TreePrototypeRenderData prototype;
        prototype.kind = kind;
        prototype.treeHeight = 4.0f;
        prototype.treeTop = 4.0f;
        prototype.treeWidth = 2.0f;
        // Centre 2 and half height 2 span y 0 to 4, in agreement with treeHeight and treeTop; the
        // half width of 1 is what widens the node bounds beyond the tree positions.
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        prototypes.push_back(prototype);
    }
    void Plant(float x, float z, int prototype = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0, z);
        tree.index = prototype;
        instances.push_back(tree);
    }
};

// 600 trees exceed the capacity of 500, so one split is needed. x spans nearly the whole terrain
// while z varies by at most 0.0002, so the split has to fall on x. The child counts adding up to
// 600 show that no tree was lost or doubled.
TEST(TreeBillboardQuadtree, SixHundredTreesAlongXSplitOnXIntoTwoLeaves)
{
    Forest forest;
    forest.AddPrototype(kTreePrototypeMesh);
    for (int i = 0; i < 600; ++i)
        forest.Plant(i / 600.0f, 0.5f + 0.0001f * (i % 3));
    std::unique_ptr<TreeQuadtreeNode> root = BuildQuadtree(forest.Source(), 500);
    ASSERT_NE(nullptr, root);
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(Vector3f(1, 0, 0), root->splitNormal);
    EXPECT_TRUE(root->trees.empty());
    EXPECT_TRUE(root->positiveChild->IsLeaf());
    EXPECT_NEAR(300.0, static_cast<double>(root->positiveChild->trees.size()), 2.0);
    EXPECT_EQ(600u, root->positiveChild->trees.size() + root->negativeChild->trees.size());
    // World x runs from 10 to about 110, plus the trees' half width.
    EXPECT_NEAR(9.0f, root->bounds.GetMin().x, 1e-3f);
    EXPECT_NEAR(4.0f, root->bounds.GetMax().y, 1e-3f);
}

// Trees on one position cannot be parted by a plane, so the leaf keeps all 600 in spite of the
// capacity of 500 instead of splitting without end.
TEST(TreeBillboardQuadtree, TreesOnOneSpotStayInOneLeafAndOtherKindsStayOut)
{
    Forest forest;
    forest.AddPrototype(kTreePrototypeMesh);
    forest.AddPrototype(kTreePrototypeLODGroup);
    for (int i = 0; i < 600; ++i)
        forest.Plant(0.25f, 0.25f);
    // This tree uses the LOD group prototype, which the partition skips: the count below stays 600
    // and its distant position causes no split.
    forest.Plant(0.9f, 0.9f, 1);
    std::unique_ptr<TreeQuadtreeNode> root = BuildQuadtree(forest.Source(), 500);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(600u, root->trees.size());

    Forest groups;
    groups.AddPrototype(kTreePrototypeLODGroup);
    groups.Plant(0.5f, 0.5f);
    // Without a single mesh tree the result is null rather than an empty root, so a caller has to
    // check it.
    EXPECT_EQ(nullptr, BuildQuadtree(groups.Source(), 500));
}

TEST(TreeBillboardQuadtree, InsertionGrowsTheWayDownAndRefusesAFullLeaf)
{
    Forest forest;
    forest.AddPrototype(kTreePrototypeMesh);
    forest.Plant(0.1f, 0.1f);
    forest.Plant(0.2f, 0.1f);
    // A capacity of 1 puts the two trees, at world x 20 and 30, into a leaf apiece.
    std::unique_ptr<TreeQuadtreeNode> root = BuildQuadtree(forest.Source(), 1);
    ASSERT_NE(nullptr, root);
    ASSERT_FALSE(root->IsLeaf());
    forest.Plant(0.3f, 0.9f);
    // The new tree at world (40, 0, 110) goes to the +x side. Insertion lets that leaf grow from 1
    // tree to 2 without a split, and the bounds of root and leaf both stretch to the tree's far
    // edge in z, 110 + 1.
    EXPECT_TRUE(InsertIntoQuadtree(*root, forest.Source(), 1));
    EXPECT_EQ(2u, root->positiveChild->trees.size());
    EXPECT_NEAR(20.0f + 90.0f + 1.0f, root->bounds.GetMax().z, 1e-3f);
    EXPECT_NEAR(111.0f, root->positiveChild->bounds.GetMax().z, 1e-3f);
    forest.Plant(0.4f, 0.1f); // the leaf already holds twice the capacity
    EXPECT_FALSE(InsertIntoQuadtree(*root, forest.Source(), 1));
    EXPECT_EQ(2u, root->positiveChild->trees.size());
}

// The cell is row × 3 + column. The column is 0, 1 or 2 for x below, within or above the box, the
// row 0, 1 or 2 for z above, within or below it: (5, 0, -5) gives 2 × 3 + 2 = 8. Height plays no
// part, and a camera exactly on the lower x or z face counts as outside.
TEST(TreeBillboardQuadtree, ViewCellsAroundABox)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        Vector3f camera;
        int cell;
    } cases[] = {{Vector3f(-5, 0, 5), 0},  {Vector3f(0, 0, 5), 1},  {Vector3f(5, 0, 5), 2},
                 {Vector3f(-1, 0, 0), 3},  {Vector3f(0, 9, 0), 4},  {Vector3f(5, 0, 0), 5},
                 {Vector3f(-5, 0, -1), 6}, {Vector3f(0, 0, -5), 7}, {Vector3f(5, 0, -5), 8}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, ComputeViewCell(box, c.camera)) << c.camera.x << "," << c.camera.z;
}

TEST(TreeBillboardQuadtree, QuadsAreSortedBackToFrontOnlyWhenTheCellChanges)
{
    Forest forest;
    forest.AddPrototype(kTreePrototypeMesh);
    forest.Plant(0.1f, 0.5f);
    forest.Plant(0.9f, 0.5f);
    forest.Plant(0.5f, 0.5f);
    std::unique_ptr<TreeQuadtreeNode> root = BuildQuadtree(forest.Source(), 500);
    ASSERT_NE(nullptr, root);
    std::vector<uint16_t> indices;

    // From the +x side the farthest tree (smallest x) comes first.
    ASSERT_TRUE(SortNodeQuads(*root, forest.Source(), Vector3f(500, 0, 70), indices));
    EXPECT_EQ(5, root->viewCell);
    ASSERT_EQ(18u, indices.size());
    // Quad n uses vertices 4n to 4n + 3 as two triangles. Trees 0, 1 and 2 stand at world x 20,
    // 100 and 60, so the order is 0, 2, 1 and the quads start at vertices 0, 8 and 4.
    const uint16_t expected[18] = {0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(expected[i], indices[i]) << i;
    // The camera has moved but is still in cell 5, so the earlier order is kept.
    EXPECT_FALSE(SortNodeQuads(*root, forest.Source(), Vector3f(600, 0, 70), indices));

    // Inside the box the list order stands.
    ASSERT_TRUE(SortNodeQuads(*root, forest.Source(), Vector3f(60, 100, 70), indices));
    std::vector<uint16_t> listOrder;
    WriteQuadIndices(3, listOrder);
    EXPECT_EQ(listOrder, indices);
}

TEST(TreeBillboardQuadtree, QuadCornersCarryAtlasSizeAndTint)
{
    Forest forest;
    forest.AddPrototype(kTreePrototypeMesh);
    forest.prototypes[0].treeTop = 3.0f; // the model starts 1 below its root
    forest.Plant(0.5f, 0.5f);
    forest.instances[0].widthScale = 2.0f;
    forest.instances[0].heightScale = 0.5f;
    forest.instances[0].color = ColorRGBA32(255, 128, 0, 255);
    forest.instances[0].lightmapColor = ColorRGBA32(128, 255, 255, 255);
    forest.Plant(0.6f, 0.5f);
    forest.instances[1].heightScale = 0.0f; // degenerate but still a quad

    const std::vector<Rectf> atlas = {Rectf(0.25f, 0.0f, 0.5f, 1.0f)};
    std::vector<TreeBillboardVertex> vertices;
    const AABB bounds = BuildBillboardQuads(forest.Source(), {0, 1}, atlas, vertices);
    ASSERT_EQ(8u, vertices.size());
    const TreeBillboardVertex* v = vertices.data();
    EXPECT_EQ(Vector3f(60, 0, 70), v[0].position);
    EXPECT_EQ(v[0].position, v[3].position);
    // Tint times lightmap colour over 255: red 255 × 128 / 255 and green 128 × 255 / 255 both give
    // 128.
    EXPECT_EQ(128, v[0].color.r);
    EXPECT_EQ(128, v[0].color.g);
    EXPECT_EQ(0, v[0].color.b);
    EXPECT_FLOAT_EQ(0.25f, v[0].uv0[0]);
    EXPECT_FLOAT_EQ(0.75f, v[1].uv0[0]);
    EXPECT_FLOAT_EQ(-4.0f, v[1].uv0[1]); // -0.5 × width scale 2 × M 4
    EXPECT_FLOAT_EQ(4.0f, v[2].uv0[1]);
    EXPECT_FLOAT_EQ(-2.0f, v[2].uv1[0]); // -0.5 × 2 × W 2
    EXPECT_FLOAT_EQ(2.0f, v[3].uv1[0]);
    EXPECT_FLOAT_EQ(-0.5f, v[0].uv1[1]); // -0.5 × (H - T)
    EXPECT_FLOAT_EQ(1.5f, v[3].uv1[1]);  // 0.5 × T
    EXPECT_FLOAT_EQ(0.0f, v[4].uv1[1]);
    EXPECT_FLOAT_EQ(0.0f, v[7].uv1[1]);
    // The first tree reaches 60 - 2 × 1 and the second 70 + 1. The top is 0.5 × 4 = 2, above the
    // 1.5 of the top corner.
    EXPECT_NEAR(58.0f, bounds.GetMin().x, 1e-4f);
    EXPECT_NEAR(71.0f, bounds.GetMax().x, 1e-4f);
    EXPECT_NEAR(2.0f, bounds.GetMax().y, 1e-4f);
}
} // namespace tree_billboard_quadtree_tests
