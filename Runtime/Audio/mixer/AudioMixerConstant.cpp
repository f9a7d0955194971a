/*
 * Moves a mixer's compiled data between three forms: a serialized byte stream, growable vectors,
 * and one allocated block with its arrays inside. Bytes are parsed into vectors, validated, then
 * laid out in the block; writing and copying go the opposite way. The layout step indexes parallel
 * arrays by a single count, so data has to pass validation before it is built. The remaining
 * functions answer questions from a finished block: lookup by name hash, GUID or path, and which
 * groups end up muted.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace audiomixer
{
namespace
{
// Accepts a null mixer name and prints nothing in its place; texts over 511 characters are cut.
void ReportBadConstant(const char* mixerName, const char* what)
{
    char text[512];
    snprintf(text, sizeof(text), "AudioMixer %s: invalid runtime data (%s).", mixerName != nullptr ? mixerName : "", what);
    ErrorString(text);
}

// Reverses the byte order: 0x11223344 gives 0x11, 0x2200, 0x330000 and 0x44000000, which combine
// to 0x44332211.
uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Reads the serialized stream; every read checks the bytes left, so a count
// larger than the data fails instead of reading past it.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size, bool swapped) : m_Bytes(bytes), m_Size(size), m_Position(0), m_Swapped(swapped), m_Failed(false) {}

    bool Failed() const { return m_Failed; }
    size_t Position() const { return m_Position; }

    uint32_t U32()
    {
        // m_Position does not pass m_Size, so the subtraction cannot wrap. A failure is permanent
        // and later reads give 0, which lets the parser run to its end and test Failed once.
        if (m_Failed || m_Size - m_Position < 4)
        {
            m_Failed = true;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, m_Bytes + m_Position, 4);
        m_Position += 4;
        return m_Swapped ? Swap32(v) : v;
    }
    // Goes through U32 so that the bytes are swapped as an integer before they are taken as a
    // float.
    float F32()
    {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint8_t Byte()
    {
        if (m_Failed || m_Position >= m_Size)
        {
            m_Failed = true;
            return 0;
        }
        return m_Bytes[m_Position++];
    }
    // Rounds the offset from the start of the data, not the address: 19 becomes 20, and 20 stays.
    // Padding that would lie beyond the end counts as a failure.
    void Align()
    {
        size_t aligned = (m_Position + 3) & ~size_t(3);
        if (aligned > m_Size)
            m_Failed = true;
        else
            m_Position = aligned;
    }
    // An array size: refused when negative or when its elements, at
    // `minimumElementBytes` each, cannot fit in what is left.
    uint32_t Count(size_t minimumElementBytes)
    {
        int32_t count = static_cast<int32_t>(U32());
        if (m_Failed)
            return 0;
        // With 100 bytes left and 16 per element, 6 elements (96 bytes) are accepted and 7 (112)
        // are refused. The 64-bit product cannot overflow, and the limit also keeps a bad count
        // from causing a huge resize. A refused count gives 0, so the caller's loop does not run.
        if (count < 0 || static_cast<uint64_t>(count) * minimumElementBytes > m_Size - m_Position)
        {
            m_Failed = true;
            return 0;
        }
        return static_cast<uint32_t>(count);
    }
    void U32Array(std::vector<uint32_t>& out)
    {
        out.resize(Count(4));
        for (uint32_t& v : out)
            v = U32();
    }
    void F32Array(std::vector<float>& out)
    {
        out.resize(Count(4));
        for (float& v : out)
            v = F32();
    }
    // Five characters take 12 bytes: 4 for the count, 5 for the text and 3 of padding.
    void CharArray(std::vector<char>& out)
    {
        out.resize(Count(1));
        for (char& c : out)
            c = static_cast<char>(Byte());
        Align();
    }
    // Each GUID is four words that are swapped one by one, not a run of 16 bytes.
    void GUIDArray(std::vector<MixerGUID>& out)
    {
        out.resize(Count(16));
        for (MixerGUID& g : out)
            for (uint32_t& w : g.data)
                w = U32();
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position;
    bool m_Swapped;
    bool m_Failed;
};

// Counterpart of Reader. It appends to `out` and remembers where it began, because padding is
// measured from that point: in a buffer that already held 5 bytes, one further byte is followed by
// 3 zeros, as a Reader starting there expects.
class Writer
{
public:
    Writer(std::vector<uint8_t>& out, bool swapped) : m_Out(out), m_Start(out.size()), m_Swapped(swapped) {}

    void U32(uint32_t v)
    {
        if (m_Swapped)
            v = Swap32(v);
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        m_Out.insert(m_Out.end(), b, b + 4);
    }
    void F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Byte(uint8_t b) { m_Out.push_back(b); }
    void Align()
    {
        while ((m_Out.size() - m_Start) % 4 != 0)
            m_Out.push_back(0);
    }
    void U32Array(const std::vector<uint32_t>& values)
    {
        U32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values)
            U32(v);
    }
    void F32Array(const std::vector<float>& values)
    {
        U32(static_cast<uint32_t>(values.size()));
        for (float v : values)
            F32(v);
    }
    void CharArray(const std::vector<char>& chars)
    {
        U32(static_cast<uint32_t>(chars.size()));
        for (char c : chars)
            Byte(static_cast<uint8_t>(c));
        Align();
    }
    void GUIDArray(const std::vector<MixerGUID>& guids)
    {
        U32(static_cast<uint32_t>(guids.size()));
        for (const MixerGUID& g : guids)
            for (uint32_t w : g.data)
                U32(w);
    }

private:
    std::vector<uint8_t>& m_Out;
    size_t m_Start;
    bool m_Swapped;
};

// Accepts a valid position in the snapshot value tables or kNoIndex, which stands for no slot.
bool SlotOk(uint32_t slot, size_t valueCount) { return slot == kNoIndex || slot < valueCount; }

// Counts terminators, so a last name without one is left out: "Master\0Music\0" gives 2,
// "Master\0Music" gives 1. GetNameFromBuffer likewise refuses an unterminated name.
uint32_t CountNames(const std::vector<char>& buffer)
{
    uint32_t names = 0;
    for (char c : buffer)
        if (c == '\0')
            ++names;
    return names;
}

// Bump placement inside the one block of a constant.
class BlockLayout
{
public:
    explicit BlockLayout(uint8_t* base) : m_Base(base), m_Used(0) {}
    template<class T>
    T* Place(size_t count)
    {
        // Rounds up to the alignment of T, which works because alignments are powers of two: with
        // 10 bytes used, a 4-byte type starts at 12. Only the offset is aligned, so the base
        // itself must be aligned at least as strictly as any type placed.
        m_Used = (m_Used + alignof(T) - 1) & ~(alignof(T) - 1);
        // An empty array gets a null pointer. With a null base the result is null too, but the
        // size below is still added, which is what measuring needs.
        T* at = m_Base != nullptr && count != 0 ? reinterpret_cast<T*>(m_Base + m_Used) : nullptr;
        m_Used += sizeof(T) * count;
        return at;
    }
    size_t Used() const { return m_Used; }

private:
    uint8_t* m_Base;
    size_t m_Used;
};

// One pass that either measures (null base) or fills the block.
AudioMixerConstant* LayOut(const AudioMixerConstantData& data, BlockLayout& layout)
{
    AudioMixerConstant* c = layout.Place<AudioMixerConstant>(1);
    GroupConstant* groups = layout.Place<GroupConstant>(data.groups.size());
    MixerGUID* groupGUIDs = layout.Place<MixerGUID>(data.groupGUIDs.size());
    EffectConstant* effects = layout.Place<EffectConstant>(data.effects.size());
    MixerGUID* effectGUIDs = layout.Place<MixerGUID>(data.effectGUIDs.size());
    SnapshotConstant* snapshots = layout.Place<SnapshotConstant>(data.snapshots.size());
    MixerGUID* snapshotGUIDs = layout.Place<MixerGUID>(data.snapshotGUIDs.size());
    uint32_t* exposedNames = layout.Place<uint32_t>(data.exposedParameterNames.size());
    uint32_t* exposedIndices = layout.Place<uint32_t>(data.exposedParameterIndices.size());
    char* groupNames = layout.Place<char>(data.groupNameBuffer.size());
    char* snapshotNames = layout.Place<char>(data.snapshotNameBuffer.size());
    char* pluginNames = layout.Place<char>(data.pluginEffectNameBuffer.size());
    // The arrays of each effect and snapshot are remembered by position, so entry i of these
    // vectors belongs to element i in the fill loops below.
    std::vector<uint32_t*> parameterArrays;
    for (const AudioMixerConstantData::Effect& e : data.effects)
        parameterArrays.push_back(layout.Place<uint32_t>(e.parameterIndices.size()));
    std::vector<float*> valueArrays;
    std::vector<uint32_t*> typeArrays;
    std::vector<uint32_t*> indexArrays;
    for (const AudioMixerConstantData::Snapshot& s : data.snapshots)
    {
        valueArrays.push_back(layout.Place<float>(s.values.size()));
        typeArrays.push_back(layout.Place<uint32_t>(s.transitionTypes.size()));
        indexArrays.push_back(layout.Place<uint32_t>(s.transitionIndices.size()));
    }
    // The measuring pass ends here; everything below writes into the block.
    if (c == nullptr)
        return nullptr;

    new (c) AudioMixerConstant();
    c->groupCount = static_cast<uint32_t>(data.groups.size());
    c->groups = groups;
    c->groupGUIDs = groupGUIDs;
    for (size_t i = 0; i < data.groups.size(); ++i)
    {
        groups[i] = data.groups[i];
        // Relies on groupGUIDs being as long as groups, which ValidateAudioMixerConstant checks;
        // the effect and snapshot GUIDs below rely on the same check.
        groupGUIDs[i] = data.groupGUIDs[i];
    }
    c->effectCount = static_cast<uint32_t>(data.effects.size());
    c->effects = effects;
    c->effectGUIDs = effectGUIDs;
    for (size_t i = 0; i < data.effects.size(); ++i)
    {
        const AudioMixerConstantData::Effect& src = data.effects[i];
        EffectConstant* e = new (&effects[i]) EffectConstant();
        e->type = src.type;
        e->groupConstantIndex = src.groupConstantIndex;
        e->sendTargetEffectIndex = src.sendTargetEffectIndex;
        e->wetMixLevelIndex = src.wetMixLevelIndex;
        e->prevEffectIndex = src.prevEffectIndex;
        e->bypass = src.bypass;
        e->parameterCount = static_cast<uint32_t>(src.parameterIndices.size());
        // Empty arrays were given null pointers, and memcpy must not receive null even for zero
        // bytes.
        if (!src.parameterIndices.empty())
            std::memcpy(parameterArrays[i], src.parameterIndices.data(), src.parameterIndices.size() * 4);
        e->parameterIndices = parameterArrays[i];
        effectGUIDs[i] = data.effectGUIDs[i];
    }
    c->numSideChainBuffers = data.numSideChainBuffers;
    c->snapshotCount = static_cast<uint32_t>(data.snapshots.size());
    c->snapshots = snapshots;
    c->snapshotGUIDs = snapshotGUIDs;
    for (size_t i = 0; i < data.snapshots.size(); ++i)
    {
        const AudioMixerConstantData::Snapshot& src = data.snapshots[i];
        SnapshotConstant* s = new (&snapshots[i]) SnapshotConstant();
        s->nameHash = src.nameHash;
        s->valueCount = static_cast<uint32_t>(src.values.size());
        if (!src.values.empty())
            std::memcpy(valueArrays[i], src.values.data(), src.values.size() * 4);
        s->values = valueArrays[i];
        s->transitionCount = static_cast<uint32_t>(src.transitionTypes.size());
        // Types and indices have equal lengths after validation, so one test and one count serve
        // both.
        if (!src.transitionTypes.empty())
        {
            std::memcpy(typeArrays[i], src.transitionTypes.data(), src.transitionTypes.size() * 4);
            std::memcpy(indexArrays[i], src.transitionIndices.data(), src.transitionIndices.size() * 4);
        }
        s->transitionTypes = typeArrays[i];
        s->transitionIndices = indexArrays[i];
        snapshotGUIDs[i] = data.snapshotGUIDs[i];
    }
    if (!data.groupNameBuffer.empty())
        std::memcpy(groupNames, data.groupNameBuffer.data(), data.groupNameBuffer.size());
    if (!data.snapshotNameBuffer.empty())
        std::memcpy(snapshotNames, data.snapshotNameBuffer.data(), data.snapshotNameBuffer.size());
    if (!data.pluginEffectNameBuffer.empty())
        std::memcpy(pluginNames, data.pluginEffectNameBuffer.data(), data.pluginEffectNameBuffer.size());
    c->groupNameBytes = static_cast<uint32_t>(data.groupNameBuffer.size());
    c->groupNameBuffer = groupNames;
    c->snapshotNameBytes = static_cast<uint32_t>(data.snapshotNameBuffer.size());
    c->snapshotNameBuffer = snapshotNames;
    c->pluginNameBytes = static_cast<uint32_t>(data.pluginEffectNameBuffer.size());
    c->pluginEffectNameBuffer = pluginNames;
    c->exposedParameterCount = static_cast<uint32_t>(data.exposedParameterNames.size());
    // Here too a single count covers names and indices, whose sizes were compared during
    // validation.
    if (c->exposedParameterCount != 0)
    {
        std::memcpy(exposedNames, data.exposedParameterNames.data(), c->exposedParameterCount * 4);
        std::memcpy(exposedIndices, data.exposedParameterIndices.data(), c->exposedParameterCount * 4);
    }
    c->exposedParameterNames = exposedNames;
    c->exposedParameterIndices = exposedIndices;
    return c;
}
}

// Hashes the characters without the terminator; `name` must not be null. Lookups compare this hash
// with the stored ones, not the text.
uint32_t MixerNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

// Fills `out` from the stream, then validates it. When false is returned `out` may hold partial or
// rejected data, so it is not to be built from. `bytesRead` may be null; it is set once reading
// succeeded, even if validation then fails.
bool ParseAudioMixerConstant(const uint8_t* bytes, size_t size, bool swapped, const char* mixerName, AudioMixerConstantData& out,
                             size_t* bytesRead)
{
    out = AudioMixerConstantData();
    Reader r(bytes, size, swapped);

    // Group: three words, three bools, padding.
    out.groups.resize(r.Count(16));
    for (GroupConstant& g : out.groups)
    {
        g.parentConstantIndex = static_cast<int32_t>(r.U32());
        g.volumeIndex = r.U32();
        g.pitchIndex = r.U32();
        g.mute = r.Byte() != 0;
        g.solo = r.Byte() != 0;
        g.bypassEffects = r.Byte() != 0;
        r.Align();
    }
    r.GUIDArray(out.groupGUIDs);
    // Smallest effect: five words, one flag padded to a word, and the count of an empty parameter
    // array, which makes 20 + 4 + 4 = 28 bytes.
    out.effects.resize(r.Count(28));
    for (AudioMixerConstantData::Effect& e : out.effects)
    {
        e.type = static_cast<int32_t>(r.U32());
        e.groupConstantIndex = r.U32();
        e.sendTargetEffectIndex = r.U32();
        e.wetMixLevelIndex = r.U32();
        e.prevEffectIndex = r.U32();
        e.bypass = r.Byte() != 0;
        r.Align();
        r.U32Array(e.parameterIndices);
    }
    r.GUIDArray(out.effectGUIDs);
    out.numSideChainBuffers = r.U32();
    // Smallest snapshot: the name hash and the counts of three empty arrays, 16 bytes.
    out.snapshots.resize(r.Count(16));
    for (AudioMixerConstantData::Snapshot& s : out.snapshots)
    {
        s.nameHash = r.U32();
        r.F32Array(s.values);
        r.U32Array(s.transitionTypes);
        r.U32Array(s.transitionIndices);
    }
    r.GUIDArray(out.snapshotGUIDs);
    r.CharArray(out.groupNameBuffer);
    r.CharArray(out.snapshotNameBuffer);
    r.CharArray(out.pluginEffectNameBuffer);
    r.U32Array(out.exposedParameterNames);
    r.U32Array(out.exposedParameterIndices);
    // One test is enough, since a failed read keeps the reader failed and yields zeros and empty
    // arrays from there on.
    if (r.Failed())
    {
        ReportBadConstant(mixerName, "counts beyond the data");
        return false;
    }
    if (bytesRead != nullptr)
        *bytesRead = r.Position();
    return ValidateAudioMixerConstant(out, mixerName);
}

// Checks what the layout and the lookups take for granted: equal lengths, indices in range and a
// tree with one root. The order counts, because later checks use values that earlier ones have
// confirmed. Data with all arrays empty passes.
bool ValidateAudioMixerConstant(const AudioMixerConstantData& data, const char* mixerName)
{
    const size_t groupCount = data.groups.size();
    const size_t effectCount = data.effects.size();
    if (data.groupGUIDs.size() != groupCount || data.effectGUIDs.size() != effectCount || data.snapshotGUIDs.size() != data.snapshots.size() ||
        data.exposedParameterNames.size() != data.exposedParameterIndices.size())
    {
        ReportBadConstant(mixerName, "parallel arrays differ in size");
        return false;
    }
    // The first snapshot sets the table size that the others must share and that slots are checked
    // against. Without snapshots it is 0, so each slot has to be kNoIndex and no exposed parameter
    // is accepted.
    const size_t valueCount = data.snapshots.empty() ? 0 : data.snapshots[0].values.size();
    for (const AudioMixerConstantData::Snapshot& s : data.snapshots)
    {
        bool ok = s.values.size() == valueCount && s.transitionTypes.size() == s.transitionIndices.size();
        // There is no kNoIndex exemption here: a transition entry has to name a real slot.
        for (uint32_t slot : s.transitionIndices)
            ok = ok && slot < valueCount;
        if (!ok)
        {
            ReportBadConstant(mixerName, "snapshot value tables differ");
            return false;
        }
    }
    // Surplus names are allowed; too few would leave some group without one.
    if (CountNames(data.groupNameBuffer) < groupCount)
    {
        ReportBadConstant(mixerName, "missing group names");
        return false;
    }
    for (size_t i = 0; i < groupCount; ++i)
    {
        const GroupConstant& g = data.groups[i];
        // Group 0 is the master and the only group allowed, and required, to have parent -1. The
        // others need a parent in range, which the walk below uses as an index without testing it
        // again.
        const bool parentOk = i == 0 ? g.parentConstantIndex == -1
                                     : g.parentConstantIndex >= 0 && static_cast<size_t>(g.parentConstantIndex) < groupCount;
        if (!parentOk || !SlotOk(g.volumeIndex, valueCount) || !SlotOk(g.pitchIndex, valueCount))
        {
            ReportBadConstant(mixerName, "group index out of range");
            return false;
        }
    }
    // Every group must reach the master within groupCount steps.
    for (size_t i = 1; i < groupCount; ++i)
    {
        size_t at = i;
        size_t steps = 0;
        // A valid chain has at most groupCount - 1 steps. With parents -1, 2, 1 the walk from
        // group 1 goes 2, 1, 2, 1, stops after four steps away from 0, and the tree is refused. A
        // group that is its own parent is caught the same way.
        while (at != 0 && steps <= groupCount)
        {
            at = static_cast<size_t>(data.groups[at].parentConstantIndex);
            ++steps;
        }
        if (at != 0)
        {
            ReportBadConstant(mixerName, "cyclic group tree");
            return false;
        }
    }
    for (const AudioMixerConstantData::Effect& e : data.effects)
    {
        bool ok = e.groupConstantIndex < groupCount && SlotOk(e.wetMixLevelIndex, valueCount) &&
                  (e.sendTargetEffectIndex == kNoIndex || e.sendTargetEffectIndex < effectCount) &&
                  (e.prevEffectIndex == kNoIndex || e.prevEffectIndex < effectCount);
        // Parameters may be left without a slot, so kNoIndex passes here.
        for (uint32_t slot : e.parameterIndices)
            ok = ok && SlotOk(slot, valueCount);
        if (!ok)
        {
            ReportBadConstant(mixerName, "effect index out of range");
            return false;
        }
    }
    for (uint32_t slot : data.exposedParameterIndices)
    {
        // An exposed parameter must lead to a real slot; kNoIndex is not exempted.
        if (slot >= valueCount)
        {
            ReportBadConstant(mixerName, "exposed parameter index out of range");
            return false;
        }
    }
    return true;
}

// Must match ParseAudioMixerConstant field by field, padding included, so that data written with
// one `swapped` setting can be read back with the same setting. It appends to `out` and does not
// validate.
void WriteAudioMixerConstant(const AudioMixerConstantData& data, bool swapped, std::vector<uint8_t>& out)
{
    Writer w(out, swapped);
    w.U32(static_cast<uint32_t>(data.groups.size()));
    for (const GroupConstant& g : data.groups)
    {
        w.U32(static_cast<uint32_t>(g.parentConstantIndex));
        w.U32(g.volumeIndex);
        w.U32(g.pitchIndex);
        w.Byte(g.mute);
        w.Byte(g.solo);
        w.Byte(g.bypassEffects);
        w.Align();
    }
    w.GUIDArray(data.groupGUIDs);
    w.U32(static_cast<uint32_t>(data.effects.size()));
    for (const AudioMixerConstantData::Effect& e : data.effects)
    {
        w.U32(static_cast<uint32_t>(e.type));
        w.U32(e.groupConstantIndex);
        w.U32(e.sendTargetEffectIndex);
        w.U32(e.wetMixLevelIndex);
        w.U32(e.prevEffectIndex);
        w.Byte(e.bypass);
        w.Align();
        w.U32Array(e.parameterIndices);
    }
    w.GUIDArray(data.effectGUIDs);
    w.U32(data.numSideChainBuffers);
    w.U32(static_cast<uint32_t>(data.snapshots.size()));
    for (const AudioMixerConstantData::Snapshot& s : data.snapshots)
    {
        w.U32(s.nameHash);
        w.F32Array(s.values);
        w.U32Array(s.transitionTypes);
        w.U32Array(s.transitionIndices);
    }
    w.GUIDArray(data.snapshotGUIDs);
    w.CharArray(data.groupNameBuffer);
    w.CharArray(data.snapshotNameBuffer);
    w.CharArray(data.pluginEffectNameBuffer);
    w.U32Array(data.exposedParameterNames);
    w.U32Array(data.exposedParameterIndices);
}

// The first pass runs without a base to learn the size, the second fills a single allocation of
// that size. Gives null when the allocation fails; otherwise the caller frees the block with
// FreeAudioMixerConstant and the same allocator.
AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerConstantData& data, trovel::memory::Allocator& allocator)
{
    BlockLayout measure(nullptr);
    LayOut(data, measure);
    // The base is aligned to 16 because BlockLayout aligns offsets from it and not addresses.
    void* block = allocator.Allocate(measure.Used(), 16);
    if (block == nullptr)
        return nullptr;
    // Gives the gaps between the arrays and the padding inside them a defined content.
    std::memset(block, 0, measure.Used());
    BlockLayout fill(static_cast<uint8_t*>(block));
    return LayOut(data, fill);
}

// The vectors are only a step on the way; the returned block does not refer to them or to `bytes`.
AudioMixerConstant* ReadAudioMixerConstant(const uint8_t* bytes, size_t size, bool swapped, const char* mixerName,
                                           trovel::memory::Allocator& allocator)
{
    AudioMixerConstantData data;
    if (!ParseAudioMixerConstant(bytes, size, swapped, mixerName, data))
        return nullptr;
    return BuildAudioMixerConstant(data, allocator);
}

void FreeAudioMixerConstant(AudioMixerConstant* constant, trovel::memory::Allocator& allocator)
{
    // Every array shares the constant's block.
    allocator.Deallocate(constant);
}

// Reverse of LayOut: the result holds its own copies, so it stays valid after the block is freed.
// An empty array has count 0 and so copies an empty range.
void CopyAudioMixerConstant(const AudioMixerConstant& c, AudioMixerConstantData& out)
{
    out = AudioMixerConstantData();
    out.groups.assign(c.groups.Get(), c.groups.Get() + c.groupCount);
    out.groupGUIDs.assign(c.groupGUIDs.Get(), c.groupGUIDs.Get() + c.groupCount);
    for (uint32_t i = 0; i < c.effectCount; ++i)
    {
        const EffectConstant& src = c.effects[i];
        AudioMixerConstantData::Effect e;
        e.type = src.type;
        e.groupConstantIndex = src.groupConstantIndex;
        e.sendTargetEffectIndex = src.sendTargetEffectIndex;
        e.wetMixLevelIndex = src.wetMixLevelIndex;
        e.prevEffectIndex = src.prevEffectIndex;
        e.bypass = src.bypass;
        e.parameterIndices.assign(src.parameterIndices.Get(), src.parameterIndices.Get() + src.parameterCount);
        out.effects.push_back(e);
    }
    out.effectGUIDs.assign(c.effectGUIDs.Get(), c.effectGUIDs.Get() + c.effectCount);
    out.numSideChainBuffers = c.numSideChainBuffers;
    for (uint32_t i = 0; i < c.snapshotCount; ++i)
    {
        const SnapshotConstant& src = c.snapshots[i];
        AudioMixerConstantData::Snapshot s;
        s.nameHash = src.nameHash;
        s.values.assign(src.values.Get(), src.values.Get() + src.valueCount);
        s.transitionTypes.assign(src.transitionTypes.Get(), src.transitionTypes.Get() + src.transitionCount);
        s.transitionIndices.assign(src.transitionIndices.Get(), src.transitionIndices.Get() + src.transitionCount);
        out.snapshots.push_back(s);
    }
    out.snapshotGUIDs.assign(c.snapshotGUIDs.Get(), c.snapshotGUIDs.Get() + c.snapshotCount);
    out.groupNameBuffer.assign(c.groupNameBuffer.Get(), c.groupNameBuffer.Get() + c.groupNameBytes);
    out.snapshotNameBuffer.assign(c.snapshotNameBuffer.Get(), c.snapshotNameBuffer.Get() + c.snapshotNameBytes);
    out.pluginEffectNameBuffer.assign(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBuffer.Get() + c.pluginNameBytes);
    out.exposedParameterNames.assign(c.exposedParameterNames.Get(), c.exposedParameterNames.Get() + c.exposedParameterCount);
    out.exposedParameterIndices.assign(c.exposedParameterIndices.Get(), c.exposedParameterIndices.Get() + c.exposedParameterCount);
}

// Compares hashes only, so of two snapshots with the same hash the first is returned. Gives -1
// when none matches.
int FindSnapshotFromName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
        if (constant.snapshots[i].nameHash == hash)
            return static_cast<int>(i);
    return -1;
}

// The result is a position in the exposed tables, not a value slot; exposedParameterIndices at
// that position holds the slot.
int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.exposedParameterCount; ++i)
        if (constant.exposedParameterNames[i] == hash)
            return static_cast<int>(i);
    return -1;
}

int FindGroupIndexFromGUID(const AudioMixerConstant& constant, const MixerGUID& guid)
{
    for (uint32_t i = 0; i < constant.groupCount; ++i)
        if (constant.groupGUIDs[i] == guid)
            return static_cast<int>(i);
    return -1;
}

// Steps over `index` terminated names packed back to back. In the 5 bytes "A\0BC\0", index 1 skips
// to offset 2 and gives "BC", while index 2 reaches offset 5 and gives null.
const char* GetNameFromBuffer(const char* buffer, uint32_t bytes, uint32_t index)
{
    uint32_t at = 0;
    for (uint32_t k = 0; k < index && at < bytes; ++k)
    {
        while (at < bytes && buffer[at] != '\0')
            ++at;
        ++at;
    }
    // Testing the offset first keeps memchr off an empty or used-up buffer. The search then makes
    // sure that the name ends inside the buffer, so callers can treat it as an ordinary string.
    if (at >= bytes || std::memchr(buffer + at, 0, bytes - at) == nullptr)
        return nullptr;
    return buffer + at;
}

// Plugin types are numbered from kMixerEffectFirstPlugin, so that value plus 1 selects the second
// name. Lower types have no name here and give null.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int type)
{
    if (type < kMixerEffectFirstPlugin)
        return nullptr;
    return GetNameFromBuffer(constant.pluginEffectNameBuffer.Get(), constant.pluginNameBytes, static_cast<uint32_t>(type - kMixerEffectFirstPlugin));
}

const char* GetGroupName(const AudioMixerConstant& constant, uint32_t group)
{
    const char* name = GetNameFromBuffer(constant.groupNameBuffer.Get(), constant.groupNameBytes, group);
    // Callers append the result to a std::string, which must not be given null.
    return name != nullptr ? name : "";
}

namespace
{
// Visits the groups under `parent` depth first and builds each path on the way down, such as
// "/Master/Music". The recursion ends because validation has refused cycles.
void MatchGroupsBelow(const AudioMixerConstant& constant, int32_t parent, const std::string& parentPath, const char* text,
                      std::vector<MixerGUID>& result)
{
    for (uint32_t i = 0; i < constant.groupCount; ++i)
    {
        if (constant.groups[i].parentConstantIndex != parent)
            continue;
        const std::string path = parentPath + "/" + GetGroupName(constant, i);
        // The text may match anywhere in the path, so "Music" also finds "/Master/Music/Battle",
        // whose path contains its parent's.
        if (path.find(text) != std::string::npos)
            result.push_back(constant.groupGUIDs[i]);
        MatchGroupsBelow(constant, static_cast<int32_t>(i), path, text, result);
    }
}
}

void FindMatchingGroupGUIDs(const AudioMixerConstant& constant, const char* text, std::vector<MixerGUID>& result)
{
    // Only the master has parent -1, so the walk starts there with an empty path before it.
    MatchGroupsBelow(constant, -1, std::string(), text, result);
}

// One soloed group anywhere switches the rule for all. Without solo a group is muted if it or a
// group above it has mute set; with solo the mute flags are ignored and a group is muted unless it
// or a group above it is soloed. For a master 0 with children 1 and 2 and solo on 1, the result is
// true, false, true.
void ComputeGroupMuteStates(const AudioMixerConstant& constant, std::vector<bool>& muted)
{
    const uint32_t count = constant.groupCount;
    muted.assign(count, false);
    bool anySolo = false;
    for (uint32_t i = 0; i < count; ++i)
        anySolo = anySolo || constant.groups[i].solo;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The tree was checked acyclic on load, so the walk ends at the master.
        bool flagged = false;
        // Starts at the group itself and climbs by parent index; the master's -1 ends the loop, as
        // does the first flag found.
        for (int32_t at = static_cast<int32_t>(i); at >= 0 && !flagged; at = constant.groups[at].parentConstantIndex)
            flagged = anySolo ? constant.groups[at].solo : constant.groups[at].mute;
        muted[i] = anySolo ? !flagged : flagged;
    }
}
}
