#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"

struct MinMaxAABB;
struct Vector3f;

// Widths and colours of a line (the serialized part of its parameters).
struct LineParameters
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    ColorRGBA32 m_StartColor; // white after reset, zero before
    ColorRGBA32 m_EndColor;

    static const char* GetTypeString() { return "LineParameters"; }
    // Colours are written as "ColorRGBA" holding one "rgba" word.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(m_StartColor, "m_StartColor");
        transfer.Transfer(m_EndColor, "m_EndColor");
    }
};

// The working record of BuildLineStrip: the parameters plus where the strip
// goes and the camera it faces.
struct LineStripRecord : LineParameters
{
    uint8_t* outVertices = nullptr;           // 2n vertices of kLineStripVertexStride bytes
    MinMaxAABB* bounds = nullptr;             // grown by every input point; may be null
    const ColorRGBA32* colorTable = nullptr;  // five colours at t = 0, 0.25, 0.5, 0.75, 1; null for lines
    Matrix4x4f worldToCamera;
};

// Strip vertex: camera-space position, colour bytes r g b a, u, v.
const uint32_t kLineStripVertexStride = 24;
// Position, colour and UV0.
const uint32_t kLineStripChannelMask = 13;

// Two camera-facing vertices per point (n at least 2), flat in camera space
// at each point's depth; width and colour run from start (t = 0) to end (t = 1).
void BuildLineStrip(LineStripRecord& record, const Vector3f* points, int count);

// The colour at t of a five-key table, in integer steps of 1/256.
ColorRGBA32 InterpolateColorTable(const ColorRGBA32* table, float t);
