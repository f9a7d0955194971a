/*
 * Checks canvas behaviour through object state instead of pixels: placement and scaling, group
 * alpha, batching, masks, nesting, sorting, object lifetime and pixel snapping. A typical test
 * builds a small tree of canvases and renderers, calls UpdateBatches and then inspects the render
 * data and the depths that the call assigned. Renderer changes wait as dirty entries in the one
 * canvas manager until the owning canvas is synchronised, so relative depths and elements should
 * be read only after that canvas has updated. The manager also holds the list of root canvases,
 * which the sorting tests read back.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/HeapAllocationChecks.h"
#include "Tests/UI/UITestSupport.h"

namespace canvas_tests
{
using namespace UI;
using UITest::UITestBase;

typedef UITestBase CanvasTest;

// An opaque white vertex at z = 0. Value initialisation gives the remaining fields a defined
// content.
UIVertex Vertex(float x, float y)
{
    UIVertex v = UIVertex();
    v.position = Vector3f(x, y, 0.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    return v;
}

// Each call supplies four vertices, which is where the expected mesh counts come from: two quads
// make 8. The ASSERT ends only this helper, not the test that calls it.
void SetQuad(CanvasRenderer& r, float x, float y, float w, float h)
{
    const UIVertex quad[4] = {Vertex(x, y), Vertex(x, y + h), Vertex(x + w, y + h), Vertex(x + w, y)};
    ASSERT_TRUE(r.SetVertices(quad, 4));
}

TEST_F(CanvasTest, AnOverlayCanvasCoversTheScreenAtItsScaleFactor)
{
    Canvas& canvas = CanvasOn(Node("canvas", nullptr), kRenderModeScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    RectTransform& rt = *canvas.GetRectTransform();
    // The screen is 1024 x 768 here. The size is divided by the scale factor, 1024 / 2 = 512,
    // while the position is the screen's centre in unscaled pixels, 1024 * 0.5 = 512. The two
    // agree only because the factor is 2.
    EXPECT_EQ(Vector2f(512.0f, 384.0f), rt.GetSizeDelta());
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), rt.GetLocalScale());
    EXPECT_EQ(Vector2f(512.0f, 384.0f), rt.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rt.GetPivot());
}

TEST_F(CanvasTest, ACameraCanvasScalesToThePlaneInFrontOfTheCamera)
{
    Camera& camera = MakeCamera();
    camera.SetFov(60.0f);
    Canvas& canvas = CanvasOn(Node("canvas", nullptr), kRenderModeScreenSpaceCamera);
    // Without a camera it behaves as an overlay, while the stored mode stays.
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvas.GetEffectiveRenderMode());
    EXPECT_EQ(kRenderModeScreenSpaceCamera, canvas.GetRenderMode());
    canvas.SetCamera(&camera);
    EXPECT_EQ(kRenderModeScreenSpaceCamera, canvas.GetEffectiveRenderMode());
    canvas.UpdateCanvasRectTransform(true);
    const float scale = canvas.GetRectTransform()->GetLocalScale().x;
    // The view's height at the plane divided by the screen's height in pixels: 2 * 100 * tan(30
    // degrees) is about 115.47, and over 768 that is about 0.15035. The distance of 100 is the
    // canvas's default, as the test never sets one.
    EXPECT_NEAR(2.0 * 100.0 * std::tan(M_PI / 6.0) / 768.0, scale, 1e-6);
    EXPECT_NEAR(0.15036f, scale, 1e-5f);
    EXPECT_NEAR(100.0f, canvas.GetTransformPtr()->GetPosition().z, 1e-4f);
}

TEST_F(CanvasTest, ScaleFactorIsKeptAboveZeroAndAppliedToTheRoot)
{
    Orvix::GameObject& root = Node("root", nullptr);
    Canvas& outer = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Canvas& inner = Add<Canvas>(Node("inner", &root));
    ASSERT_EQ(&outer, inner.GetParentCanvas());
    // A nested canvas passes the scale factor on to its root, so setting it on inner changes
    // outer, and both report the same value.
    inner.SetScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, outer.GetScaleFactor());
    EXPECT_FLOAT_EQ(0.0001f, inner.GetScaleFactor());
    // The consistency check has a higher floor than the setter, so the 0.0001 that the setter let
    // through is raised to 0.001.
    outer.CheckConsistency();
    EXPECT_FLOAT_EQ(0.001f, outer.GetScaleFactor());
    // NaN is refused outright: the old value stays, rather than dropping to the setter's floor.
    inner.SetScaleFactor(NAN);
    EXPECT_FLOAT_EQ(0.001f, outer.GetScaleFactor());
}

TEST_F(CanvasTest, NestedCanvasesTakeTheirParentsPixelPerfectOnlyWhenOverriding)
{
    Orvix::GameObject& root = Node("root", nullptr);
    Canvas& outer = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Canvas& inner = Add<Canvas>(Node("inner", &root));
    outer.SetPixelPerfect(true);
    // Nothing in this test sets inner's own flag, so the later change to true comes from the
    // override alone.
    EXPECT_FALSE(inner.GetPixelPerfect());
    inner.SetOverridePixelPerfect(true);
    EXPECT_TRUE(inner.GetPixelPerfect());
}

TEST_F(CanvasTest, GroupAlphasMultiplyAndIgnoreParentGroupsCutsTheProduct)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Orvix::GameObject& outerGo = Node("outer", &root);
    Orvix::GameObject& innerGo = Node("inner", &outerGo);
    CanvasGroup& outer = Add<CanvasGroup>(outerGo);
    CanvasGroup& inner = Add<CanvasGroup>(innerGo);
    CanvasRenderer& r = Renderer("image", &innerGo);
    outer.SetAlpha(0.5f);
    inner.SetAlpha(0.5f);
    // The walk up the parents ends at the canvas transform. Both groups lie below it: 0.5 * 0.5 =
    // 0.25.
    Transform* stop = canvas.GetTransformPtr();
    EXPECT_FLOAT_EQ(0.25f, ComputeGroupAlpha(r.GetTransformPtr(), stop, 1.0f));
    inner.SetIgnoreParentGroups(true);
    // This 0.5 is inner's alone, because the walk stops there. The next one, with inner disabled,
    // is outer's.
    EXPECT_FLOAT_EQ(0.5f, ComputeGroupAlpha(r.GetTransformPtr(), stop, 1.0f));
    // A disabled group neither multiplies nor cuts.
    inner.SetEnabled(false);
    EXPECT_FLOAT_EQ(0.5f, ComputeGroupAlpha(r.GetTransformPtr(), stop, 1.0f));

    // The renderer's element takes the product at the next synchronisation.
    inner.SetEnabled(true);
    canvas.UpdateBatches();
    // A relative depth is an index into the canvas's elements, but only once UpdateBatches has
    // listed the renderer; before that it is -1 and must not be used as one. Inner still ignores
    // its parents here, hence 0.5.
    const UIRenderElement& e = canvas.GetRenderData().elements[static_cast<size_t>(r.GetRelativeDepth())];
    EXPECT_FLOAT_EQ(0.5f, e.alpha);
}

// The setter stores 1.7 as given, so code that reads the alpha before a consistency check can meet
// a value above 1.
TEST_F(CanvasTest, GroupsAlphaIsClampedOnlyByTheConsistencyCheck)
{
    Orvix::GameObject& go = Node("g", nullptr);
    CanvasGroup& group = Add<CanvasGroup>(go);
    group.SetAlpha(1.7f);
    EXPECT_FLOAT_EQ(1.7f, group.GetAlpha());
    group.CheckConsistency();
    EXPECT_FLOAT_EQ(1.0f, group.GetAlpha());
}

// An overlay canvas with two quads of one material, 10 x 10 at (0, 0) and at `bx`, `by`.
struct TwoQuads
{
    // These pointers are borrowed and must not be deleted through this struct. The renderer a is
    // created before b and so comes first in the draw order.
    Canvas* canvas;
    CanvasRenderer* a;
    CanvasRenderer* b;
};

class CanvasQuadsTest : public CanvasTest
{
protected:
    TwoQuads Make(float bx, float by)
    {
        Orvix::GameObject& root = Node("canvas", nullptr);
        // A braced list is evaluated from left to right, so the canvas exists before its
        // renderers, and a is created before b.
        TwoQuads q = {&CanvasOn(root, kRenderModeScreenSpaceOverlay), &Renderer("a", &root), &Renderer("b", &root)};
        // One shared material is what lets the two quads end up in a single batch.
        Material* material = Material::Create();
        Keep(material);
        SetQuad(*q.a, 0, 0, 10, 10);
        SetQuad(*q.b, bx, by, 10, 10);
        q.a->SetMaterial(material, nullptr);
        q.b->SetMaterial(material, nullptr);
        return q;
    }
};

TEST_F(CanvasQuadsTest, RenderersAreBatchedAndAnUnchangedFrameRebuildsNothing)
{
    const TwoQuads q = Make(5, 5);
    Canvas& canvas = *q.canvas;
    CanvasRenderer& a = *q.a;
    CanvasRenderer& b = *q.b;
    EXPECT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(1, CountCanvasBatches(canvas.GetRenderData().batchedMeshes));
    EXPECT_EQ(0, a.GetRelativeDepth());
    EXPECT_EQ(1, b.GetRelativeDepth());
    // The mesh pointer is kept as the sign of a rebuild: an update with nothing changed has to
    // leave the same mesh in place.
    Mesh* built = canvas.GetRenderData().batchedMeshes[0].mesh;
    ASSERT_NE(nullptr, built);
    EXPECT_EQ(8, built->GetVertexCount());

    // The result is true although nothing is rebuilt. It tells whether the canvas has something to
    // draw, not whether work was done.
    EXPECT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(built, canvas.GetRenderData().batchedMeshes[0].mesh) << "nothing changed: no rebuild";

    // Setting the same colour still marks the renderer, so the batches are rebuilt.
    a.SetColor(a.GetColor());
    EXPECT_EQ(1u, GetUICanvasManagerPtr()->GetDirtyRendererCount(&canvas));
    canvas.UpdateBatches();
    EXPECT_EQ(0u, GetUICanvasManagerPtr()->GetDirtyRendererCount(&canvas));
    EXPECT_NE(nullptr, canvas.GetRenderData().batchedMeshes[0].mesh);
}

// A renderer changed every frame is marked and synchronised without a heap
// allocation once the first frame has run.
TEST_F(CanvasQuadsTest, ARendererChangedEveryFrameIsSynchronisedWithoutAllocating)
{
    const TwoQuads q = Make(5, 5);
    ASSERT_TRUE(q.canvas->UpdateBatches());
    UICanvasManager& manager = *GetUICanvasManagerPtr();
    const auto frame = [&](int i) {
        // The red channel alternates between 0 and 1, so the colour really changes in every frame.
        q.a->SetColor(ColorRGBAf(static_cast<float>(i % 2), 0.0f, 0.0f, 1.0f));
        ASSERT_EQ(1u, manager.GetDirtyRendererCount(q.canvas));
        // Synchronises directly instead of through UpdateBatches, so the count covers marking and
        // synchronising but not a rebuild of the meshes.
        manager.SyncDirtyRenderers(q.canvas);
        ASSERT_EQ(0u, manager.GetDirtyRendererCount(q.canvas));
    };
    // The first frame runs uncounted, so that containers can grow to the size that the later
    // frames reuse.
    frame(0);

    SetAllocationCounting(true);
    for (int i = 1; i < 5; ++i)
        frame(i);
    // Counting stops before the result is checked, so that allocations made by the check itself
    // stay out of the count.
    SetAllocationCounting(false);

    ExpectNoHeapAllocationsCounted();
}

// An inactive renderer's element keeps its last synchronised geometry; new
// vertices of another count must not free the array the element still reads.
TEST_F(CanvasQuadsTest, AnInactiveRendererKeepsDrawingItsSynchronisedVertices)
{
    const TwoQuads q = Make(20, 0);
    Canvas& canvas = *q.canvas;
    CanvasRenderer& a = *q.a;
    CanvasRenderer& b = *q.b;
    ASSERT_TRUE(canvas.UpdateBatches());

    a.GetGameObject().SetActive(false);
    // Twice the old vertex count and far outside both quads, so any use of the new array would
    // show in the vertex count and in xMax.
    const std::vector<UIVertex> eight(8, Vertex(500, 500));
    ASSERT_TRUE(a.SetVertices(eight.data(), 8));
    b.SetColor(b.GetColor()); // rebuilds the batches, a's element unchanged
    ASSERT_TRUE(canvas.UpdateBatches());
    Mesh* built = canvas.GetRenderData().batchedMeshes[0].mesh;
    ASSERT_NE(nullptr, built);
    // Still 4 + 4 vertices. Had a's element taken the new array, there would be 8 + 4 = 12.
    ASSERT_EQ(8, built->GetVertexCount());
    std::vector<Vector3f> positions(8);
    built->ExtractVertices(positions.data());
    float xMax = 0.0f;
    for (const Vector3f& p : positions)
        xMax = std::max(xMax, p.x);
    // The quad of b starts at x = 20 and is 10 wide, so 30 is the largest x as long as none of the
    // vertices at 500 got in.
    EXPECT_EQ(30.0f, xMax) << "a's old quad and b's";

    a.GetGameObject().SetActive(true);
    // Setting the colour marks the renderer again, and now that it is active the synchronisation
    // takes its eight new vertices: 8 + 4 = 12.
    a.SetColor(a.GetColor());
    ASSERT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(12, canvas.GetRenderData().batchedMeshes[0].mesh->GetVertexCount());
}

// Script-sized vertex counts are refused before any byte count is formed.
TEST_F(CanvasTest, VertexCountsOutsideTheBatchersRangeAreRefused)
{
    CanvasRenderer& r = Renderer("r", &Node("root", nullptr));
    // One vertex more than the limit, so that even the refused count of 65536 describes memory
    // that exists.
    std::vector<UIVertex> many(65536, Vertex(0, 0));
    CapturedConsole console;
    EXPECT_FALSE(r.SetVertices(many.data(), -1));
    EXPECT_FALSE(r.SetVertices(many.data(), 65536));
    // A refused call leaves the renderer as it was and logs one message, hence two messages for
    // the two calls.
    EXPECT_EQ(0, r.GetVertexCount());
    EXPECT_EQ(2, console.Count("CanvasRenderer vertex count must be between 0 and 65535."));
    EXPECT_TRUE(r.SetVertices(many.data(), 65535));
    EXPECT_EQ(65535, r.GetVertexCount());
    // A null array is accepted with a count of zero and clears the geometry.
    EXPECT_TRUE(r.SetVertices(nullptr, 0));
    EXPECT_EQ(nullptr, r.GetVertices());
}

TEST_F(CanvasTest, MaskMaterialsSetTheStencilBitsOfTheBaseMaterial)
{
    Material* base = Material::Create();
    Keep(base);
    const char* names[] = {"_Stencil", "_StencilOp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
    const float values[] = {1.0f, 0.0f, 255.0f, 255.0f, 15.0f};
    // The base needs these values before the renderer becomes a mask, since the expected values
    // below are worked out from them.
    for (int i = 0; i < 5; ++i)
        base->SetFloat(FastPropertyName::Intern(names[i]), values[i]);
    CanvasRenderer& r = Renderer("mask", &Node("root", nullptr));
    r.SetMaterial(base, nullptr);
    r.SetIsMask(true);
    Material* mask = ObjectCast<Material>(Object::IDToPointer(r.GetMaskMaterialID()));
    Material* unmask = ObjectCast<Material>(Object::IDToPointer(r.GetUnmaskMaterialID()));
    ASSERT_NE(nullptr, mask);
    ASSERT_NE(nullptr, unmask);
    auto value = [](Material* m, const char* name) { return m->GetFloat(FastPropertyName::Intern(name)); };
    // The base's reference value is 1, so the mask claims the next bit, 2. Its own reference
    // becomes 1 | 2 = 3, it writes bit 2 only, and it compares bit 1 only, which is the bit that
    // was there before.
    EXPECT_EQ(3.0f, value(mask, "_Stencil"));
    EXPECT_EQ(2.0f, value(mask, "_StencilWriteMask"));
    EXPECT_EQ(1.0f, value(mask, "_StencilReadMask"));
    EXPECT_EQ(2.0f, value(mask, "_StencilOp"));
    // The closing material writes no colour, and its read mask of 3 compares both bits, so it acts
    // only where this mask has been drawn.
    EXPECT_EQ(0.0f, value(unmask, "_ColorMask"));
    EXPECT_EQ(1.0f, value(unmask, "_StencilOp"));
    EXPECT_EQ(3.0f, value(unmask, "_Stencil"));
    EXPECT_EQ(3.0f, value(unmask, "_StencilReadMask"));
    EXPECT_EQ(61, mask->GetHideFlags());

    r.SetIsMask(false);
    // Turning the mask off clears both material IDs, so an ID obtained earlier must not be kept
    // across this call.
    EXPECT_EQ(0, r.GetMaskMaterialID());
    EXPECT_EQ(nullptr, Object::IDToPointer(mask == nullptr ? 0 : r.GetUnmaskMaterialID()));
}

// canvas: A(mask) { A1(mask) { A1a }, A2 }, B: the closing elements follow the
// last descendant, the inner mask's first.
TEST_F(CanvasTest, MasksCloseAfterTheirLastDescendantInnerFirst)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Orvix::GameObject& aGo = Node("A", &root);
    CanvasRenderer& a = Add<CanvasRenderer>(aGo);
    Orvix::GameObject& a1Go = Node("A1", &aGo);
    CanvasRenderer& a1 = Add<CanvasRenderer>(a1Go);
    CanvasRenderer& a1a = Renderer("A1a", &a1Go);
    CanvasRenderer& a2 = Renderer("A2", &aGo);
    CanvasRenderer& b = Renderer("B", &root);
    a.SetIsMask(true);
    a1.SetIsMask(true);
    canvas.UpdateBatches();
    // Each mask takes two elements, one to open and one to close, so five renderers make seven: A
    // 0, A1 1, A1a 2, close of A1 3, A2 4, close of A 5, B 6. Relative depths therefore have gaps
    // where a mask closes.
    EXPECT_EQ(0, a.GetRelativeDepth());
    EXPECT_EQ(1, a1.GetRelativeDepth());
    EXPECT_EQ(2, a1a.GetRelativeDepth());
    EXPECT_EQ(3, a1.GetCloseSlot().elementIndex);
    EXPECT_EQ(4, a2.GetRelativeDepth());
    EXPECT_EQ(5, a.GetCloseSlot().elementIndex);
    EXPECT_EQ(6, b.GetRelativeDepth());
    const UIRenderElement& closeA1 = canvas.GetRenderData().elements[3];
    EXPECT_EQ(kStencilUnmask, closeA1.stencilState);
    // The element sits at index 3 but carries order 1, the index at which A1 opened.
    EXPECT_EQ(1, closeA1.order) << "a closing element sorts with its opening element";
    EXPECT_EQ(kStencilMask, canvas.GetRenderData().elements[0].stencilState);
}

TEST_F(CanvasTest, ANestedCanvasGetsItsPlaceholderWhereItsFirstRendererComes)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    CanvasRenderer& first = Renderer("first", &root);
    CanvasRenderer& second = Renderer("second", &root);
    Orvix::GameObject& nestedGo = Node("nested", &root);
    Canvas& nested = Add<Canvas>(nestedGo);
    CanvasRenderer& inside = Renderer("inside", &nestedGo);
    Canvas& empty = Add<Canvas>(Node("empty", &root));
    canvas.UpdateBatches();
    const CanvasRenderData& data = canvas.GetRenderData();
    // Two renderers and one placeholder, at index 2, for the nested canvas. Its inner renderer is
    // not listed here, and the empty canvas adds nothing.
    ASSERT_EQ(3u, data.elements.size());
    EXPECT_TRUE(data.elements[2].isNestedCanvas);
    EXPECT_EQ(0.0f, nested.GetOrderInParent());
    EXPECT_EQ(-1.0f, empty.GetOrderInParent()) << "a nested canvas without renderers gets no placeholder";
    EXPECT_EQ(0, first.GetRelativeDepth());
    EXPECT_EQ(1, second.GetRelativeDepth());
    EXPECT_EQ(-1, inside.GetRelativeDepth()) << "not yet listed by its own canvas";
    nested.UpdateBatches();
    // Relative depths start again at 0 in each canvas.
    EXPECT_EQ(0, inside.GetRelativeDepth());
    // Absolute depths follow draw order through the nested canvas.
    EXPECT_EQ(0, first.GetAbsoluteDepth());
    EXPECT_EQ(1, second.GetAbsoluteDepth());
    // The placeholder's index 2 in the parent plus the relative depth 0 inside the nested canvas.
    EXPECT_EQ(2, inside.GetAbsoluteDepth());
}

// Disabling a canvas hands its nested canvases to the canvas above, and
// destroyed renderers and canvases leave no entries behind in the manager.
TEST_F(CanvasTest, DisablingACanvasReparentsItsNestedCanvases)
{
    Orvix::GameObject& root = Node("root", nullptr);
    Canvas& top = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Orvix::GameObject& middleGo = Node("middle", &root);
    Canvas& middle = Add<Canvas>(middleGo);
    Orvix::GameObject& innerGo = Node("inner", &middleGo);
    Canvas& inner = Add<Canvas>(innerGo);
    ASSERT_EQ(&middle, inner.GetParentCanvas());
    middle.SetEnabled(false);
    EXPECT_EQ(&top, inner.GetParentCanvas());
    // Counted rather than merely searched for, so that a canvas entered twice in the parent's list
    // would fail as well.
    EXPECT_EQ(1u, std::count(top.GetChildren().begin(), top.GetChildren().end(), &inner));
    middle.SetEnabled(true);
    EXPECT_EQ(&middle, inner.GetParentCanvas());
    EXPECT_EQ(0u, std::count(top.GetChildren().begin(), top.GetChildren().end(), &inner));

    CanvasRenderer& r = Renderer("r", &innerGo);
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    inner.UpdateBatches();
    // The update above has used up the first mark, so exactly one dirty entry is left for the
    // destruction to remove.
    r.SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(1u, GetUICanvasManagerPtr()->GetDirtyRendererCount(&inner));
    DestroyObjectWithChecks(&r);
    EXPECT_EQ(0u, GetUICanvasManagerPtr()->GetDirtyRendererCount(&inner));
    EXPECT_FALSE(inner.UpdateBatches()) << "nothing left to batch";
}

// A level change destroys screens of several hundred UI objects. They leave
// the object map in batches of 256, and each batch's destructors run on the
// delete thread while the main thread cleans up the next batch's renderers,
// which mark themselves in the canvas manager's sets and leave them. The
// destructors must leave those sets to the main thread (under the sanitizer
// build a destructor reaching them reads freed set nodes).
TEST_F(CanvasTest, ScreensDestroyedInBatchesLeaveTheManagerToTheMainThread)
{
    // The test needs the real delete thread, because the conflict can only arise when destructors
    // run beside the main thread.
    StartBatchDeleteThread();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<Canvas*> gone;
    for (int round = 0; round < 24; ++round)
    {
        Orvix::GameObject* screen = CreateGameObjectWithComponents("screen", true, 0, "RectTransform", "Canvas", nullptr);
        Canvas* canvas = ObjectCast<Canvas>(screen->QueryComponentExactClassID(Canvas::kClassID));
        ASSERT_NE(nullptr, canvas);
        canvas->SetRenderMode(kRenderModeScreenSpaceOverlay);
        std::vector<CanvasRenderer*> renderers;
        // With 200 items of three objects each, plus the screen's own three, a screen has at least
        // 603 objects. That is more than two batches of 256, so cleanup and destructors overlap
        // within a single screen.
        for (int i = 0; i < 200; ++i)
        {
            Orvix::GameObject* item =
                CreateGameObjectWithComponents("item", true, 0, "RectTransform", "CanvasRenderer", nullptr);
            item->GetTransform().SetParent(&screen->GetTransform(), 0);
            renderers.push_back(ObjectCast<CanvasRenderer>(item->QueryComponentExactClassID(CanvasRenderer::kClassID)));
            SetQuad(*renderers.back(), static_cast<float>(i), 0.0f, 1.0f, 1.0f);
        }
        canvas->UpdateBatches();
        // The update has emptied the dirty set, so these calls put all 200 renderers into it just
        // before they are destroyed.
        for (CanvasRenderer* renderer : renderers)
            renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
        ASSERT_EQ(renderers.size(), GetUICanvasManagerPtr()->GetDirtyRendererCount(canvas));
        DestroyObjectWithChecks(screen);
        // The canvas is already destroyed. The pointer is kept only as a key for the lookup at the
        // end and must not be dereferenced.
        gone.push_back(canvas);
    }
    // The thread is stopped before the counts are read, so that no destructor runs beside the
    // checks.
    StopBatchDeleteThread();
    for (Canvas* canvas : gone)
        EXPECT_EQ(0u, GetUICanvasManagerPtr()->GetDirtyRendererCount(canvas));
}

// A renderer outlives the canvas it found: it then has none, and its changes
// and moves reach nothing.
TEST_F(CanvasTest, ARendererOutlivesItsCanvas)
{
    Orvix::GameObject& root = Node("root", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    canvas.SetPixelPerfect(true);
    CanvasRenderer& r = Renderer("r", &root);
    canvas.UpdateBatches();
    ASSERT_EQ(&canvas, r.GetCanvas());
    DestroyObjectWithChecks(&canvas);
    // The renderer reports no canvas instead of a dangling pointer, and its relative depth goes
    // back to -1, as if it had never been listed.
    EXPECT_EQ(nullptr, r.GetCanvas());
    EXPECT_EQ(-1, r.GetRelativeDepth());
    // Neither the colour change nor the move has a result to compare. The point is that both run
    // without reaching for the destroyed canvas.
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    r.GetTransformPtr()->SetLocalPosition(Vector3f(3, 4, 0));
    EXPECT_EQ(nullptr, r.GetCanvas());
}

TEST_F(CanvasTest, OverlayRootsSortBySortingOrderStably)
{
    Canvas& zero = CanvasOn(Node("zero", nullptr), kRenderModeScreenSpaceOverlay);
    Canvas& minus = CanvasOn(Node("minus", nullptr), kRenderModeScreenSpaceOverlay);
    // Minus was created second, so only its lower sorting order can bring it to the front.
    minus.SetSortingOrder(-1);
    const std::vector<Canvas*>& roots = GetUICanvasManagerPtr()->GetRoots();
    EXPECT_LT(minus.GetRenderOrder(), zero.GetRenderOrder());
    EXPECT_EQ(-1, minus.GetSortingOrder());
    minus.SetSortingOrder(0x18000); // truncated to 16 bits: -32768
    EXPECT_EQ(-32768, minus.GetSortingOrder());
    // Null is not a root, and for a canvas that is not in the list the index equals the list's
    // size. Callers have to compare against the size before using it.
    EXPECT_EQ(roots.size(), static_cast<size_t>(GetUICanvasManagerPtr()->IndexOfRoot(nullptr)));
}

// Mixed modes in one list: a stable sort by (mode, key) orders each mode's
// canvases and keeps equal ones in place, whatever the mix.
TEST_F(CanvasTest, SortRootsOrdersEachModeAndKeepsWorldCanvasesInPlace)
{
    Camera& camera = MakeCamera();
    Canvas& world1 = CanvasOn(Node("w1", nullptr), kRenderModeWorldSpace);
    Canvas& near = CanvasOn(Node("near", nullptr), kRenderModeScreenSpaceCamera);
    near.SetCamera(&camera);
    Canvas& overlay5 = CanvasOn(Node("o5", nullptr), kRenderModeScreenSpaceOverlay);
    overlay5.SetSortingOrder(5);
    Canvas& far = CanvasOn(Node("far", nullptr), kRenderModeScreenSpaceCamera);
    far.SetCamera(&camera);
    Canvas& world2 = CanvasOn(Node("w2", nullptr), kRenderModeWorldSpace);
    Canvas& overlay1 = CanvasOn(Node("o1", nullptr), kRenderModeScreenSpaceOverlay);
    overlay1.SetSortingOrder(1);
    near.SetPlaneDistance(50.0f);
    far.SetPlaneDistance(200.0f); // each sets a re-sort
    // The list belongs to the manager, so the test picks out its own six canvases and compares
    // only their order among themselves.
    std::vector<Canvas*> mine;
    for (Canvas* c : GetUICanvasManagerPtr()->GetRoots())
        if (c == &world1 || c == &near || c == &overlay5 || c == &far || c == &world2 || c == &overlay1)
            mine.push_back(c);
    // Overlays come first by rising sorting order, then camera canvases from the farthest plane to
    // the nearest (200 before 50), then world canvases in the order they were created.
    EXPECT_EQ((std::vector<Canvas*>{&overlay1, &overlay5, &far, &near, &world1, &world2}), mine);
}

TEST_F(CanvasTest, SortingValuePutsTheLayerAboveTheOrder)
{
    // Layer and order fill the upper and lower 16 bits, each with 0x8000 added so that negative
    // values compare correctly as unsigned. An order of -1 gives 0x7FFF in the lower half.
    EXPECT_EQ(0x80008000u, ComputeCanvasSortingValue(0, 0));
    EXPECT_EQ(0x80007FFFu, ComputeCanvasSortingValue(0, -1));
    EXPECT_EQ(0x80018000u, ComputeCanvasSortingValue(1, 0));
    EXPECT_EQ(0x7FFF8000u, ComputeCanvasSortingValue(-1, 0));
    EXPECT_LT(ComputeCanvasSortingValue(0, -1), ComputeCanvasSortingValue(0, 0));
    // (-1, 100) is 0x7FFF8064 and (0, -100) is 0x80007F9C, so no order can lift a canvas over a
    // higher layer.
    EXPECT_LT(ComputeCanvasSortingValue(-1, 100), ComputeCanvasSortingValue(0, -100));
}

TEST_F(CanvasTest, AFullyTransparentCanvasKeepsEmptyMeshes)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    Add<CanvasGroup>(root).SetAlpha(0.0f);
    Material* material = Material::Create();
    Keep(material);
    CanvasRenderer& r = Renderer("r", &root);
    SetQuad(r, 0, 0, 4, 4);
    r.SetMaterial(material, nullptr);
    // There is nothing to draw, so the result is false. The batch and its mesh still exist with no
    // vertices, and the next line can dereference them.
    EXPECT_FALSE(canvas.UpdateBatches());
    EXPECT_EQ(0, canvas.GetRenderData().batchedMeshes[0].mesh->GetVertexCount());
}

// --- Screen-point test and snapping -------------------------------------------------------

TEST_F(CanvasTest, SnappingRoundsToWholePixels)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    RectTransform& rt = *canvas.GetRectTransform();
    rt.SetAnchorMin(Vector2f(0, 0));
    Orvix::GameObject& element = Node("e", &root);
    // Identity between element and canvas space, canvas rectangle at (0, 0).
    canvas.GetTransformPtr()->SetPosition(Vector3f(0, 0, 0));
    // With scale 1 and the pivot at the corner, canvas units are pixels, so the expected values
    // are plain rounding: 10.4 to 10 and 3.6 to 4.
    canvas.GetTransformPtr()->SetLocalScale(Vector3f(1, 1, 1));
    rt.SetPivot(Vector2f(0, 0));
    element.GetTransform().SetPosition(Vector3f(0, 0, 0));
    const Vector2f snapped = PixelAdjustPoint(Vector2f(10.4f, 3.6f), &element.GetTransform(), &canvas);
    EXPECT_NEAR(10.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(4.0f, snapped.y, 1e-4f);
    // World-space canvases and missing objects leave the point alone.
    EXPECT_EQ(Vector2f(10.4f, 3.6f), PixelAdjustPoint(Vector2f(10.4f, 3.6f), nullptr, &canvas));
    canvas.SetRenderMode(kRenderModeWorldSpace);
    EXPECT_EQ(Vector2f(10.4f, 3.6f), PixelAdjustPoint(Vector2f(10.4f, 3.6f), &element.GetTransform(), &canvas));
    // Without a rectangle there is nothing to return unchanged, so the result is an empty one.
    EXPECT_EQ(Rectf(), PixelAdjustRect(nullptr, &canvas));
}

TEST_F(CanvasTest, SnappingLeavesAnElementScaledToNothingAlone)
{
    Orvix::GameObject& root = Node("canvas", nullptr);
    Canvas& canvas = CanvasOn(root, kRenderModeScreenSpaceOverlay);
    canvas.GetRectTransform()->SetAnchorMin(Vector2f(0, 0));
    canvas.GetTransformPtr()->SetLocalScale(Vector3f(1, 1, 1));
    Orvix::GameObject& element = Node("e", &root);
    RectTransform& rect = *ObjectCast<RectTransform>(&element.GetTransform());
    // Fractional on purpose: snapping this size to whole pixels would change it and show in the
    // comparison.
    rect.SetSizeDelta(Vector2f(10.4f, 6.2f));
    // Taken before the scale drops to zero, to have the untouched rectangle to compare with.
    const Rectf unscaled = rect.GetRect();
    // Its space folds to a point: there is no pixel grid to snap to, so the point and the rectangle stay as they
    // are, as for a world-space canvas.
    element.GetTransform().SetLocalScale(Vector3f(0, 0, 0));
    EXPECT_EQ(Vector2f(10.4f, 3.6f), PixelAdjustPoint(Vector2f(10.4f, 3.6f), &element.GetTransform(), &canvas));
    EXPECT_EQ(unscaled, PixelAdjustRect(&rect, &canvas));
}

TEST_F(CanvasTest, RoundingOffsetBiasesHalvesDown)
{
    Orvix::GameObject& top = Node("top", nullptr);
    Orvix::GameObject& a = Node("a", &top);
    Orvix::GameObject& e = Node("e", &a);
    a.GetTransform().SetLocalPosition(Vector3f(0.4f, 0.25f, 0));
    // With a scale of 2, x is 0.4 * 2 = 0.8, which rounds to 1, and the missing 0.2 divided by 2
    // gives 0.1. For y, 0.25 * 2 = 0.5 is a tie and goes down to 0, so the offset is -0.5 / 2 =
    // -0.25.
    const Vector3f o = GetRoundingOffset(&e.GetTransform(), &top.GetTransform(), 2.0f);
    EXPECT_NEAR(0.1f, o.x, 1e-5f);
    EXPECT_NEAR(-0.25f, o.y, 1e-5f);
}

TEST_F(CanvasTest, DistanceToPolygonIsZeroInsideAndTheEdgeDistanceOutside)
{
    const Vector2f quad[4] = {Vector2f(0, 0), Vector2f(0, 10), Vector2f(10, 10), Vector2f(10, 0)};
    EXPECT_EQ(0.0f, DistanceToPolygon(quad, Vector2f(5, 5)));
    EXPECT_FLOAT_EQ(2.0f, DistanceToPolygon(quad, Vector2f(12, 5)));
    // The nearest point is the corner (10, 10), at 3 across and 4 up, which makes the distance 5.
    EXPECT_FLOAT_EQ(5.0f, DistanceToPolygon(quad, Vector2f(13, 14)));
    // A segment whose ends coincide has no direction to project on, so the result is the distance
    // to that single point.
    EXPECT_FLOAT_EQ(5.0f, DistancePointSegment(Vector2f(3, 4), Vector2f(0, 0), Vector2f(0, 0)));
    // A null rectangle counts as containing any point, however far away, so a caller that wants a
    // miss has to test for null itself.
    EXPECT_TRUE(RectangleContainsScreenPoint(nullptr, Vector2f(1e6f, 1e6f), nullptr));
}
}
