// Immediate mode of the base device: vertices straight into mapped memory,
// 768 at a time, triangle strips continued across blocks.

#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Immediate/ImmediateMode.h"

// Creates no device objects: the declaration and buffers stay null until the device first needs
// them. A null write pointer means that no primitive is being collected.
ImmediateModeState::ImmediateModeState()
    : declaration(nullptr), vertexBuffer(nullptr), quadIndexBuffer(nullptr), write(nullptr), type(kPrimitiveTriangles),
      count(0), useDynamicVBO(false)
{
    GetDefaultBindings(defaultBindings);
    bindings = defaultBindings;
    ResetCurrentVertex();
    memset(&saved, 0, sizeof(saved));
}

// The offsets repeat the field positions of ImmediateVertexData, so a change to that struct must
// be made here as well. For example, the first texture coordinate follows the four colour floats
// at 24 + 16 = 40. The last channel has no components.
void ImmediateModeState::GetVertexLayout(ChannelLayout& out)
{
    memset(&out, 0, sizeof(out));
    const uint8_t offsets[kShaderChannelCount] = {0, 12, 24, 40, 52, 64, 76, 0};
    const uint8_t dimensions[kShaderChannelCount] = {3, 3, 4, 3, 3, 3, 3, 0};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        out.channels[channel].stream = 0;
        out.channels[channel].offset = offsets[channel];
        out.channels[channel].format = kChannelFormatFloat;
        out.channels[channel].dimension = dimensions[channel];
    }
}

void ImmediateModeState::GetDefaultBindings(VertexInputBindings& out)
{
    out.Reset();
    out.Bind(kShaderChannelVertex, kVertexInputVertex);
    out.Bind(kShaderChannelNormal, kVertexInputNormal);
    out.Bind(kShaderChannelColor, kVertexInputColor);
    for (int unit = 0; unit < 4; ++unit)
        out.Bind(kShaderChannelTexCoord0 + unit, kVertexInputTexCoord0 + unit);
}

// Everything becomes zero except the colour, so vertices are opaque white until ImmediateColor is
// called.
void ImmediateModeState::ResetCurrentVertex()
{
    memset(&current, 0, sizeof(current));
    for (int i = 0; i < 4; ++i)
        current.color[i] = 1.0f;
}

namespace
{
// Incomplete primitives are dropped: 7 vertices make 2 triangles. The strip cases can go negative,
// as one vertex of a triangle strip gives -1, so callers must test for more than zero and not for
// nonzero.
int ImmediatePrimitiveCount(int type, uint32_t count)
{
    const int n = static_cast<int>(count);
    int primitives = 0;
    switch (type)
    {
        case kPrimitiveTriangles: primitives = n / 3; break;
        case kPrimitiveTriangleStrip: primitives = n - 2; break;
        case kPrimitiveQuads: primitives = n / 4; break;
        case kPrimitiveLines: primitives = n / 2; break;
        case kPrimitiveLineStrip: primitives = n - 1; break;
        case kPrimitivePoints: primitives = n; break;
        default: primitives = 0; break;
    }
    return primitives;
}
}

// Called at each Begin but creates only what is still null, so a failed creation is tried again at
// the next one. The declaration is needed in both modes, the own vertex buffer only without the
// dynamic VBO.
void GfxDevice::EnsureImmediateBuffers()
{
    ImmediateModeState& state = *m_Immediate;
    if (state.declaration == nullptr)
    {
        ChannelLayout layout;
        ImmediateModeState::GetVertexLayout(layout);
        state.declaration = GetVertexDeclaration(layout);
    }
    if (state.useDynamicVBO || state.vertexBuffer != nullptr)
        return;
    state.vertexBuffer = CreateVertexBuffer();
    if (state.vertexBuffer != nullptr)
        UpdateVertexBuffer(state.vertexBuffer, kGfxBufferUsageDynamic, 1, kImmediateVertexBufferBytes, nullptr, 0);
}

