#pragma once
// Reading an OpenGL ES vertex buffer back, for tests of what the device wrote.
#include <cstring>
#include <vector>

#include "Runtime/GfxDeviceGLES/BuffersGLES.h"

// The first `floats` floats of the buffer; -999 everywhere when it cannot be read.
inline std::vector<float> ReadBackFloats(VertexBuffer* buffer, size_t floats)
{
    std::vector<float> out(floats, -999.0f);
    DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDrawBuffer().GetDataBuffer();
    if (data == nullptr)
        return out;
    if (const void* mapped = data->MapRange(0, floats * sizeof(float), GL_MAP_READ_BIT))
        memcpy(out.data(), mapped, floats * sizeof(float));
    data->Unmap();
    return out;
}
