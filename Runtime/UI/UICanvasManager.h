#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Allocator/PoolNodeAllocator.h"
#include "Runtime/Core/Startup/EngineService.h"

class Camera;

namespace UI
{
// Runs the scripts' handlers of the canvases' will-render event; the script
// bindings install it. Empty, the pass tells no one.
typedef void (*CanvasWillRenderHook)();
EngineHookSlot<CanvasWillRenderHook>& GetCanvasWillRenderHook();

class Canvas;
class CanvasRenderer;

// A dirty set's single nodes come from the manager's block pool, so that
// renderers marked dirty every frame allocate nothing once warm.
typedef PoolNodeAllocator<CanvasRenderer*, OwnedPoolSource> DirtySetAllocator;
typedef std::set<CanvasRenderer*, std::less<CanvasRenderer*>, DirtySetAllocator> DirtyRendererSet;

// The one process-wide object that knows the top-level canvases in draw
// order, remembers which renderers wait for synchronisation, and runs the
// canvases' frame passes.
class UICanvasManager
{
public:
    UICanvasManager();
    UICanvasManager(const UICanvasManager&) = delete;
    UICanvasManager& operator=(const UICanvasManager&) = delete;

    // Overlay canvases go before the first with a greater sortingOrder; others at the end.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Stable by (mode group, key): overlays by sortingOrder, camera canvases farther first.
    void SortRoots();
    const std::vector<Canvas*>& GetRoots() const { return m_Roots; }
    int IndexOfRoot(const Canvas* canvas) const;

    void MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer);
    void ForgetRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // A renderer that goes away leaves every canvas's set; a canvas that goes
    // away drops its own.
    void ForgetRendererEverywhere(CanvasRenderer* renderer);
    void ForgetCanvas(Canvas* canvas);
    void SyncDirtyRenderers(Canvas* canvas);
    size_t GetDirtyRendererCount(Canvas* canvas) const;

    // The frame passes.
    void RunRectPass();
    void RunPlacementPass();
    void RunWillRenderPass();
    void RunWorldPass();
    void RunCameraPass();
    void RunOverlayPass();
    void RunCameraHook(Camera& camera);

    // Overlay drawing of one canvas and its nested canvases, at once.
    void RenderOverlay(Canvas& canvas);
    // Queues the canvas's batches (nested canvases in place) as per-frame
    // renderers of the camera, or of every camera when it is null, so they
    // sort among the scene's transparent objects. `counter` orders the
    // batches of one pass among equal distances.
    void SubmitCanvas(Canvas& canvas, Camera* camera, uint16_t& counter);

    std::vector<Canvas*> m_Roots;

private:
    // Declared before the sets whose nodes it holds, so it outlives them.
    FixedBlockAllocator m_DirtySetNodes;
    std::map<Canvas*, DirtyRendererSet> m_DirtyRenderers;

    // A pass walks a snapshot of the roots: canvases added or re-sorted
    // meanwhile wait for the next pass, and one removed meanwhile (a handler
    // may disable or destroy it) is blanked in every snapshot still walked.
    // The buffers are kept, one per nesting level, so a frame allocates none.
    class RootWalk;
    std::vector<std::vector<Canvas*> > m_Walks;
    size_t m_WalkDepth = 0;
};

// Null before the UI module's start callback and after its cleanup.
UICanvasManager* GetUICanvasManagerPtr();
void CreateUICanvasManager();
void DestroyUICanvasManager();
}
