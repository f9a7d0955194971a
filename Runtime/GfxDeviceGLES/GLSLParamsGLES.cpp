/*
 * Feeds a GLSL program and the GL vertex attributes before a draw. ApplyProgram makes the program
 * current, then walks one packed value stream with a shared cursor: global values first,
 * uniform-block values next, texture bindings last. Each reader must consume exactly the bytes
 * written for it, even for a parameter it does not send, or everything after it is misread. Single
 * vectors go through the program's uniform cache, which drops a value whose bits match the last
 * one sent; matrices go straight to GL. SetupVertexInputs is independent of the stream and turns a
 * channel layout and its buffers into attribute pointers.
 */
#include "Runtime/GfxDeviceGLES/GLSLParamsGLES.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

namespace
{
enum { kUniformSlotBytes = 16 };

// Returns a pointer into the stream rather than a copy, so the values last only as long as the
// stream does. Four floats move the cursor on by 16 bytes.
const float* ReadStreamFloats(const uint8_t** cursor, size_t count)
{
    const float* values = reinterpret_cast<const float*>(*cursor);
    *cursor += count * sizeof(float);
    return values;
}

// A 3x3 parameter still arrives as a 4x4 matrix in column order. Its upper-left part is elements
// 0-2, 4-6 and 8-10; the fourth row and column are left out.
void SendMatrix(int location, int rows, int columns, const float* matrix)
{
    GLFunctions& gl = GL();
    if (rows == 3 && columns == 3)
    {
        const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5], matrix[6],
                                    matrix[8], matrix[9], matrix[10]};
        gl.glUniformMatrix3fv(location, 1, GL_FALSE, upperLeft);
    }
    else
        gl.glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

// A vector's bytes as a uniform block stores them: floats, or integers for
// int and bool parameters.
void StoreBlockVector(const GpuParameterSet::ValueParameter& param, const float* value, uint8_t out[16])
{
    // Float parameters keep their bits. For the other kinds each component is truncated toward
    // zero and stored as a 32-bit integer, so 2.7 becomes 2 and -2.7 becomes -2.
    if (param.elementCount == 0)
    {
        memcpy(out, value, 16);
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        const int32_t converted = static_cast<int32_t>(value[i]);
        memcpy(out + 4 * i, &converted, 4);
    }
}

// The uniform-block values of a prepared block go into the device's
// uniform buffers.
void ApplyConstantBufferValues(GfxDeviceGLES& device, const GpuParameterSet& params, const uint8_t** cursor)
{
    ConstantBufferSetGLES& buffers = device.GetConstantBuffers();
    for (int b = 0; b < params.GetConstantBufferCount(); ++b)
    {
        const GpuParameterSet::ConstantBuffer& buffer = params.GetConstantBuffer(b);
        // A negative result means there is no buffer to write to. The block's values are still
        // walked below so that the cursor ends up at the next block.
        const int index = buffers.Find(buffer.name, buffer.bindIndex, buffer.size);
        for (size_t i = 0; i < buffer.values.size(); ++i)
        {
            const GpuParameterSet::ValueParameter& param = buffer.values[i];
            if (param.isMatrix || param.arraySize > 1)
            {
                int32_t count = 0;
                memcpy(&count, *cursor, 4);
                *cursor += 4;
                const float* matrix = ReadStreamFloats(cursor, static_cast<size_t>(count));
                // This test comes after the read on purpose: skipping a parameter earlier would
                // leave its bytes in the stream and shift every later value.
                if (param.index < 0 || index < 0)
                    continue;
                if (param.rows == 3 && param.columns == 3)
                {
                    // std140: three columns of four floats.
                    float columns[12] = {matrix[0], matrix[1], matrix[2], 0.0f, matrix[4], matrix[5], matrix[6], 0.0f,
                                         matrix[8], matrix[9], matrix[10], 0.0f};
                    buffers.SetData(index, static_cast<size_t>(param.index), columns, sizeof(columns));
                }
                else
                    buffers.SetData(index, static_cast<size_t>(param.index), matrix, 64);
                continue;
            }
            const float* value = ReadStreamFloats(cursor, 4);
            if (param.index < 0 || index < 0)
                continue;
            uint8_t bytes[16];
            StoreBlockVector(param, value, bytes);
            // A column count outside 1 to 4 counts as 4. Writing just the columns in use matters
            // in a block: a three-column vector writes 12 bytes and leaves the next four to
            // whatever is packed there.
            const int columns = param.columns >= 1 && param.columns <= 4 ? param.columns : 4;
            buffers.SetData(index, static_cast<size_t>(param.index), bytes, size_t(columns) * 4);
        }
    }
}
}

