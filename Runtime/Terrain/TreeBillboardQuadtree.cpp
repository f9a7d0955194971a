/*
 * Divides a terrain's mesh trees by vertical planes into leaves and writes the camera-facing quads
 * that stand in for a leaf's trees. BuildQuadtree collects the instances and Split divides them;
 * insertion and lookup then walk down with the same side test, so a tree is looked up in the leaf
 * it was put in. A quad is numbered by its tree's place in the list: BuildBillboardQuads writes
 * four vertices per entry and SortNodeQuads rewrites indices alone, so both must be given the same
 * list in the same order.
 */
#include "Runtime/Terrain/TreeBillboardQuadtree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Direction from the box towards the camera, indexed by the result of ComputeViewCell; the order
// of the rows and columns must stay in step with that function.
const Vector3f kCellDirections[9] = {Vector3f(-1, 0, 1),  Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                     Vector3f(-1, 0, 0),  Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                     Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

// A point exactly on the plane counts as negative. Building, inserting and lookup have to share
// this test, or a tree on the border would be sought in the wrong leaf.
bool OnPositiveSide(const TreeQuadtreeNode& node, const Vector3f& p)
{
    return Dot(node.splitNormal, p) + node.splitDistance > 0.0f;
}

AABB BoundsOfTrees(const TreeQuadtreeSource& source, const std::vector<int32_t>& trees)
{
    // The first tree seeds the box, so the list must not be empty.
    MinMaxAABB box(source.WorldPosition(trees[0]), source.WorldPosition(trees[0]));
    for (int32_t tree : trees)
    {
        const AABB world = source.WorldBounds(tree);
        box.Encapsulate(world.GetMin());
        box.Encapsulate(world.GetMax());
    }
    return AABB(box.GetCenter(), box.GetExtent());
}

void Grow(AABB& bounds, const AABB& box)
{
    MinMaxAABB grown(bounds);
    grown.Encapsulate(box.GetMin());
    grown.Encapsulate(box.GetMax());
    bounds = AABB(grown.GetCenter(), grown.GetExtent());
}

void Split(TreeQuadtreeNode& node, const TreeQuadtreeSource& source, int capacity)
{
    node.bounds = BoundsOfTrees(source, node.trees);
    if (static_cast<int>(node.trees.size()) <= capacity)
        return;
    // The plane passes through the middle of the tree positions rather than of node.bounds,
    // because trees are sorted to a side by position and not by the size of their crowns.
    MinMaxAABB positions;
    for (int32_t tree : node.trees)
        positions.Encapsulate(source.WorldPosition(tree));
    const Vector3f c = positions.GetCenter();
    const Vector3f e = positions.GetExtent();
    if (std::fabs(e.x) <= 1e-6f && std::fabs(e.z) <= 1e-6f)
        return; // all on one spot: no plane separates them
    node.splitNormal = e.x > e.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    // Positions from x = 10 to x = 30 give the centre 20 and the distance -20: a tree at x = 25
    // yields 5 and goes positive, one at x = 20 yields 0 and goes negative.
    node.splitDistance = -Dot(node.splitNormal, c);

    std::unique_ptr<TreeQuadtreeNode> positive(new TreeQuadtreeNode());
    std::unique_ptr<TreeQuadtreeNode> negative(new TreeQuadtreeNode());
    for (int32_t tree : node.trees)
        (OnPositiveSide(node, source.WorldPosition(tree)) ? positive : negative)->trees.push_back(tree);
    // Rounding can still leave one side empty when the trees stand very close together. The node
    // then stays a leaf above capacity with its list intact, which is why the list is cleared
    // after this test.
    if (positive->trees.empty() || negative->trees.empty())
        return;
    node.trees.clear();
    Split(*positive, source, capacity);
    Split(*negative, source, capacity);
    node.positiveChild = std::move(positive);
    node.negativeChild = std::move(negative);
}

// The two triangles of quad q at index slot i.
void WriteQuad(std::vector<uint16_t>& indices, size_t slot, int q)
{
    // The largest index, 4 * q + 3, has to fit 16 bits, so q may be at most 16383. The two
    // triangles share the corners 1 and 2.
    const uint16_t base = static_cast<uint16_t>(4 * q);
    const uint16_t six[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1),
                             uint16_t(base + 3)};
    std::copy(six, six + 6, indices.begin() + slot * 6);
}

