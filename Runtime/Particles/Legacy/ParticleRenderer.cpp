#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kLegacyRendererHideFlag = 2048;

Object* ParticleRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ParticleRenderer>(label);
}

// The texture sheet's settings, stored as one "UVAnimation" record.
struct UVAnimation
{
    int& xTile;
    int& yTile;
    float& cycles;
    static const char* GetTypeString() { return "UVAnimation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", kLegacyRendererHideFlag);
        transfer.Transfer(yTile, "y Tile", kLegacyRendererHideFlag);
        transfer.Transfer(cycles, "cycles", kLegacyRendererHideFlag);
    }
};

void BuildLegacyVertexLayout(ChannelLayout& layout)
{
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, kChannelFormatFloat, 2};
}

void SetCorner(LegacyParticleVertex& v, const Vector3f& position, ColorRGBA32 color, float u, float uv)
{
    v.position = position;
    v.normal = Vector3f(0.0f, 0.0f, 1.0f);
    v.color = color;
    v.uv = Vector2f(u, uv);
}

// Two-dimensional unit vector of (x, y), or (x, y) itself when both are 0.
Vector3f Normalize2D(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? Vector3f(x / length, y / length, 0.0f) : Vector3f(x, y, 0.0f);
}
}

ParticleRenderer::ParticleRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticle), m_StretchParticles(kLegacyRenderBillboard), m_LengthScale(2.0f), m_VelocityScale(0.0f),
      m_MaxParticleSize(0.25f), m_CameraVelocityScale(0.0f), m_UVAnimationXTile(1), m_UVAnimationYTile(1), m_UVAnimationCycles(1.0f),
      m_BoundsInWorld(false)
{
    // Out of the render scene until its emitter holds particles.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer() {}

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kLegacyRendererHideFlag);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kLegacyRendererHideFlag);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data kept only the number of columns.
        transfer.Transfer(m_UVAnimationXTile, "m_AnimatedTextureCount");
    }
    else
    {
        UVAnimation animation{m_UVAnimationXTile, m_UVAnimationYTile, m_UVAnimationCycles};
        transfer.Transfer(animation, "UV Animation");
    }
    if (transfer.IsReading())
        ClampSettings();
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
INSTANTIATE_OBJECT_TRANSFER(ParticleRenderer)

void ParticleRenderer::Reset()
{
    Renderer::Reset();
    m_StretchParticles = kLegacyRenderBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimationXTile = 1;
    m_UVAnimationYTile = 1;
    m_UVAnimationCycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    ClampSettings();
}

void ParticleRenderer::ClampSettings()
{
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (m_UVAnimationXTile < 2)
        m_UVAnimationXTile = 1;
    if (m_UVAnimationYTile < 2)
        m_UVAnimationYTile = 1;
    if (!(m_UVAnimationCycles > 0.0f))
        m_UVAnimationCycles = 0.0f;
}

void ParticleRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    BuildFrameTable();
}

void ParticleRenderer::BuildFrameTable()
{
    m_UVAnimationXTile = std::max(m_UVAnimationXTile, 1);
    m_UVAnimationYTile = std::max(m_UVAnimationYTile, 1);
    m_Frames.clear();
    const int64_t n = static_cast<int64_t>(m_UVAnimationXTile) * m_UVAnimationYTile;
    // One frame is the whole texture; a table too large to hold stays empty.
    if (n == 1 || n > (int64_t(1) << 26))
        return;
    const float x = static_cast<float>(m_UVAnimationXTile);
    const float y = static_cast<float>(m_UVAnimationYTile);
    m_Frames.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
    {
        ParticleSheetFrame& f = m_Frames[static_cast<size_t>(i)];
        f.u = static_cast<float>(i % m_UVAnimationXTile) / x;
        f.v = 1.0f - 1.0f / y - static_cast<float>(i / m_UVAnimationXTile) / y;
        f.width = 1.0f / x;
        f.height = 1.0f / y;
    }
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimationXTile)
        return;
    m_UVAnimationXTile = tiles;
    BuildFrameTable();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimationYTile)
        return;
    m_UVAnimationYTile = tiles;
    BuildFrameTable();
}

