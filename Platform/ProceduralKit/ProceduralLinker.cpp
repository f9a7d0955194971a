/*
 * Gathers pushed packages in one pool, lets the caller select graphs, define formatted outputs
 * over them and fix inputs, and writes the chosen part as linked data. Inputs, graphs and
 * formatted outputs share one set of UIDs per handle, and a clashing UID is renumbered on push.
 * Selecting, formatting and fixing look things up in the pool, so the package concerned must be
 * pushed first. Linking works on a copy and leaves the pool and the selection as they are, so a
 * handle can be changed and linked again.
 */
#include <algorithm>
#include <cstring>
#include <set>

#include "Platform/ProceduralKit/ProceduralCompression.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

using namespace ProceduralKit;

struct SubstanceLinkerContext_
{
    SubstanceLinkerUIDChangedFn uidChanged = nullptr;
    ProceduralKit::LiveObject live{kProceduralLiveLinkerContexts};
};

struct SubstanceLinkerHandle_
{
    ProceduralKit::LiveObject live{kProceduralLiveLinkerHandles};
    // Borrowed: pushes call through it to report changed UIDs, so it must outlive the handle's
    // use.
    SubstanceLinkerContext* context = nullptr;
    Package pool; // every pushed package, UIDs made unique
    std::set<uint32_t> used;
    std::set<uint32_t> selected; // graph output UIDs
    // Backs the pointer substanceLinkerHandleLink gives out.
    std::vector<uint8_t> linked;
};

namespace
{
// Takes one above the largest UID in use: {3, 9} gives 10. If the largest is 0xFFFFFFFF the sum
// wraps to 0, and the loop searches upwards from 1 for a gap. The UID is not reserved here;
// callers insert it into `used` themselves.
uint32_t FreshUID(SubstanceLinkerHandle* h)
{
    uint32_t uid = h->used.empty() ? 1 : *h->used.rbegin() + 1;
    while (uid == 0 || h->used.count(uid))
        ++uid;
    return uid;
}

// A UID that clashes with one already in the pool gets a fresh one, and the
// caller hears of it; references inside the pushed package follow.
uint32_t Claim(SubstanceLinkerHandle* h, uint32_t uid, unsigned kind)
{
    // Zero counts as a clash, so a pushed UID of 0 is replaced too.
    if (uid != 0 && !h->used.count(uid))
    {
        h->used.insert(uid);
        return uid;
    }
    uint32_t fresh = FreshUID(h);
    h->used.insert(fresh);
    // The callback comes while the package is still outside the pool, so the new UID cannot be
    // selected from inside it.
    if (h->context->uidChanged)
        h->context->uidChanged(h, kind, uid, fresh);
    return fresh;
}

const Output* FindGraph(const Package& p, uint32_t uid)
{
    for (const Output& o : p.outputs)
        if (o.uid == uid)
            return &o;
    return nullptr;
}

// 0 for uncompressed textures (RGBA8), or one of the compressed codes.
bool IsKnownOutputFormatCode(unsigned formatCode)
{
    return formatCode == 0 || ProceduralKit::IsCompressedOutputCode(formatCode);
}
} // namespace

extern "C" {

int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned version, unsigned platform)
{
    if (!context)
        return kProceduralErrorArgument;
    *context = nullptr;
    if (version != kProceduralLinkerVersion || platform != kProceduralLinkerPlatform)
        return kProceduralErrorVersion;
    *context = new SubstanceLinkerContext_();
    return 0;
}

int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned slot, SubstanceCallback function)
{
    if (!context || slot != kProceduralLinkerSlotUIDChanged)
        return kProceduralErrorArgument;
    // Null is accepted and turns the reports off; clashing UIDs are still replaced.
    context->uidChanged = reinterpret_cast<SubstanceLinkerUIDChangedFn>(function);
    return 0;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (!context)
        return kProceduralErrorArgument;
    delete context;
    return 0;
}

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (!handle || !context)
        return kProceduralErrorArgument;
    *handle = new SubstanceLinkerHandle_();
    (*handle)->context = context;
    return 0;
}

int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (!handle)
        return kProceduralErrorArgument;
    delete handle;
    return 0;
}

int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size)
{
    if (!handle || !data)
        return kProceduralErrorArgument;
    // Parsed into a local package, so data that cannot be read leaves the pool and the used UIDs
    // unchanged.
    Package package;
    if (!ReadPackage(data, size, package, nullptr))
        return kProceduralErrorData;
    for (Input& in : package.inputs)
    {
        uint32_t old = in.uid;
        in.uid = Claim(handle, old, 1);
        if (in.uid != old)
            for (Output& o : package.outputs)
                for (Node& n : o.nodes)
                    if (n.inputUID == old)
                        n.inputUID = in.uid;
    }
    for (Output& o : package.outputs)
        o.uid = Claim(handle, o.uid, 0);
    handle->pool.inputs.insert(handle->pool.inputs.end(), package.inputs.begin(), package.inputs.end());
    handle->pool.outputs.insert(handle->pool.outputs.end(), package.outputs.begin(), package.outputs.end());
    return 0;
}

