#include "Runtime/Meshes/Skinning/SkinningKernels.h"

#include <cstring>
#include <immintrin.h>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"

// Every kernel here computes exactly what the scalar reference computes, in
// the same order of operations: the blended matrix is
// ((w0 S0 + w1 S1) + w2 S2) + w3 S3 element by element, and a point is
// ((c0 x + c1 y) + c2 z) + c3 with c the matrix's columns. The vector forms
// only do several elements at once, so with contraction off (no FMA) their
// results are bit-identical to the scalar ones.

namespace
{
const size_t kMatrixBytes = 64;

// Bone indices come from the file: one outside the palette reads bone 0.
inline int BoundBone(int32_t index, int boneCount)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(boneCount) ? index : 0;
}

// The skin matrices and weights of vertex `v` (bonesPerVertex of each;
// no weights with one bone).
struct VertexBones
{
    const float* matrix[4];
    const float* weight;
};

// For a bone count fixed at compile time (1, 2 or 4), written out so the
// vector kernels keep the pointers in registers.
template<int Bones>
inline VertexBones FetchBonesFixed(const SkinMeshInfo& info, int v)
{
    const float* palette = reinterpret_cast<const float*>(info.cachedPose);
    VertexBones bones = {{palette, palette, palette, palette}, nullptr};
    const int32_t* index;
    if (Bones == 1)
        index = static_cast<const int32_t*>(info.influences) + v;
    else if (Bones == 2)
    {
        const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(info.influences)[v];
        bones.weight = influence.weight;
        index = influence.boneIndex;
    }
    else
    {
        const BoneInfluence& influence = static_cast<const BoneInfluence*>(info.influences)[v];
        bones.weight = influence.weight;
        index = influence.boneIndex;
    }
    const int boneCount = info.boneCount;
    bones.matrix[0] = palette + 16 * BoundBone(index[0], boneCount);
    if (Bones >= 2)
        bones.matrix[1] = palette + 16 * BoundBone(index[1], boneCount);
    if (Bones == 4)
    {
        bones.matrix[2] = palette + 16 * BoundBone(index[2], boneCount);
        bones.matrix[3] = palette + 16 * BoundBone(index[3], boneCount);
    }
    return bones;
}

// The record's own bone count, for the scalar reference.
inline VertexBones FetchBones(const SkinMeshInfo& info, int v)
{
    switch (info.bonesPerVertex)
    {
    case 1: return FetchBonesFixed<1>(info, v);
    case 2: return FetchBonesFixed<2>(info, v);
    default: return FetchBonesFixed<4>(info, v);
    }
}

// The blended matrix of vertex `v` in column-major order.
inline void BlendScalar(const SkinMeshInfo& info, int v, float* m)
{
    const VertexBones bones = FetchBones(info, v);
    if (info.bonesPerVertex == 1)
    {
        memcpy(m, bones.matrix[0], kMatrixBytes);
        return;
    }
    const float* w = bones.weight;
    for (int e = 0; e < 16; ++e)
        m[e] = w[0] * bones.matrix[0][e] + w[1] * bones.matrix[1][e];
    for (int k = 2; k < info.bonesPerVertex; ++k)
    {
        for (int e = 0; e < 16; ++e)
            m[e] = m[e] + w[k] * bones.matrix[k][e];
    }
}

inline void SkinDirection(const float* m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = (m[0] * x + m[4] * y) + m[8] * z;
    out[1] = (m[1] * x + m[5] * y) + m[9] * z;
    out[2] = (m[2] * x + m[6] * y) + m[10] * z;
}

inline void SkinPoint(const float* m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = ((m[0] * x + m[4] * y) + m[8] * z) + m[12];
    out[1] = ((m[1] * x + m[5] * y) + m[9] * z) + m[13];
    out[2] = ((m[2] * x + m[6] * y) + m[10] * z) + m[14];
}

// ---- SSE4.1 ----------------------------------------------------------------

#define ORVIX_SSE41 __attribute__((target("sse4.1"), always_inline)) inline
#define ORVIX_AVX2 __attribute__((target("avx2"), always_inline)) inline

ORVIX_SSE41 __m128 Load3(const float* p)
{
    // Reads exactly 12 bytes: the last vertex has no spare bytes behind it.
    // The 8-byte halves go through the unaligned integer forms: the floats are
    // only 4-byte aligned, which a double access would not be.
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))), _mm_load_ss(p + 2));
}