void ParticleRenderer::SetUVAnimationCycles(float cycles)
{
    if (!(cycles > 0.0f))
        cycles = 0.0f;
    m_UVAnimationCycles = cycles;
}

void ParticleRenderer::SetFrames(const ParticleSheetFrame* frames, int count)
{
    m_Frames.assign(frames, frames + std::max(count, 0));
}

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? ObjectCast<ParticleEmitter>(go->QueryComponentByType(ClassID_ParticleEmitter)) : nullptr;
}

void ParticleRenderer::QueueForUpdate() { QueueSceneUpdate(true); }

void ParticleRenderer::UpdateSceneMembership()
{
    if (const ParticleEmitter* emitter = GetEmitter())
    {
        const bool hasParticles = !emitter->GetParticles().empty();
        SetVisible(hasParticles);
        if (hasParticles)
            SetDirty();
    }
    else
        QueueSceneUpdate(false);
    Renderer::UpdateSceneMembership();
}

void ParticleRenderer::UpdateLocalAABB()
{
    const ParticleEmitter* emitter = GetEmitter();
    m_BoundsInWorld = emitter == nullptr;
    m_WorldBounds = AABB();
    if (emitter == nullptr)
    {
        m_LocalAABB = AABB();
        return;
    }
    const EmitterParticleInfo& info = emitter->GetInfo();
    MinMaxAABB box = info.aabb;
    if (m_StretchParticles == kLegacyRenderStretchedTail)
    {
        for (const Particle& p : emitter->GetParticles())
        {
            const float speedSq = SqrMagnitude(p.velocity);
            if (speedSq > 0.00001f)
                box.Encapsulate(p.position - p.velocity * (m_LengthScale * p.size / std::sqrt(speedSq) + m_VelocityScale));
        }
    }
    if (!box.IsValid())
    {
        m_LocalAABB = AABB();
        return;
    }
    const Vector3f margin = Vector3f(1.0f, 1.0f, 1.0f) * (0.70710677f * info.maxParticleSize);
    AABB bounds;
    bounds.FromMinMax(box.m_Min - margin, box.m_Max + margin);
    const Transform* transform = GetTransformPtr();
    if (info.useWorldSpace && transform != nullptr)
    {
        m_BoundsInWorld = true;
        m_WorldBounds = bounds;
        InverseTransformAABBByPositionRotation(bounds, transform->GetPosition(), transform->GetRotation(), m_LocalAABB);
    }
    else
        m_LocalAABB = bounds;
}

void ParticleRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    const Transform* transform = GetTransformPtr();
    if (m_BoundsInWorld)
        m_WorldAABB = m_WorldBounds;
    else if (transform != nullptr)
        TransformAABBByPositionRotation(m_LocalAABB, transform->GetPosition(), transform->GetRotation(), m_WorldAABB);
    else
        m_WorldAABB = m_LocalAABB;
}

void ParticleRenderer::SortByDepth(ParticleArray& particles, const Matrix4x4f& positionMatrix)
{
    const size_t n = particles.size();
    if (n < 2)
        return;
    // A stable sort gives the order of an adjacent-exchange sort, equal depths included.
    std::vector<std::pair<float, size_t> > keys(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float depth = positionMatrix.MultiplyVector3(particles[i].position).z;
        // Depths that do not compare (NaN) go last instead of breaking the order.
        keys[i] = std::make_pair(depth == depth ? depth : HUGE_VALF, i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::pair<float, size_t>& a, const std::pair<float, size_t>& b) { return a.first < b.first; });
    std::vector<Particle> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = particles[keys[i].second];
    std::copy(sorted.begin(), sorted.end(), particles.begin());
}

ParticleSheetFrame ParticleRenderer::FrameOf(const LegacyQuadParameters& p, const Particle& particle)
{
    if (p.frameCount <= 0 || p.frames == nullptr)
        return ParticleSheetFrame{0.0f, 0.0f, 1.0f, 1.0f};
    float t = particle.energy / particle.startEnergy;
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    const float position = p.sheetTotal * (1.0f - t);
    const unsigned index = position > 0.0f && position < 4294967040.0f ? static_cast<unsigned>(position) : 0u;
    return p.frames[index % static_cast<unsigned>(p.frameCount)];
}

