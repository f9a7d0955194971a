/*
 * Evaluates animation curves from three stores laid end to end in one index range: streamed cubic
 * keys, then dense samples, then constants. ClipMemory is the read cursor of the stream: a seek
 * moves it to the requested time and leaves the latest key of each curve in its cache, or selects
 * a ready-made state of a shared key table. Moving forward reads just the new frames, while moving
 * back replays the stream. Whole-clip and single-curve evaluation work through the same memory. A
 * shared table has to outlive the memories that point at it.
 */
#include "Runtime/Animation/Kernel/Clips/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <vector>
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace trovel
{
namespace
{
// A frame is its time as a float and a key count, followed by the keys. A key is a curve index and
// four float coefficients, 20 bytes in all.
const uint32_t kStreamedFrameHeaderBytes = 8;
const uint32_t kStreamedKeyBytes = 20;

// The offset must be a multiple of 4, which the 8-byte header and 20-byte keys guarantee when
// walking from 0.
uint32_t ReadStreamWord(const uint32_t* words, uint32_t byteOffset)
{
    return words[byteOffset / 4];
}

float ReadStreamFloat(const uint32_t* words, uint32_t byteOffset)
{
    float value;
    // Copying the bytes reinterprets the word as a float without breaking the aliasing rules.
    std::memcpy(&value, &words[byteOffset / 4], sizeof(value));
    return value;
}

// The keys of the complete frame at `position` into the cache.
void ReadFrameKeys(const uint32_t* words, uint32_t position, StreamedCacheKeyBlock* keys, uint32_t streamedCount)
{
    // There is no bounds check here: the caller must have established that the header and all the
    // keys lie inside the data.
    const float frameTime = ReadStreamFloat(words, position);
    const uint32_t keyCount = ReadStreamWord(words, position + 4);
    uint32_t key = position + kStreamedFrameHeaderBytes;
    for (uint32_t k = 0; k < keyCount; ++k, key += kStreamedKeyBytes)
    {
        const uint32_t curve = ReadStreamWord(words, key);
        if (curve >= streamedCount)
            continue;
        // Four curves share a block, so curve 6 is lane 2 of block 1. Time is stored per lane
        // because the curves of a block may get their latest keys from different frames. If a
        // frame keys a curve twice, the later key wins.
        StreamedCacheKeyBlock& cached = keys[curve / 4];
        const uint32_t lane = curve % 4;
        cached.time[lane] = frameTime;
        for (int c = 0; c < 4; ++c)
            cached.coeff[c][lane] = ReadStreamFloat(words, key + 4 + 4 * c);
    }
}

// Advances the cache to time t. A frame that does not fit in the data ends
// the stream; keys of curves outside the cache are skipped. With a shared
// table the frames are only counted: the keys are the table's state for
// that count, and until a frame is read after a replay they stay as they were.
void SeekStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float t)
{
    // With frames at 0, 0.5 and 1, a seek to 0.6 reads two frames and stops before the third. A
    // following seek to 0.7 reads nothing, and one to 0.4 starts over and reads the first frame
    // again.
    if (memory.m_CacheTime == t)
        return;
    // Backwards (or a time that does not compare, NaN): replay from the start.
    if (!(memory.m_CacheTime <= t))
    {
        memory.m_CacheTime = -std::numeric_limits<float>::infinity();
        memory.m_ReadPosition = 0;
        memory.m_FramesRead = 0;
    }
    const uint32_t* words = streamed.data.Get();
    const uint64_t streamBytes = words != nullptr ? static_cast<uint64_t>(streamed.dataSize) * 4 : 0;
    StreamedCacheKeyBlock* keys = memory.m_Keys.Get();
    const StreamedKeyTable* shared = memory.m_Shared;
    uint32_t position = memory.m_ReadPosition;
    uint32_t frames = memory.m_FramesRead;
    while (position + kStreamedFrameHeaderBytes <= streamBytes)
    {
        const float frameTime = ReadStreamFloat(words, position);
        // Written as a negated comparison so that a NaN on either side also stops the walk.
        if (!(frameTime <= t))
            break;
        // The frame size is computed in 64 bits, so a huge key count cannot wrap round and appear
        // to fit.
        const uint32_t keyCount = ReadStreamWord(words, position + 4);
        const uint64_t frameBytes = kStreamedFrameHeaderBytes + static_cast<uint64_t>(keyCount) * kStreamedKeyBytes;
        if (position + frameBytes > streamBytes)
            break;
        if (shared == nullptr)
            ReadFrameKeys(words, position, keys, memory.m_StreamedCount);
        position += static_cast<uint32_t>(frameBytes);
        ++frames;
    }
    // The position now rests on the first frame that was not consumed, which is where the next
    // forward seek resumes.
    memory.m_ReadPosition = position;
    memory.m_FramesRead = frames;
    memory.m_CacheTime = t;
    // With no frame read, the previous state stays selected, matching a private cache whose keys
    // have not been overwritten yet.
    if (shared != nullptr && frames > 0)
        memory.m_SharedState = std::min(frames, shared->m_FrameCount);
}

const StreamedCacheKeyBlock* CachedKeys(const ClipMemory& memory)
{
    // States lie one after another, each m_BlockCount blocks long. With 10 curves a state takes 3
    // blocks, so state 4 starts at block 12.
    const StreamedKeyTable* shared = memory.m_Shared;
    return shared != nullptr ? shared->m_States + static_cast<size_t>(memory.m_SharedState) * shared->m_BlockCount
                             : memory.m_Keys.Get();
}

float EvaluateStreamedKey(const StreamedCacheKeyBlock& block, uint32_t lane, float t)
{
    // The cubic runs on the time since the key, highest power first, so coeff[3] is the value at
    // the key itself. With coefficients 0, 0, 2, 1 and a key at 1.0, time 1.5 gives 2 * 0.5 + 1 =
    // 2. Past the last key the same cubic simply continues.
    const float d = t - block.time[lane];
    return ((block.coeff[0][lane] * d + block.coeff[1][lane]) * d + block.coeff[2][lane]) * d + block.coeff[3][lane];
}

// The four curves of a block, in the same operations and order as one by
// one (no fused multiply-add either way), so the values are the same.
__m128 EvaluateStreamedBlock(const StreamedCacheKeyBlock& block, __m128 t)
{
    const __m128 d = _mm_sub_ps(t, _mm_loadu_ps(block.time));
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(block.coeff[0]), d), _mm_loadu_ps(block.coeff[1]));
    v = _mm_add_ps(_mm_mul_ps(v, d), _mm_loadu_ps(block.coeff[2]));
    return _mm_add_ps(_mm_mul_ps(v, d), _mm_loadu_ps(block.coeff[3]));
}

