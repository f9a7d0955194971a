/*
 * Turns stored particles into camera-facing, stretched or flat quads of four vertices each, and
 * supplies the vertex layout, the indices, the draw order and the mesh choice that go with them.
 * ParticleDrawParameters carries the matrices, axes, size limit and normal weights, which have to
 * be set before WriteParticleQuads picks a writer by render mode. All writers share one corner
 * order, left-top, right-top, right-bottom, left-bottom, on which texture coordinates, normals and
 * indices depend. SortParticles reorders storage and render values together, so it belongs before
 * the writing.
 */
#include "Runtime/Particles/ParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// Texture coordinates of one sheet frame: rows count from the top.
struct SheetFrame
{
    float uLeft, uRight, vBottom, vTop;
};

// On a 4 by 2 sheet, frame 5 is row 1, column 1: u runs from 0.25 to 0.5 and v from 0 to 0.5. A
// frame past the last is not wrapped here: frame 8 gets v from -0.5 to 0, which a repeating
// texture shows as the top row.
SheetFrame FrameAt(uint32_t frame, int tilesX, int tilesY)
{
    const uint32_t x = static_cast<uint32_t>(tilesX);
    const uint32_t row = frame / x;
    const uint32_t column = frame - row * x;
    SheetFrame f;
    f.uLeft = static_cast<float>(column) / static_cast<float>(tilesX);
    f.uRight = f.uLeft + 1.0f / static_cast<float>(tilesX);
    f.vBottom = (1.0f - 1.0f / static_cast<float>(tilesY)) - static_cast<float>(row) / static_cast<float>(tilesY);
    f.vTop = f.vBottom + 1.0f / static_cast<float>(tilesY);
    return f;
}