// Kind 1 adds a graph to the selection and kind 2 with UID 0 empties it; other combinations are
// refused. `uid` is the graph's UID after any renumbering, not that of a formatted output, and
// selecting it twice changes nothing.
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned kind, unsigned uid)
{
    if (!handle)
        return kProceduralErrorArgument;
    if (kind == 2 && uid == 0)
    {
        handle->selected.clear();
        return 0;
    }
    if (kind != 1)
        return kProceduralErrorArgument;
    if (!FindGraph(handle->pool, uid))
        return kProceduralErrorUnknownUID;
    handle->selected.insert(uid);
    return 0;
}

int substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, unsigned* newUID, unsigned formatCode,
                                         unsigned mipmapCount, unsigned mode, const void* channelTable68)
{
    if (!handle || !newUID || !channelTable68 || mode != 2)
        return kProceduralErrorArgument;
    if (!IsKnownOutputFormatCode(formatCode))
        return kProceduralErrorFormat;
    FormattedOutput f;
    const uint8_t* table = static_cast<const uint8_t*>(channelTable68);
    // The table is 68 bytes: four entries of 16 (graph UID, channel, weight of the inverted value,
    // weight of the value as it is), then the apply flag at byte 64. The entry for channel 2
    // starts at byte 32, with its as-is weight at byte 44.
    for (int c = 0; c < 4; ++c)
    {
        std::memcpy(&f.channels[c].outputUID, table + c * 16, 4);
        std::memcpy(&f.channels[c].channel, table + c * 16 + 4, 4);
        std::memcpy(&f.channels[c].inverted, table + c * 16 + 8, 4);
        std::memcpy(&f.channels[c].asIs, table + c * 16 + 12, 4);
        // The engine uses the channel as an offset into a four-float pixel, so anything above 3
        // would read a neighbouring pixel. The pool is still untouched when this returns.
        if (f.channels[c].channel > 3 || !FindGraph(handle->pool, f.channels[c].outputUID))
            return kProceduralErrorUnknownUID;
    }
    std::memcpy(&f.applyWeights, table + 64, 4);
    f.format = formatCode;
    f.mipmapCount = mipmapCount;
    // Reserved at once, so a package pushed later with the same UID is the one that gets
    // renumbered.
    f.uid = FreshUID(handle);
    handle->used.insert(f.uid);
    handle->pool.formatted.push_back(f);
    *newUID = f.uid;
    return 0;
}

int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned inputUID, const int32_t value[4])
{
    if (!handle || !value)
        return kProceduralErrorArgument;
    for (Input& in : handle->pool.inputs)
        if (in.uid == inputUID)
        {
            // Values come in as integers and are kept as floats, the form the engine hands to the
            // graphs.
            for (int c = 0; c < 4; ++c)
                in.value[c] = static_cast<float>(value[c]);
            // Constant inputs get no index in the engine, so the host can no longer list or push
            // this one after linking.
            in.constant = true;
            return 0;
        }
    return kProceduralErrorUnknownUID;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
{
    if (!handle || !data || !size)
        return kProceduralErrorArgument;
    if (handle->selected.empty())
        return kProceduralErrorState;
    // Formatted outputs that read a selected graph, and a plain RGBA one for a
    // selected graph that has none; then the graphs these read.
    Package linked;
    // All inputs go along, including those the chosen graphs do not read.
    linked.inputs = handle->pool.inputs;
    std::set<uint32_t> covered, graphs;
    for (const FormattedOutput& f : handle->pool.formatted)
    {
        bool reads = false;
        // One selected graph among the four channels is enough to bring in the whole output,
        // together with the graphs behind its other channels. With 7 selected, an output reading 7
        // and 8 puts both into `graphs`.
        for (const ChannelSource& c : f.channels)
            reads = reads || handle->selected.count(c.outputUID);
        if (!reads)
            continue;
        linked.formatted.push_back(f);
        for (const ChannelSource& c : f.channels)
        {
            graphs.insert(c.outputUID);
            covered.insert(c.outputUID);
        }
    }
    for (uint32_t uid : handle->selected)
    {
        graphs.insert(uid);
        if (covered.count(uid))
            continue;
        // The plain output reuses the graph's own UID, so the host can push the very UID it
        // selected. Channels map straight through, and the remaining fields keep their defaults.
        FormattedOutput plain;
        plain.uid = uid;
        for (uint32_t c = 0; c < 4; ++c)
        {
            plain.channels[c].outputUID = uid;
            plain.channels[c].channel = c;
        }
        linked.formatted.push_back(plain);
    }
    // Walking the pool writes a graph once even if several outputs read it, in the order the
    // graphs were pushed.
    for (const Output& o : handle->pool.outputs)
        if (graphs.count(o.uid))
            linked.outputs.push_back(o);
    // Replaces the previous buffer, so a pointer from an earlier link is dead from here on. The
    // new one lasts until the next link or the handle's release.
    handle->linked = WriteLinkedData(linked);
    *data = handle->linked.data();
    *size = handle->linked.size();
    return 0;
}
}