bool DenseClipIsUsable(const DenseClip& dense)
{
    // The product is taken in 64 bits so that large counts cannot wrap and pass the size test.
    // Both dense evaluation paths rely on this check before they index the samples.
    return dense.m_FrameCount > 0 && !dense.m_SampleArray.IsNull() &&
           static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount <= dense.m_SampleArraySize;
}

// The two frames and the fraction between them at time t.
void DenseClipFrames(const DenseClip& dense, float t, int32_t& frame, int32_t& next, float& fraction)
{
    // With a begin time of 0 and 30 samples per second, time 0.55 gives 16.5: frames 16 and 17,
    // halfway between them.
    const float x = (t - dense.m_BeginTime) * dense.m_SampleRate;
    float whole = 0.0f;
    fraction = std::modf(x, &whole);
    const float last = static_cast<float>(dense.m_FrameCount - 1);
    // Clamped as floats first, so an out-of-range time never overflows the conversion.
    const float clamped = std::isnan(whole) ? 0.0f : std::min(std::max(whole, 0.0f), last);
    // Together with the clamp above, a NaN time ends up on frame 0 with no blending.
    if (std::isnan(fraction))
        fraction = 0.0f;
    frame = static_cast<int32_t>(clamped);
    // On or past the last frame both indices are equal, so the fraction has no effect and the last
    // sample holds.
    next = std::min(frame + 1, dense.m_FrameCount - 1);
}

float EvaluateDenseCurve(const DenseClip& dense, float t, uint32_t curve)
{
    if (!DenseClipIsUsable(dense) || curve >= dense.m_CurveCount)
        return 0.0f;
    int32_t frame, next;
    float fraction;
    DenseClipFrames(dense, t, frame, next, fraction);
    const float* samples = dense.m_SampleArray.Get();
    // Samples are stored frame by frame, with all curves of one frame side by side. The blend is
    // the same expression as in EvaluateClip.
    const float a = samples[frame * dense.m_CurveCount + curve];
    const float b = samples[next * dense.m_CurveCount + curve];
    return a + (b - a) * fraction;
}
}

uint32_t GetClipCurveCount(const Clip* clip)
{
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.dataSize;
}