void ParticleRenderer::WriteQuads(const LegacyQuadParameters& p, const Particle* particles, size_t count, LegacyParticleVertex* out)
{
    const Matrix4x4f& m = p.positionMatrix;
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const Particle& particle = particles[i];
        const Vector3f P = m.MultiplyPoint3(particle.position);
        Vector3f c[4];
        float depth = P.z;
        const int mode = p.mode;
        if (mode == kLegacyRenderStretched || mode == kLegacyRenderStretchedTail)
        {
            const Vector3f u = particle.velocity - p.cameraVelocity * p.cameraVelocityScale;
            const float lengthSq = SqrMagnitude(u);
            const float k = lengthSq <= 0.00001f ? 0.0f : p.velocityScale + p.lengthScale * particle.size / std::sqrt(lengthSq);
            const Vector3f tail = mode == kLegacyRenderStretched ? particle.position + u * k : particle.position - u * k;
            const Vector3f H = P;
            const Vector3f T = m.MultiplyPoint3(tail);
            depth = T.z;
            const float limit = p.sizeSlope * depth + p.sizeIntercept;
            const float h = std::min(particle.size, limit) * 0.5f;
            Vector3f side;
            if (mode == kLegacyRenderStretched)
            {
                float dx = T.x - H.x, dy = T.y - H.y;
                if (dx * dx + dy * dy < 0.00001f)
                {
                    dx = 1.0f;
                    dy = 0.0f;
                }
                const float length = std::sqrt(dx * dx + dy * dy);
                side = Vector3f(-dy / length, dx / length, 0.0f);
            }
            else
            {
                const Vector3f cross = Cross(T, H);
                side = Normalize2D(cross.x, cross.y);
            }
            c[0] = H + side * h;
            c[1] = T + side * h;
            c[2] = T - side * h;
            c[3] = H - side * h;
        }
        else if (mode == kLegacyRenderHorizontalBillboard || mode == kLegacyRenderVerticalBillboard)
        {
            const Vector3f& U = p.axisU;
            const Vector3f& W = p.axisW;
            const float r = particle.rotation;
            if (r == 0.0f)
                depth = P.z - 0.70710677f * particle.size;
            const float h = std::min(particle.size, p.sizeSlope * depth + p.sizeIntercept) * 0.5f;
            const Vector3f& x = particle.position;
            if (r == 0.0f)
            {
                c[0] = x + (W - U) * h;
                c[1] = x + (U + W) * h;
                c[2] = x + (U - W) * h;
                c[3] = x - (U + W) * h;
            }
            else
            {
                const float cs = std::cos(r), sn = std::sin(r);
                c[0] = x + (U * cs + W * sn) * h;
                c[1] = x + (W * cs - U * sn) * h;
                c[2] = x - (U * cs + W * sn) * h;
                c[3] = x - (W * cs - U * sn) * h;
            }
            for (int k = 0; k < 4; ++k)
                c[k] = m.MultiplyPoint3(c[k]);
        }
        else
        {
            // The limit has no sign test here: a negative limit shrinks the quad through zero.
            const float h = std::min(particle.size, p.sizeSlope * depth + p.sizeIntercept) * 0.5f;
            if (particle.rotation == 0.0f)
            {
                c[0] = Vector3f(P.x - h, P.y + h, P.z);
                c[1] = Vector3f(P.x + h, P.y + h, P.z);
                c[2] = Vector3f(P.x + h, P.y - h, P.z);
                c[3] = Vector3f(P.x - h, P.y - h, P.z);
            }
            else
            {
                const float sn = std::sin(particle.rotation), cs = std::cos(particle.rotation);
                const float d0x = sn - cs, d0y = sn + cs, d1x = sn + cs, d1y = cs - sn;
                c[0] = Vector3f(P.x + h * d0x, P.y + h * d0y, P.z);
                c[1] = Vector3f(P.x + h * d1x, P.y + h * d1y, P.z);
                c[2] = Vector3f(P.x - h * d0x, P.y - h * d0y, P.z);
                c[3] = Vector3f(P.x - h * d1x, P.y - h * d1y, P.z);
            }
        }
        const ParticleSheetFrame f = FrameOf(p, particle);
        SetCorner(out[0], c[0], particle.color, f.u, f.v + f.height);
        SetCorner(out[1], c[1], particle.color, f.u + f.width, f.v + f.height);
        SetCorner(out[2], c[2], particle.color, f.u + f.width, f.v);
        SetCorner(out[3], c[3], particle.color, f.u, f.v);
    }
}