void CreateUniformCache(UniformCacheGLES& cache, const GpuParameterSet& params, int minimumCount, int secondMinimumCount)
{
    int highest = -1;
    const dynamic_array<GpuParameterSet::ValueParameter>& values = params.GetValueParams();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const GpuParameterSet::ValueParameter& param = values[i];
        // Matrices and arrays are left out because they are not sent through the cache, so their
        // locations need no slot.
        if (param.rows == 1 && param.arraySize == 1 && !param.isMatrix && param.index > highest)
            highest = param.index;
    }
    int count = highest;
    count = minimumCount > count ? minimumCount : count;
    count = secondMinimumCount > count ? secondMinimumCount : count;
    // Turns the highest location into a count. With a highest location of 5 and both minimums at
    // -1 this gives six slots, 96 bytes; when all three are -1 it gives zero and nothing is
    // allocated.
    count += 1;
    cache.count = count;
    cache.slots = nullptr;
    if (count <= 0)
        return;
    cache.slots = static_cast<uint8_t*>(ORVIX_MALLOC_ALIGNED(kMemGfxDevice, size_t(count) * kUniformSlotBytes, 16));
    memset(cache.slots, 0xFF, size_t(count) * kUniformSlotBytes);
}

// Leaves an empty cache behind, so a second call frees nothing, and a later SetUniformVector finds
// no slot and sends its value directly.
void DestroyUniformCache(UniformCacheGLES& cache)
{
    if (cache.slots != nullptr)
        ORVIX_FREE(kMemGfxDevice, cache.slots);
    cache.slots = nullptr;
    cache.count = 0;
}

// The program that owns the cache must be current: glUniform calls write to the program in use,
// and a value sent to another one would leave the cache describing something its own program never
// received.
void SetUniformVector(UniformCacheGLES& cache, int kind, int location, const float* value, int columns)
{
    if (location < 0 || columns < 1 || columns > 4)
        return;
    // A location past the end of the cache is still sent, just without a comparison, so a cache
    // that is too small costs calls but loses no values.
    if (location < cache.count)
    {
        uint8_t* slot = cache.slots + size_t(location) * kUniformSlotBytes;
        // This compares bits, not numbers, so 0.0 and -0.0 count as different. Words beyond the
        // column count are neither compared nor stored.
        if (memcmp(slot, value, size_t(columns) * 4) == 0)
            return;
        // The slot keeps the floats from before the integer conversion. For an integer parameter
        // 1.2 followed by 1.7 is therefore sent twice, although both arrive as 1.
        memcpy(slot, value, size_t(columns) * 4);
    }
    GLFunctions& gl = GL();
    if (kind == 0)
    {
        switch (columns)
        {
            case 1: gl.glUniform1fv(location, 1, value); break;
            case 2: gl.glUniform2fv(location, 1, value); break;
            case 3: gl.glUniform3fv(location, 1, value); break;
            default: gl.glUniform4fv(location, 1, value); break;
        }
        return;
    }
    GLint converted[4];
    for (int i = 0; i < columns; ++i)
        converted[i] = static_cast<GLint>(value[i]); // truncation toward zero
    switch (columns)
    {
        case 1: gl.glUniform1iv(location, 1, converted); break;
        case 2: gl.glUniform2iv(location, 1, converted); break;
        case 3: gl.glUniform3iv(location, 1, converted); break;
        default: gl.glUniform4iv(location, 1, converted); break;
    }
}