// Precomputes the key cache after every frame, so that several memories can share it instead of
// each decoding keys. It returns null when there is no stream or complete frame, when the first
// frame leaves a curve unkeyed, when the table would be too large, or when allocation fails.
// CreateClipMemory accepts that null and builds a private cache.
StreamedKeyTable* CreateStreamedKeyTable(const Clip* clip, memory::Allocator& alloc)
{
    const StreamedClip& streamed = clip->m_StreamedClip;
    const uint32_t* words = streamed.data.Get();
    const uint32_t curves = streamed.curveCount;
    if (words == nullptr || curves == 0)
        return nullptr;
    const uint64_t streamBytes = static_cast<uint64_t>(streamed.dataSize) * 4;
    // Rounds up to whole blocks of four, so 5 curves take 2 blocks.
    const uint32_t blocks = (curves + 3) / 4;
    // The complete frames, as the reader walks them; the first must key every curve.
    std::vector<uint32_t> frameStarts;
    std::vector<bool> keyedFirst(curves, false);
    uint32_t keyedCount = 0;
    uint64_t position = 0;
    while (position + kStreamedFrameHeaderBytes <= streamBytes)
    {
        const uint32_t at = static_cast<uint32_t>(position);
        const uint64_t frameBytes = kStreamedFrameHeaderBytes + static_cast<uint64_t>(ReadStreamWord(words, at + 4)) * kStreamedKeyBytes;
        if (position + frameBytes > streamBytes)
            break;
        if (frameStarts.empty())
        {
            for (uint32_t k = 0, key = at + kStreamedFrameHeaderBytes; k < ReadStreamWord(words, at + 4); ++k, key += kStreamedKeyBytes)
            {
                const uint32_t curve = ReadStreamWord(words, key);
                // Counts distinct curves, so a curve keyed twice in the frame does not hide a
                // missing one.
                if (curve < curves && !keyedFirst[curve])
                {
                    keyedFirst[curve] = true;
                    ++keyedCount;
                }
            }
            // A private cache keeps old keys across a replay until new ones overwrite them. Only
            // when the first frame overwrites every curve does the number of frames read determine
            // the whole cache, and the table is indexed by that number alone.
            if (keyedCount != curves)
                return nullptr;
        }
        frameStarts.push_back(at);
        // The extra one is for state 0, before any frame. Testing at each frame ends the walk as
        // soon as the limit is passed.
        if ((frameStarts.size() + 1) * blocks * sizeof(StreamedCacheKeyBlock) > kMaxStreamedKeyTableBytes)
            return nullptr;
        position += frameBytes;
    }
    if (frameStarts.empty())
        return nullptr;
    const uint32_t frames = static_cast<uint32_t>(frameStarts.size());
    StreamedCacheKeyBlock* states = alloc.ConstructArray<StreamedCacheKeyBlock>(static_cast<size_t>(frames + 1) * blocks, 16);
    StreamedKeyTable* table = states != nullptr ? alloc.Construct<StreamedKeyTable>() : nullptr;
    // Covers failure of either allocation, so states without a table are given back.
    if (table == nullptr)
    {
        alloc.Deallocate(states);
        return nullptr;
    }
    // State f + 1 is state f with frame f's keys, read as the reader reads them.
    for (uint32_t f = 0; f < frames; ++f)
    {
        StreamedCacheKeyBlock* state = states + static_cast<size_t>(f + 1) * blocks;
        // Curves without a key in this frame keep their earlier one, so the states must be built
        // in ascending order.
        std::memcpy(state, state - blocks, blocks * sizeof(StreamedCacheKeyBlock));
        ReadFrameKeys(words, frameStarts[f], state, curves);
    }
    table->m_FrameCount = frames;
    table->m_BlockCount = blocks;
    table->m_States = states;
    return table;
}

void DestroyStreamedKeyTable(StreamedKeyTable* table, memory::Allocator& alloc)
{
    if (table == nullptr)
        return;
    // The states are released first because their pointer lives in the table. No ClipMemory may
    // still be using the table at this point.
    alloc.Deallocate(const_cast<StreamedCacheKeyBlock*>(table->m_States));
    alloc.Deallocate(table);
}

