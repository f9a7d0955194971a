/*
 * Checks how a flat list of UI elements becomes batched meshes, in the stages the batcher works
 * through: a depth for each element, a sort that drops what is not drawn, runs of elements that
 * can share a draw, then meshes with one submesh per batch. Two slow reference functions recompute
 * depths and drawing order directly, and seeded pseudo-random layouts are compared with them, so a
 * faster search or sort must give identical results. The fixture owns the vertex data, the element
 * list and the mesh map; elements hold raw pointers into the vertex data, so both must stay alive
 * until a build is done.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/LinearColorSpace.h"

namespace canvas_batching_tests
{
using namespace UI;

// Depths by the plain rule: each drawn element against every earlier one.
std::vector<int> PairwiseDepths(const std::vector<UIRenderElement>& elements)
{
    std::vector<int> expected(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const UIRenderElement& e = elements[i];
        // A nested canvas takes part in depths even with no vertices and no material, so the flag
        // is tested before the other two.
        if (!e.isNestedCanvas && (e.vertexCount == 0 || e.material == 0))
        {
            expected[i] = -1;
            continue;
        }
        int depth = 0;
        for (size_t j = 0; j < i; ++j)
        {
            const Rectf& a = elements[j].rect;
            const Rectf& b = e.rect;
            // The comparisons are strict, so edges that meet count as overlap: with one right edge
            // and the next left edge both at 10, 10 < 10 is false. Widths and heights are used as
            // they stand, so an inverted rectangle overlaps another only where that one spans it.
            // A NaN coordinate makes its comparisons false and so cannot separate the two on that
            // axis.
            const bool overlap =
                !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
            // Elements that are not drawn keep -1 and must be passed over; otherwise something
            // invisible could lift what lies above it.
            if (expected[j] == -1 || !overlap)
                continue;
            const bool same = elements[j].material == e.material && elements[j].texture == e.texture;
            // The maximum over all earlier overlaps keeps drawing order right. Over a matching
            // element at depth 2 and a different one at depth 1, the candidates are 2 and 1 + 1,
            // so the result is 2.
            depth = std::max(depth, same ? expected[j] : expected[j] + 1);
        }
        expected[i] = depth;
    }
    return expected;
}

// The drawn elements' list positions in drawing order for the given depths:
// by depth, material, texture, order, then list position.
std::vector<int> DrawOrder(const std::vector<UIRenderElement>& elements, const std::vector<int>& depths)
{
    std::vector<int> order;
    for (size_t i = 0; i < elements.size(); ++i)
        if (depths[i] != -1)
            order.push_back(static_cast<int>(i));
    // Comparisons are on signed values, and stability settles full ties by list position, because
    // the indices were pushed in rising order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const UIRenderElement& x = elements[static_cast<size_t>(a)];
        const UIRenderElement& y = elements[static_cast<size_t>(b)];
        if (depths[static_cast<size_t>(a)] != depths[static_cast<size_t>(b)])
            return depths[static_cast<size_t>(a)] < depths[static_cast<size_t>(b)];
        if (x.material != y.material)
            return x.material < y.material;
        if (x.texture != y.texture)
            return x.texture < y.texture;
        return x.order < y.order;
    });
    return order;
}

// Quads with their own vertex storage; elements point into it.
class CanvasBatchingTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override { DestroyBatchedMeshes(meshes); }

    // `quads` quads side by side starting at (x, y), each w x h.
    UIRenderElement Element(int material, int texture, float x, float y, float w, float h, int quads = 1,
                            ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        // Growth of the outer vector moves the inner vectors without touching their heap buffers,
        // so vertex pointers held by earlier elements stay valid.
        storage.push_back(std::vector<UIVertex>());
        std::vector<UIVertex>& v = storage.back();
        for (int q = 0; q < quads; ++q)
        {
            const float qx = x + q * w;
            // Corners run bottom left, top left, top right, bottom right. Tests rely on this order
            // when they read vertex 1 as the top left corner or expect the indices 0, 1, 2, 2, 3,
            // 0.
            const Vector3f corners[4] = {Vector3f(qx, y, 0), Vector3f(qx, y + h, 0), Vector3f(qx + w, y + h, 0),
                                         Vector3f(qx + w, y, 0)};
            for (int c = 0; c < 4; ++c)
            {
                UIVertex vertex = UIVertex();
                vertex.position = corners[c];
                vertex.normal = Vector3f(0, 0, -1);
                vertex.color = color;
                vertex.tangent = Vector4f(1, 0, 0, -1);
                v.push_back(vertex);
            }
        }
        UIRenderElement e;
        e.material = material;
        e.texture = texture;
        // Taken after the last push_back, since any growth of this vector would leave the pointer
        // dangling.
        e.vertices = v.data();
        e.vertexCount = static_cast<int>(v.size());
        // The rectangle covers the whole row of quads in untransformed coordinates. A matrix set
        // on the returned element later does not update it.
        e.rect = Rectf(x, y, w * quads, h);
        e.bounds.Encapsulate(Vector3f(x, y, 0));
        e.bounds.Encapsulate(Vector3f(x + w * quads, y + h, 0));
        return e;
    }
    // Overwrites any order the caller set with the list position. Tests that need other orders
    // must push to the list directly or change it afterwards.
    void Add(const UIRenderElement& e)
    {
        elements.push_back(e);
        elements.back().order = static_cast<int>(elements.size()) - 1;
    }
    // Gives one depth per list entry, undrawn ones included as -1, so the result lines up index
    // for index with the reference depths.
    std::vector<int> Depths()
    {
        std::vector<UIElementSortKey> keys(elements.size());
        ComputeElementDepths(elements.data(), static_cast<int>(elements.size()), keys.data());
        std::vector<int> depths;
        for (size_t i = 0; i < keys.size(); ++i)
            depths.push_back(keys[i].depth);
        return depths;
    }
    // Repeated calls within a test go into the same map, so a later build works over what the
    // earlier one left there.
    void Build(float alpha = 1.0f) { BuildCanvasBatches(elements.data(), static_cast<int>(elements.size()), alpha, meshes); }
    std::vector<ColorRGBA32> Colors(int entry)
    {
        Mesh* mesh = meshes[entry].mesh;
        std::vector<ColorRGBA32> colors(static_cast<size_t>(mesh->GetVertexCount()));
        mesh->ExtractColors32(colors.data());
        return colors;
    }

    // Clear this together with the element list: once it is emptied, the vertex pointers in old
    // elements dangle.
    std::vector<std::vector<UIVertex> > storage;
    std::vector<UIRenderElement> elements;
    // Kept across builds within one test and handed over for destruction in TearDown.
    CanvasBatchedMeshMap meshes;
};

TEST_F(CanvasBatchingTest, OverlapSharesADepthOnlyWithWhatItCouldBatchWith)
{
    Add(Element(1, 0, 0, 0, 10, 10));
    Add(Element(1, 0, 5, 5, 10, 10));
    EXPECT_EQ((std::vector<int>{0, 0}), Depths());
    Build();
    EXPECT_EQ(1, CountCanvasBatches(meshes));

    // The map is deliberately not cleared here, so the second build must replace the single batch
    // of the first with two.
    elements.clear();
    storage.clear();
    Add(Element(1, 0, 0, 0, 10, 10));
    Add(Element(1, 7, 5, 5, 10, 10));
    EXPECT_EQ((std::vector<int>{0, 1}), Depths());
    Build();
    EXPECT_EQ(2, CountCanvasBatches(meshes));
}

// Touching edges overlap; a gap of any size does not.
TEST_F(CanvasBatchingTest, TouchingEdgesOverlapButDisjointElementsStayAtDepthZero)
{
    Add(Element(1, 0, 0, 0, 10, 10));
    Add(Element(2, 0, 10, 0, 10, 10));  // touches the first on x = 10
    Add(Element(3, 0, 100, 100, 1, 1)); // alone
    Add(Element(1, 0, 200, 0, 10, 10)); // alone, same material as the first
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Depths());
    Build();
    // Depth 0 holds materials 1 (two elements), 3; depth 1 holds material 2.
    ASSERT_EQ(3u, meshes[0].materials.size());
    EXPECT_EQ((std::vector<int>{1, 3, 2}), std::vector<int>(meshes[0].materials.begin(), meshes[0].materials.end()));
    // Four elements give three submeshes: sorting brings the two of material 1 together although
    // two others stand between them in the list.
    EXPECT_EQ(3u, meshes[0].mesh->GetSubMeshCount());
}

// Elements past the first group of 16 are still compared with the earlier groups.
TEST_F(CanvasBatchingTest, OverlapIsFoundAcrossGroupsOfSixteen)
{
    for (int i = 0; i < 20; ++i)
        Add(Element(1, 0, i * 20.0f, 0, 5, 5));
    // Index 20 falls in the second group (16 to 31) while the element it covers is in the first,
    // so the overlap is found only by looking back across groups.
    Add(Element(2, 0, 0, 0, 5, 5)); // covers element 0 only
    const std::vector<int> depths = Depths();
    EXPECT_EQ(1, depths[20]);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(0, depths[i]) << i;
}

// Depths against the plain rule over every earlier pair, on layouts with
// touching edges (whole-number positions), large and inverted rectangles,
// elements that are not drawn and positions that are not finite.
TEST_F(CanvasBatchingTest, DepthsMatchThePairwiseRuleOnMixedLayouts)
{
    unsigned seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic repeat the same sequence on each run. The mask
    // keeps 15 bits, so results lie in 0 to 32767 and the remainders taken below are never
    // negative.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    for (int layout = 0; layout < 4; ++layout)
    {
        elements.clear();
        for (int i = 0; i < 600; ++i)
        {
            // These elements carry a vertex count but no vertex data, which is enough because the
            // test computes depths and builds no mesh.
            UIRenderElement e;
            e.material = 1 + next() % 3;
            e.texture = next() % 2;
            e.vertexCount = next() % 10 == 0 ? 0 : 4;
            e.isNestedCanvas = next() % 50 == 0;
            // About one element in 40 is 400 units wide, larger than the 200 by 100 field of
            // positions, so it can overlap elements far away in the list and on the canvas.
            const float size = next() % 40 == 0 ? 400.0f : static_cast<float>(1 + next() % 8);
            // The order in which the two arguments draw numbers is unspecified in C++, so layouts
            // may differ between compilers. The test still holds, as the expected depths come from
            // the same elements.
            e.rect = Rectf(static_cast<float>(next() % 200), static_cast<float>(next() % 100), size, size);
            if (next() % 100 == 0)
                e.rect.width = -e.rect.width;
            // With x not a number, the x axis can no longer separate this element from any other;
            // only y can.
            if (layout == 3 && i == 7)
                e.rect.x = NAN;
            Add(e);
        }
        const std::vector<int> expected = PairwiseDepths(elements);
        EXPECT_EQ(expected, Depths()) << "layout " << layout;
    }
}

// Many seeded layouts, from scattered to piled up: depths, drawing order and
// batch runs all as the plain rule gives them.
TEST_F(CanvasBatchingTest, DepthsOrderAndBatchesMatchThePairwiseRuleFromScatteredToPiledUp)
{
    unsigned seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    // The variations hang on different remainders of the layout number, so they combine in
    // changing ways. Layout 19, for example, has a spread of 1 (400 >> 9 is 0, raised to 1), four
    // materials and a reversed list. The spread starts again at 400 every ten layouts.
    for (int layout = 0; layout < 60; ++layout)
    {
        elements.clear();
        // The spread of positions shrinks from 400 to 1 over the layouts; with
        // sizes up to 20 the last ones overlap nearly pairwise.
        const int spread = std::max(1, 400 >> (layout % 10));
        // Gives 50 to 749 elements, except in the layouts where every height is negated, which
        // have a fixed 300.
        const int count = layout % 11 == 10 ? 300 : 50 + next() % 700;
        const int materials = 1 + layout % 4;
        for (int i = 0; i < count; ++i)
        {
            UIRenderElement e;
            e.material = 1 + next() % materials;
            e.texture = next() % 3 == 0 ? 1 : 0;
            e.vertexCount = next() % 20 == 0 ? 0 : 4;
            e.isNestedCanvas = next() % 97 == 0;
            // Sizes run from 0 to 20. A rectangle of size zero can still overlap, because touching
            // counts.
            e.rect = Rectf(static_cast<float>(next() % spread), static_cast<float>(next() % spread),
                           static_cast<float>(next() % 21), static_cast<float>(next() % 21));
            if ((layout % 7 == 6 && next() % 60 == 0) || layout % 11 == 10) // some inverted, or all
                e.rect.height = -e.rect.height;
            // An infinite y puts this element beyond the far edge of every finite one, so it
            // overlaps none of them, unlike the NaN case.
            if (layout % 13 == 12 && i == count / 2)
                e.rect.y = INFINITY;
            Add(e);
        }
        // The reversal comes after Add has numbered the elements, so their orders now fall along
        // the list. Depth follows list position, so the reference depths must be computed after
        // this step.
        if (layout % 5 == 4) // orders that fall along the list take the general sort
            std::reverse(elements.begin(), elements.end());
        const std::vector<int> expected = PairwiseDepths(elements);
        // Stops the test on a mismatch, since the drawing order below is derived from these
        // depths.
        ASSERT_EQ(expected, Depths()) << "layout " << layout;

        const std::vector<int> order = DrawOrder(elements, expected);
        // Sized for the case where nothing is filtered out; only the returned count of entries is
        // meaningful afterwards.
        std::vector<UIRenderElement> sorted(elements.size());
        ASSERT_EQ(static_cast<int>(order.size()),
                  SortAndFilterElements(elements.data(), static_cast<int>(elements.size()), sorted.data()));
        // Add gave each element a different order, so equal orders here mean the same element.
        for (size_t k = 0; k < order.size(); ++k)
            ASSERT_EQ(elements[static_cast<size_t>(order[k])].order, sorted[k].order) << "layout " << layout;

        dynamic_array<UIBatch> batches;
        CollectBatchRuns(sorted.data(), sorted.data() + order.size(), batches);
        // Marks where the next run has to begin. Runs must follow one another without gaps or
        // overlaps, and the final check confirms that they reach the end.
        size_t at = 0;
        for (const UIBatch& batch : batches)
        {
            // A run ends where the next element could not join it.
            ASSERT_EQ(sorted.data() + at, batch.first);
            at += static_cast<size_t>(batch.count);
            if (at < order.size() && batch.drawable)
            {
                // Depth is not among the reasons to end a run: if the last element of one depth
                // and the first of the next share material and texture, they are expected in one
                // batch.
                const UIRenderElement& last = sorted[at - 1];
                const UIRenderElement& following = sorted[at];
                EXPECT_TRUE(following.isNestedCanvas || following.material != last.material || following.texture != last.texture);
            }
        }
        EXPECT_EQ(order.size(), at);
    }
}

TEST_F(CanvasBatchingTest, ANestedCanvasBatchesAloneAndPushesLaterOverlapsUp)
{
    Add(Element(1, 0, 0, 0, 10, 10));
    // Material and vertices stay at their defaults, so being drawn rests on the flag alone.
    UIRenderElement nested;
    nested.isNestedCanvas = true;
    nested.rect = Rectf(0, 0, 10, 10);
    Add(nested);
    // Overlaps both earlier elements. The first shares its material and allows depth 0, but the
    // nested canvas at depth 1 differs and forces 2.
    Add(Element(1, 0, 2, 2, 4, 4));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Depths());
    Build();
    const CanvasBatchedMesh& entry = meshes[0];
    ASSERT_EQ(3u, entry.nestedCanvasAt.size());
    EXPECT_FALSE(entry.nestedCanvasAt[0]);
    EXPECT_TRUE(entry.nestedCanvasAt[1]);
    EXPECT_FALSE(entry.nestedCanvasAt[2]);
    EXPECT_EQ(0, entry.materials[1]);
    // Two quads of four vertices: the nested canvas takes a slot in the per-batch lists but adds
    // no geometry.
    EXPECT_EQ(8, entry.mesh->GetVertexCount());
}

TEST_F(CanvasBatchingTest, ElementsWithoutMaterialOrVerticesAreNotDrawn)
{
    // Has vertices but no material, while the next has a material but no vertices; either lack
    // alone is enough for -1. The third lies exactly over this one and still gets depth 0.
    Add(Element(0, 0, 0, 0, 10, 10));
    UIRenderElement empty;
    empty.material = 4;
    Add(empty);
    Add(Element(1, 0, 0, 0, 10, 10));
    EXPECT_EQ((std::vector<int>{-1, -1, 0}), Depths());
    std::vector<UIRenderElement> out(elements.size());
    EXPECT_EQ(1, SortAndFilterElements(elements.data(), static_cast<int>(elements.size()), out.data()));
    EXPECT_EQ(1, out[0].material);
}

// The sort by depth, material, texture and order, all signed, equal keys in
// list order: whether the orders rise along the list (the fast path) or not.
TEST_F(CanvasBatchingTest, SortedElementsFollowDepthMaterialTextureAndOrderWhateverTheListOrder)
{
    // The kinds differ in how order runs along the list. Each also seeds its own random sequence.
    enum OrderKind
    {
        kRising,
        kRisingWithRepeats,
        kRisingFromNegative,
        kOneFalls,
        kShuffled
    };
    const int kCount = 300;
    for (int kind = kRising; kind <= kShuffled; ++kind)
    {
        SCOPED_TRACE(kind);
        elements.clear();
        storage.clear();
        unsigned seed = 12345u + static_cast<unsigned>(kind);
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
        };
        // Negative values catch a sort that treats keys as unsigned, which would put -7 after 3.
        const int materials[] = {-7, 1, 3, 0}; // 0 is not drawn
        const int textures[] = {0, -5, 7};
        storage.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
        {
            elements.push_back(Element(materials[next(4)], textures[next(3)], static_cast<float>(next(40)),
                                       static_cast<float>(next(40)), 5, 5));
            // With repeats the orders run 0, 0, 0, 1, 1, 1 and so on, which tests ties. In the
            // one-falls case element 150 gets -1 after 149, a single descent in an otherwise
            // rising list. Shuffled draws 300 orders from 100 values, so it has repeats as well.
            int order = i;
            if (kind == kRisingWithRepeats)
                order = i / 3;
            else if (kind == kRisingFromNegative)
                order = i - 1000;
            else if (kind == kOneFalls)
                order = i == kCount / 2 ? -1 : i;
            else if (kind == kShuffled)
                order = next(100);
            elements.back().order = order;
        }
        std::vector<UIElementSortKey> keys(elements.size());
        // Depths come from the batcher itself rather than the pairwise reference, so a failure
        // here points to the sort.
        ComputeElementDepths(elements.data(), kCount, keys.data());
        std::vector<int> expected;
        for (int i = 0; i < kCount; ++i)
            if (keys[i].depth != -1)
                expected.push_back(i);
        std::stable_sort(expected.begin(), expected.end(), [&keys](int a, int b) {
            const UIElementSortKey& x = keys[a];
            const UIElementSortKey& y = keys[b];
            if (x.depth != y.depth)
                return x.depth < y.depth;
            if (x.material != y.material)
                return x.material < y.material;
            if (x.texture != y.texture)
                return x.texture < y.texture;
            return x.order < y.order;
        });
        // These two checks keep the test meaningful: enough elements must survive filtering, and
        // the first and last must differ in depth, or the depth key would go untested.
        ASSERT_GT(expected.size(), 100u);
        ASSERT_NE(keys[expected.front()].depth, keys[expected.back()].depth);

        std::vector<UIRenderElement> out(elements.size());
        ASSERT_EQ(static_cast<int>(expected.size()), SortAndFilterElements(elements.data(), kCount, out.data()));
        std::vector<int> got;
        // Orders can repeat here, so each output element is identified by its vertex pointer,
        // which is unique per element. One that is not found gives index 300, which matches
        // nothing expected.
        for (size_t k = 0; k < expected.size(); ++k)
            got.push_back(static_cast<int>(std::find_if(elements.begin(), elements.end(), [&](const UIRenderElement& e) {
                                               return e.vertices == out[k].vertices;
                                           }) -
                                           elements.begin()));
        EXPECT_EQ(expected, got);
    }
}

TEST_F(CanvasBatchingTest, AnEmptyListLeavesEntryZeroWithAFreshEmptyMesh)
{
    Build();
    ASSERT_EQ(1u, meshes.size());
    ASSERT_NE(nullptr, meshes[0].mesh);
    EXPECT_STREQ("BatchedMesh", meshes[0].mesh->GetName());
    EXPECT_EQ(61, meshes[0].mesh->GetHideFlags());
    EXPECT_EQ(0u, meshes[0].mesh->GetSubMeshCount());
    EXPECT_EQ(0, CountCanvasBatches(meshes));
}

TEST_F(CanvasBatchingTest, TwoLargeBatchesSplitIntoTwoMeshes)
{
    // 10000 quads make 40000 vertices. Two such batches total 80000, over the 65535 limit of one
    // mesh, though each fits alone. The second row lies clear of the first, so the different
    // material is what separates them.
    Add(Element(1, 0, 0, 0, 1, 1, 10000));
    Add(Element(2, 0, 0, 5, 1, 1, 10000));
    Build();
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(40000, meshes[0].mesh->GetVertexCount());
    EXPECT_EQ(40000, meshes[1].mesh->GetVertexCount());
    EXPECT_EQ(1, meshes[0].materials[0]);
    EXPECT_EQ(2, meshes[1].materials[0]);
    // Indices are absolute within each mesh.
    std::vector<uint32_t> indices;
    meshes[1].mesh->GetIndices(0, indices);
    // Six indices for each of the 10000 quads.
    ASSERT_EQ(60000u, indices.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0}), std::vector<uint32_t>(indices.begin(), indices.begin() + 6));
    EXPECT_EQ(39996u, indices.back()); // the last quad starts at vertex 39996
}

TEST_F(CanvasBatchingTest, OneBatchOverTheVertexLimitLeavesItsMeshEmptyAndSaysSo)
{
    // A single element of 80000 vertices cannot be split between meshes. The batch moves on to a
    // second entry, whose mesh then stays empty.
    Add(Element(1, 0, 0, 0, 1, 1, 20000));
    // Must exist before the build so that the message is captured.
    CapturedConsole console;
    Build();
    EXPECT_EQ(1, console.Count("Canvas element contains more than 65535 vertices. This is not supported"));
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(0u, meshes[0].mesh->GetSubMeshCount());
    EXPECT_EQ(0u, meshes[0].materials.size());
    EXPECT_EQ(0, meshes[1].mesh->GetVertexCount());
    EXPECT_EQ(0u, meshes[1].mesh->GetSubMeshCount());
    EXPECT_EQ(1u, meshes[1].materials.size()); // the record still names the batch
}

TEST_F(CanvasBatchingTest, VertexColourUnderWhitePacksByColourSpace)
{
    Add(Element(1, 0, 0, 0, 1, 1, 1, ColorRGBA32(128, 128, 128, 128)));
    Build();
    EXPECT_EQ(128, Colors(0)[0].r);
    EXPECT_EQ(128, Colors(0)[0].a);
    {
        // The inner block limits the lifetime of this object to the second half of the test. The
        // build is repeated because colours are converted while meshes are filled.
        LinearColorSpace linear;
        Build();
        const ColorRGBA32 c = Colors(0)[0];
        // 128 / 255 is about 0.502, which the sRGB curve turns into about 0.216 in linear space,
        // and 0.216 * 255 rounds to 55.
        EXPECT_EQ(55, c.r);
        EXPECT_EQ(55, c.b);
        EXPECT_EQ(128, c.a); // alpha is never converted
    }
}

// The canvas alpha is clamped before it is quantised to 8 bits: 1.5 would
// otherwise keep only the low byte of 383 and draw at half alpha.
TEST_F(CanvasBatchingTest, CanvasAlphaAboveOneDrawsOpaque)
{
    Add(Element(1, 0, 0, 0, 1, 1));
    const struct
    {
        float alpha;
        int packed;
    } cases[] = {{1.5f, 255}, {1.0f, 255}, {0.5f, 128}, {-0.5f, 0}};
    // The vertices are opaque, so the stored alpha is the canvas alpha alone. For 0.5 the product
    // 127.5 rounds up to 128.
    for (const auto& c : cases)
    {
        Build(c.alpha);
        EXPECT_EQ(c.packed, Colors(0)[0].a) << c.alpha;
    }
}

TEST_F(CanvasBatchingTest, MatrixMovesPositionsAndAUniformScaleKeepsUnitNormals)
{
    UIRenderElement e = Element(1, 0, 0, 0, 1, 1);
    e.matrix.SetScale(Vector3f(2, 2, 2));
    e.matrix.Get(0, 3) = 5.0f;
    Add(e);
    Build();
    Mesh* mesh = meshes[0].mesh;
    std::vector<Vector3f> positions(4), normals(4);
    mesh->ExtractVertices(positions.data());
    mesh->ExtractNormals(normals.data());
    // Vertex 1 starts at (0, 1, 0); doubling gives (0, 2, 0) and the shift of 5 on x gives (5, 2,
    // 0).
    EXPECT_EQ(Vector3f(5, 2, 0), positions[1]);
    // Scaling by 2 would stretch the normal to -2 if it were not brought back to unit length.
    EXPECT_FLOAT_EQ(-1.0f, normals[0].z);
    const AABB& box = mesh->GetLocalAABB();
    // The scaled quad spans 5 to 7 on x and 0 to 2 on y, so its centre is (6, 1, 0).
    EXPECT_EQ(Vector3f(6, 1, 0), box.GetCenter());
}

// The batcher hands each submesh the box of the positions it wrote; it must
// be the box a recalculation from the indexed vertices gives.
TEST_F(CanvasBatchingTest, SubmeshBoundsAreThoseOfTheirTransformedVertices)
{
    UIRenderElement moved = Element(1, 0, 0, 0, 2, 3, 2);
    moved.matrix.SetScale(Vector3f(2, 1, 1));
    moved.matrix.Get(2, 3) = -4.0f;
    Add(moved);
    Add(Element(1, 0, 30, 5, 1, 1));
    Add(Element(2, 0, 1, 1, 10, 10)); // overlaps the first: a batch of its own
    // Overlaps nothing and gets depth 0, so it sorts directly before the depth 1 element of the
    // same material added above.
    Add(Element(2, 0, 50, -7, 3, 3));
    Build();
    Mesh* mesh = meshes[0].mesh;
    ASSERT_GE(mesh->GetSubMeshCount(), 2u);
    for (size_t j = 0; j < mesh->GetSubMeshCount(); ++j)
    {
        // Copied by value because the recalculation below overwrites the box in the submesh.
        const AABB built = mesh->GetSubMesh(j).localAABB;
        EXPECT_NE(AABB::zero, built) << "submesh " << j;
        mesh->RecalculateSubMeshBounds(j);
        EXPECT_EQ(mesh->GetSubMesh(j).localAABB, built) << "submesh " << j;
    }
    // The two quads of the first element span 0 to 4 on x, stretched to 0 to 8, at z -4. The
    // single quad ends at (31, 6, 0), so the joint box runs from (0, 0, -4) to (31, 6, 0).
    EXPECT_EQ(Vector3f(0, 0, -4), mesh->GetSubMesh(0).localAABB.GetMin());
    EXPECT_EQ(Vector3f(31, 6, 0), mesh->GetSubMesh(0).localAABB.GetMax());
}

TEST_F(CanvasBatchingTest, PackClampsEachChannel)
{
    // One channel lies below the range, one above and two within, so clamping one must not disturb
    // the others. Half gives 127.5, which rounds up to 128.
    const ColorRGBA32 c = PackUIColor(ColorRGBAf(-1.0f, 1.5f, 0.5f, 1.0f));
    EXPECT_EQ(0, c.r);
    EXPECT_EQ(255, c.g);
    EXPECT_EQ(128, c.b);
    EXPECT_EQ(255, c.a);
}
}