uint8_t MultiplyChannel(uint8_t a, uint8_t b)
{
    // The added 0.5 rounds to the nearest integer: 128 times 128 gives 64.25, then 64.75, and is
    // stored as 64.
    const float value = (a / 255.0f) * (b / 255.0f) * 255.0f + 0.5f;
    return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 255.0f));
}
} // namespace

Vector3f TreeQuadtreeSource::WorldPosition(int tree) const
{
    const Vector3f& n = (*instances)[tree].position;
    return Vector3f(n.x * terrainSize.x + terrainPosition.x, n.y * terrainSize.y + terrainPosition.y,
                    n.z * terrainSize.z + terrainPosition.z);
}

AABB TreeQuadtreeSource::WorldBounds(int tree) const
{
    const TreeInstance& instance = (*instances)[tree];
    const AABB& prototype = (*prototypes)[instance.index].bounds;
    const Vector3f s(instance.widthScale, instance.heightScale, instance.widthScale);
    const Vector3f p = WorldPosition(tree);
    const Vector3f lo = p + Scale(s, prototype.GetMin());
    const Vector3f hi = p + Scale(s, prototype.GetMax());
    // Seeding with one corner and adding the other keeps the box well formed even if a scale is
    // negative. Tree rotation plays no part, which agrees with GetInstanceMatrix leaving mesh
    // trees unrotated.
    MinMaxAABB box(lo, lo);
    box.Encapsulate(hi);
    return AABB(box.GetCenter(), box.GetExtent());
}

std::unique_ptr<TreeQuadtreeNode> BuildQuadtree(const TreeQuadtreeSource& source, int capacity)
{
    std::unique_ptr<TreeQuadtreeNode> root(new TreeQuadtreeNode());
    for (size_t i = 0; i < source.instances->size(); ++i)
    {
        const int prototype = (*source.instances)[i].index;
        if (prototype >= 0 && prototype < static_cast<int>(source.prototypes->size()) &&
            (*source.prototypes)[prototype].kind == kTreePrototypeMesh)
            root->trees.push_back(static_cast<int32_t>(i));
    }
    if (root->trees.empty())
        return nullptr;
    Split(*root, source, capacity);
    return root;
}

bool InsertIntoQuadtree(TreeQuadtreeNode& root, const TreeQuadtreeSource& source, int capacity)
{
    // The new tree must already be the last instance and have a valid prototype index, since
    // WorldBounds looks the prototype up unchecked.
    const int tree = static_cast<int>(source.instances->size()) - 1;
    const Vector3f p = source.WorldPosition(tree);
    const AABB box = source.WorldBounds(tree);
    TreeQuadtreeNode* node = &root;
    for (;;)
    {
        // An emptied leaf keeps its old box, which must not be grown; its bounds are computed
        // afresh below. Boxes on the path have already grown when false is returned, which the
        // rebuild makes good.
        if (!node->trees.empty() || !node->IsLeaf())
            Grow(node->bounds, box);
        if (node->IsLeaf())
            break;
        node = OnPositiveSide(*node, p) ? node->positiveChild.get() : node->negativeChild.get();
    }
    // No view cell is -1, so the next SortNodeQuads call has to write the indices again and
    // include the new quad.
    node->sortedCell = -1;
    if (node->trees.empty())
    {
        node->trees.push_back(tree);
        node->bounds = BoundsOfTrees(source, node->trees);
        return true;
    }
    // Leaves are built with up to `capacity` trees but accept insertions up to twice that: with
    // 100, the 200th tree fits and the 201st asks for a rebuild.
    if (static_cast<int>(node->trees.size()) >= 2 * capacity)
        return false;
    node->trees.push_back(tree);
    return true;
}

TreeQuadtreeNode& FindQuadtreeLeaf(TreeQuadtreeNode& root, const Vector3f& p)
{
    TreeQuadtreeNode* node = &root;
    while (!node->IsLeaf())
        node = OnPositiveSide(*node, p) ? node->positiveChild.get() : node->negativeChild.get();
    return *node;
}

int ComputeViewCell(const AABB& bounds, const Vector3f& camera)
{
    const Vector3f lo = bounds.GetMin();
    const Vector3f hi = bounds.GetMax();
    // Height is ignored. For a box from 0 to 10 in x and z, a camera at x = 20, z = 5 gets column
    // 2 and row 3, so cell 5, whose direction is (1, 0, 0).
    const int column = camera.x <= lo.x ? 0 : (camera.x > hi.x ? 2 : 1);
    const int row = camera.z > hi.z ? 0 : (camera.z <= lo.z ? 6 : 3);
    return column + row;
}