ORVIX_SSE41 void Store3(float* p, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// The blends of two and four bones skin from a packed copy of the palette:
// per bone columns 0 to 2, each with its entry of the translation in the
// spare lane, where row 3 was. Blending three registers takes a quarter
// fewer multiplies and adds than four, and the blend's arithmetic is
// element by element, so the blended entries are the same bits. The copy
// keeps the matrices' 64 bytes apart (the fourth slot unused): an index
// scales to its offset with one shift.
ORVIX_SSE41 void PackPaletteSSE(const float* matrices, int boneCount, __m128* packed)
{
    for (int b = 0; b < boneCount; ++b, matrices += 16, packed += 4)
    {
        const __m128 translation = _mm_loadu_ps(matrices + 12);
        packed[0] = _mm_insert_ps(_mm_loadu_ps(matrices), translation, (0 << 6) | (3 << 4));
        packed[1] = _mm_insert_ps(_mm_loadu_ps(matrices + 4), translation, (1 << 6) | (3 << 4));
        packed[2] = _mm_insert_ps(_mm_loadu_ps(matrices + 8), translation, (2 << 6) | (3 << 4));
    }
}

// The matrix of one bone. An index outside the palette reads bone 0;
// unsigned, so the bound check is a single compare.
ORVIX_SSE41 const float* BoneMatrixSSE(const unsigned char* palette, int32_t index, uint32_t boneCount)
{
    const uint32_t bone = static_cast<uint32_t>(index);
    return reinterpret_cast<const float*>(palette + (bone < boneCount ? bone : 0u) * kMatrixBytes);
}

// The bone matrices of one vertex, written out: as a loop GCC kept the
// pointers in stack memory. The record's fields come in as locals: the
// kernel's stores could alias the record, which would make the compiler
// reread them for every vertex.
template<int Bones>
ORVIX_SSE41 void FetchMatricesSSE(const unsigned char* palette, const int32_t* index, uint32_t boneCount,
                                  const float** matrix)
{
    matrix[0] = BoneMatrixSSE(palette, index[0], boneCount);
    if (Bones >= 2)
        matrix[1] = BoneMatrixSSE(palette, index[1], boneCount);
    if (Bones == 4)
    {
        matrix[2] = BoneMatrixSSE(palette, index[2], boneCount);
        matrix[3] = BoneMatrixSSE(palette, index[3], boneCount);
    }
}

// One column of the blended matrix: ((w0 M0 + w1 M1) + w2 M2) + w3 M3.
template<int Bones>
ORVIX_SSE41 __m128 BlendColumnSSE(const float* const* matrix, const __m128* w, int column)
{
    const int at = 4 * column;
    if (Bones == 1)
        return _mm_loadu_ps(matrix[0] + at);
    __m128 c = _mm_add_ps(_mm_mul_ps(w[0], _mm_loadu_ps(matrix[0] + at)), _mm_mul_ps(w[1], _mm_loadu_ps(matrix[1] + at)));
    if (Bones == 4)
    {
        c = _mm_add_ps(c, _mm_mul_ps(w[2], _mm_loadu_ps(matrix[2] + at)));
        c = _mm_add_ps(c, _mm_mul_ps(w[3], _mm_loadu_ps(matrix[3] + at)));
    }
    return c;
}

// Lane `L` of `v` in every lane; pshufd takes a source apart from its
// destination, where shufps would need a copy first.
template<int L>
ORVIX_SSE41 __m128 SplatSSE(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(L, L, L, L)));
}