bool GfxDevice::OpenImmediateWriteArea()
{
    ImmediateModeState& state = *m_Immediate;
    void* memory = nullptr;
    if (state.useDynamicVBO)
    {
        // The final vertex count is not known yet, so room for a full block is requested;
        // FlushImmediate reports how many vertices were really written.
        if (!AcquireDynamicVBO().GetChunk(sizeof(ImmediateVertexData), kImmediateMaxVertices, 0, state.type, &memory, nullptr))
            memory = nullptr;
    }
    else if (state.vertexBuffer != nullptr)
        memory = BeginVertexBufferWrite(state.vertexBuffer, 0, 0);
    state.write = static_cast<uint8_t*>(memory);
    state.count = 0;
    return state.write != nullptr;
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const VertexInputBindings* bindings)
{
    ImmediateModeState& state = *m_Immediate;
    // A Begin inside an open primitive is ignored together with its type and bindings; the
    // vertices that follow join the open primitive.
    if (state.write != nullptr)
        return;
    EnsureImmediateBuffers();
    state.bindings = bindings != nullptr ? *bindings : state.defaultBindings;
    // Must be set before the write area is opened, which passes the type on to the dynamic VBO.
    state.type = type;
    // Without a write area the vertices are dropped and ImmediateEnd draws nothing.
    (void)OpenImmediateWriteArea();
    // Attributes set before Begin are lost here, so normal, colour and texture coordinates must be
    // set after it.
    state.ResetCurrentVertex();
}

// Like the colour and texture coordinate calls, this changes only the current vertex.
// ImmediateVertex copies the whole of it, so a value stays in force for all later vertices until
// it is set again or the next Begin resets it.
void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    float* normal = m_Immediate->current.normal;
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    float* color = m_Immediate->current.color;
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // Guards the four-entry coordinate array; other units are ignored.
    if (unit < 0 || unit > 3)
        return;
    float* coord = m_Immediate->current.texCoords[unit];
    coord[0] = x;
    coord[1] = y;
    coord[2] = z;
}

// Completes the current vertex with a position and appends it to the mapped block. The vertex that
// fills the block also triggers the draw, so there is room for the next one whenever the write
// pointer is set.
void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeState& state = *m_Immediate;
    if (state.write == nullptr)
        return;
    state.current.position[0] = x;
    state.current.position[1] = y;
    state.current.position[2] = z;
    memcpy(state.write + state.count * sizeof(ImmediateVertexData), &state.current, sizeof(ImmediateVertexData));
    ++state.count;
    // The count already includes this vertex, so this keeps the 767th. The 768th needs no copy,
    // since it is still in the current vertex when the block is flushed.
    if (state.count == kImmediateMaxVertices - 1 && state.type == kPrimitiveTriangleStrip)
        state.saved = state.current;
    if (state.count < kImmediateMaxVertices)
        return;

    // A full block: draw it and go on in a new one; a strip restarts from its
    // last two vertices so that no triangle is lost.
    FlushImmediate();
    // The flush has cleared the write pointer, so if no new block can be opened the remaining
    // vertices are dropped until the next Begin.
    if (!OpenImmediateWriteArea())
        return;
    // A full block draws 766 triangles, and the first new vertex after the two copies makes the
    // next one. The restart falls on an even vertex index, 766, so the alternating winding of the
    // strip is kept. Lists of lines, triangles and quads need no copies, because 768 divides by 2,
    // 3 and 4.
    if (state.type == kPrimitiveTriangleStrip)
    {
        memcpy(state.write, &state.saved, sizeof(ImmediateVertexData));
        memcpy(state.write + sizeof(ImmediateVertexData), &state.current, sizeof(ImmediateVertexData));
        state.count = 2;
    }
}

// Does nothing when no block is open. If a strip has just been carried into a new block, the two
// copied vertices alone make no triangle and nothing more is drawn.
void GfxDevice::ImmediateEnd()
{
    FlushImmediate();
}

