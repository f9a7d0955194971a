#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

// One texture-sheet frame: lower-left corner and size in UV units.
struct ParticleSheetFrame
{
    float u, v, width, height;
};

// The legacy particle vertex: 36 bytes, channels position, normal, colour, uv0.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LegacyParticleVertex) == 36, "nine 32-bit words");

enum ParticleRenderMode
{
    kLegacyRenderBillboard = 0,
    kLegacyRenderStretched = 1,
    kLegacyRenderSortedBillboard = 2,
    kLegacyRenderStretchedTail = 3,
    kLegacyRenderHorizontalBillboard = 4,
    kLegacyRenderVerticalBillboard = 5
};

// What the quads of one draw depend on besides the particles.
struct LegacyQuadParameters
{
    int mode = kLegacyRenderBillboard;
    Matrix4x4f positionMatrix;  // view x emitter frame
    float sizeSlope = 0.0f;     // the size limit at view depth z is slope * z + intercept
    float sizeIntercept = 1e30f;
    Vector3f axisU = Vector3f::zero; // horizontal and vertical modes, in the emitter's space
    Vector3f axisW = Vector3f::zero;
    Vector3f cameraVelocity = Vector3f::zero; // in the emitter's space
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float cameraVelocityScale = 0.0f;
    const ParticleSheetFrame* frames = nullptr;
    int frameCount = 0;
    float sheetTotal = 0.0f; // frame count x cycles
};

// Class 26: draws the particles of the emitter on its game object, one
// camera-facing (or flat) quad each, with an optional texture sheet.
class ParticleRenderer : public Renderer
{
public:
    explicit ParticleRenderer(MemLabelIdentifier label);
    ~ParticleRenderer() override;

    ORVIX_DECLARE_CLASS_ID(ParticleRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // The renderer's check, then ClampSettings.
    void CheckConsistency() override;
    void Reset() override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    void UpdateLocalAABB() override;
    // The particles' frame has no scale: local bounds are placed by the
    // transform's position and rotation, world-space ones kept as they are.
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;

    // The emitter's particles changed.
    void QueueForUpdate();

    void SetUVAnimationXTile(int tiles);
    void SetUVAnimationYTile(int tiles);
    void SetUVAnimationCycles(float cycles);
    int GetUVAnimationXTile() const { return m_UVAnimationXTile; }
    int GetUVAnimationYTile() const { return m_UVAnimationYTile; }
    float GetUVAnimationCycles() const { return m_UVAnimationCycles; }
    const std::vector<ParticleSheetFrame>& GetFrames() const { return m_Frames; }
    void SetFrames(const ParticleSheetFrame* frames, int count);

    // Sorts the particles far to near (ascending view depth under the
    // matrix's rotation part), keeping the order of equal depths.
    static void SortByDepth(ParticleArray& particles, const Matrix4x4f& positionMatrix);
    // Four vertices per particle of [0, count).
    static void WriteQuads(const LegacyQuadParameters& p, const Particle* particles, size_t count, LegacyParticleVertex* out);
    // The rectangle of a particle's sheet frame: (u, v, width, height).
    static ParticleSheetFrame FrameOf(const LegacyQuadParameters& p, const Particle& particle);

    int m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;

private:
    // The consistency check's own clamps; also run after every read, so
    // stored values come in range as loaded.
    void ClampSettings();
    void BuildFrameTable();
    ParticleEmitter* GetEmitter() const;

    int m_UVAnimationXTile;
    int m_UVAnimationYTile;
    float m_UVAnimationCycles;
    std::vector<ParticleSheetFrame> m_Frames;
    bool m_BoundsInWorld;  // m_WorldBounds holds the scene's box as UpdateLocalAABB found it
    AABB m_WorldBounds;
};

void RegisterClass_ParticleRenderer();