// The blended matrix of vertex `v`, column by column: as loops GCC kept the
// columns and the bone pointers in stack memory. The weights come in one
// load and are spread from the register. From a packed palette the
// translation is gathered from the spare lanes once blended.
template<int Bones, bool Packed>
ORVIX_SSE41 void BlendSSE(const unsigned char* palette, const void* influences, uint32_t boneCount, int v, __m128* c)
{
    const float* matrix[4];
    __m128 w[4];
    if (Bones == 1)
        FetchMatricesSSE<1>(palette, static_cast<const int32_t*>(influences) + v, boneCount, matrix);
    else if (Bones == 2)
    {
        const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(influences)[v];
        FetchMatricesSSE<2>(palette, influence.boneIndex, boneCount, matrix);
        const __m128 weights = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(influence.weight)));
        w[0] = SplatSSE<0>(weights);
        w[1] = SplatSSE<1>(weights);
    }
    else
    {
        const BoneInfluence& influence = static_cast<const BoneInfluence*>(influences)[v];
        FetchMatricesSSE<4>(palette, influence.boneIndex, boneCount, matrix);
        const __m128 weights = _mm_loadu_ps(influence.weight);
        w[0] = SplatSSE<0>(weights);
        w[1] = SplatSSE<1>(weights);
        w[2] = SplatSSE<2>(weights);
        w[3] = SplatSSE<3>(weights);
    }
    c[0] = BlendColumnSSE<Bones>(matrix, w, 0);
    c[1] = BlendColumnSSE<Bones>(matrix, w, 1);
    c[2] = BlendColumnSSE<Bones>(matrix, w, 2);
    if (Packed)
        c[3] = _mm_shuffle_ps(_mm_unpackhi_ps(c[0], c[1]), c[2], _MM_SHUFFLE(3, 3, 3, 2));
    else
        c[3] = BlendColumnSSE<Bones>(matrix, w, 3);
}

// (c0 x + c1 y) + c2 z, and + c3 when `point`, with x, y and z lanes X, X+1
// and X+2 of `d`.
template<int X, bool Point>
ORVIX_SSE41 __m128 TransformSSE(const __m128* c, __m128 d)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(c[0], SplatSSE<X>(d)), _mm_mul_ps(c[1], SplatSSE<X + 1>(d)));
    r = _mm_add_ps(r, _mm_mul_ps(c[2], SplatSSE<X + 2>(d)));
    return Point ? _mm_add_ps(r, c[3]) : r;
}

// Each vertex is read whole before any of it is written, so a record that
// skins in place reads its own source. Where the vertex has room, 16-byte
// accesses take the place of 8- and 4-byte pairs: with a tangent, the
// position, normal and tangent are read and written at floats 0, 3 and 6,
// the later stores overwriting the lane 3 of the earlier; with a normal
// only, the normal is read at float 2 and the position written whole.
template<int Bones, bool Normals, bool Tangents, bool Packed>
ORVIX_SSE41 void SkinVerticesSSE41(const SkinMeshInfo& info, const unsigned char* palette)
{
    const unsigned char* in = static_cast<const unsigned char*>(info.inVertices);
    unsigned char* out = static_cast<unsigned char*>(info.outVertices);
    const void* influences = info.influences;
    const uint32_t boneCount = static_cast<uint32_t>(info.boneCount);
    const int stride = info.inStride;
    const int vertexCount = info.vertexCount;
    for (int v = 0; v < vertexCount; ++v, in += stride, out += stride)
    {
        __m128 c[4];
        BlendSSE<Bones, Packed>(palette, influences, boneCount, v, c);
        const float* src = reinterpret_cast<const float*>(in);
        float* dst = reinterpret_cast<float*>(out);
        if (Tangents)
        {
            const __m128 p = _mm_loadu_ps(src), n = _mm_loadu_ps(src + 3), t = _mm_loadu_ps(src + 6);
            const __m128 rp = TransformSSE<0, true>(c, p);
            const __m128 rn = TransformSSE<0, false>(c, n);
            const __m128 rt = TransformSSE<0, false>(c, t);
            _mm_storeu_ps(dst, rp);
            _mm_storeu_ps(dst + 3, rn);
            _mm_storeu_ps(dst + 6, _mm_blend_ps(rt, t, 8)); // w as read
        }
        else if (Normals)
        {
            const __m128 p = _mm_loadu_ps(src), n = _mm_loadu_ps(src + 2);
            const __m128 rp = TransformSSE<0, true>(c, p);
            const __m128 rn = TransformSSE<1, false>(c, n);
            _mm_storeu_ps(dst, rp);
            Store3(dst + 3, rn);
        }
        else
            Store3(dst, TransformSSE<0, true>(c, Load3(src)));
    }
}

// Packing costs less per bone than skinning a vertex: it is done once there
// are as many vertices as bones. One bone loads its columns as they are.
template<int Bones, bool Normals, bool Tangents>
ORVIX_SSE41 void SkinSSE41(const SkinMeshInfo& info)
{
    const unsigned char* palette = reinterpret_cast<const unsigned char*>(info.cachedPose);
    if (Bones >= 2 && info.vertexCount >= info.boneCount)
    {
        const size_t bytes = static_cast<size_t>(info.boneCount) * kMatrixBytes;
        if (__m128* packed = static_cast<__m128*>(ORVIX_MALLOC_NULL(kMemTempAlloc, bytes)))
        {
            PackPaletteSSE(reinterpret_cast<const float*>(palette), info.boneCount, packed);
            SkinVerticesSSE41<Bones, Normals, Tangents, true>(info, reinterpret_cast<const unsigned char*>(packed));
            ORVIX_FREE(kMemTempAlloc, packed);
            return;
        }
    }
    SkinVerticesSSE41<Bones, Normals, Tangents, false>(info, palette);
}

