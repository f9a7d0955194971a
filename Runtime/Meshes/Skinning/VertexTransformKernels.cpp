#include "Runtime/Meshes/Skinning/VertexTransformKernels.h"

#include <array>
#include <cstring>
#include <emmintrin.h>
#include <utility>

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

// The batch loops: one per layout of the packed vertex (normal, white
// colour, copied words, tangent), each with its layout fixed at compile
// time so the loop over the vertices has no branch on it. Positions,
// normals and tangents go through SSE2 (part of every x86-64 processor) as
// ((c0 x + c1 y) + c2 z) [+ c3] with c the matrix's columns: the order the
// scalar products use, and with contraction off (no FMA) the same bits.

// One run: each channel's pointer at the first vertex; the normal and the
// tangent step with the positions.
struct BatchRun
{
    uint8_t* destination;
    size_t count;
    const uint8_t* position;
    const uint8_t* normal;
    const uint8_t* tangent;
    size_t sourceStride;
    const uint8_t* copy;
    size_t copyStride;
    size_t copyBytes; // whole words; read by the loop of any count only
    __m128 point[4];  // the matrix's columns
    __m128 turn[3];   // the normals' 3x3 columns
};

// Exactly 12 bytes read: the last vertex may end with its position. The
// 8-byte half goes through the integer form, the floats being only 4-byte
// aligned.
inline __m128 Load3(const uint8_t* p)
{
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                         _mm_load_ss(reinterpret_cast<const float*>(p) + 2));
}

// `Wide` writes all 16 bytes: the fourth lands where the same vertex's next
// channel is written after it.
template<bool Wide>
inline void Store3(uint8_t* p, __m128 v)
{
    if (Wide)
        _mm_storeu_ps(reinterpret_cast<float*>(p), v);
    else
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
        _mm_store_ss(reinterpret_cast<float*>(p) + 2, _mm_movehl_ps(v, v));
    }
}

inline __m128 Turn(const __m128* c, __m128 d)
{
    const __m128 x = _mm_shuffle_ps(d, d, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], x), _mm_mul_ps(c[1], y)), _mm_mul_ps(c[2], z));
}

// CopyWords -1: the run's own count of words.
template<bool Normal, bool White, int CopyWords, bool Tangent>
void TransformBatchRun(const BatchRun& run)
{
    const size_t copyBytes = CopyWords >= 0 ? size_t(CopyWords) * 4 : run.copyBytes;
    const bool copies = CopyWords != 0;
    const bool afterNormal = White || copies || Tangent;
    const bool afterPosition = Normal || afterNormal;
    const size_t outStride = 12 + (Normal ? 12 : 0) + (White ? 4 : 0) + copyBytes + (Tangent ? 16 : 0);
    const size_t stride = run.sourceStride;
    const uint8_t* position = run.position;
    const uint8_t* normal = run.normal;
    const uint8_t* tangent = run.tangent;
    const uint8_t* copy = run.copy;
    uint8_t* out = run.destination;
    const uint32_t white = 0xFFFFFFFFu;
    for (size_t i = 0; i < run.count; ++i)
    {
        uint8_t* at = out;
        Store3<afterPosition>(at, _mm_add_ps(Turn(run.point, Load3(position)), run.point[3]));
        at += 12;
        if (Normal)
        {
            Store3<afterNormal>(at, Turn(run.turn, Load3(normal)));
            at += 12;
            normal += stride;
        }
        if (White)
        {
            std::memcpy(at, &white, 4);
            at += 4;
        }
        if (copies)
        {
            std::memcpy(at, copy, copyBytes);
            at += copyBytes;
            copy += run.copyStride;
        }
        if (Tangent)
        {
            // xyz turned by the plain 3x3 part, w as read.
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangent));
            const __m128 turned = Turn(run.point, t);
            const __m128 zw = _mm_unpackhi_ps(turned, t); // turned z, t z, turned w, t w
            _mm_storeu_ps(reinterpret_cast<float*>(at), _mm_shuffle_ps(turned, zw, _MM_SHUFFLE(3, 0, 1, 0)));
            tangent += stride;
        }
        position += stride;
        out += outStride;
    }
}

typedef void (*BatchRunLoop)(const BatchRun& run);

