#pragma once
#include <cstddef>
#include <cstdint>

struct Matrix4x4f;

// Kernels for many floats through one matrix: a pairwise product of matrix
// arrays, vertices transformed into a packed buffer for batching, and quad
// vertices for sprites. Each has a fixed data layout; callers pick the one
// that fits and keep their own scalar code otherwise.

// out[i] = a[i] x b[i] for i < count; count is at least 1. out may alias a or b.
void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);

// One strided transform: vertices from sourceStart (stepping sourceStride
// bytes, at least one, while before sourceEnd) through the matrix into a
// packed destination of position, [normal], the extra bytes, [tangent].
// The normal follows the position in the source; the extra bytes and the
// tangent come from their own pointers at the same index and stride.
typedef void (*TransformVerticesStridedFunc)(const uint8_t* sourceStart, const uint8_t* sourceEnd,
                                             const uint8_t* extraSource, const Matrix4x4f& matrix, uint8_t* destination,
                                             size_t sourceStride, const uint8_t* tangentSource);

enum VertexTransformGroup
{
    kTransformPosition = 0,          // position
    kTransformPositionNormal = 1,    // position, normal
    kTransformPositionNormalTangent = 2 // position, normal, extra, tangent
};

enum
{
    kTransformExtraByteSteps = 6,    // 0, 4, ... 20 extra bytes
    kTransformKernelCount = 18
};

// The kernel of a group and an extra-byte count (0 to 20, a multiple of 4):
// entry group x 6 + extraBytes / 4. Null for any other count.
TransformVerticesStridedFunc GetTransformVerticesStrided(int group, int extraBytes);
// The packed destination stride of a group and extra-byte count.
size_t GetTransformedVertexStride(int group, int extraBytes);

// Flags of TransformVerticesForBatch.
enum
{
    kBatchTransformAddWhiteColor = 1,    // four bytes 255 after the normal
    kBatchTransformInverseTranspose = 2  // normals by the inverse transpose of the 3x3 part
};

// One mesh's run of vertices into a batch's packed stream: per vertex the
// position by the matrix, [the normal by the 3x3 part, not renormalised],
// [four bytes 255], [copyBytes / 4 whole words of the copy block], [the
// tangent's xyz by the 3x3 part with w kept]. normalOffset and tangentOffset
// are byte offsets inside a source vertex, -1 for none; copySource may be
// null. Each layout has a loop of its own, picked once per call; the
// results are bit for bit those of the scalar products of Matrix4x4f and
// Matrix3x3f.
void TransformVerticesForBatch(uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount, const uint8_t* source,
                               int normalOffset, int tangentOffset, size_t sourceStride, const uint8_t* copySource,
                               size_t copyStride, size_t copyBytes, int flags);

// Sprite quads: packed 20-byte source records {x, y, z, u, v} into one of
// four packed layouts, with a 32-bit colour copied as it is:
//   plain                   position, colour, uv               24 bytes
//   with normal             position, normal, colour, uv       36 bytes
//   with tangent            position, colour, uv, tangent      40 bytes
//   with normal and tangent position, normal, colour, uv, tangent 52 bytes
// The normal is the negated third column of the matrix, the tangent its
// first column with w -1 (neither normalised). Returns the bytes written.
size_t TransformSpriteVertexStream(uint8_t* destination, const Matrix4x4f& matrix, size_t sourceByteCount,
                                   const uint8_t* source, uint32_t color, bool normal, bool tangent);
size_t GetSpriteVertexStride(bool normal, bool tangent);
