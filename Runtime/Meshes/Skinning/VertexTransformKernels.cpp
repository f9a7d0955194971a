#include "Runtime/Meshes/Skinning/VertexTransformKernels.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
const size_t kSpriteSourceStride = 20;

inline void TransformPoint(const float* m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

inline void TransformDirection(const float* m, const float* d, float* out)
{
    const float x = d[0], y = d[1], z = d[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}

// One table entry: the group and the extra bytes are template arguments so
// each entry's copy is fixed-size.
template<int Group, int ExtraBytes>
void TransformStrided(const uint8_t* source, const uint8_t* sourceEnd, const uint8_t* extra, const Matrix4x4f& matrix,
                      uint8_t* destination, size_t stride, const uint8_t* tangentSource)
{
    const float* m = matrix.m_Data;
    do
    {
        float p[3];
        std::memcpy(p, source, sizeof(p));
        TransformPoint(m, p, reinterpret_cast<float*>(destination));
        destination += 12;
        if (Group >= kTransformPositionNormal)
        {
            float n[3];
            std::memcpy(n, source + 12, sizeof(n));
            float t[3];
            TransformDirection(m, n, t);
            std::memcpy(destination, t, sizeof(t));
            destination += 12;
        }
        if (ExtraBytes > 0)
        {
            std::memcpy(destination, extra, ExtraBytes);
            destination += ExtraBytes;
        }
        if (Group == kTransformPositionNormalTangent)
        {
            float tangent[4];
            std::memcpy(tangent, tangentSource, sizeof(tangent));
            float out[4];
            TransformDirection(m, tangent, out);
            out[3] = tangent[3];
            std::memcpy(destination, out, sizeof(out));
            destination += 16;
            tangentSource += stride;
        }
        source += stride;
        extra += stride;
    } while (source < sourceEnd);
}

#define ORVIX_TRANSFORM_GROUP(Group)                                                                              \
    &TransformStrided<Group, 0>, &TransformStrided<Group, 4>, &TransformStrided<Group, 8>,                      \
        &TransformStrided<Group, 12>, &TransformStrided<Group, 16>, &TransformStrided<Group, 20>
const TransformVerticesStridedFunc kTransformKernels[kTransformKernelCount] = {
    ORVIX_TRANSFORM_GROUP(kTransformPosition), ORVIX_TRANSFORM_GROUP(kTransformPositionNormal),
    ORVIX_TRANSFORM_GROUP(kTransformPositionNormalTangent)};
#undef ORVIX_TRANSFORM_GROUP
}

void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    size_t i = 0;
    do
    {
        MultiplyMatrices4x4(a[i], b[i], out[i]);
    } while (++i < count);
}

TransformVerticesStridedFunc GetTransformVerticesStrided(int group, int extraBytes)
{
    if (group < 0 || group > kTransformPositionNormalTangent || extraBytes < 0 || extraBytes > 20 || extraBytes % 4 != 0)
        return nullptr;
    return kTransformKernels[group * kTransformExtraByteSteps + extraBytes / 4];
}

size_t GetTransformedVertexStride(int group, int extraBytes)
{
    static const size_t kGroupBytes[3] = {12, 24, 40};
    return kGroupBytes[group] + static_cast<size_t>(extraBytes);
}

namespace
{
// The fixed kernels read the normal right after the position and the copy
// block at the source stride; anything else takes the general loop.
TransformVerticesStridedFunc ChooseBatchKernel(int normalOffset, int tangentOffset, size_t sourceStride,
                                               const uint8_t* copySource, size_t copyStride, size_t copyBytes, int flags)
{
    if (flags != 0 || copyBytes > 23 || (copySource != nullptr && copyStride != sourceStride))
        return nullptr;
    const int extraBytes = copySource != nullptr ? static_cast<int>(copyBytes / 4) * 4 : 0;
    if (tangentOffset >= 0)
        return normalOffset == 12 ? GetTransformVerticesStrided(kTransformPositionNormalTangent, extraBytes) : nullptr;
    if (normalOffset < 0)
        return GetTransformVerticesStrided(kTransformPosition, extraBytes);
    return normalOffset == 12 ? GetTransformVerticesStrided(kTransformPositionNormal, extraBytes) : nullptr;
}
}

void TransformVerticesForBatch(uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                               int normalOffset, int tangentOffset, size_t sourceStride, const uint8_t* copySource,
                               size_t copyStride, size_t copyBytes, int flags)
{
    if (vertexCount == 0)
        return;
    if (TransformVerticesStridedFunc kernel =
            ChooseBatchKernel(normalOffset, tangentOffset, sourceStride, copySource, copyStride, copyBytes, flags))
    {
        kernel(source, source + vertexCount * sourceStride, copySource != nullptr ? copySource : source, matrix, destination, sourceStride,
               tangentOffset >= 0 ? source + tangentOffset : nullptr);
        return;
    }
    Matrix3x3f rotation;
    Matrix3x3FromMatrix4x4(matrix, rotation);
    Matrix3x3f normalMatrix = rotation;
    if (flags & kBatchTransformInverseTranspose)
        InvertTransposeMatrix3x3(normalMatrix);
    const float* m = matrix.m_Data;
    const size_t copyWords = copyBytes / 4;
    uint8_t* out = destination;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        float p[3];
        std::memcpy(p, source, sizeof(p));
        TransformPoint(m, p, reinterpret_cast<float*>(out));
        out += 12;
        if (normalOffset >= 0)
        {
            float n[3];
            std::memcpy(n, source + normalOffset, sizeof(n));
            const Vector3f transformed = normalMatrix.MultiplyVector3(Vector3f(n[0], n[1], n[2]));
            const float values[3] = {transformed.x, transformed.y, transformed.z};
            std::memcpy(out, values, sizeof(values));
            out += 12;
        }
        if (flags & kBatchTransformAddWhiteColor)
        {
            std::memset(out, 0xFF, 4);
            out += 4;
        }
        if (copySource != nullptr)
        {
            std::memcpy(out, copySource, copyWords * 4);
            out += copyWords * 4;
            copySource += copyStride;
        }
        if (tangentOffset >= 0)
        {
            float t[4];
            std::memcpy(t, source + tangentOffset, sizeof(t));
            const Vector3f transformed = rotation.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            const float values[4] = {transformed.x, transformed.y, transformed.z, t[3]};
            std::memcpy(out, values, sizeof(values));
            out += 16;
        }
        source += sourceStride;
    }
}

size_t GetSpriteVertexStride(bool normal, bool tangent)
{
    return 24 + (normal ? 12 : 0) + (tangent ? 16 : 0);
}

size_t TransformSpriteVertexStream(uint8_t* destination, const Matrix4x4f& matrix, size_t sourceByteCount,
                                   const uint8_t* source, uint32_t color, bool normal, bool tangent)
{
    const float* m = matrix.m_Data;
    const float normalValue[3] = {-m[8], -m[9], -m[10]};
    const float tangentValue[4] = {m[0], m[1], m[2], -1.0f};
    const uint8_t* end = source + sourceByteCount;
    uint8_t* out = destination;
    do
    {
        float record[5];
        std::memcpy(record, source, sizeof(record));
        float position[3];
        TransformPoint(m, record, position);
        std::memcpy(out, position, sizeof(position));
        out += 12;
        if (normal)
        {
            std::memcpy(out, normalValue, sizeof(normalValue));
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, record + 3, 8);
        out += 12;
        if (tangent)
        {
            std::memcpy(out, tangentValue, sizeof(tangentValue));
            out += 16;
        }
        source += kSpriteSourceStride;
    } while (source < end);
    return static_cast<size_t>(out - destination);
}