// Without a sheet: colour, the whole texture, and no next frame to blend
// towards (the tangent repeats the corner's own coordinates).
struct PlainCorner
{
    float uv[2];
    float tangent[4];
};
const PlainCorner kPlainCorners[4] = {{{0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
                                      {{1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 0.0f}},
                                      {{1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
                                      {{0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}};
// The corners are copied as raw bytes over the tail of the vertex. This checks only the size, so
// the order of uv and tangent must be kept equal in both structs by hand.
static_assert(sizeof(PlainCorner) == sizeof(ParticleVertex) - offsetof(ParticleVertex, uv), "the vertex ends with uv and tangent");

inline void WritePlainCorners(ColorRGBA32 color, ParticleVertex* v)
{
    v[0].color = color;
    v[1].color = color;
    v[2].color = color;
    v[3].color = color;
    for (int k = 0; k < 4; ++k)
        std::memcpy(reinterpret_cast<uint8_t*>(&v[k]) + offsetof(ParticleVertex, uv), &kPlainCorners[k], sizeof(PlainCorner));
}

// Colour, texture coordinates and tangents of particle i's four corners
// (v0 left-top, v1 right-top, v2 right-bottom, v3 left-bottom).
void WriteCornerAttributes(const ParticleDrawParameters& p, const ParticleRenderValues& values, size_t i, ParticleVertex* v)
{
    const ColorRGBA32 color = values.colors[i];
    if (!p.hasSheet)
    {
        WritePlainCorners(color, v);
        return;
    }
    // On a 4 by 2 sheet, a position of 0.7 gives t = 5.6: frame 5 is current, frame 6 is next and
    // the blend is 0.6.
    const float t = static_cast<float>(p.tilesX * p.tilesY) * values.sheetPositions[i];
    // Converting a negative or NaN float to unsigned is undefined, so such values take frame 0.
    const uint32_t frame = t > 0.0f ? static_cast<uint32_t>(t) : 0u;
    const SheetFrame current = FrameAt(frame, p.tilesX, p.tilesY);
    const SheetFrame next = FrameAt(frame + 1, p.tilesX, p.tilesY);
    const float blend = t - static_cast<float>(frame);
    const float cu[4] = {current.uLeft, current.uRight, current.uRight, current.uLeft};
    const float cv[4] = {current.vTop, current.vTop, current.vBottom, current.vBottom};
    const float nu[4] = {next.uLeft, next.uRight, next.uRight, next.uLeft};
    const float nv[4] = {next.vTop, next.vTop, next.vBottom, next.vBottom};
    for (int k = 0; k < 4; ++k)
    {
        v[k].color = color;
        v[k].uv[0] = cu[k];
        v[k].uv[1] = cv[k];
        // The tangent holds no direction here: it carries the next frame's coordinates and the
        // blend weight, so that a shader can mix two frames.
        v[k].tangent[0] = nu[k];
        v[k].tangent[1] = nv[k];
        v[k].tangent[2] = blend;
        v[k].tangent[3] = 0.0f;
    }
}

// View-space centre and the clamped half size of particle i.
void CentreAndHalfSize(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t i,
                       Vector3f& centre, float& half)
{
    centre = p.positionMatrix.MultiplyPoint3(storage.position[i]);
    float size = values.sizes[i];
    // The largest allowed size grows linearly with depth. With a slope of -0.5 and an intercept of
    // 0, a centre at z = -10 may be 5 wide, so a size of 8 gives a half size of 2.5. A negative
    // limit means no limit, which is also what positive z gives with that slope.
    const float limit = p.sizeSlope * centre.z + p.sizeIntercept;
    if (limit >= 0.0f && limit < size)
        size = limit;
    half = size * 0.5f;
}

// The normals of corners 0 to 3, whose directions are a, b, -a, -b:
// opposite corners bend by opposite amounts.
inline void WriteBentNormals(const ParticleDrawParameters& p, const Vector3f& a, const Vector3f& b, ParticleVertex* out)
{
    const Vector3f bendA = p.normalMatrix.MultiplyVector3(a) * p.cornerWeight;
    const Vector3f bendB = p.normalMatrix.MultiplyVector3(b) * p.cornerWeight;
    out[0].normal = p.normalBase + bendA;
    out[1].normal = p.normalBase + bendB;
    out[2].normal = p.normalBase - bendA;
    out[3].normal = p.normalBase - bendB;
}

void WriteBillboards(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t first,
                     size_t end, ParticleVertex* out)
{
    // Held in locals: the colour bytes stored into the vertices may alias
    // anything, which would reload every parameter per particle.
    const Matrix4x4f m = p.positionMatrix;
    const Matrix4x4f n = p.normalMatrix;
    const Vector3f base = p.normalBase;
    const float weight = p.cornerWeight;
    const float slope = p.sizeSlope;
    const float intercept = p.sizeIntercept;
    const bool sheet = p.hasSheet;
    const Vector3f* positions = storage.position.data();
    const float* rotations = storage.rotation.data();
    const float* sizes = values.sizes.data();
    const ColorRGBA32* colors = values.colors.data();
    // Sines and cosines a block ahead: the library call would otherwise
    // spill every value held in registers once per particle.
    const size_t kBlock = 128;
    // One block of scratch values on the stack, indexed from blockStart. The last block may be
    // shorter, and out runs on across blocks.
    float sines[kBlock];
    float cosines[kBlock];
    for (size_t blockStart = first; blockStart < end; blockStart += kBlock)
    {
        const size_t blockEnd = std::min(end, blockStart + kBlock);
        for (size_t i = blockStart; i < blockEnd; ++i)
        {
            sines[i - blockStart] = std::sin(rotations[i]);
            cosines[i - blockStart] = std::cos(rotations[i]);
        }
        for (size_t i = blockStart; i < blockEnd; ++i, out += 4)
        {
            const Vector3f c = m.MultiplyPoint3(positions[i]);
            float size = sizes[i];
            // The same limit as in CentreAndHalfSize, repeated here with the local copies. A
            // change to one has to be made in the other, or render modes would clamp differently.
            const float limit = slope * c.z + intercept;
            if (limit >= 0.0f && limit < size)
                size = limit;
            const float h = size * 0.5f;
            const float sn = sines[i - blockStart];
            const float cs = cosines[i - blockStart];
            // Directions from the centre to corners 0 and 1; corners 2 and 3 are their opposites.
            // At rotation 0 they are (-1, 1) and (1, 1), and at a quarter turn corner 0 moves to
            // (1, 1), so positive rotation is clockwise in the view plane. Their length is the
            // square root of 2, so h gives a square with sides equal to the particle's size.
            const Vector3f d0(sn - cs, sn + cs, 0.0f);
            const Vector3f d1(sn + cs, cs - sn, 0.0f);
            out[0].position = Vector3f(c.x + h * d0.x, c.y + h * d0.y, c.z);
            out[1].position = Vector3f(c.x + h * d1.x, c.y + h * d1.y, c.z);
            out[2].position = Vector3f(c.x - h * d0.x, c.y - h * d0.y, c.z);
            out[3].position = Vector3f(c.x - h * d1.x, c.y - h * d1.y, c.z);
            // Opposite corners bend by opposite amounts; the directions lie
            // in the view's xy plane, so the normal matrix's z column drops out.
            const Vector3f bend0 = Vector3f(n[0] * d0.x + n[4] * d0.y, n[1] * d0.x + n[5] * d0.y, n[2] * d0.x + n[6] * d0.y) * weight;
            const Vector3f bend1 = Vector3f(n[0] * d1.x + n[4] * d1.y, n[1] * d1.x + n[5] * d1.y, n[2] * d1.x + n[6] * d1.y) * weight;
            out[0].normal = base + bend0;
            out[1].normal = base + bend1;
            out[2].normal = base - bend0;
            out[3].normal = base - bend1;
            if (sheet)
                WriteCornerAttributes(p, values, i, out);
            else
                WritePlainCorners(colors[i], out);
        }
    }
}

void WriteStretched(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t first,
                    size_t end, ParticleVertex* out)
{
    for (size_t i = first; i < end; ++i, out += 4)
    {
        Vector3f c;
        float h;
        CentreAndHalfSize(p, storage, values, i, c, h);
        // Velocity relative to the camera. The camera's part is subtracted after the matrix is
        // applied, so cameraVelocity must already be in view space.
        const Vector3f u = p.positionMatrix.MultiplyVector3(storage.velocity[i] + storage.animatedVelocity[i]) -
                           p.cameraVelocity * p.cameraVelocityScale;
        const float speedSqr = SqrMagnitude(u);
        Vector3f tail = c;
        Vector3f d(1.0f, 0.0f, 0.0f);
        // A particle with almost no relative speed has no direction to stretch in. Its tail stays
        // on the centre and the quad has no area, which also avoids the division by speed below.
        if (speedSqr > 0.00001f)
        {
            const float speed = std::sqrt(speedSqr);
            // The streak's length is speed times velocityScale plus size times lengthScale. Speed
            // 4, velocityScale 0.5, lengthScale 2 and size 1 give 2 + 2 = 4. The length uses the
            // unclamped size; the limit affects only the width.
            tail = c - u * (p.velocityScale + p.lengthScale * values.sizes[i] / speed);
            // The eye is the view-space origin, so this cross product is perpendicular to both the
            // streak and the line of sight, and the quad's width turns towards the camera. A
            // streak pointing straight at the eye gives zero, and the quad then collapses to a
            // line.
            const Vector3f across = Cross(tail, c);
            d = Vector3f(across.x, across.y, 0.0f);
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            if (length > 0.0f)
                d = d / length;
        }
        // Corners 0 and 3 sit at the particle and 1 and 2 at the tail, so the texture's u axis
        // runs along the streak from head to tail.
        out[0].position = c + d * h;
        out[1].position = tail + d * h;
        out[2].position = tail - d * h;
        out[3].position = c - d * h;
        const Vector3f bend = p.normalMatrix.MultiplyVector3(d) * p.cornerWeight;
        out[0].normal = out[1].normal = p.normalBase + bend;
        out[2].normal = out[3].normal = p.normalBase - bend;
        WriteCornerAttributes(p, values, i, out);
    }
}

void WriteFlat(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t first, size_t end,
               ParticleVertex* out)
{
    for (size_t i = first; i < end; ++i, out += 4)
    {
        Vector3f c;
        float h;
        CentreAndHalfSize(p, storage, values, i, c, h);
        // The eighth turn added to the rotation points the directions at the corners, so at
        // rotation 0 the quad's sides lie along the two axes.
        const float phi = storage.rotation[i] + 0.7853982f;
        const float cs = std::cos(phi);
        const float sn = std::sin(phi);
        // The two directions are a quarter turn apart and, for unit axes, of length 1. Here h is
        // thus the distance from centre to corner, unlike in WriteBillboards, where it is half a
        // side.
        const Vector3f d2 = p.axisA * cs + p.axisB * sn;
        const Vector3f d1 = p.axisB * cs - p.axisA * sn;
        out[0].position = c + d2 * h;
        out[1].position = c + d1 * h;
        out[2].position = c - d2 * h;
        out[3].position = c - d1 * h;
        WriteBentNormals(p, d2, d1, out);
        WriteCornerAttributes(p, values, i, out);
    }
}

// Vectors too short to give a reliable direction, and those with NaN, return zero instead of being
// divided by a tiny length.
Vector3f NormalizeAbove(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

// The key as a 32-bit integer truncated towards zero; out-of-range values saturate.
int32_t SortKey(float value)
{
    // Converting an out-of-range float to an integer is undefined, so the limits are tested first,
    // using float values that fit in 32 bits. NaN fails the first test and gets key 0.
    if (!(value > -2147483520.0f))
        return value != value ? 0 : INT32_MIN;
    if (!(value < 2147483520.0f))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}
}

// A slope of 0 with an intercept of -1 makes the limit -1 for any depth, so sizes are not limited
// until other values are set.
ParticleDrawParameters::ParticleDrawParameters()
    : renderMode(kParticleRenderBillboard), cameraVelocity(Vector3f::zero), sizeSlope(0.0f), sizeIntercept(-1.0f), tilesX(1), tilesY(1),
      hasSheet(false), cornerWeight(0.0f), normalBase(Vector3f::zero), axisA(-1.0f, 0.0f, 0.0f), axisB(0.0f, 0.0f, 1.0f),
      velocityScale(0.0f), lengthScale(0.0f), cameraVelocityScale(0.0f)
{
}

// Uses renderMode and normalMatrix, so both must be set first, and a change to either calls for a
// new setup.
void ParticleDrawParameters::SetupAxesAndNormals(const Matrix4x4f& view, float normalDirection)
{
    Vector3f a1(-1.0f, 0.0f, 0.0f);
    Vector3f a2(0.0f, 0.0f, 1.0f);
    if (renderMode == kParticleRenderVerticalBillboard)
    {
        // Upright quads keep the vertical axis and turn only about it, following the horizontal
        // part of this vector. If it has no x or z part, NormalizeAbove returns zero and the quads
        // have no width.
        const Vector3f c = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        a1 = NormalizeAbove(Vector3f(c.z, 0.0f, -c.x));
        a2 = Vector3f(0.0f, 1.0f, 0.0f);
    }
    axisA = view.MultiplyVector3(a1);
    axisB = view.MultiplyVector3(a2);

    // normalDirection sweeps a quarter turn between two kinds of normal. At 0 the sine is 0 and
    // normals point outwards along the corner directions; at 1 the cosine is practically 0 and all
    // corners share the facing normal.
    const float theta = normalDirection * 90.0f * 0.017453292f;
    // Billboard corner directions have the length of the square root of 2 and the other modes use
    // unit ones, so this factor gives the bend the same strength in each.
    const float f = renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f;
    cornerWeight = f * std::cos(theta);
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (renderMode == kParticleRenderHorizontalBillboard || renderMode == kParticleRenderVerticalBillboard)
        facing = view.MultiplyVector3(NormalizeAbove(Cross(axisA, axisB)));
    normalBase = normalMatrix.MultiplyVector3(facing) * std::sin(theta);
}

void BuildParticleVertexLayout(ChannelLayout& layout)
{
    // Channels not set below stay zeroed, so the clearing must come first.
    std::memset(&layout, 0, sizeof(layout));
    // The second number is the byte offset within ParticleVertex and must follow that struct. The
    // channels are packed without gaps: 12 + 12 + 4 + 8 + 16 bytes make a vertex of 52.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTangent] = ChannelInfo{0, 36, kChannelFormatFloat, 4};
}

// Gives the limit as a share of the view's width. A perspective camera whose far distance is not
// positive leaves slope and intercept at the caller's values, so they must be set beforehand.
void CameraParticleSizeLimit(const Camera& camera, float maxParticleSize, float& slope, float& intercept)
{
    const float far = camera.GetFar();
    if (camera.GetOrthographic())
    {
        slope = 0.0f;
        // The view is equally wide at all depths. A half height of 5, an aspect of 2 and a share
        // of 0.5 allow a size of 10.
        intercept = 2.0f * camera.GetOrthographicSize() * camera.GetAspect() * maxParticleSize;
    }
    else if (far > 0.0f)
    {
        const float width = 2.0f * far * std::tan(camera.GetFov() * 0.5f * 0.017453292f) * camera.GetAspect();
        // The slope is negative because visible points have negative view z. With a 90 degree
        // field of view, aspect 1, far 100 and a share of 0.5, the width at far is 200 and the
        // slope -1. At z = -10 the limit is 10, half of the 20 units visible there.
        slope = -(width * maxParticleSize) / far;
        intercept = 0.0f;
    }
}

// Particle first goes to out[0], not to four times its index, and out needs room for four vertices
// for each particle in the range. Modes without quads write nothing.
void WriteParticleQuads(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t first,
                        size_t end, ParticleVertex* out)
{
    switch (p.renderMode)
    {
    case kParticleRenderBillboard:
        WriteBillboards(p, storage, values, first, end, out);
        break;
    case kParticleRenderStretched:
        WriteStretched(p, storage, values, first, end, out);
        break;
    case kParticleRenderHorizontalBillboard:
    case kParticleRenderVerticalBillboard:
        WriteFlat(p, storage, values, first, end, out);
        break;
    default:
        break;
    }
}

void WriteParticleQuadIndices(uint16_t* out, size_t quadCount)
{
    for (size_t q = 0; q < quadCount; ++q, out += 6)
    {
        // Sixteen-bit indices reach 65536 vertices, so quadCount may be at most 16384; the quad
        // after that would wrap back to vertex 0. The two triangles of a quad share the diagonal
        // from corner 0 to corner 2.
        const uint16_t base = static_cast<uint16_t>(q * 4);
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = base;
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 3);
    }
}

void SortParticles(int sortMode, const Matrix4x4f& sortMatrix, ParticleStorage& storage, ParticleRenderValues* values)
{
    if (sortMode < kParticleSortDistance || sortMode > kParticleSortOldestFirst)
        return;
    const size_t count = storage.array_size();
    struct Pair
    {
        uint32_t index;
        int32_t key;
    };
    std::vector<Pair> pairs(count);
    // The third row of the column-major matrix, which yields depth. The translation is left out
    // because it shifts all keys equally and cannot change the order.
    const Vector3f depthRow(sortMatrix[2], sortMatrix[6], sortMatrix[10]);
    for (size_t i = 0; i < count; ++i)
    {
        float key;
        const float age = storage.startLifetime[i] - storage.lifetime[i];
        if (sortMode == kParticleSortDistance)
            key = 40000.0f * Dot(depthRow, storage.position[i]);
        else if (sortMode == kParticleSortYoungestFirst)
            key = 40000.0f * age;
        else
            key = -40000.0f * age;
        pairs[i].index = static_cast<uint32_t>(i);
        pairs[i].key = SortKey(key);
    }
    // Integer keys give a consistent order even when a position is NaN. The sort is not stable, so
    // particles with equal keys may come out in any order.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    // pairs[k].index is the particle that goes to slot k; walk each cycle of
    // that permutation with swaps, marking placed slots.
    std::vector<uint32_t> target(count);
    // Inverts the sorted list: target[i] is the slot where the particle now in slot i belongs.
    for (size_t k = 0; k < count; ++k)
        target[pairs[k].index] = static_cast<uint32_t>(k);
    for (size_t i = 0; i < count; ++i)
    {
        // Each swap puts one particle into its final slot, so there are fewer swaps than
        // particles. For the sorted indices 2, 0, 1 the targets are 1, 2, 0; swapping slots 0 and
        // 1 and then 0 and 2 finishes the cycle. The render values must make the same swaps, or
        // colours and sizes would end up on other particles.
        while (target[i] != i)
        {
            const size_t j = target[i];
            storage.element_swap(i, j);
            if (values != nullptr)
                values->Swap(i, j);
            std::swap(target[i], target[j]);
        }
    }
}

// The choice depends only on the seed and the mesh count, so a particle keeps its mesh from frame
// to frame. With no meshes the result is 0 too, so it does not show that a mesh exists.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    // The first float draw of a generator seeded with seed + 0xBC524E5F.
    const uint32_t x = randomSeed + 0xBC524E5Fu;
    const uint32_t w = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = (w ^ (w >> 19) ^ t ^ (t >> 8)) & 0x7FFFFFu;
    float scale;
    const uint32_t scaleBits = 0x34000001u;
    // The scale is copied from its bits to keep the exact float, which is just above 2 to the
    // power -23. The largest 23-bit draw therefore rounds to exactly 1.
    std::memcpy(&scale, &scaleBits, sizeof(scale));
    const float value = static_cast<float>(r) * scale;
    const float n = static_cast<float>(meshCount);
    for (int k = 0; k < meshCount; ++k)
    {
        // Splits 0 to 1 into equal shares with both ends included, so that a value of 1 still
        // finds the last mesh. With 4 meshes, 0.6 gives index 2, and 0.5, on a border, goes to the
        // lower index 1.
        if (static_cast<float>(k) / n <= value && value <= static_cast<float>(k + 1) / n)
            return k;
    }
    return meshCount - 1;
}
