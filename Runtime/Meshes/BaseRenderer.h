#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/PPtr.h"

class Transform;

// Kinds of renderer, as the derived classes pass them.
enum RendererType
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10
};

// Which lightmap a lightmap call means.
enum LightmapKind
{
    kLightmapStatic = 0,
    kLightmapDynamic = 1
};

// The drawable core that culling and the render loops see: lightmap indices
// and scale-offsets, shadow and probe settings and the packed sorting key.
// Component renderers carry it as a second base; it is not an object.
class BaseRenderer
{
public:
    virtual ~BaseRenderer();

    RendererType GetRendererType() const { return m_RendererType; }
    int GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    bool IsVisibleInScene() const { return m_Visible; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }
    // High 16 bits: layer value + 0x8000; low 16 bits: order + 0x8000.
    uint32_t GetSortingKey() const { return m_SortingKey; }

    // -1 for none.
    int GetLightmapIndex(int which) const;
    // -1 and anything above 65535 store none; the latter is an error.
    void SetLightmapIndex(int index, int which);
    const Vector4f& GetLightmapST(int which) const;
    void SetLightmapST(const Vector4f& scaleOffset, int which);

protected:
    explicit BaseRenderer(RendererType type);

    Vector4f m_LightmapTilingOffset;        // (1, 1, 0, 0)
    Vector4f m_LightmapTilingOffsetDynamic; // (1, 1, 0, 0)
    uint16_t m_LightmapIndex;               // 0xFFFF: none, 0xFFFE: realtime lighting only
    uint16_t m_LightmapIndexDynamic;        // 0xFFFF: none
    RendererType m_RendererType;
    uint8_t m_CastShadows;                  // 0 off, 1 on, 2 two-sided, 3 shadows only
    bool m_ReceiveShadows;
    bool m_Visible;                         // driven by culling
    int m_ReflectionProbeUsage;             // 0 or less: the default reflection only
    uint32_t m_SortingKey;
    PPtr<Transform> m_ProbeAnchor;
};
