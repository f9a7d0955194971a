#pragma once
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class RenderTexture;
struct ProbeRenderData;

enum ReflectionProbeMode
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2
};

enum ReflectionProbeRefreshMode
{
    kReflectionProbeRefreshOnAwake = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshViaScripting = 2
};

enum ReflectionProbeTimeSlicing
{
    kReflectionProbeAllFacesAtOnce = 0,
    kReflectionProbeIndividualFaces = 1,
    kReflectionProbeNoTimeSlicing = 2
};

// Class 215: supplies a cubemap of its surroundings to the renderers inside
// its box. Baked and custom probes show an asset; realtime probes are
// rendered by the reflection probe manager's hidden camera. While active and
// enabled the probe is on the manager's list.
class ReflectionProbe : public Behaviour
{
public:
    explicit ReflectionProbe(MemLabelIdentifier label);
    ~ReflectionProbe() override;

    ORVIX_DECLARE_CLASS_ID(ReflectionProbe)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // World-space box: the position plus the offset, neither rotated nor scaled.
    AABB GetGlobalAABB() const;
    // What the probe shows now; null for an unknown mode (logged).
    Object* GetTexture() const;

    // A realtime probe on the manager's list gets a full render in the next
    // update unless one is queued already.
    void MarkForUpdate();
    // Schedules a render with the given time slicing; returns its render ID.
    int RenderProbe(int targetTextureInstanceID);
    int ScheduleRender(int timeSlicing, int targetTextureInstanceID);
    bool IsFinishedRendering(int renderID) const { return m_FinishedFrame >= renderID; }

    int GetType() const { return m_Type; }
    void SetType(int value) { m_Type = value; }
    int GetMode() const { return m_Mode; }
    void SetMode(int value);
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int value);
    int GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int value) { m_TimeSlicingMode = value; }
    int GetResolution() const { return m_Resolution; }
    void SetResolution(int value) { m_Resolution = value; }
    int GetImportance() const { return m_Importance; }
    void SetImportance(int value) { m_Importance = value; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& value) { m_BoxSize = value; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& value) { m_BoxOffset = value; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int value) { m_ClearFlags = static_cast<uint32_t>(value); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& value) { m_BackGroundColor = value; }
    int GetCullingMask() const { return static_cast<int>(m_CullingMask.m_Bits); }
    void SetCullingMask(int value) { m_CullingMask.m_Bits = static_cast<uint32_t>(value); }
    float GetIntensity() const { return m_IntensityMultiplier; }
    void SetIntensity(float value) { m_IntensityMultiplier = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool value) { m_HDR = value; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int GetBakedTextureInstanceID() const { return m_BakedTexture.GetInstanceID(); }
    void SetBakedTexture(int instanceID);
    int GetCustomBakedTextureInstanceID() const { return m_CustomBakedTexture.GetInstanceID(); }
    void SetCustomBakedTexture(int instanceID);

    // --- Run-time state, kept by the manager --------------------------------------------------
    int m_ManagerIndex;               // row in the manager's table of its type; -1 while off the list
    bool m_RenderScheduled;           // a realtime render is queued or running
    int m_FinishedFrame;              // frame count when the last render finished
    int m_LastRenderID;
    RenderTexture* m_RealtimeTexture; // the probe's own rendered cubemap
    bool m_HasRealtimeTexture;        // m_RealtimeTexture holds a finished render
    ProbeRenderData* m_RenderData;    // pooled textures of a running render
    PPtr<Object> m_TargetTexture;     // where a script-requested render goes instead

    // Destroys the realtime texture and clears its flag.
    void DestroyRealtimeTexture();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_Type;
    int m_Mode;
    int m_RefreshMode;
    int m_TimeSlicingMode;
    int m_Resolution;
    int m_UpdateFrequency;
    int m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    BitField m_CullingMask;
    float m_IntensityMultiplier;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;
    PPtr<Object> m_CustomBakedTexture; // "PPtr<Texture>"
    PPtr<Object> m_BakedTexture;       // "PPtr<Texture>"
};

void RegisterClass_ReflectionProbe();