void ApplyValueParams(UniformCacheGLES& cache, const GpuParameterSet& params, const BuiltinShaderParamValues& builtins,
                      const uint8_t** cursor)
{
    const dynamic_array<GpuParameterSet::ValueParameter>& values = params.GetValueParams();
    static const float kZero[16] = {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The order of the parameters in the set is also the order of their values in the stream,
        // so this loop may not skip or reorder entries.
        const GpuParameterSet::ValueParameter& param = values[i];
        const int builtinKind = FastPropertyName::GetBuiltinKind(param.name);
        const int builtinIndex = FastPropertyName::GetBuiltinIndex(param.name);
        if (!param.isMatrix && param.arraySize == 1)
        {
            const float* value = kZero;
            // A vector takes four floats in the stream whatever its column count. Without a
            // stream, a name that is not a built-in vector leaves the value at zeros.
            if (cursor != nullptr)
                value = ReadStreamFloats(cursor, 4);
            else if (builtinKind == FastPropertyName::kBuiltinKindVector)
                value = builtins.GetVector(builtinIndex).GetPtr();
            SetUniformVector(cache, param.elementCount, param.index, value, param.columns);
            continue;
        }
        const float* matrix = kZero;
        if (cursor != nullptr)
        {
            // A matrix is preceded by its number of floats. The count is copied out byte by byte,
            // and the cursor moves by what it says, not by the size of the parameter.
            int32_t count = 0;
            memcpy(&count, *cursor, 4);
            *cursor += 4;
            matrix = ReadStreamFloats(cursor, static_cast<size_t>(count));
        }
        else if (builtinKind == FastPropertyName::kBuiltinKindMatrix)
            matrix = builtins.GetMatrix(builtinIndex).GetPtr();
        if (param.index >= 0)
            SendMatrix(param.index, param.rows, param.columns, matrix);
    }
}

void ApplyProgram(GfxDeviceGLES& device, GlslGpuProgramGLES& program, const GpuParameterSet& params, const uint8_t* values)
{
    // A program without a GL object is skipped as a whole: nothing is made current and no uniform,
    // block or texture changes.
    if (program.GetGLProgram() == 0)
        return;
    // Has to precede the uniform calls, which act on the current program.
    device.UseProgram(program.GetGLProgram());
    const uint8_t* cursor = values;
    if (cursor == nullptr)
    {
        // Without a stream just the global parameters are sent, from the built-in values. Uniform
        // blocks and texture units keep what they had.
        ApplyValueParams(program.GetUniformCache(), params, device.GetBuiltinParamValues(), nullptr);
        return;
    }
    ApplyValueParams(program.GetUniformCache(), params, device.GetBuiltinParamValues(), &cursor);
    ApplyConstantBufferValues(device, params, &cursor);
    const dynamic_array<GpuParameterSet::TextureParameter>& textures = params.GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        GpuTextureBinding binding;
        // Copied out because the bytes before it can have any length, so the cursor need not be
        // aligned for the structure.
        memcpy(&binding, cursor, sizeof(binding));
        cursor += sizeof(binding);
        const int unit = textures[i].index;
        device.BindDrawTexture(unit, TextureID(binding.textureID), static_cast<TextureDimension>(binding.dimension & 0xF));
    }
}