// ---- AVX2 ------------------------------------------------------------------
// Two columns per register: the blend of four bones takes half the operations.

template<int Bones>
ORVIX_AVX2 void BlendAVX(const SkinMeshInfo& info, int v, __m256* c)
{
    const VertexBones bones = FetchBonesFixed<Bones>(info, v);
    if (Bones == 1)
    {
        c[0] = _mm256_loadu_ps(bones.matrix[0]);
        c[1] = _mm256_loadu_ps(bones.matrix[0] + 8);
        return;
    }
    const __m256 w0 = _mm256_set1_ps(bones.weight[0]), w1 = _mm256_set1_ps(bones.weight[1]);
    for (int j = 0; j < 2; ++j)
        c[j] = _mm256_add_ps(_mm256_mul_ps(w0, _mm256_loadu_ps(bones.matrix[0] + 8 * j)),
                             _mm256_mul_ps(w1, _mm256_loadu_ps(bones.matrix[1] + 8 * j)));
    if (Bones == 4)
    {
        const __m256 w2 = _mm256_set1_ps(bones.weight[2]), w3 = _mm256_set1_ps(bones.weight[3]);
        for (int j = 0; j < 2; ++j)
            c[j] = _mm256_add_ps(_mm256_add_ps(c[j], _mm256_mul_ps(w2, _mm256_loadu_ps(bones.matrix[2] + 8 * j))),
                                 _mm256_mul_ps(w3, _mm256_loadu_ps(bones.matrix[3] + 8 * j)));
    }
}

// (c0 x + c1 y) + c2 z, and + c3 when `point`.
ORVIX_AVX2 __m128 TransformAVX(const __m256* c, const float* p, bool point)
{
    const __m256 xy = _mm256_set_m128(_mm_set1_ps(p[1]), _mm_set1_ps(p[0]));
    const __m256 z1 = _mm256_set_m128(_mm_set1_ps(1.0f), _mm_set1_ps(p[2]));
    const __m256 a = _mm256_mul_ps(c[0], xy);
    const __m256 b = _mm256_mul_ps(c[1], z1);
    __m128 r = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    r = _mm_add_ps(r, _mm256_castps256_ps128(b));
    if (point)
        r = _mm_add_ps(r, _mm256_extractf128_ps(b, 1)); // c3 x 1 is c3 exactly
    return r;
}

template<int Bones, bool Normals, bool Tangents>
ORVIX_AVX2 void SkinAVX2(const SkinMeshInfo& info)
{
    const unsigned char* in = static_cast<const unsigned char*>(info.inVertices);
    unsigned char* out = static_cast<unsigned char*>(info.outVertices);
    const int stride = info.inStride;
    // A local: the stores could alias the record, which would be reread.
    const int vertexCount = info.vertexCount;
    for (int v = 0; v < vertexCount; ++v, in += stride, out += stride)
    {
        __m256 c[2];
        BlendAVX<Bones>(info, v, c);
        const float* src = reinterpret_cast<const float*>(in);
        float* dst = reinterpret_cast<float*>(out);
        Store3(dst, TransformAVX(c, src, true));
        if (Normals)
            Store3(dst + 3, TransformAVX(c, src + 3, false));
        if (Tangents)
        {
            Store3(dst + 6, TransformAVX(c, src + 6, false));
            dst[9] = src[9];
        }
    }
}

#undef ORVIX_SSE41
#undef ORVIX_AVX2

// The nine cases of each set, each with its own constant arguments so the
// compiler drops the branches of the other cases.
typedef void (*SkinKernel)(const SkinMeshInfo& info);