ClipMemory* CreateClipMemory(const Clip* clip, int32_t totalCurveCount, memory::Allocator& alloc,
                             const StreamedKeyTable* shared)
{
    ClipMemory* memory = alloc.Construct<ClipMemory>();
    if (memory == nullptr)
        return nullptr;
    // Signed 64-bit arithmetic lets a total below the other two counts go negative: 10 - 8 - 4
    // gives -2, which becomes 0 constants.
    const int64_t constantCount = static_cast<int64_t>(totalCurveCount) - clip->m_StreamedClip.curveCount - clip->m_DenseClip.m_CurveCount;
    memory->m_ConstantCount = constantCount > 0 ? static_cast<uint32_t>(constantCount) : 0;
    const uint32_t blocks = (clip->m_StreamedClip.curveCount + 3) / 4;
    // Lies before any finite time, so the first seek walks forward from the start of the stream.
    memory->m_CacheTime = -std::numeric_limits<float>::infinity();
    memory->m_ReadPosition = 0;
    memory->m_FramesRead = 0;
    memory->m_SharedState = 0;
    // Only the block count is compared, so the caller has to pass the table built from this same
    // clip. The memory borrows it, and DestroyClipMemory does not free it.
    if (shared != nullptr && blocks != 0 && shared->m_BlockCount == blocks)
    {
        memory->m_Shared = shared;
        memory->m_StreamedCount = clip->m_StreamedClip.curveCount;
        return memory;
    }
    // Value-initialised: lanes no key has reached read as zero.
    StreamedCacheKeyBlock* keys = alloc.ConstructArray<StreamedCacheKeyBlock>(blocks, 16);
    memory->m_Keys.Set(keys);
    // A count of zero after a failed allocation keeps both evaluators from touching the missing
    // cache.
    memory->m_StreamedCount = keys != nullptr ? clip->m_StreamedClip.curveCount : 0;
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    alloc.Deallocate(memory->m_Keys.Get());
    alloc.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& alloc)
{
    ClipOutput* output = alloc.Construct<ClipOutput>();
    if (output == nullptr)
        return nullptr;
    float* values = alloc.ConstructArray<float>(count, 4);
    output->m_Values.Set(values);
    // EvaluateClip takes this count as its capacity, so an output without storage receives no
    // writes.
    output->m_Count = values != nullptr ? count : 0;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    alloc.Deallocate(output->m_Values.Get());
    alloc.Deallocate(output);
}

// Writes the three stores in index order and stops at the output's capacity. Slots past the last
// written value keep their former contents.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
{
    const float t = input->m_Time;
    float* out = output->m_Values.Get();
    const uint32_t capacity = output->m_Count;
    uint32_t written = 0;

    const uint32_t streamedCount = std::min(memory->m_StreamedCount, clip->m_StreamedClip.curveCount);
    if (streamedCount != 0)
    {
        SeekStreamedClip(clip->m_StreamedClip, *memory, t);
        // Must follow the seek, which may select another shared state.
        const StreamedCacheKeyBlock* keys = CachedKeys(*memory);
        // One bound, so the loop carries no second test per curve.
        const uint32_t n = std::min(streamedCount, capacity);
        const __m128 t4 = _mm_set1_ps(t);
        uint32_t i = 0;
        // For 10 curves this handles two blocks, and the loop below finishes curves 8 and 9.
        // Stopping at whole groups of four keeps the store inside the output.
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps(out + i, EvaluateStreamedBlock(keys[i / 4], t4));
        for (; i < n; ++i)
            out[i] = EvaluateStreamedKey(keys[i / 4], i % 4, t);
        written = n;
    }

    const DenseClip& dense = clip->m_DenseClip;
    if (dense.m_CurveCount != 0)
    {
        if (DenseClipIsUsable(dense))
        {
            int32_t frame, next;
            float fraction;
            DenseClipFrames(dense, t, frame, next, fraction);
            const float* a = dense.m_SampleArray.Get() + frame * dense.m_CurveCount;
            const float* b = dense.m_SampleArray.Get() + next * dense.m_CurveCount;
            for (uint32_t i = 0; i < dense.m_CurveCount && written < capacity; ++i)
                out[written++] = a[i] + (b[i] - a[i]) * fraction;
        }
        else
        {
            // Unusable samples still take up their slots as zeros, so the constants after them
            // keep their indices.
            for (uint32_t i = 0; i < dense.m_CurveCount && written < capacity; ++i)
                out[written++] = 0.0f;
        }
    }

    const float* constants = clip->m_ConstantClip.data.Get();
    // Limited by the total given when the memory was created as well as by the data, so a smaller
    // total drops trailing constants.
    const uint32_t constantCount = constants != nullptr ? std::min(memory->m_ConstantCount, clip->m_ConstantClip.dataSize) : 0;
    for (uint32_t i = 0; i < constantCount && written < capacity; ++i)
        out[written++] = constants[i];
}