void SetupVertexInputs(GfxDeviceGLES& device, const VertexInputBindings& bindings, const VertexDeclarationGLES& declaration,
                       const VertexStreamSource* streams, int streamCount)
{
    (void)device;
    GLFunctions& gl = GL();
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;

    // Which attribute each bound input feeds, worked out first, so that an
    // attribute used draw after draw is neither disabled nor enabled again.
    struct AttributeSetup
    {
        GLuint buffer;
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        uintptr_t offset;
    };
    AttributeSetup setups[GLCallFilterState::kMaxAttributes];
    // Bit n is set when attribute n is fed. The entries of setups start uninitialised, so one may
    // be read only if its bit is set here.
    uint32_t used = 0;
    const ChannelLayout& layout = declaration.GetLayout();
    uint32_t remaining = bindings.inputMask;
    for (int input = 0; remaining != 0 && input < VertexInputBindings::kInputCount; ++input)
    {
        const uint32_t bit = 1u << input;
        if ((remaining & bit) == 0)
            continue;
        remaining &= ~bit;
        const int channel = bindings.sourceChannels[input];
        if (channel < 0 || channel >= kShaderChannelCount)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        if (info.dimension == 0)
            continue;
        GLenum type = 0;
        switch (info.format)
        {
            case kChannelFormatFloat: type = GL_FLOAT; break;
            case kChannelFormatFloat16: type = GetGraphicsCaps().gles.halfFloatType; break;
            case kChannelFormatByte: type = GL_UNSIGNED_BYTE; break;
            case kChannelFormatSByte: type = GL_BYTE; break;
            case kChannelFormatUInt32: type = GL_UNSIGNED_INT; break;
            default: ErrorString("Unknown channel format!"); break;
        }
        // A channel with no buffer behind it leaves its attribute unused, so the loop below turns
        // it off unless it is attribute 0.
        if (info.stream >= streamCount || streams[info.stream].buffer == nullptr)
            continue;
        int location = -1;
        bool normalized = false;
        // Maps inputs to attribute locations: 0-2 keep their number, 4-11 move down by one to
        // 3-10, and 12-27 become 0-15 with normalized values. Inputs 0 and 12 share location 0;
        // the inputs are visited in rising order, so the higher one wins.
        if (input <= 2)
        {
            location = input;
            normalized = input == kVertexInputColor;
        }
        else if (input == 3)
        {
            PrintConsoleLog("Warning: unspecified texcoord bound\n");
            continue;
        }
        else if (input <= 11)
            location = input - 1;
        else if (input <= 27)
        {
            location = input - 12;
            normalized = true;
        }
        else
            continue;
        if (location >= maxAttributes || location >= GLCallFilterState::kMaxAttributes)
        {
            PrintConsoleLog("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        AttributeSetup& setup = setups[location];
        setup.buffer = static_cast<VertexBufferGLES*>(streams[info.stream].buffer)->GetDrawBuffer().GetName();
        // Unsigned byte channels are read as four components whatever dimension the layout gives.
        setup.size = type == GL_UNSIGNED_BYTE ? 4 : info.dimension;
        setup.type = type;
        setup.normalized = normalized ? GL_TRUE : GL_FALSE;
        setup.stride = static_cast<GLsizei>(streams[info.stream].stride);
        setup.offset = info.offset;
        used |= 1u << location;
    }

    // Attribute 0 is left as it is.
    for (int location = 1; location < maxAttributes; ++location)
    {
        if ((used & (1u << location)) == 0)
            gl.glDisableVertexAttribArray(static_cast<GLuint>(location));
    }
    GLuint lastBound = 0;
    // Kept apart from lastBound so that the first attribute binds its buffer even when that
    // buffer's name is 0.
    bool boundAny = false;
    for (int location = 0; location < maxAttributes && location < GLCallFilterState::kMaxAttributes; ++location)
    {
        if ((used & (1u << location)) == 0)
            continue;
        const AttributeSetup& setup = setups[location];
        if (!boundAny || setup.buffer != lastBound)
        {
            // glVertexAttribPointer records the buffer bound at the time of the call, so the bind
            // must come before the pointer. Neighbouring attributes from one buffer share a bind.
            gl.glBindBuffer(GL_ARRAY_BUFFER, setup.buffer);
            lastBound = setup.buffer;
            boundAny = true;
        }
        gl.glEnableVertexAttribArray(static_cast<GLuint>(location));
        const void* offset = reinterpret_cast<const void*>(setup.offset);
        // The integer call keeps 32-bit values as integers for the shader. Where the entry is
        // empty, the ordinary call converts them to floats.
        if (setup.type == GL_UNSIGNED_INT && gl.glVertexAttribIPointer != nullptr)
            gl.glVertexAttribIPointer(static_cast<GLuint>(location), setup.size, setup.type, setup.stride, offset);
        else
            gl.glVertexAttribPointer(static_cast<GLuint>(location), setup.size, setup.type, setup.normalized, setup.stride, offset);
    }
}
