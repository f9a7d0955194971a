#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// The device's immediate-mode state (the script class GL): vertices are
// collected straight into mapped memory, 768 at a time.

// One immediate vertex: position, normal, colour and four texture
// coordinates, all floats. 88 bytes.
struct ImmediateVertexData
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88, "an immediate vertex is 88 bytes");

enum
{
    kImmediateMaxVertices = 768,
    kImmediateVertexBufferBytes = kImmediateMaxVertices * 88, // 67584
    kImmediateQuadIndexCount = kImmediateMaxVertices / 4 * 6  // 1152
};

class ImmediateModeState
{
public:
    ImmediateModeState();

    // Every channel in stream 0 as floats: position at 0, normal at 12,
    // colour at 24, texture coordinates 0-3 at 40, 52, 64 and 76.
    static void GetVertexLayout(ChannelLayout& out);
    // Position to input 0, normal to 2, colour to 1, coordinates 0-3 to 4-7.
    static void GetDefaultBindings(VertexInputBindings& out);
    void ResetCurrentVertex();

    VertexInputBindings bindings;         // of the primitive being collected
    VertexInputBindings defaultBindings;
    VertexDeclaration* declaration;       // of the immediate layout; made once
    VertexBuffer* vertexBuffer;           // 768 vertices; made on first use
    IndexBuffer* quadIndexBuffer;         // static; made on first use
    uint8_t* write;                       // null outside Begin/End
    ImmediateVertexData current;
    ImmediateVertexData saved;                // the 767th vertex of a strip
    int type;                             // GfxPrimitiveType
    uint32_t count;                       // vertices since the last flush
    bool useDynamicVBO;
};
