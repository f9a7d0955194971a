/*
 * Computes texture outputs of linked procedural data on the CPU and hands them to the host as mip
 * chains, plain RGBA8 or compressed. A handle parses the data once, then collects input values and
 * output requests; these pushes just record state, and substanceHandleStart does the work, one
 * output at a time, through Compute. Finished records wait in the handle's result map until
 * substanceHandleGetOutputs takes them or the handle is released. Pixel blocks and image inputs go
 * through callback slots of the context, which handles borrow, so a context has to outlive its
 * handles.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Platform/ProceduralKit/ProceduralCompression.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

using namespace ProceduralKit;

// Host hooks shared by the handles made from this context. A null slot is legal: the allocator
// slots fall back to the C library, a null lock slot leaves image inputs without pixels, and the
// others are simply not called.
struct SubstanceContext_
{
    void* userData = nullptr;
    SubstanceOutputCompletedFn outputCompleted = nullptr;
    SubstanceBudgetFn budget = nullptr;
    // Set malloc and free as a pair: Allocate looks at the first alone and Release at the second
    // alone, so with one of them missing a block would be freed by the wrong allocator.
    SubstanceMallocFn malloc = nullptr;
    SubstanceFreeFn free = nullptr;
    SubstanceInputImageLockFn imageLock = nullptr;
    SubstanceInputImageUnlockFn imageUnlock = nullptr;
};

struct SubstanceHandle_
{
    ProceduralKit::LiveObject live{kProceduralLiveEngineHandles};
    // Borrowed, and still needed during release, when leftover pixels go back through its free
    // slot.
    SubstanceContext* context = nullptr;
    Package linked;
    std::vector<size_t> handleInputs; // indices into linked.inputs of the non-constant inputs
    std::vector<uint32_t> pending;    // output UIDs pushed since the last flush
    // One value for the whole handle: the latest push overwrites it, and the callbacks of a start
    // all receive that one.
    size_t jobUserData = 0;
    // Keyed by formatted output UID. A record in here owns its pixel block until it is replaced,
    // taken or dropped.
    std::map<uint32_t, SubstanceOutputRecord> results;
    unsigned memoryBudget = 0;
};

namespace
{
// Returns null when the allocator does, so callers have to check.
void* Allocate(SubstanceContext* context, size_t size)
{
    if (context->malloc)
        return context->malloc(size, 16);
    // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding: 20
    // bytes become (20 + 15) & ~15 = 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void Release(SubstanceContext* context, void* block)
{
    if (!block)
        return;
    if (context->free)
        context->free(block);
    else
        std::free(block);
}

// Frees the images the host did not collect. Collected ones have already left the map, so they are
// not freed twice.
void DropResults(SubstanceHandle* h)
{
    for (auto& r : h->results)
        Release(h->context, r.second.pixels);
    h->results.clear();
}

// `index`, when given, receives the position in `formatted`, the same number
// substanceHandleGetOutputDesc takes and the completion callback reports. The result points into
// the package's vector and lasts while that vector is unchanged.
const FormattedOutput* FindFormatted(const Package& p, uint32_t uid, unsigned* index)
{
    for (size_t i = 0; i < p.formatted.size(); ++i)
        if (p.formatted[i].uid == uid)
        {
            if (index)
                *index = static_cast<unsigned>(i);
            return &p.formatted[i];
        }
    return nullptr;
}

// Image inputs are asked of the host for the duration of one output.
struct ImageLocks
{
    SubstanceHandle* handle;
    // By input UID: the index used for the lock call, repeated for the unlock, and the record the
    // host fills. Map nodes do not move, so a record keeps its address while further inputs are
    // locked.
    std::map<uint32_t, std::pair<unsigned, SubstanceTextureInputRecord>> locked;

    InputImage Get(uint32_t uid, int width, int height)
    {
        // This default image is the answer when there is no lock slot, no matching non-constant
        // image input, or a record that fails the checks below.
        InputImage image;
        if (!handle->context->imageLock)
            return image;
        // `i` counts the non-constant inputs, the numbering the host knows from
        // substanceHandleGetInputDesc.
        for (unsigned i = 0; i < handle->handleInputs.size(); ++i)
        {
            const Input& in = handle->linked.inputs[handle->handleInputs[i]];
            if (in.uid != uid || in.type != 5)
                continue;
            // The entry is made before the host is called, so the destructor unlocks the input
            // even when the answer is then refused.
            SubstanceTextureInputRecord& record = locked[uid].second;
            locked[uid].first = i;
            std::memset(&record, 0, sizeof(record));
            // The request carries the output's size as 32-bit values at bytes 12 and 16; the
            // answer's size is read as 16-bit values from bytes 4 and 6 and may differ from it.
            int32_t w = width, h = height;
            std::memcpy(record.bytes + 12, &w, 4);
            std::memcpy(record.bytes + 16, &h, 4);
            record.bytes[20] = 0; // RGBA8
            record.bytes[21] = 1;
            handle->context->imageLock(handle, handle->jobUserData, i, nullptr, &record);
            uint16_t gotW = 0, gotH = 0;
            std::memcpy(&gotW, record.bytes + 4, 2);
            std::memcpy(&gotH, record.bytes + 6, 2);
            // A null address, a non-zero byte 8 or a zero side counts as no image.
            if (record.pixels && record.bytes[8] == 0 && gotW && gotH)
            {
                image.rgba = static_cast<const uint8_t*>(record.pixels);
                image.width = gotW;
                image.height = gotH;
            }
            return image;
        }
        return image;
    }

    // Runs on each way out of Compute, errors included, so the host's pixels stay locked for as
    // long as graphs may read them.
    ~ImageLocks()
    {
        if (handle->context->imageUnlock)
            for (auto& l : locked)
                handle->context->imageUnlock(handle, handle->jobUserData, l.second.first, nullptr);
    }
};

// The RGBA8 chain `rgba` (levels largest first) in the format of `code`, in
// a block of the context's allocator; null when it cannot be had.
uint8_t* EncodeChain(SubstanceContext* context, unsigned code, const uint8_t* rgba, int width, int height, int mips)
{
    uint8_t* encoded = static_cast<uint8_t*>(Allocate(context, ProceduralKit::CompressedChainBytes(code, width, height, mips)));
    if (!encoded)
        return nullptr;
    // Mip count 0 is the full chain: one level per halving of the longer side.
    int levels = 1;
    // Halving rounds down: 8x2 runs through 8, 4, 2, 1 and gives four levels, and a longer side of
    // 5 runs through 5, 2, 1 and gives three.
    for (int side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    // A request beyond the full chain is cut to it: ten levels asked of 8x2 give four.
    if (mips != 0)
        levels = std::min(levels, mips);
    uint8_t* out = encoded;
    for (int level = 0; level < levels; ++level)
    {
        ProceduralKit::CompressLevel(code, rgba, width, height, out);
        // The two pointers advance by different amounts, compressed bytes for `out` and four bytes
        // a pixel for `rgba`. Both steps need this level's size, so they come before the halving.
        out += ProceduralKit::CompressedLevelBytes(code, width, height);
        rgba += static_cast<size_t>(width) * height * 4;
        // The shorter side stops at 1 while the longer goes on: 8x2, 4x1, 2x1, 1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return encoded;
}

// Evaluates the graphs behind the four channels, packs them into RGBA8, builds the mips and
// compresses if the format asks for it. On success the caller owns record.pixels; on an error
// return `record` is untouched and no pixel block is left allocated.
int Compute(SubstanceHandle* h, const FormattedOutput& f, SubstanceOutputRecord& record)
{
    EvaluationInputs inputs;
    // Searches all inputs, constant ones too, so values fixed at link time reach the graphs the
    // same way as pushed ones.
    inputs.value = [h](uint32_t uid) -> const float* {
        for (const Input& in : h->linked.inputs)
            if (in.uid == uid)
                return in.value;
        return nullptr;
    };
    // The graph behind channel 0 sets the size, and the graphs of the other channels are evaluated
    // at that same size so that their pixels line up.
    const Output* first = nullptr;
    for (const Output& o : h->linked.outputs)
        if (o.uid == f.channels[0].outputUID)
            first = &o;
    if (!first)
        return kProceduralErrorUnknownUID;
    int width = 0, height = 0;
    OutputSize(*first, inputs, h->linked, width, height);
    ImageLocks locks{h, {}};
    inputs.image = [&](uint32_t uid) { return locks.Get(uid, width, height); };

    // One evaluation per graph, however many channels read it: an output whose four channels come
    // from one graph evaluates it once.
    std::map<uint32_t, std::vector<float>> evaluated;
    for (const ChannelSource& c : f.channels)
    {
        if (evaluated.count(c.outputUID))
            continue;
        for (const Output& o : h->linked.outputs)
            if (o.uid == c.outputUID)
                evaluated[c.outputUID] = EvaluateGraph(o, width, height, inputs);
        if (!evaluated.count(c.outputUID))
            return kProceduralErrorUnknownUID;
    }
    // The cap keeps the count within the record's one-byte field: 300 would wrap to 44 there, but
    // becomes 32 here. Zero passes through and stands for the full chain.
    int mips = static_cast<int>(std::min<uint32_t>(f.mipmapCount, 32));
    size_t bytes = MipChainBytes(width, height, mips);
    uint8_t* pixels = static_cast<uint8_t*>(Allocate(h->context, bytes));
    if (!pixels)
        return kProceduralErrorMemory;
    for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const ChannelSource& s = f.channels[c];
            float v = evaluated[s.outputUID][p * 4 + s.channel];
            // Mixes the value with its inverse. With asIs 0 and inverted 1, 0.25 becomes 0.75 and
            // is stored as 191.
            if (f.applyWeights)
                v = v * s.asIs + (1.0f - v) * s.inverted;
            // Graph values may leave 0 to 1, and a byte would wrap: 1.2 gives 306, which would be
            // stored as 50.
            v = std::min(std::max(v, 0.0f), 1.0f);
            pixels[p * 4 + c] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    // Comes before compression, because EncodeChain reads each level from the RGBA8 chain and does
    // no scaling itself.
    BuildMips(pixels, width, height, mips);
    if (ProceduralKit::IsCompressedOutputCode(f.format))
    {
        uint8_t* encoded = EncodeChain(h->context, f.format, pixels, width, height, mips);
        // The RGBA8 chain is finished with whether or not encoding worked, so it is released ahead
        // of the null check.
        Release(h->context, pixels);
        if (!encoded)
            return kProceduralErrorMemory;
        pixels = encoded;
    }
    record = SubstanceOutputRecord();
    record.pixels = pixels;
    record.width = static_cast<uint16_t>(width);
    record.height = static_cast<uint16_t>(height);
    // The count as requested, so 0 stays 0 and is not replaced by the number of levels.
    record.mipmapCount = static_cast<uint8_t>(mips);
    return 0;
}
} // namespace

extern "C" {

unsigned substanceLiveObjectCount(unsigned kind)
{
    // Engine handles are the highest kind, so a larger number gives 0 and does not reach the
    // counter lookup.
    return kind <= kProceduralLiveEngineHandles ? LiveObject::Count(kind).load() : 0;
}

int substanceContextInit(SubstanceContext** context, void* userData, unsigned version, void* reserved)
{
    if (!context)
        return kProceduralErrorArgument;
    *context = nullptr;
    // The version has to match exactly. The caller's pointer is already null by now, so a refused
    // call leaves no stale context behind.
    if (version != kProceduralEngineVersion || reserved)
        return kProceduralErrorVersion;
    *context = new SubstanceContext_();
    (*context)->userData = userData;
    return 0;
}

// Hosts pass each function as a plain SubstanceCallback, and the slot number decides which
// signature it is cast back to; the function must really have that signature. Null empties the
// slot.
int substanceContextSetCallback(SubstanceContext* context, unsigned slot, SubstanceCallback function)
{
    if (!context)
        return kProceduralErrorArgument;
    switch (slot)
    {
    case kProceduralSlotOutputCompleted:
        context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedFn>(function);
        return 0;
    case kProceduralSlotBudget:
        context->budget = reinterpret_cast<SubstanceBudgetFn>(function);
        return 0;
    case kProceduralSlotMalloc:
        context->malloc = reinterpret_cast<SubstanceMallocFn>(function);
        return 0;
    case kProceduralSlotFree:
        context->free = reinterpret_cast<SubstanceFreeFn>(function);
        return 0;
    case kProceduralSlotInputImageLock:
        context->imageLock = reinterpret_cast<SubstanceInputImageLockFn>(function);
        return 0;
    case kProceduralSlotInputImageUnlock:
        context->imageUnlock = reinterpret_cast<SubstanceInputImageUnlockFn>(function);
        return 0;
    default:
        return kProceduralErrorArgument;
    }
}

// Release the handles first: they keep a pointer to this context and use its free slot when they
// go.
int substanceContextRelease(SubstanceContext* context)
{
    if (!context)
        return kProceduralErrorArgument;
    delete context;
    return 0;
}

void* substanceContextGetUserData(SubstanceContext* context)
{
    return context ? context->userData : nullptr;
}

int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData, size_t size,
                        void* reserved)
{
    if (!handle)
        return kProceduralErrorArgument;
    *handle = nullptr;
    if (!context || !linkedData || reserved)
        return kProceduralErrorArgument;
    if (reinterpret_cast<uintptr_t>(linkedData) % 4 != 0)
        return kProceduralErrorArgument;
    SubstanceHandle* h = new SubstanceHandle_();
    h->context = context;
    if (!ReadLinkedData(linkedData, size, h->linked, nullptr))
    {
        delete h;
        return kProceduralErrorData;
    }
    // Builds the input numbering the host sees. If the second of three inputs is constant, the
    // list is {0, 2}, so index 1 means the third input and the constant one cannot be reached.
    for (size_t i = 0; i < h->linked.inputs.size(); ++i)
        if (!h->linked.inputs[i].constant)
            h->handleInputs.push_back(i);
    *handle = h;
    return 0;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
    if (!handle)
        return kProceduralErrorArgument;
    // Has to come before the delete, since the records hold raw pointers that the map would not
    // free.
    DropResults(handle);
    delete handle;
    return 0;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDescRecord* desc)
{
    if (!handle || !desc)
        return kProceduralErrorArgument;
    if (index >= handle->handleInputs.size())
        return kProceduralErrorIndex;
    const Input& in = handle->linked.inputs[handle->handleInputs[index]];
    desc->uid = in.uid;
    desc->type = in.type;
    std::memcpy(desc->defaultValue, in.value, sizeof(desc->defaultValue));
    desc->minimum = in.minimum;
    desc->maximum = in.maximum;
    return 0;
}

int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned index, SubstanceOutputDescRecord* desc)
{
    if (!handle || !desc)
        return kProceduralErrorArgument;
    if (index >= handle->linked.formatted.size())
        return kProceduralErrorIndex;
    const FormattedOutput& f = handle->linked.formatted[index];
    desc->uid = f.uid;
    desc->format = f.format;
    desc->mipmapCount = f.mipmapCount;
    return 0;
}

// Stores the value at once, and the next start computes with it; nothing is queued. `type` must
// equal the input's own type, which tells how many components are read from `value`.
int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned options, unsigned index, unsigned type,
                                const void* value, size_t jobUserData)
{
    if (!handle || index >= handle->handleInputs.size())
        return kProceduralErrorArgument;
    Input& in = handle->linked.inputs[handle->handleInputs[index]];
    if (in.type != type)
        return kProceduralErrorArgument;
    handle->jobUserData = jobUserData;
    // A hint updates the job's user data but leaves the input alone, which is why `value` is
    // checked for null after this point.
    if (options & kProceduralPushHint)
        return 0;
    if (!value)
        return kProceduralErrorArgument;
    int n = InputComponentCount(type);
    // Types 0 to 3 arrive as floats and are copied. Integer types are converted one by one because
    // inputs are kept as floats: 7 is stored as 7.0.
    if (type <= 3)
        std::memcpy(in.value, value, sizeof(float) * n);
    else if (n > 0)
        for (int c = 0; c < n; ++c)
        {
            int32_t v = 0;
            std::memcpy(&v, static_cast<const uint8_t*>(value) + c * 4, 4);
            in.value[c] = static_cast<float>(v);
        }
    // Image inputs: the pixels are asked for through the lock slot.
    return 0;
}

int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned options, const unsigned* uids, unsigned count,
                               size_t jobUserData)
{
    if (!handle || !uids || count == 0 || !(options & kProceduralPushByUID))
        return kProceduralErrorArgument;
    // All UIDs are checked before any is queued, so one unknown UID leaves the queue as it was.
    for (unsigned i = 0; i < count; ++i)
        if (!FindFormatted(handle->linked, uids[i], nullptr))
            return kProceduralErrorUnknownUID;
    handle->jobUserData = jobUserData;
    if (options & kProceduralPushHint)
        return 0;
    // A UID waits once however often it is pushed: {5, 9} followed by {9, 3} queues 5, 9, 3.
    for (unsigned i = 0; i < count; ++i)
        if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
            handle->pending.push_back(uids[i]);
    return 0;
}

int substanceHandleStart(SubstanceHandle* handle, unsigned mode)
{
    if (!handle || mode != 0)
        return kProceduralErrorArgument;
    std::vector<uint32_t> pending;
    // The queue is emptied before the work begins, so outputs pushed from a completion callback
    // wait for the next start and do not disturb this loop.
    pending.swap(handle->pending);
    int status = 0;
    for (uint32_t uid : pending)
    {
        unsigned index = 0;
        const FormattedOutput* f = FindFormatted(handle->linked, uid, &index);
        SubstanceOutputRecord record;
        int result = f ? Compute(handle, *f, record) : kProceduralErrorUnknownUID;
        if (result != 0)
        {
            // One failed output does not stop the others. The caller gets the code of the last
            // failure, and outputs that succeeded can still be collected.
            status = result;
            continue;
        }
        // An earlier image of this output that nobody collected would leak when the record is
        // overwritten.
        auto old = handle->results.find(uid);
        if (old != handle->results.end())
            Release(handle->context, old->second.pixels);
        // Stored before the callback, so the host can take the image from inside it.
        handle->results[uid] = record;
        if (handle->context->outputCompleted)
            handle->context->outputCompleted(handle, index, handle->jobUserData);
    }
    return status;
}

int substanceHandleFlush(SubstanceHandle* handle)
{
    if (!handle)
        return kProceduralErrorArgument;
    // Drops requests not yet started; finished images stay available.
    handle->pending.clear();
    return 0;
}

int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned mode, const void* block88, void* reserved, size_t unused)
{
    (void)unused;
    if (!handle || mode != 0 || !block88 || reserved)
        return kProceduralErrorArgument;
    // Reads bytes 68 to 71, so the block must hold at least 72 bytes. The value is stored before
    // the callback, which can already query it.
    std::memcpy(&handle->memoryBudget, static_cast<const uint8_t*>(block88) + 68, 4);
    if (handle->context->budget)
        handle->context->budget(handle, handle->memoryBudget);
    return 0;
}

unsigned substanceHandleGetMemoryBudget(SubstanceHandle* handle)
{
    return handle ? handle->memoryBudget : 0;
}

int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned kind, unsigned uid, unsigned count,
                              SubstanceOutputRecord* record)
{
    if (!handle || !record || kind != 2 || count != 1)
        return kProceduralErrorArgument;
    auto it = handle->results.find(uid);
    if (it == handle->results.end())
        return kProceduralErrorUnknownUID;
    *record = it->second;
    // Erased without freeing, as the pixels now belong to the caller. Asking again for the same
    // UID fails until it has been computed anew.
    handle->results.erase(it);
    return 0;
}
}
