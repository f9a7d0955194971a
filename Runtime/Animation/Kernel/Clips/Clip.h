#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory { class Allocator; }
struct ValueArrayConstant;

// Curves stored as cubic keys in one time-ordered stream of 32-bit words:
// frames of (time float, keyCount uint32, keyCount x (curveIndex uint32,
// c0, c1, c2, c3 floats)). A key of a frame at time k gives its curve the value
// ((c0 d + c1) d + c2) d + c3, d = t - k, until the curve's next key.
struct StreamedClip
{
    uint32_t dataSize; // words
    OffsetPtr<uint32_t> data;
    uint32_t curveCount;
};

// Curves sampled at a fixed rate, frame-major.
struct DenseClip
{
    int32_t m_FrameCount;
    uint32_t m_CurveCount;
    float m_SampleRate; // frames per second
    float m_BeginTime;  // seconds
    uint32_t m_SampleArraySize;
    OffsetPtr<float> m_SampleArray; // m_FrameCount x m_CurveCount values
};

struct ConstantClip
{
    uint32_t dataSize;
    OffsetPtr<float> data;
};

// Curve index order: streamed curves, then dense, then constant.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};

// The last keys seen of four consecutive streamed curves, lane by lane, so
// that four curves evaluate at once; lanes past the last curve stay zero.
struct StreamedCacheKeyBlock
{
    float time[4];
    float coeff[4][4]; // c0 .. c3, each for the four lanes
};
static_assert(sizeof(StreamedCacheKeyBlock) == 80, "five lanes of four floats");

// Every key cache a clip's stream can leave, shared by all who play the clip.
// When each curve has a key in the first frame, the keys after the first p
// frames read since a replay are the same whatever came before, so a player
// only counts frames and reads state p here instead of copying keys into
// its own cache (over many players those copies miss the cache at every
// line). State 0, the keys before any frame, is all zero.
struct StreamedKeyTable
{
    uint32_t m_FrameCount;               // complete frames; states 0 .. m_FrameCount
    uint32_t m_BlockCount;               // blocks per state
    const StreamedCacheKeyBlock* m_States; // (m_FrameCount + 1) x m_BlockCount
};

// Per clip and per animator: the streamed reader's position and keys.
struct ClipMemory
{
    uint32_t m_StreamedCount;
    OffsetPtr<StreamedCacheKeyBlock> m_Keys; // curve i in block i / 4, lane i % 4; null with m_Shared
    float m_CacheTime;                  // -infinity until the first seek
    uint32_t m_ReadPosition;            // bytes into the stream
    uint32_t m_ConstantCount;
    // With a shared table: the frames read since the last replay, and the
    // state the keys stand at (a replay keeps the keys until a frame is read).
    const StreamedKeyTable* m_Shared;
    uint32_t m_FramesRead;
    uint32_t m_SharedState;
};

struct ClipOutput
{
    uint32_t m_Count;
    OffsetPtr<float> m_Values;
};

struct ClipInput
{
    float m_Time; // clip time, seconds
};

// Most curves one clip may have. Streamed curves take no bytes of their own
// (only keys do), so nothing stored bounds the count that sampling memory is
// sized from; an animation set takes no clip beyond this either.
const uint32_t kMaxClipCurveCount = 32767;

uint32_t GetClipCurveCount(const Clip* clip);

// The clip's shared key states, or null when its stream does not allow them
// (a curve without a key in the first frame) or they would take more than
// kMaxStreamedKeyTableBytes. The table reads the clip's stream only here.
const uint32_t kMaxStreamedKeyTableBytes = 256 * 1024;
StreamedKeyTable* CreateStreamedKeyTable(const Clip* clip, memory::Allocator& alloc);
void DestroyStreamedKeyTable(StreamedKeyTable* table, memory::Allocator& alloc);

// `shared`, when given, must be the clip's own table and outlive the memory.
ClipMemory* CreateClipMemory(const Clip* clip, int32_t totalCurveCount, memory::Allocator& alloc,
                             const StreamedKeyTable* shared = nullptr);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc);
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& alloc);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc);

// Every curve's value at the input time, in curve index order. The output
// must hold the clip's curve count; a clip whose data breaks the stream rules
// yields what could be read, never a read outside its arrays.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
// One curve's value; 0 for an index beyond the clip's curves.
float EvaluateClipCurve(const Clip* clip, const ClipInput* input, ClipMemory* memory, int32_t curveIndex);

// Checks the clip data the sampler relies on (array sizes, the key stream's
// framing and curve indices). Reports the first fault and returns false; for
// loaders, not for the evaluation itself.
[[nodiscard]] bool ClipIsValid(const Clip* clip);
}
