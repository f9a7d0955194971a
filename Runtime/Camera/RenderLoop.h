#pragma once
#include <cstdint>
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"

class Camera;
class Object;
struct CameraCullingResults;

enum
{
    kBuiltinRenderTargetCount = 14
};

// One camera's working object for its renders: the view data of the render
// in progress and the table of temporary targets the loops make during it
// (returned to the pool by the camera's clean-up after each render). The
// render queues and image filters join it with the render loops.
class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);

    Camera& GetCamera() const { return m_Camera; }
    // Copies the camera's view data and chooses the sort; nulls the built-in targets.
    void PrepareForCamera(bool dispatchFlag, bool replacementShaderActive);

    void SetBuiltinTarget(int slot, Object* texture);
    Object* GetBuiltinTarget(int slot) const;
    // Returns every built-in target to the temporary pool and nulls the table.
    void ReleaseBuiltinTargets();

    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
    const Rectf& GetTargetRect() const { return m_TargetRect; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool SortsByViewDepth() const { return m_SortByViewDepth; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }

private:
    Camera& m_Camera;
    Matrix4x4f m_WorldToCamera;
    Rectf m_TargetRect;
    Vector3f m_CameraPosition;
    bool m_SortByViewDepth;
    bool m_DispatchFlag;
    bool m_ReplacementShaderActive;
    Object* m_BuiltinTargets[kBuiltinRenderTargetCount];
    ImageFilters m_ImageFilters;
};

RenderLoop* CreateRenderLoop(Camera& camera);
// Null does nothing.
void DestroyRenderLoop(RenderLoop* loop);

// Draws the camera's frame with the loop of its rendering path: the scene
// loop installed by the area that owns the renderer scene. Without one, or
// when no scene cull ran, it only clears the camera's part of the target as
// its clear flags say.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CameraCullingResults& results, bool dispatchFlag);

// The queues, the opaque and transparent passes and the sky of one camera render.
typedef void (*SceneRenderLoopFunction)(RenderLoop& loop, int renderingPath, CameraCullingResults& results);
// Null: renders only clear.
EngineHookSlot<SceneRenderLoopFunction>& GetSceneRenderLoopHook();

// Runs the camera's command buffers of one point of its frame with the global properties.
void ExecuteCameraCommandBuffers(const Camera& camera, int point);

// Counts the points of the frames where code other than the render loops
// ran (a camera's command buffers, its image filters' scripts) and may have
// changed renderers; what a loop gathered from the renderers before one is
// stale after it.
uint32_t GetRenderLoopOutsideRunCount();
void NoteRenderLoopOutsideRun();

// Runs the camera's after-opaque or final image filters into targetTexture
// (null: the back buffer), between the command buffers of their events.
void RenderImageFilters(RenderLoop& loop, Object* targetTexture, bool afterOpaque);

// The per-object state the loops compare before re-applying shader state.
struct DrawStateKey
{
    const void* material;
    const void* shader;
    uint32_t propertyBlockHash;
    int subshaderIndex;
    int mirrored;
    float lodFade;
    uint32_t lightmapWord;

    // The key before the first object of a pass.
    static DrawStateKey Empty();
    // True at the first difference: material, shader, subshader, property
    // block, mirroring, LOD fade (sign, then value or sixteenths), lightmaps.
    static bool Differs(const DrawStateKey& a, const DrawStateKey& b);
};

// A key followed by the object's light indices (a count, then the indices).
struct DrawStateWithLights
{
    DrawStateKey key;
    const int* lights; // count first; null when the object has no list
};
bool SameDrawStateAndLights(const DrawStateWithLights& a, const DrawStateWithLights& b);
