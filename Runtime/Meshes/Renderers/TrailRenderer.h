#pragma once
#include <list>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Renderers/LineBuilder.h"
#include "Runtime/Meshes/Renderers/Renderer.h"

// The five colours of a trail at t = 0, 0.25, 0.5, 0.75 and 1, stored as
// "Gradient" with the fields m_Color[0] to m_Color[4].
struct TrailColorKeys
{
    ColorRGBA32 keys[5];

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 96: a fading ribbon behind a moving game object. It records the
// world positions its transform passes (newest first, stamped with the game
// time), drops those older than m_Time, and draws them as a camera-facing
// strip from the object (t = 0) to the oldest point (t = 1).
class TrailRenderer : public Renderer
{
public:
    explicit TrailRenderer(MemLabelIdentifier label);
    ~TrailRenderer() override;

    ORVIX_DECLARE_CLASS_ID(TrailRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    // The transform moved: the next update may record a point.
    void TransformChanged();
    void UpdateSceneMembership() override;
    // The update at game time `now`: age, record, autodestruct, re-queue.
    void UpdateTrail(float now);
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_Strip.startWidth; }
    void SetStartWidth(float width) { m_Strip.startWidth = width; }
    float GetEndWidth() const { return m_Strip.endWidth; }
    void SetEndWidth(float width) { m_Strip.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    const ColorRGBA32& GetColor(int key) const { return m_Colors.keys[key]; }
    void SetColor(int key, const ColorRGBA32& color) { m_Colors.keys[key] = color; }

    // Recorded world positions, newest first.
    const std::list<Vector3f>& GetPoints() const { return m_Positions; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }
    bool HasTrailed() const { return m_HasTrailed; }

private:
    bool m_Moved;
    bool m_HasTrailed;            // more than one point at some update: arms autodestruct
    std::list<Vector3f> m_Positions;
    std::list<float> m_Times;     // game time of each point, same order
    // Nodes of expired points, reused for new ones: a steady trail does not allocate.
    std::list<Vector3f> m_SparePositions;
    std::list<float> m_SpareTimes;
    std::vector<Vector3f> m_DrawPoints; // the strip's points while drawing, kept for its room
    MinMaxAABB m_TrailBounds;     // world; widened by half the larger width
    TrailColorKeys m_Colors;
    LineStripRecord m_Strip;      // holds the widths
    float m_Time;                 // lifetime of a point, seconds
    float m_MinVertexDistance;
    bool m_Autodestruct;
};

void RegisterClass_TrailRenderer();
void InitializeClass_TrailRenderer();