void ParticleRenderer::Render(int /*subsetIndex*/, const VertexInputBindings& bindings)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    ParticleArray& particles = emitter->GetParticles();
    const EmitterParticleInfo& info = emitter->GetInfo();
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    device.GetViewMatrix(view);

    LegacyQuadParameters p;
    p.mode = m_StretchParticles == kLegacyRenderSortedBillboard ? kLegacyRenderBillboard : m_StretchParticles;
    p.lengthScale = m_LengthScale;
    p.velocityScale = m_VelocityScale;
    p.cameraVelocityScale = m_CameraVelocityScale;
    const Transform* transform = GetTransformPtr();
    const bool local = !info.useWorldSpace && transform != nullptr;
    p.positionMatrix = local ? view * transform->GetLocalToWorldMatrixNoScale() : view;

    CameraManager* cameras = GetCameraManagerPtr();
    const Camera* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
    {
        CameraParticleSizeLimit(*camera, m_MaxParticleSize, p.sizeSlope, p.sizeIntercept);
        p.cameraVelocity = local ? transform->InverseTransformDirection(camera->GetVelocity()) : camera->GetVelocity();
        if (m_StretchParticles == kLegacyRenderVerticalBillboard)
        {
            const Transform* cameraTransform = static_cast<const Orvix::Component*>(camera)->GetTransformPtr();
            const Vector3f f = cameraTransform != nullptr ? cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                                          : Vector3f(0.0f, 0.0f, 1.0f);
            const float length = std::sqrt(f.z * f.z + f.x * f.x);
            p.axisU = length > 0.00001f ? Vector3f(f.z / length, 0.0f, -f.x / length) : Vector3f::zero;
            p.axisW = Vector3f(0.0f, 1.0f, 0.0f);
        }
    }
    if (m_StretchParticles == kLegacyRenderHorizontalBillboard)
    {
        p.axisU = Vector3f(1.0f, 0.0f, 0.0f);
        p.axisW = Vector3f(0.0f, 0.0f, 1.0f);
    }
    if (m_StretchParticles == kLegacyRenderSortedBillboard)
        SortByDepth(particles, p.positionMatrix);
    p.frames = m_Frames.empty() ? nullptr : m_Frames.data();
    p.frameCount = static_cast<int>(m_Frames.size());
    p.sheetTotal = static_cast<float>(m_Frames.size()) * m_UVAnimationCycles;

    // The device draws no quads: each is two indexed triangles.
    const size_t n = particles.size();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    if (!vbo.GetChunk(sizeof(LegacyParticleVertex), static_cast<uint32_t>(n * 4), static_cast<uint32_t>(n * 6), kPrimitiveTriangles,
                      &vertices, &indices))
        return;
    WriteQuads(p, particles.data(), n, static_cast<LegacyParticleVertex*>(vertices));
    WriteParticleQuadIndices(indices, n);
    vbo.ReleaseChunk(static_cast<uint32_t>(n * 4), static_cast<uint32_t>(n * 6));
    ChannelLayout layout;
    BuildLegacyVertexLayout(layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const Matrix4x4f identity;
    Matrix4x4f world;
    device.GetWorldMatrix(world);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    if (m_CustomProperties != nullptr)
        device.SetShaderProperties(*m_CustomProperties);
    vbo.DrawChunk(bindings, declaration);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void RegisterClass_ParticleRenderer()
{
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_ParticleRenderer, ClassID_Renderer, "ParticleRenderer", sizeof(ParticleRenderer), &ParticleRendererFactory,
                          false, false);
}