// Closes the open block and draws it, both at the end of a primitive and when a block fills up.
// The memory is given back before the draw, and also when there is too little to draw, so each
// opened block is closed exactly once.
void GfxDevice::FlushImmediate()
{
    ImmediateModeState& state = *m_Immediate;
    if (state.write == nullptr)
        return;
    const int primitives = ImmediatePrimitiveCount(state.type, state.count);
    if (state.useDynamicVBO)
    {
        DynamicVBO& vbo = AcquireDynamicVBO();
        vbo.ReleaseChunk(state.count, 0);
        if (primitives > 0)
            vbo.DrawChunk(state.bindings, state.declaration);
    }
    else
    {
        // Passes the bytes really written, not the size of the block: 100 vertices are 8800 bytes.
        EndVertexBufferWrite(state.vertexBuffer, size_t(state.count) * sizeof(ImmediateVertexData));
        if (primitives > 0)
        {
            VertexStreamSource stream = {state.vertexBuffer, sizeof(ImmediateVertexData)};
            if (state.type == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
            {
                // Built once for the largest block of 192 quads and reused for smaller ones, which
                // read only its beginning. The highest index is 767, so 16 bits are enough.
                if (state.quadIndexBuffer == nullptr)
                {
                    uint16_t indices[kImmediateQuadIndexCount];
                    for (int q = 0; q < kImmediateMaxVertices / 4; ++q)
                    {
                        const uint16_t base = static_cast<uint16_t>(4 * q);
                        uint16_t* out = indices + 6 * q;
                        out[0] = base + 1;
                        out[1] = base + 2;
                        // Each quad is split along the diagonal from its first to its third
                        // corner, and both triangles keep the quad's winding. Quad 1 gives 5, 6, 4
                        // and 6, 7, 4.
                        out[2] = base;
                        out[3] = base + 2;
                        out[4] = base + 3;
                        out[5] = base;
                    }
                    state.quadIndexBuffer = CreateIndexBuffer();
                    if (state.quadIndexBuffer != nullptr)
                        UpdateIndexBuffer(state.quadIndexBuffer, kGfxBufferUsageStatic, 1, sizeof(indices), indices, 0);
                }
                // If the index buffer could not be made the quads are skipped, and the next flush
                // with quads tries again.
                if (state.quadIndexBuffer != nullptr)
                {
                    // The division comes first so that only whole quads are drawn: 10 vertices
                    // give 10 / 4 * 6 = 12 indices, and the last two vertices are not referenced.
                    DrawBuffersRange range = {kPrimitiveTriangles, 0, state.count / 4 * 6, 0, 0, state.count};
                    DrawBuffers(state.quadIndexBuffer, &stream, 1, &range, 1, state.declaration, state.bindings);
                }
            }
            else
            {
                DrawBuffersRange range = {state.type, 0, 0, 0, 0, state.count};
                DrawBuffers(nullptr, &stream, 1, &range, 1, state.declaration, state.bindings);
            }
        }
    }
    // Marks the block as closed; ImmediateVertex now drops vertices until a new write area is
    // opened.
    state.write = nullptr;
    state.count = 0;
}

// --- Built-in shapes ----------------------------------------------------------------------------

namespace
{
// The corners are signs, so s is half the edge: the cube reaches from x - s to x + s, and likewise
// in y and z.
void EmitCubeFace(GfxDevice& device, const float (*corners)[3], float x, float y, float z, float s)
{
    for (int i = 0; i < 4; ++i)
        device.ImmediateVertex(x + corners[i][0] * s, y + corners[i][1] * s, z + corners[i][2] * s);
}

// Corners of each face as signs of (x, y, z), in face order and winding.
const float kCubeFaces[6][4][3] = {
    {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // z - s
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // z + s
    {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},  // x - s
    {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // x + s
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // y - s
    {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}};     // y + s

struct DodecahedronCorner
{
    float x, y, z;
};

// The 20 corners: rings A (+0.795, radius 0.607) and B (+0.188, radius 0.982)
// at azimuths 0, 72, ... degrees, rings C (-0.188, 0.982) and D (-0.795,
// 0.607) turned by 36 degrees; all times the corner distance.
void MakeDodecahedronCorners(float distance, DodecahedronCorner out[20])
{
    const float heights[4] = {0.795f, 0.188f, -0.188f, -0.795f};
    const float radii[4] = {0.607f, 0.982f, 0.982f, 0.607f};
    const float turns[4] = {0.0f, 0.0f, 36.0f, 36.0f};
    // The rings fill the array in order: A is 0-4, B 5-9, C 10-14 and D 15-19. The face lists in
    // ImmediateShape rely on this numbering.
    for (int ring = 0; ring < 4; ++ring)
    {
        for (int k = 0; k < 5; ++k)
        {
            // The turn of 36 degrees puts the corners of the lower two rings halfway between those
            // of the upper two: corner 11, in ring C with k = 1, lies at 36 + 72 = 108 degrees.
            const float azimuth = (turns[ring] + 72.0f * k) * 3.14159265358979f / 180.0f;
            DodecahedronCorner& corner = out[ring * 5 + k];
            corner.x = std::cos(azimuth) * radii[ring] * distance;
            corner.y = heights[ring] * distance;
            corner.z = std::sin(azimuth) * radii[ring] * distance;
        }
    }
}

// The five indices must run around the face in order, since the fan joins corners 0-1-2, 0-2-3 and
// 0-3-4. That makes 9 vertices a face.
void EmitPentagon(GfxDevice& device, const DodecahedronCorner* corners, const int (&face)[5], float x, float y, float z)
{
    // Three triangles fanned from the first corner.
    for (int t = 0; t < 3; ++t)
    {
        const int indices[3] = {face[0], face[t + 1], face[t + 2]};
        for (int i = 0; i < 3; ++i)
        {
            const DodecahedronCorner& c = corners[indices[i]];
            device.ImmediateVertex(x + c.x, y + c.y, z + c.z);
        }
    }
}
}

// Draws a whole shape with its own Begin and End, so it must not be called while a primitive is
// open: its vertices would join that primitive and its End would close it. Begin also resets the
// colour, so the shape is white whatever was set before. The scale is the distance from the centre
// to a face for both kinds.
void GfxDevice::ImmediateShape(float x, float y, float z, float scale, int kind)
{
    if (kind == 0)
    {
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (int face = 0; face < 6; ++face)
            EmitCubeFace(*this, kCubeFaces[face], x, y, z, scale);
        ImmediateEnd();
        return;
    }
    if (kind == 1)
    {
        // A dodecahedron whose faces touch the sphere.
        DodecahedronCorner corners[20];
        // The factor is the ratio of corner distance to face distance in a regular dodecahedron.
        // With a scale of 1 the top ring lies at 0.795 * 1.258 = 1.0, so the top face is one unit
        // from the centre.
        MakeDodecahedronCorners(scale * 1.258408f, corners);
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // The two caps face opposite ways, so one ring is listed backwards and the other forwards
        // to give both the same winding seen from outside.
        const int top[5] = {4, 3, 2, 1, 0};
        const int bottom[5] = {15, 16, 17, 18, 19};
        EmitPentagon(*this, corners, top, x, y, z);
        EmitPentagon(*this, corners, bottom, x, y, z);
        for (int k = 0; k < 5; ++k)
        {
            // The remainder closes the ring: for k = 4, next is 0 and the upper face is 4, 0, 5,
            // 14, 9. Each step adds one face touching the top cap and one touching the bottom, ten
            // in all beside the two caps.
            const int next = (k + 1) % 5;
            const int upper[5] = {k, next, 5 + next, 10 + k, 5 + k};
            const int lower[5] = {10 + k, 5 + next, 10 + next, 15 + next, 15 + k};
            EmitPentagon(*this, corners, upper, x, y, z);
            EmitPentagon(*this, corners, lower, x, y, z);
        }
        ImmediateEnd();
        return;
    }
    // No primitive has been opened on this path, so an unknown kind only logs the error.
    ErrorString("Unknown ImmediateShape");
}