#define ORVIX_SKIN_KERNELS(set, body)                                                                            \
    __attribute__((target(set))) void SkinVertices1BonePos_##body(const SkinMeshInfo& i) { Skin##body<1, false, false>(i); } \
    __attribute__((target(set))) void SkinVertices1BonePosNormal_##body(const SkinMeshInfo& i) { Skin##body<1, true, false>(i); } \
    __attribute__((target(set))) void SkinVertices1BonePosNormalTangent_##body(const SkinMeshInfo& i) { Skin##body<1, true, true>(i); } \
    __attribute__((target(set))) void SkinVertices2BonesPos_##body(const SkinMeshInfo& i) { Skin##body<2, false, false>(i); } \
    __attribute__((target(set))) void SkinVertices2BonesPosNormal_##body(const SkinMeshInfo& i) { Skin##body<2, true, false>(i); } \
    __attribute__((target(set))) void SkinVertices2BonesPosNormalTangent_##body(const SkinMeshInfo& i) { Skin##body<2, true, true>(i); } \
    __attribute__((target(set))) void SkinVertices4BonesPos_##body(const SkinMeshInfo& i) { Skin##body<4, false, false>(i); } \
    __attribute__((target(set))) void SkinVertices4BonesPosNormal_##body(const SkinMeshInfo& i) { Skin##body<4, true, false>(i); } \
    __attribute__((target(set))) void SkinVertices4BonesPosNormalTangent_##body(const SkinMeshInfo& i) { Skin##body<4, true, true>(i); } \
    const SkinKernel kKernels##body[3][3] = {                                                                   \
        {SkinVertices1BonePos_##body, SkinVertices1BonePosNormal_##body, SkinVertices1BonePosNormalTangent_##body}, \
        {SkinVertices2BonesPos_##body, SkinVertices2BonesPosNormal_##body, SkinVertices2BonesPosNormalTangent_##body}, \
        {SkinVertices4BonesPos_##body, SkinVertices4BonesPosNormal_##body, SkinVertices4BonesPosNormalTangent_##body}};

ORVIX_SKIN_KERNELS("sse4.1", SSE41)
ORVIX_SKIN_KERNELS("avx2", AVX2)
#undef ORVIX_SKIN_KERNELS

bool ProcessorHas(SkinningKernelSet set)
{
    __builtin_cpu_init();
    switch (set)
    {
    case kSkinningKernelsSSE41: return __builtin_cpu_supports("sse4.1");
    case kSkinningKernelsAVX2: return __builtin_cpu_supports("avx2");
    default: return false;
    }
}

void PrefetchInputs(const SkinMeshInfo& info)
{
    const char* matrices = reinterpret_cast<const char*>(info.cachedPose);
    size_t matrixBytes = static_cast<size_t>(info.boneCount) * kMatrixBytes;
    if (matrixBytes > 4096)
        matrixBytes = 4096;
    for (size_t offset = 0; offset < matrixBytes; offset += 32)
        _mm_prefetch(matrices + offset, _MM_HINT_T0);
    const char* vertices = static_cast<const char*>(info.inVertices) + info.inStride;
    size_t vertexBytes = static_cast<size_t>(info.inStride) * static_cast<size_t>(info.vertexCount - 1);
    if (vertexBytes > 512)
        vertexBytes = 512;
    for (size_t offset = 0; offset < vertexBytes; offset += 32)
        _mm_prefetch(vertices + offset, _MM_HINT_T0);
}
}

SkinningKernelSet GetBestSkinningKernelSet()
{
    static const SkinningKernelSet best = ProcessorHas(kSkinningKernelsAVX2)    ? kSkinningKernelsAVX2
                                          : ProcessorHas(kSkinningKernelsSSE41) ? kSkinningKernelsSSE41
                                                                                : kSkinningKernelsNone;
    return best;
}

bool SkinVerticesWithKernelSet(const SkinMeshInfo& info, SkinningKernelSet set)
{
    if (!ProcessorHas(set))
        return false;
    // The vector kernels take the packed layouts only: position, then normal
    // at 12, then tangent at 24, the same stride in and out.
    if (info.skinTangents && !info.skinNormals)
        return false;
    const int packedStride = info.skinTangents ? 40 : (info.skinNormals ? 24 : 12);
    if (info.inStride != packedStride || info.outStride != packedStride)
        return false;
    if ((info.skinNormals && info.normalOffset != 12) || (info.skinTangents && info.tangentOffset != 24))
        return false;
    const int boneSlot = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : info.bonesPerVertex == 4 ? 2 : -1;
    if (boneSlot < 0 || info.vertexCount <= 0 || info.boneCount <= 0)
        return true; // nothing to skin
    const int channelSlot = info.skinTangents ? 2 : (info.skinNormals ? 1 : 0);
    PrefetchInputs(info);
    const SkinKernel kernel =
        set == kSkinningKernelsAVX2 ? kKernelsAVX2[boneSlot][channelSlot] : kKernelsSSE41[boneSlot][channelSlot];
    kernel(info);
    return true;
}

bool SkinVerticesVector(const SkinMeshInfo& info)
{
    const SkinningKernelSet set = GetBestSkinningKernelSet();
    return set != kSkinningKernelsNone && SkinVerticesWithKernelSet(info, set);
}

void SkinVerticesScalar(const SkinMeshInfo& info)
{
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return;
    if (info.boneCount <= 0 || info.influences == nullptr || info.cachedPose == nullptr)
        return;
    // Tangents without normals: positions only.
    const bool normals = info.skinNormals;
    const bool tangents = info.skinNormals && info.skinTangents;
    const unsigned char* in = static_cast<const unsigned char*>(info.inVertices);
    unsigned char* out = static_cast<unsigned char*>(info.outVertices);
    for (int v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride)
    {
        float m[16];
        BlendScalar(info, v, m);
        SkinPoint(m, reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out));
        if (normals)
            SkinDirection(m, reinterpret_cast<const float*>(in + info.normalOffset),
                               reinterpret_cast<float*>(out + info.normalOffset));
        if (tangents)
        {
            const float* source = reinterpret_cast<const float*>(in + info.tangentOffset);
            float* destination = reinterpret_cast<float*>(out + info.tangentOffset);
            SkinDirection(m, source, destination);
            destination[3] = source[3];
        }
    }
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        float p[16];
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 4; ++row)
            {
                p[column * 4 + row] = ((a[i][row] * b[i][column * 4] + a[i][4 + row] * b[i][column * 4 + 1]) +
                                       a[i][8 + row] * b[i][column * 4 + 2]) +
                                      a[i][12 + row] * b[i][column * 4 + 3];
            }
        }
        // Reading of a[i] is complete: out may alias it.
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 4; ++row)
            {
                out[i][column * 4 + row] = ((base[row] * p[column * 4] + base[4 + row] * p[column * 4 + 1]) +
                                            base[8 + row] * p[column * 4 + 2]) +
                                           base[12 + row] * p[column * 4 + 3];
            }
        }
    }
}

