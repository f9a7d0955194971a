#pragma once
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Renderers/LineBuilder.h"
#include "Runtime/Meshes/Renderers/Renderer.h"

// Class 120: a polyline through its points, drawn as a camera-facing strip
// built anew for every camera into the device's dynamic buffer. Width and
// colour run linearly from the first point to the last.
class LineRenderer : public Renderer
{
public:
    explicit LineRenderer(MemLabelIdentifier label);
    ~LineRenderer() override;

    ORVIX_DECLARE_CLASS_ID(LineRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // A negative count is an error and taken as 0; fewer than two points draw nothing.
    void SetVertexCount(int count);
    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    // An index outside the points is an error and changes nothing.
    void SetPosition(int index, const Vector3f& position);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool world);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    const LineParameters& GetParameters() const { return m_Parameters; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);

    void UpdateSceneMembership() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;

private:
    bool m_UseWorldSpace; // false: points are local to the transform
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};

// Draws the strip of `points` (at least 2) built in the current camera's
// space, with the renderer's property block; nothing when the device has
// no buffer or no camera renders. Shared with the trail renderer.
void DrawLineStrip(LineStripRecord& record, const Vector3f* points, int count, const Renderer& renderer,
                   const VertexInputBindings& bindings);

void RegisterClass_LineRenderer();