// Peels the stores off the index one at a time. With 8 streamed and 4 dense curves, index 13
// becomes 5, then 1, the second constant. An index outside the clip gives 0. A streamed curve
// moves the shared cursor, so further calls at the same time need no new seek.
float EvaluateClipCurve(const Clip* clip, const ClipInput* input, ClipMemory* memory, int32_t curveIndex)
{
    if (curveIndex < 0)
        return 0.0f;
    const float t = input->m_Time;
    uint32_t index = static_cast<uint32_t>(curveIndex);
    const uint32_t streamedCount = clip->m_StreamedClip.curveCount;
    if (index < streamedCount)
    {
        if (index >= memory->m_StreamedCount)
            return 0.0f;
        SeekStreamedClip(clip->m_StreamedClip, *memory, t);
        return EvaluateStreamedKey(CachedKeys(*memory)[index / 4], index % 4, t);
    }
    index -= streamedCount;
    if (index < clip->m_DenseClip.m_CurveCount)
        return EvaluateDenseCurve(clip->m_DenseClip, t, index);
    index -= clip->m_DenseClip.m_CurveCount;
    if (index < clip->m_ConstantClip.dataSize && !clip->m_ConstantClip.data.IsNull())
        return clip->m_ConstantClip.data[index];
    return 0.0f;
}

// Reports the first problem found and stops. It is stricter than the reader, which quietly ends at
// an incomplete frame and skips keys of unknown curves.
bool ClipIsValid(const Clip* clip)
{
    if (clip == nullptr)
    {
        ErrorString("Animation clip data is missing");
        return false;
    }
    // Summed in 64 bits so that the limit is tested against the true total, not a wrapped one.
    const uint64_t curveCount = static_cast<uint64_t>(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount +
                                clip->m_ConstantClip.dataSize;
    if (curveCount > kMaxClipCurveCount)
    {
        ErrorString(Format("Animation clip claims %llu curves, more than the %u a clip may have",
                           static_cast<unsigned long long>(curveCount), kMaxClipCurveCount).c_str());
        return false;
    }
    const StreamedClip& streamed = clip->m_StreamedClip;
    // Has to come before the walk below, which reads through the pointer.
    if (streamed.dataSize != 0 && streamed.data.IsNull())
    {
        ErrorString("Streamed clip data counts words but holds none");
        return false;
    }
    const uint64_t streamBytes = static_cast<uint64_t>(streamed.dataSize) * 4;
    uint64_t position = 0;
    float previousTime = -std::numeric_limits<float>::infinity();
    // Runs to the very last byte, so leftover bytes too short for a header are reported as a
    // cut-off frame.
    while (position < streamBytes)
    {
        if (position + kStreamedFrameHeaderBytes > streamBytes)
        {
            ErrorString(Format("Streamed clip frame at byte %u is cut off", static_cast<uint32_t>(position)).c_str());
            return false;
        }
        const float frameTime = ReadStreamFloat(streamed.data.Get(), static_cast<uint32_t>(position));
        const uint32_t keyCount = ReadStreamWord(streamed.data.Get(), static_cast<uint32_t>(position + 4));
        // Equal times are accepted, and a seek to that time applies both frames in order. Falling
        // times are refused because a seek stops at the first frame later than its target.
        if (keyCount == 0 || std::isnan(frameTime) || frameTime < previousTime)
        {
            ErrorString(Format("Streamed clip frame at byte %u has no keys or is out of time order", static_cast<uint32_t>(position)).c_str());
            return false;
        }
        const uint64_t frameBytes = kStreamedFrameHeaderBytes + static_cast<uint64_t>(keyCount) * kStreamedKeyBytes;
        // This must pass before the key loop, which reads a word from each key.
        if (position + frameBytes > streamBytes)
        {
            ErrorString(Format("Streamed clip frame at byte %u holds %u keys past the end of the stream",
                               static_cast<uint32_t>(position), keyCount).c_str());
            return false;
        }
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const uint32_t curve = ReadStreamWord(streamed.data.Get(), static_cast<uint32_t>(position + kStreamedFrameHeaderBytes + k * kStreamedKeyBytes));
            if (curve >= streamed.curveCount)
            {
                ErrorString(Format("Streamed clip key names curve %u of %u", curve, streamed.curveCount).c_str());
                return false;
            }
        }
        previousTime = frameTime;
        position += frameBytes;
    }
    const DenseClip& dense = clip->m_DenseClip;
    // A dense part without curves passes whatever its other fields hold, since evaluation does not
    // sample it.
    if (dense.m_CurveCount != 0 && !DenseClipIsUsable(dense))
    {
        ErrorString(Format("Dense clip of %d frames and %u curves holds %u samples",
                           dense.m_FrameCount, dense.m_CurveCount, dense.m_SampleArraySize).c_str());
        return false;
    }
    if (clip->m_ConstantClip.dataSize != 0 && clip->m_ConstantClip.data.IsNull())
    {
        ErrorString("Constant clip counts values but holds none");
        return false;
    }
    return true;
}
}