SkinMeshInfo* AllocateSkinMeshInfo(int boneCount, int blendshapeCount)
{
    if (boneCount < 0)
        boneCount = 0;
    if (blendshapeCount < 0)
        blendshapeCount = 0;
    const size_t recordBytes = (sizeof(SkinMeshInfo) + kMatrixBytes - 1) / kMatrixBytes * kMatrixBytes;
    const size_t matrixCount = (boneCount == 0 && blendshapeCount == 0) ? 1 : static_cast<size_t>(boneCount);
    const size_t total = recordBytes + matrixCount * kMatrixBytes + static_cast<size_t>(blendshapeCount) * sizeof(float);
    unsigned char* block = static_cast<unsigned char*>(ORVIX_MALLOC_ALIGNED(kMemVertexData, total, 64));
    memset(block, 0, total);
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    info->boneCount = boneCount;
    info->blendshapeCount = blendshapeCount;
    info->cachedPose = matrixCount != 0 ? reinterpret_cast<Matrix4x4f*>(block + recordBytes) : nullptr;
    info->blendshapeWeights =
        blendshapeCount != 0 ? reinterpret_cast<float*>(block + recordBytes + matrixCount * kMatrixBytes) : nullptr;
    return info;
}

void FreeSkinMeshInfo(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    if (!info->fence.IsEmpty())
        SyncFence(info->fence);
    if (info->sharedData != nullptr)
        info->sharedData->Release();
    info->~SkinMeshInfo();
    ORVIX_FREE(kMemVertexData, info);
}