// Copied words 0 to 6 have loops of their own; more take the loop of any count.
enum { kFixedCopyWords = 7, kCopyClasses = kFixedCopyWords + 1 };

template<size_t Index>
constexpr BatchRunLoop BatchLoopAt()
{
    return &TransformBatchRun<(Index / (4 * kCopyClasses)) % 2 != 0, (Index / (2 * kCopyClasses)) % 2 != 0,
                              Index % kCopyClasses == kFixedCopyWords ? -1 : int(Index % kCopyClasses),
                              (Index / kCopyClasses) % 2 != 0>;
}

template<size_t... Index>
constexpr std::array<BatchRunLoop, sizeof...(Index)> MakeBatchLoops(std::index_sequence<Index...>)
{
    return {{BatchLoopAt<Index>()...}};
}

// Entry ((normal x 2 + white) x 2 + tangent) x kCopyClasses + copy class.
const std::array<BatchRunLoop, 8 * kCopyClasses> kBatchLoops = MakeBatchLoops(std::make_index_sequence<8 * kCopyClasses>());

BatchRunLoop PickBatchLoop(bool normal, bool white, size_t copyWords, bool tangent)
{
    const size_t copyClass = copyWords < kFixedCopyWords ? copyWords : size_t(kFixedCopyWords);
    return kBatchLoops[((size_t(normal) * 2 + size_t(white)) * 2 + size_t(tangent)) * kCopyClasses + copyClass];
}

void SetRunColumns(const Matrix4x4f& matrix, BatchRun& run)
{
    const float* m = matrix.m_Data;
    for (int c = 0; c < 4; ++c)
        run.point[c] = _mm_loadu_ps(m + 4 * c);
    for (int c = 0; c < 3; ++c)
        run.turn[c] = run.point[c];
}

// One table entry: the group and the extra bytes fix the loop.
template<int Group, int ExtraBytes>
void TransformStrided(const uint8_t* source, const uint8_t* sourceEnd, const uint8_t* extra, const Matrix4x4f& matrix,
                      uint8_t* destination, size_t stride, const uint8_t* tangentSource)
{
    BatchRun run;
    SetRunColumns(matrix, run);
    run.destination = destination;
    // At least one vertex, then each one starting before the end.
    run.count = sourceEnd > source ? (size_t(sourceEnd - source) + stride - 1) / stride : 1;
    run.position = source;
    run.normal = source + 12;
    run.tangent = tangentSource;
    run.sourceStride = stride;
    run.copy = extra;
    run.copyStride = stride;
    run.copyBytes = ExtraBytes;
    TransformBatchRun<Group >= kTransformPositionNormal, false, ExtraBytes / 4, Group == kTransformPositionNormalTangent>(run);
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

void TransformVerticesForBatch(uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                               int normalOffset, int tangentOffset, size_t sourceStride, const uint8_t* copySource,
                               size_t copyStride, size_t copyBytes, int flags)
{
    if (vertexCount == 0)
        return;
    BatchRun run;
    SetRunColumns(matrix, run);
    if (normalOffset >= 0 && (flags & kBatchTransformInverseTranspose) != 0)
    {
        Matrix3x3f normalMatrix;
        Matrix3x3FromMatrix4x4(matrix, normalMatrix);
        InvertTransposeMatrix3x3(normalMatrix);
        const float* n = normalMatrix.m_Data;
        for (int c = 0; c < 3; ++c)
            run.turn[c] = _mm_setr_ps(n[3 * c], n[3 * c + 1], n[3 * c + 2], 0.0f);
    }
    const size_t copyWords = copySource != nullptr ? copyBytes / 4 : 0;
    run.destination = destination;
    run.count = vertexCount;
    run.position = source;
    run.normal = normalOffset >= 0 ? source + normalOffset : nullptr;
    run.tangent = tangentOffset >= 0 ? source + tangentOffset : nullptr;
    run.sourceStride = sourceStride;
    run.copy = copySource;
    run.copyStride = copyStride;
    run.copyBytes = copyWords * 4;
    PickBatchLoop(normalOffset >= 0, (flags & kBatchTransformAddWhiteColor) != 0, copyWords, tangentOffset >= 0)(run);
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
