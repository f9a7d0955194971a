#pragma once
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
class Transform;

// One probe as the shaders see it.
struct ReflectionProbeData
{
    AABB box;
    uint32_t textureID;
    Vector4f hdr;
    Vector3f probePosition;
    float boxProjection; // 1 when box projected
};

// What one renderer is drawn with: entry 0 takes `weight`, entry 1 the rest.
// Always fully written (Clear zero-fills) so records compare bytewise.
struct ReflectionProbeBlendData
{
    ReflectionProbeData probes[2];
    float weight;
    void Clear();
};

struct ProbeRenderRequest
{
    ReflectionProbe* probe;
    int faceMask;
    int stage; // 0 faces, 1 mip 1, 2 the rest and finish, 3 all at once
};

// The pool key of a probe's render textures.
struct ProbeRenderKey
{
    int type, resolution, colorSpace;
    bool hdr, sRGB;
    bool operator==(const ProbeRenderKey& o) const
    {
        return type == o.type && resolution == o.resolution && colorSpace == o.colorSpace && hdr == o.hdr && sRGB == o.sRGB;
    }
};

struct ProbeRenderData
{
    ProbeRenderKey key;
    bool free;
    // Held by instance ID: the player's shutdown destroys every object
    // before the manager goes, and a script may destroy them too.
    PPtr<RenderTexture> textureA; // the rendered faces, then the filtered result
    PPtr<RenderTexture> textureB; // the other half of the mip ping-pong
};
// Destroys both textures, those still alive, and the record.
void DestroyProbeRenderData(ProbeRenderData* data);

// Keeps every enabled probe, rebuilds a compact per-probe table once per
// frame, picks the two probes each renderer is drawn with, and runs the
// realtime probes' render requests.
class ReflectionProbeManager
{
public:
    ReflectionProbeManager();
    ~ReflectionProbeManager();

    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    void SetDefaultReflection(int textureInstanceID, float intensity);
    void GetDefaultBlendData(ReflectionProbeBlendData& out) const { out = m_DefaultBlend; }
    void CalculateBlendData(const AABB& bounds, Transform* anchor, int usage, ReflectionProbeBlendData& out) const;
    // No probe's cube to blend: CalculateBlendData gives every renderer the default blend.
    bool HasCubesToBlend() const { return !m_CubeBoxes.empty(); }
    void GetClosestProbes(const AABB& bounds, Transform* anchor, int usage,
                          std::vector<std::pair<ReflectionProbe*, float>>& out) const;

    // Once a frame, between the off-screen and the on-screen cameras.
    void Update();
    void RebuildProbeArrays();
    // Rewrites only the probe's texture in its row (null: the black fallback).
    void SetProbeEntryTexture(ReflectionProbe& probe, Object* texture);

    // Request queues (the probe's scheduling fills them).
    void QueueImmediate(ReflectionProbe& probe);
    void QueueTimeSliced(ReflectionProbe& probe, int timeSlicing);
    size_t GetPendingRequestCount() const { return m_Immediate.size() + m_TimeSliced.size(); }
    const std::vector<ProbeRenderData*>& GetRenderDataPool() const { return m_Pool; }

    // Writes the blend of A and B by `blend` into every face and mip of target.
    static bool BlendCubemap(Object* textureA, Object* textureB, float blend, Object* target);

private:
    struct CubeEntry
    {
        uint32_t textureID;
        Vector4f hdr;
        Vector3f position;
        float boxProjection;
        int importance;
    };
    void FillCubeRow(size_t row, ReflectionProbe& probe, Object* texture);
    void ExecuteRequest(const ProbeRenderRequest& request);
    void RenderFaces(ReflectionProbe& probe, int faceMask);
    // A card probe's one orthographic view into its 2D texture.
    void RenderCard(ReflectionProbe& probe, Camera& camera, RenderTexture& target);
    void FinishRender(ReflectionProbe& probe);
    void AcquireRenderData(ReflectionProbe& probe);
    void ReleaseRenderData(ReflectionProbe& probe);
    void RunRequests();
    Camera* GetProbeCamera();

    int m_DefaultReflection;
    float m_DefaultIntensity;
    int m_ProbeCameraObject; // the hidden camera's game object, 0 until first used
    std::vector<ReflectionProbe*> m_Probes;
    std::vector<ProbeRenderData*> m_Pool;
    std::vector<ProbeRenderRequest> m_Immediate;
    std::deque<ProbeRenderRequest> m_TimeSliced;
    // The requests this update is running; a probe removed meanwhile loses its entries here too.
    std::vector<ProbeRenderRequest> m_Running;
    std::vector<AABB> m_CubeBoxes;
    std::vector<CubeEntry> m_CubeEntries;
    ReflectionProbeBlendData m_DefaultBlend;
};

ReflectionProbeManager& GetReflectionProbes();
ReflectionProbeManager* GetReflectionProbesPtr();
void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
// True while a probe's faces are rendered (the sky then leaves out the sun).
bool IsRenderingReflectionProbe();
// Marks a probe's face rendering for its lifetime.
struct RenderingReflectionProbeScope
{
    RenderingReflectionProbeScope();
    ~RenderingReflectionProbeScope();
    RenderingReflectionProbeScope(const RenderingReflectionProbeScope&) = delete;
    RenderingReflectionProbeScope& operator=(const RenderingReflectionProbeScope&) = delete;
};

class BaseRenderer;
// The two probes the renderer is drawn with; false without a probe manager.
bool GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds, ReflectionProbeBlendData& data);
// Whether two renderers that blend probes of their own (usage above 0) may
// be given different blends; false when there is no cube to blend.
bool RendererReflectionBlendsMayDiffer();
// Gives the shaders the two probes the renderer is drawn with: the cubes as
// "orvix_SpecCube0/1", their decode values, boxes and positions, and the
// weight of the first in "orvix_SpecCube0_BoxMin".w.
void ApplyRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds);
// The same from a blend already computed.
void ApplyReflectionProbeBlendData(const ReflectionProbeBlendData& data);