void ApplyBlendShapes(const SkinMeshInfo& info, unsigned char* destination)
{
    const size_t bytes = static_cast<size_t>(info.inStride) * static_cast<size_t>(info.vertexCount);
    memcpy(destination, info.inVertices, bytes);
    if (info.blendshapes == nullptr || info.blendshapeWeights == nullptr)
        return;
    const int normalOffset = info.skinNormals ? info.normalOffset : -1;
    const int tangentOffset = info.skinTangents ? info.tangentOffset : -1;
    for (int channel = 0; channel < info.blendshapeCount; ++channel)
    {
        const BlendShapeFrameWeights frames = SelectBlendShapeFrames(*info.blendshapes, channel, info.blendshapeWeights[channel]);
        for (int f = 0; f < frames.count; ++f)
            AddBlendShapeFrame(*info.blendshapes, frames.frames[f], frames.weights[f], destination, info.inStride,
                               info.vertexCount, normalOffset, tangentOffset);
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (!info.fence.IsEmpty())
        SyncFence(info.fence);
    if (info.outVertices == nullptr || info.inVertices == nullptr || info.vertexCount <= 0)
        return;
    const size_t bytes = static_cast<size_t>(info.inStride) * static_cast<size_t>(info.vertexCount);
    const bool hasBones = info.boneCount > 0;
    const bool hasBlendShapes = info.blendshapeCount > 0 && info.blendshapes != nullptr;
    if (!hasBones && !hasBlendShapes)
    {
        memcpy(info.outVertices, info.inVertices, bytes);
        if (const float* m = reinterpret_cast<const float*>(info.cachedPose))
        {
            unsigned char* out = static_cast<unsigned char*>(info.outVertices);
            const unsigned char* in = static_cast<const unsigned char*>(info.inVertices);
            for (int v = 0; v < info.vertexCount; ++v)
                SkinDirection(m, reinterpret_cast<const float*>(in + static_cast<size_t>(v) * info.inStride),
                                   reinterpret_cast<float*>(out + static_cast<size_t>(v) * info.inStride));
        }
        return;
    }

    unsigned char* blended = nullptr;
    SkinMeshInfo skin = info;
    if (hasBlendShapes)
    {
        // 16 spare bytes: vector loads may read past the last vertex.
        blended = static_cast<unsigned char*>(ORVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes + 16, 16));
        ApplyBlendShapes(info, blended);
        if (!hasBones)
            memcpy(info.outVertices, blended, bytes);
        skin.inVertices = blended;
    }
    if (hasBones && !SkinVerticesVector(skin))
        SkinVerticesScalar(skin);
    if (blended != nullptr)
        ORVIX_FREE(kMemTempAlloc, blended);
}

void DeformSkinnedMeshJob(void* data)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(data);
    if (info->deviceOutput != nullptr)
        info->outVertices = info->deviceOutput;
    DeformSkinnedMesh(*info);
    FreeSkinMeshInfo(info);
}

int GetSkinInfluenceSize(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1: return static_cast<int>(sizeof(int32_t));
    case 2: return static_cast<int>(sizeof(BoneInfluence2));
    case 4: return static_cast<int>(sizeof(BoneInfluence));
    default: return 0;
    }
}

bool BuildSkinInfluences(const BoneInfluence* skin, int skinCount, int vertexCount, int bonesPerVertex, void* out)
{
    if (GetSkinInfluenceSize(bonesPerVertex) == 0 || vertexCount < 0)
        return false;
    if (skin == nullptr || skinCount < 0)
        skinCount = 0;
    const int reached = skinCount < vertexCount ? skinCount : vertexCount;
    const size_t unreached = static_cast<size_t>(vertexCount - reached);
    if (bonesPerVertex == 4)
    {
        BoneInfluence* influences = static_cast<BoneInfluence*>(out);
        memcpy(influences, skin, static_cast<size_t>(reached) * sizeof(BoneInfluence));
        memset(influences + reached, 0, unreached * sizeof(BoneInfluence));
    }
    else if (bonesPerVertex == 2)
    {
        BoneInfluence2* influences = static_cast<BoneInfluence2*>(out);
        for (int v = 0; v < reached; ++v)
        {
            const float sum = skin[v].weight[0] + skin[v].weight[1];
            const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
            influences[v].weight[0] = skin[v].weight[0] * scale;
            influences[v].weight[1] = skin[v].weight[1] * scale;
            influences[v].boneIndex[0] = skin[v].boneIndex[0];
            influences[v].boneIndex[1] = skin[v].boneIndex[1];
        }
        memset(influences + reached, 0, unreached * sizeof(BoneInfluence2));
    }
    else
    {
        int32_t* indices = static_cast<int32_t*>(out);
        for (int v = 0; v < reached; ++v)
            indices[v] = skin[v].boneIndex[0];
        memset(indices + reached, 0, unreached * sizeof(int32_t));
    }
    return true;
}