void WriteQuadIndices(int quadCount, std::vector<uint16_t>& indices)
{
    indices.resize(static_cast<size_t>(quadCount) * 6);
    for (int q = 0; q < quadCount; ++q)
        WriteQuad(indices, static_cast<size_t>(q), q);
}

bool SortNodeQuads(TreeQuadtreeNode& node, const TreeQuadtreeSource& source, const Vector3f& camera,
                   std::vector<uint16_t>& indices)
{
    node.viewCell = ComputeViewCell(node.bounds, camera);
    if (node.viewCell == node.sortedCell)
        return false;
    node.sortedCell = node.viewCell;
    std::vector<std::pair<float, int> > keyed(node.trees.size());
    for (size_t q = 0; q < node.trees.size(); ++q)
    {
        // The key grows towards the camera, so ascending order draws far quads first. It depends
        // on the cell and not on the exact camera position, so the order holds until the cell
        // changes. Inside the box all keys are 0 and the stable sort keeps list order.
        const float key = node.viewCell == 4 ? 0.0f : Dot(kCellDirections[node.viewCell], source.WorldPosition(node.trees[q]));
        keyed[q] = std::make_pair(key, static_cast<int>(q));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    indices.resize(keyed.size() * 6);
    for (size_t i = 0; i < keyed.size(); ++i)
        WriteQuad(indices, i, keyed[i].second);
    return true;
}

AABB BuildBillboardQuads(const TreeQuadtreeSource& source, const std::vector<int32_t>& trees,
                         const std::vector<Rectf>& atlasRects, std::vector<TreeBillboardVertex>& vertices)
{
    vertices.resize(trees.size() * 4);
    MinMaxAABB bounds;
    for (size_t q = 0; q < trees.size(); ++q)
    {
        const TreeInstance& tree = (*source.instances)[trees[q]];
        const TreePrototypeRenderData& prototype = (*source.prototypes)[tree.index];
        const Rectf atlas = tree.index < static_cast<int>(atlasRects.size()) ? atlasRects[tree.index] : Rectf();
        const float H = prototype.treeHeight, T = prototype.treeTop, W = prototype.treeWidth;
        // The quad is padded to the larger of height and width, half of the excess at each end.
        // With H = 10, T = 9, W = 14 and scale 1, bottom is -3 and top is 11, a span of 14.
        const float M = std::max(H, W);
        const Vector3f p = source.WorldPosition(trees[q]);
        const ColorRGBA32 color(MultiplyChannel(tree.color.r, tree.lightmapColor.r),
                                MultiplyChannel(tree.color.g, tree.lightmapColor.g),
                                MultiplyChannel(tree.color.b, tree.lightmapColor.b),
                                MultiplyChannel(tree.color.a, tree.lightmapColor.a));
        const float bottom = -tree.heightScale * ((H - T) + 0.5f * (M - H));
        const float top = tree.heightScale * (T + 0.5f * (M - H));
        for (int corner = 0; corner < 4; ++corner)
        {
            const bool right = (corner & 1) != 0;
            const bool upper = corner >= 2;
            TreeBillboardVertex& v = vertices[q * 4 + corner];
            // All four corners carry the tree's own position; they differ in the offsets alone.
            // Bit 0 of the corner selects the right side, and corners 2 and 3 are the upper ones,
            // as WriteQuad expects.
            v.position = p;
            v.color = color;
            v.uv0[0] = right ? atlas.x + atlas.width : atlas.x;
            v.uv0[1] = (upper ? 0.5f : -0.5f) * tree.widthScale * M;
            v.uv1[0] = (right ? 0.5f : -0.5f) * tree.widthScale * W;
            v.uv1[1] = upper ? top : bottom;
        }
        const Vector3f c = prototype.bounds.GetCenter();
        const Vector3f e = prototype.bounds.GetExtent();
        const Vector3f center(p.x, p.y + tree.heightScale * c.y, p.z);
        const Vector3f half(0.5f * W * tree.widthScale, tree.heightScale * e.y, 0.5f * W * tree.widthScale);
        bounds.Encapsulate(center - half);
        bounds.Encapsulate(center + half);
    }
    // With an empty list nothing was encapsulated, so a default box is returned instead of the
    // centre of an invalid one.
    return bounds.IsValid() ? AABB(bounds.GetCenter(), bounds.GetExtent()) : AABB();
}
