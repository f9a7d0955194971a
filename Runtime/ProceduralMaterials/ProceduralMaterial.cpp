/*
 * Generates a material's textures from a packaged procedural graph, using a linker and an engine
 * reached through C callbacks. Pack links one or more materials' archives into a reference-counted
 * package; ComputeOutputs then pushes changed inputs and the outputs they alter, starts the
 * engine, and gathers results for UploadResults to hand to the textures. Setters go through the
 * substance system's queue when a system exists and apply at once otherwise. Inputs are guarded by
 * one process-wide recursive lock and linking by its own mutex. A clone shares its source's
 * textures until its first rebuild, and a material marked broken is not linked or computed.
 */
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <type_traits>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceCache.h"
#include "Runtime/ProceduralMaterials/SubstanceInputTransfer.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/ProceduralMaterials/SubstancePreset.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace
{
Object* ProceduralMaterialFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ProceduralMaterial>(label);
}

// Linking passes run one at a time: the linker callback reads one
// process-wide pointer to the material being pushed.
std::mutex& LinkingPassMutex()
{
    // A function-local static is built on first use, so a pass does not depend on the order in
    // which static objects are constructed.
    static std::mutex mutex;
    return mutex;
}
// Set by PushMaterial and null outside the pushing phase, which makes OnUIDChanged ignore reports
// that belong to no material. Written only under LinkingPassMutex.
ProceduralMaterial* s_PushedMaterial = nullptr;

// Clones that still list their source's output textures, so a destroyed
// texture can be taken out of them too. Main thread.
std::set<ProceduralMaterial*>& SharingClones()
{
    // Clone adds an entry; MakeTexturesUnique and MainThreadCleanup take it out, so the set holds
    // no pointer to a material that has been cleaned up.
    static std::set<ProceduralMaterial*> clones;
    return clones;
}
// Atomic because the hook can be replaced on one thread while a pass on another loads it.
// PushMaterial calls it before touching the material's UIDs.
std::atomic<void (*)(ProceduralMaterial*)> s_LinkingPushHook{nullptr};

// The kit asks the material of the computation on this thread for the
// pixels of its image inputs.
void OnInputImageLock(SubstanceHandle* handle, size_t, unsigned inputIndex, void*, void* record)
{
    // The material is found through the thread's current computation, which ComputeOutputs
    // installs for the length of the engine run. The handle is compared too, so a request for
    // another handle is not answered with this job's inputs. InputLock is already held by
    // ComputeOutputs at this point, so ApplyTextureInput does not take it.
    SubstanceComputation* job = SubstanceComputationScope::Current();
    if (job && job->handle == handle && record)
        job->material->ApplyTextureInput(inputIndex, *static_cast<SubstanceTextureInputRecord*>(record));
}

// Nothing to give back: the pixels stay with the material's texture input entry, which can serve
// the next request of the same size and format from them.
void OnInputImageUnlock(SubstanceHandle*, size_t, unsigned, void*)
{
}

// The kit's blocks: results hold them until FreeResults hands them back with std::free.
void* OnMalloc(size_t size, size_t alignment)
{
    // Alignment starts at 16 and doubles until it covers the request, so a request for 48 gets 64.
    // The second loop condition stops at the highest power of two, where another shift would give
    // 0 and loop forever.
    size_t align = 16;
    while (align < alignment && align < (SIZE_MAX >> 1) + 1)
        align <<= 1;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at alignment 64 become (100 + 63) & ~63 = 128. Sizes for which the rounding could wrap
    // around are refused first.
    void* block = size <= SIZE_MAX - align ? std::aligned_alloc(align, (size + align - 1) & ~(align - 1)) : nullptr;
    if (!block)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void OnFree(void* block)
{
    // Must stay the counterpart of the aligned_alloc in OnMalloc, as must the std::free in
    // FreeResults. Changing one allocator means changing all three places.
    std::free(block);
}

SubstanceContext* EngineContext()
{
    // Built once, by the first caller, with the other threads waiting for it. A failure is kept as
    // well: the context then stays null for the life of the process and each later Pack that gets
    // as far as opening a handle breaks its materials.
    static SubstanceContext* context = [] {
        SubstanceContext* c = nullptr;
        if (substanceContextInit(&c, nullptr, kProceduralEngineVersion, nullptr) != 0)
            return static_cast<SubstanceContext*>(nullptr);
        // The casts drop the signatures, so the compiler no longer checks that a function fits its
        // slot. Every callback is installed before the context is handed out, hence before a
        // handle can use it.
        substanceContextSetCallback(c, kProceduralSlotInputImageLock, reinterpret_cast<SubstanceCallback>(&OnInputImageLock));
        substanceContextSetCallback(c, kProceduralSlotInputImageUnlock,
                                    reinterpret_cast<SubstanceCallback>(&OnInputImageUnlock));
        substanceContextSetCallback(c, kProceduralSlotMalloc, reinterpret_cast<SubstanceCallback>(&OnMalloc));
        substanceContextSetCallback(c, kProceduralSlotFree, reinterpret_cast<SubstanceCallback>(&OnFree));
        substanceContextSetCallback(c, kProceduralSlotOutputCompleted,
                                    reinterpret_cast<SubstanceCallback>(&SubstanceSystem::OnOutputCompleted));
        return c;
    }();
    return context;
}

// The pixel formats the kit may ask image inputs for; 0x10 marks 16 bits a channel.
struct InputImageFormat
{
    uint8_t code;
    int imageFormat; // what the texture is extracted as
    // Size of a converted pixel, not of an extracted one. Format 28 extracts three bytes a pixel
    // but ends as one 16-bit value, hence 2. Only the 16-bit formats use it, to size their buffer.
    int bytesPerPixel;
};
// Codes 0 and 8 are passed on as extracted, 12 and 28 are reduced to one channel, and 16 and 24
// are widened channel by channel. A code added here also needs its case in ConvertTextureInput.
const InputImageFormat kInputImageFormats[] = {
    {0, Orvix::kTexFormatRGBA32, 4},  {8, Orvix::kTexFormatRGB24, 3},  {12, Orvix::kTexFormatRGB24, 1},
    {16, Orvix::kTexFormatRGBA32, 8}, {24, Orvix::kTexFormatRGB24, 6}, {28, Orvix::kTexFormatRGB24, 2},
};

// Returns null for a code outside the table; ApplyTextureInput reports that and leaves the request
// untouched.
const InputImageFormat* FindInputImageFormat(uint8_t code)
{
    for (const InputImageFormat& f : kInputImageFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

// Turns the extracted image into what the format asks for: luminance or
// 16-bit channels, into the record's buffer (or a grey image for format 12).
void ConvertTextureInput(ProceduralTextureInput& e, const InputImageFormat& format)
{
    // Requires e.image to be filled already in format.imageFormat and, for 16-bit formats,
    // e.buffer to hold width * height * bytesPerPixel bytes.
    Orvix::OwnedImage& image = *e.image;
    const int width = image.GetWidth(), height = image.GetHeight();
    const int channels = format.imageFormat == Orvix::kTexFormatRGBA32 ? 4 : 3;
    uint16_t* wide = reinterpret_cast<uint16_t*>(e.buffer.get());
    if (format.code == 12)
    {
        // The grey result needs an image of its own, since the source has three bytes a pixel.
        // Afterwards e.image is Alpha8, no longer the RGB24 of the table, so the reuse test in
        // ApplyTextureInput fails and the next request prepares a fresh RGB24 image.
        std::unique_ptr<Orvix::OwnedImage> grey(new Orvix::OwnedImage(width, height, Orvix::kTexFormatAlpha8));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = image.GetRowPtr(y) + x * 3;
                // Plain average of the three channels: 30, 60 and 90 give 180 / 3 = 60.
                grey->GetRowPtr(y)[x] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
            }
        e.image = std::move(grey);
        // Replacing e.image freed the RGB image the record pointed into, so the pointer has to be
        // taken again.
        e.record.pixels = e.image->GetData();
        return;
    }
    // Formats 0 and 8 stop here; their record already points at the extracted image.
    if (!(format.code & 0x10))
        return;
    // The buffer is written as one run without gaps between rows, top row of the image first,
    // which is why `wide` only ever advances.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = image.GetRowPtr(y) + x * channels;
            // Multiplying before dividing keeps the fraction: a sum of 1 gives 256 / 3 = 85
            // instead of 0. The largest sum, 765, gives 65280, which still fits 16 bits.
            if (format.code == 28)
                *wide++ = static_cast<uint16_t>((p[0] + p[1] + p[2]) * 256 / 3);
            else
                for (int c = 0; c < channels; ++c)
                    *wide++ = static_cast<uint16_t>(p[c] * 257);
        }
}

// Source of one output channel: which output it comes from, which of that output's channels, and
// the weights of its inverted and unchanged value. Four of these are copied byte for byte into the
// linker's table, so the order and the 4-byte size of the fields are part of the format.
struct ChannelEntry
{
    uint32_t uid, channel;
    float inverted, asIs;
};
} // namespace

// The linker callback and the steps of a pass, with access to the material.
struct ProceduralLinking
{
    // Called from inside linker calls while a material is being pushed. Kind 0 reports an output,
    // kind 1 an input. The old UID is compared with the package's UID, which never changes here,
    // so a report is still matched when the current UID has moved on: a report of 7 to 19 leaves
    // package UID 7 and makes 19 current.
    static void OnUIDChanged(SubstanceLinkerHandle*, unsigned kind, unsigned oldUID, unsigned newUID)
    {
        ProceduralMaterial* m = s_PushedMaterial;
        if (!m)
            return;
        if (kind == 0)
        {
            for (ProceduralTexture* t : m->m_TextureOutputs)
            {
                if (t && t->GetPackageUID() == oldUID)
                    t->SetCurrentUID(newUID);
                // Tested apart from the output's own UID and without leaving the loop, because
                // several outputs can take their alpha from the same source.
                if (t && t->GetAlphaSource() != 0 && t->GetAlphaSourcePackageUID() == oldUID)
                    t->SetCurrentAlphaSourceUID(newUID);
            }
        }
        else if (kind == 1)
        {
            for (SubstanceInput& input : m->m_Inputs)
                if (input.internalIdentifier == oldUID)
                {
                    input.linkedIdentifier = newUID;
                    break;
                }
        }
    }

    // Asks the linker for a reformatted version of each output, with its channels rearranged, and
    // returns the linker's first non-zero code. Entries are used without a null test: an empty
    // entry sets the broken flag in SetTextures or ForgetTexture, and Pack passes over broken
    // materials.
    static int ShuffleOutputs(SubstanceLinkerHandle* linker, ProceduralMaterial& m)
    {
        for (ProceduralTexture* t : m.m_TextureOutputs)
        {
            // Kept because the current UID is replaced below, while SelectTextureOutputs still has
            // to name the output by the UID it had before formatting.
            t->SetPreFormatUID(t->GetCurrentUID());
            // Red, green, blue, alpha.
            ChannelEntry entries[4];
            uint32_t apply = 0;
            // Starts from the identity: every channel is read from the same channel of this
            // output, with full weight on the unchanged value.
            for (uint32_t c = 0; c < 4; ++c)
                entries[c] = ChannelEntry{t->GetCurrentUID(), c, 0.0f, 1.0f};
            if (t->GetUsageMode() == 4)
            {
                // Plain normal map: green inverted.
                apply = 1;
                entries[1].inverted = 1.0f;
                entries[1].asIs = 0.0f;
            }
            else
            {
                // Alpha from another output of the material: its first channel
                // when grayscale, else its alpha. Without an alpha source the
                // output keeps its own alpha, whatever the grayscale setting says.
                if (t->GetAlphaSource() != 0 && t->GetCurrentAlphaSourceUID() != 0)
                    entries[3] = ChannelEntry{t->GetCurrentAlphaSourceUID(), t->IsAlphaSourceGrayscale() ? 0u : 3u, 0.0f, 1.0f};
                // Has to follow the choice of the alpha source: choosing one overwrites the whole
                // entry, weights included. Inversion thus also applies to an output that keeps its
                // own alpha.
                if (t->IsAlphaSourceInverted())
                {
                    apply = 1;
                    entries[3].inverted = 1.0f;
                    entries[3].asIs = 0.0f;
                }
            }
            // Four entries of 16 bytes make 64, and the last 4 bytes hold the `apply` flag, which
            // is 1 only when some channel is inverted.
            uint8_t table[68];
            if (t->GetTextureFormat() == Orvix::kTexFormatARGB32)
            {
                // The entries follow the byte order of the texture format, so for ARGB32 alpha
                // moves to the front and red, green and blue each shift by one.
                const ChannelEntry argb[4] = {entries[3], entries[0], entries[1], entries[2]};
                std::memcpy(table, argb, 64);
            }
            else
                std::memcpy(table, entries, 64);
            std::memcpy(table + 64, &apply, 4);
            unsigned uid = 0;
            int result = substanceLinkerHandleSetOutputFormat(linker, &uid, SubstanceOutputFormatCode(t->GetTextureFormat()),
                                                              t->GetMipmaps(), 2, table);
            if (result != 0)
                return result;
            // From here the output is known by its formatted version; ApplyOutputs pushes this UID
            // and uses it as key of the map that finds the texture for a finished output.
            t->SetCurrentUID(uid);
            // An input that changes the alpha source rebuilds this output too.
            if (t->GetAlphaSource() != 0)
                for (SubstanceInput& input : m.m_Inputs)
                    if (input.alteredTexturesUID.count(t->GetAlphaSourcePackageUID()))
                        input.alteredTexturesUID.insert(t->GetPackageUID());
        }
        return 0;
    }

    // Pushes the material's archive (once, and again for a prototype pushed
    // before), shuffles its outputs and sets its baked inputs; false, with
    // the material broken, where the linker refuses it.
    static bool PushMaterial(SubstanceLinkerHandle* linker, ProceduralMaterial* m)
    {
        // Set before the archive is pushed, since the linker reports renamed UIDs from within that
        // call.
        s_PushedMaterial = m;
        if (auto hook = s_LinkingPushHook.load())
            hook(m);
        // The callback only reports UIDs that change, so both current UIDs first go back to the
        // package's values. Without this a material linked a second time would keep UIDs from its
        // previous package.
        for (ProceduralTexture* t : m->m_TextureOutputs)
        {
            t->SetCurrentUID(t->GetPackageUID());
            t->SetCurrentAlphaSourceUID(t->GetAlphaSourcePackageUID());
        }
        // Same reset for the inputs; FindLinkedInputs later searches the package for
        // linkedIdentifier.
        for (SubstanceInput& input : m->m_Inputs)
            input.linkedIdentifier = input.internalIdentifier;
        SubstanceArchive& archive = *m->m_Package;
        // One push serves several prototypes of an archive, but not the same prototype twice. With
        // materials using "Wood", "Brick" and "Wood" from one archive, the first pushes, the
        // second reuses that push, and the third pushes again so that it gets UIDs of its own.
        if (!archive.m_Pushed || archive.m_PushedPrototypes.count(m->m_PrototypeName))
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker, archive.GetPackageData(), archive.GetPackageSize()) != 0)
            {
                ErrorStringWithContext("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                       m->GetInstanceID());
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
                return false;
            }
            archive.m_Pushed = true;
        }
        // Recorded before the shuffle, so the prototype counts as used even when formatting its
        // outputs then fails.
        archive.m_PushedPrototypes.insert(m->m_PrototypeName);
        int code = ShuffleOutputs(linker, *m);
        if (code != 0)
        {
            ErrorStringWithContext(Format("Failed to pack substance (ShuffleOutputs, %d)", code).c_str(), m->GetInstanceID());
            m->m_Flags |= ProceduralMaterial::kFlagBroken;
            return false;
        }
        // Baked inputs become constants of the linked package and can no longer be set on the
        // handle; ApplyInputs skips them and ApplyInputValue relinks when one is set. The stored
        // floats are cut to integers for the linker.
        if (m->m_Flags & ProceduralMaterial::kFlagSpecialInputsBaked)
            for (SubstanceInput& input : m->m_Inputs)
            {
                if (input.name != "$outputsize" && input.name != "$randomseed")
                    continue;
                int32_t v[4];
                for (int c = 0; c < 4; ++c)
                    v[c] = static_cast<int32_t>(input.value.scalar[c]);
                if (substanceLinkerHandleSetConstantInput(linker, input.linkedIdentifier, v) != 0)
                    break;
            }
        return true;
    }

    // Selects the linked materials' texture outputs, the last material
    // first; one whose output the linker refuses is broken and leaves `linked`.
    static void SelectTextureOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralMaterial*>& linked)
    {
        // Runs from the back so that erasing element i moves only elements already handled. After
        // the erase the inner loop must end at once, because linked[i] is then another material or
        // past the end.
        for (size_t i = linked.size(); i-- > 0;)
            for (ProceduralTexture* t : linked[i]->m_TextureOutputs)
            {
                int code = substanceLinkerHandleSelectOutputs(linker, 1, t->GetPreFormatUID());
                if (code == 0)
                    continue;
                ErrorStringWithContext(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", code).c_str(),
                                       linked[i]->GetInstanceID());
                linked[i]->m_Flags |= ProceduralMaterial::kFlagBroken;
                linked.erase(linked.begin() + i);
                break;
            }
    }

    // Each input's index in the linked package; false where one that is not
    // baked is missing.
    static bool FindLinkedInputs(ProceduralMaterial* m, SubstanceLinkedPackage* package)
    {
        // Goes through all inputs even after one is found missing, so each gets either a valid
        // index or -1, the value ApplyInputs takes as "do not push".
        bool missing = false;
        for (SubstanceInput& input : m->m_Inputs)
        {
            input.internalIndex = static_cast<unsigned>(-1);
            SubstanceInputDescRecord desc;
            // The number of inputs is not asked for; the search ends when the description call
            // fails, which happens past the last index.
            for (unsigned i = 0; substanceHandleGetInputDesc(package->handle, i, &desc) == 0; ++i)
                if (desc.uid == input.linkedIdentifier)
                {
                    input.internalIndex = i;
                    break;
                }
            // A baked input was turned into a constant, so its absence from the package is
            // expected.
            bool baked = (m->m_Flags & ProceduralMaterial::kFlagSpecialInputsBaked) &&
                         (input.name == "$outputsize" || input.name == "$randomseed");
            if (input.internalIndex == static_cast<unsigned>(-1) && !baked)
                missing = true;
        }
        return !missing;
    }

    // Links the given materials into one package: push each archive, select the outputs, link,
    // open an engine handle on the result, then find each input's index. A material that fails on
    // its own is marked broken and dropped while the others go on; a failure of the shared steps
    // breaks all that are still in the list.
    static void Pack(const std::vector<ProceduralMaterial*>& materials)
    {
        if (materials.empty())
            return;
        // Held to the end of the function, since s_PushedMaterial and the archives' push marks
        // describe one pass at a time. ApplyInputValue and ComputeOutputs arrive here with
        // InputLock held, so code under this mutex must not wait for a thread that needs
        // InputLock.
        std::lock_guard<std::mutex> pass(LinkingPassMutex());
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        // Ends the linker's part on every path out. It walks `materials`, not `linked`, because a
        // material refused midway may already have marked its archive as pushed; a mark left
        // behind would make the next pass skip a push it needs.
        auto release = [&] {
            if (linker)
                substanceLinkerHandleRelease(linker);
            if (context)
                substanceLinkerContextRelease(context);
            linker = nullptr;
            context = nullptr;
            s_PushedMaterial = nullptr;
            for (ProceduralMaterial* m : materials)
                if (m->m_Package)
                {
                    m->m_Package->m_Pushed = false;
                    m->m_Package->m_PushedPrototypes.clear();
                }
        };
        auto breakAll = [](const std::vector<ProceduralMaterial*>& list) {
            for (ProceduralMaterial* m : list)
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
        };
        // The conditions stop at the first failure, so the callback is only set on a context that
        // exists and the handle is only made after that.
        if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerPlatform) != 0 ||
            substanceLinkerContextSetCallback(context, kProceduralLinkerSlotUIDChanged,
                                              reinterpret_cast<SubstanceCallback>(&OnUIDChanged)) != 0 ||
            substanceLinkerHandleInit(&linker, context) != 0)
        {
            ErrorString("Failed to initialize substance linker");
            breakAll(materials);
            release();
            return;
        }
        std::vector<ProceduralMaterial*> linked;
        for (ProceduralMaterial* m : materials)
        {
            // These materials are passed over without being marked broken; behavior 3 works from
            // textures that need no package.
            if (m->IsBroken() || m->GetLoadingBehavior() == 3 || !m->m_Package)
                continue;
            if (PushMaterial(linker, m))
                linked.push_back(m);
        }
        // Pushing is over. UIDs reported by the selection and link calls below must not be
        // credited to the last material pushed.
        s_PushedMaterial = nullptr;
        if (!linked.empty() && substanceLinkerHandleSelectOutputs(linker, 2, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            breakAll(linked);
            release();
            return;
        }
        SelectTextureOutputs(linker, linked);
        if (linked.empty())
        {
            release();
            return;
        }
        // The unique_ptr frees the record on each early return until the handle takes its place in
        // the flow below.
        std::unique_ptr<SubstanceLinkedPackage> record(new (std::nothrow) SubstanceLinkedPackage());
        if (!record)
        {
            ErrorString("Could not allocate memory for Substance data (PackSubstances)");
            breakAll(linked);
            release();
            return;
        }
        // A clone linked alone shares the block its archive keeps for its
        // prototype, linking it only the first time.
        ProceduralMaterial& first = *linked[0];
        // The kept block describes exactly one prototype, so it can stand in only for a pass with
        // a single clone, not for several materials linked together.
        const bool single = linked.size() == 1 && (first.m_Flags & ProceduralMaterial::kFlagClone);
        const std::vector<uint8_t>* kept = nullptr;
        // Only the link call is saved. The push and the shuffle above have run all the same,
        // because they give this clone's outputs and inputs the UIDs it needs to find them in the
        // block.
        if (single && first.m_Package->HasLinkedData(first.m_PrototypeName))
            kept = &first.m_Package->GetLinkedData(first.m_PrototypeName);
        else
        {
            const void* data = nullptr;
            size_t size = 0;
            if (substanceLinkerHandleLink(linker, &data, &size) != 0)
            {
                ErrorStringWithContext("Failed to pack substances (substanceLinkerHandleLink)", first.GetInstanceID());
                breakAll(linked);
                release();
                return;
            }
            // When the archive cannot keep the block, the clone still works from a copy of its
            // own, at the cost of linking again for the next clone.
            if (single && first.m_Package->SaveLinkedData(first.m_PrototypeName, data, size))
                kept = &first.m_Package->GetLinkedData(first.m_PrototypeName);
            else
            {
                if (single)
                    WarningString(Format("Failed to save SBSBIN data for material %s", first.GetName()).c_str());
                try
                {
                    // Copied now, since release() below lets go of the linker that supplied
                    // `data`.
                    record->linkedData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
                }
                catch (const std::bad_alloc&)
                {
                    ErrorString("Could not allocate memory for Substance linked data");
                    breakAll(linked);
                    release();
                    return;
                }
            }
        }
        // The linker is no longer needed once the block is kept or copied; this also clears the
        // archives' push marks on the successful path.
        release();
        // Ownership becomes manual: the paths below delete the package, or its users free it
        // through ReleaseLinkedPackage.
        SubstanceLinkedPackage* package = record.release();
        // Exactly one of the two holds the bytes, depending on whether the archive kept the block.
        const std::vector<uint8_t>& linkedData = kept ? *kept : package->linkedData;
        if (!EngineContext() ||
            substanceHandleInit(&package->handle, EngineContext(), linkedData.data(), linkedData.size(), nullptr) != 0)
        {
            ErrorStringWithContext("Failed to pack substances (substanceHandleInit)", linked[0]->GetInstanceID());
            breakAll(linked);
            delete package;
            return;
        }
        // Each material is judged alone. One with a missing input gets no package and is not
        // counted as a user, while the rest share the handle.
        for (ProceduralMaterial* m : linked)
        {
            if (!FindLinkedInputs(m, package))
            {
                ErrorStringWithContext("Failed to pack substances (SubstanceInputDesc)", m->GetInstanceID());
                m->m_Flags |= ProceduralMaterial::kFlagBroken;
                continue;
            }
            // An earlier package is not released here, so a caller has to do that first:
            // ApplyInputValue calls ReleaseLinkedPackage, and ComputeOutputs packs only when there
            // is no handle.
            m->m_LinkedPackage = package;
            package->users++;
        }
        // Without users nobody would ever call ReleaseLinkedPackage for it, so handle and package
        // go now.
        if (package->users == 0)
        {
            substanceHandleRelease(package->handle);
            delete package;
        }
    }
};

// Both package pointers start null: ResolveReferences or SetPackage fills the archive, Pack the
// linked package. The load batch is 0 when no substance system exists.
ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label)
    : Orvix::Material(label)
    , m_Width(9)
    , m_Height(9)
    , m_AnimationUpdateRate(42)
    , m_GenerationCacheSize(0)
    , m_IdleCacheSize(4)
    , m_Package(nullptr)
    , m_LinkedPackage(nullptr)
    , m_GenerateMipmaps(true)
    , m_Flags(0)
    , m_LoadingBehavior(1)
    , m_LastAnimationTime(0)
    , m_LoadBatch(GetSubstanceSystem() ? GetSubstanceSystem()->GetLoadBatch() : 0)
{
}

ProceduralMaterial::~ProceduralMaterial()
{
    // After MainThreadCleanup the pointer is already null and this only touches input flags; it
    // matters for an object destroyed without that step.
    ReleaseLinkedPackage();
}

void ProceduralMaterial::MainThreadCleanup()
{
    // Comes first because jobs of this material may still be using the handle and textures
    // released below.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyMaterialDestruction(this);
    ReleaseLinkedPackage();
    SharingClones().erase(this);
    // A clone that shares textures is not their owner and must leave the owner entry of its source
    // alone.
    for (ProceduralTexture* t : m_TextureOutputs)
        if (t && t->GetOwner() == this)
            t->SetOwner(nullptr);
    // The textures MakeTexturesUnique made belong to this material alone and
    // go with it; looked up by ID, as one may have been destroyed before.
    for (const PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* t = ObjectCast<ProceduralTexture>(Object::IDToPointer(entry.GetInstanceID()));
        // All three tests are needed: not saved as an asset, made by cloning, and belonging to
        // this material. The textures a sharing clone lists refer to another material and
        // therefore survive it.
        if (t && !t->IsPersistent() && t->GetSourceTextureID() != 0 &&
            t->GetMaterialReference().GetInstanceID() == GetInstanceID())
            DestroySingleObject(t);
    }
    m_TextureOutputs.clear();
    m_Textures.clear();
    Orvix::Material::MainThreadCleanup();
}

// One lock for the inputs of all materials. It is recursive because the setters nest:
// SetProceduralEnum calls SetProceduralFloat, that calls SetProceduralVector, and without a system
// this reaches ApplyInputValue, each locking again. ComputeOutputs holds it for a whole
// computation, so accessors on other threads wait that long.
std::recursive_mutex& ProceduralMaterial::InputLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void ProceduralMaterial::SetPackage(SubstanceArchive* package)
{
    // Pointer and reference are set together; ResolveReferences derives the pointer from the
    // reference, so setting only the pointer would be undone there.
    m_Package = package;
    m_SubstancePackage = PPtr<SubstanceArchive>(package);
}

void ProceduralMaterial::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Material::OnCreatedOrLoaded(mode);
    // Must run before LinkAlphaSources, which walks the m_TextureOutputs list filled here.
    ResolveReferences();
    LinkAlphaSources();
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // Behaviors 0 and 5 are not generated on load; a later RebuildTextures is what queues
        // them.
        if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
            system->QueueSubstance(this);
        system->AddAnimatedMaterial(this);
    }
}

void ProceduralMaterial::LinkAlphaSources()
{
    for (ProceduralTexture* t : m_TextureOutputs)
    {
        // Handles only outputs that name an alpha source by type but have no package UID for it
        // yet. The first output of that type wins.
        if (!t || t->GetAlphaSource() == 0 || t->GetAlphaSourcePackageUID() != 0)
            continue;
        for (ProceduralTexture* u : m_TextureOutputs)
            if (u && u->GetType() == t->GetAlphaSource())
            {
                // Packs two UIDs into 64 bits, the package's in the upper half and the current one
                // in the lower. Package UID 5 with current UID 9 gives 0x0000000500000009. The
                // cast must come before the shift, which would otherwise push the value out of 32
                // bits.
                t->SetAlphaSourceUID(uint64_t(u->GetPackageUID()) << 32 | t->GetCurrentAlphaSourceUID());
                break;
            }
    }
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* copy = NewObjectWithLabel<ProceduralMaterial>(kMemBaseObject);
    if (!copy || !Object::AssignNewInstanceID(copy))
        return nullptr;
    copy->Reset();
    // Runs on a still empty copy, so ResolveReferences finds no textures and marks it broken. The
    // flags assigned further down replace that mark, and the second ResolveReferences call decides
    // afresh.
    copy->OnCreatedOrLoaded(kAwakeDefault);
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_PrototypeName = m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    // Only references are copied: the clone shows its source's textures until RebuildTextures or
    // RebuildTexturesImmediately calls MakeTexturesUnique.
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        // A computation on another thread changes input flags under this lock, so the inputs are
        // copied under it too.
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        copy->m_Inputs = m_Inputs;
    }
    copy->m_LoadingBehavior = m_LoadingBehavior;
    // The baked flag is dropped so that the clone's own link leaves output size and random seed as
    // inputs that can be set. The clone flag lets Pack use the archive's kept block.
    copy->m_Flags = (m_Flags & ~kFlagSpecialInputsBaked) | kFlagTexturesShared | kFlagClone;
    copy->ResolveReferences();
    SharingClones().insert(copy);
    // Its after-load step ran before it had the animated flag.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddAnimatedMaterial(copy);
    return copy;
}

void ProceduralMaterial::MakeTexturesUnique()
{
    // Cleared before any texture is made, as the flag is what sends rebuilds into this method.
    m_Flags &= ~kFlagTexturesShared;
    SharingClones().erase(this);
    if (IsPlayModeActive() && m_LoadingBehavior == 3)
        return;
    // An entry that resolves to no texture stays empty: the material is broken.
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry.Dereference();
        entry = PPtr<ProceduralTexture>(source ? source->Clone(this) : nullptr);
    }
    {
        // The new textures need content even where no value has changed, so every input is marked
        // to be pushed with the next computation.
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputPushAgain;
    }
    // Rebuilds m_TextureOutputs from the new references and enters this material as owner where a
    // texture has none.
    ResolveReferences();
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kFlagGenerateAfterLinking;
}

void ProceduralMaterial::ReplaceOwnerTexture(int sourceTextureID, Texture* texture)
{
    GetRuntimeSheet();
    // Names are gathered first because SetTexture writes to the property map, which must not
    // change while it is being walked.
    std::vector<int> names;
    for (const auto& property : GetSavedProperties().m_TexEnvs)
        if (property.second.m_Texture.GetInstanceID() == sourceTextureID)
            names.push_back(property.first);
    for (int name : names)
        SetTexture(name, texture);
}

void ProceduralMaterial::RebuildTextures()
{
    // Without this a clone would write its results into the textures of its source.
    if (m_Flags & kFlagTexturesShared)
        MakeTexturesUnique();
    if (IsPlayModeActive() && m_LoadingBehavior == 3)
        return;
    // With a system the work is only queued and this returns before the textures change. The
    // immediate path calls back into this method only when a system exists, so the two cannot call
    // each other endlessly.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstance(this);
    else
        RebuildTexturesImmediately();
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_ProceduralMaterial, &materials, true);
    if (materials.empty())
        return;
    // Jobs still running could write into textures about to be unloaded, so they are waited for
    // first.
    SubstanceSystem* system = GetSubstanceSystem();
    if (system)
        system->WaitForBatch(nullptr);
    for (Object* object : materials)
    {
        ProceduralMaterial* material = static_cast<ProceduralMaterial*>(object);
        // Stays true only while every resolved texture is in the baked or generated state; a
        // single texture in another state keeps the material from being reloaded below. Without
        // `unload` the states are not looked at and `load` alone decides.
        bool all = load;
        if (unload)
            for (const PPtr<ProceduralTexture>& entry : material->m_Textures)
            {
                // An entry that resolves to no texture has nothing to drop.
                ProceduralTexture* texture = entry.Dereference();
                if (!texture)
                    continue;
                const int state = texture->GetUploadState();
                if (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated)
                {
                    texture->ResetUploadedParameters();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    all = false;
            }
        if (!all || !load)
            continue;
        // RebuildTextures does nothing for behavior 3 in play mode, so its textures are uploaded
        // directly.
        if (material->m_LoadingBehavior == 3)
        {
            for (ProceduralTexture* texture : material->m_TextureOutputs)
                if (texture)
                    texture->UploadToGfxDevice();
        }
        else
            material->RebuildTextures();
    }
    // The rebuilds above were only queued; waiting here means they are finished when the caller
    // continues.
    if (system)
        system->WaitForBatch(nullptr);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds. With 42 and a last update at 10.0, times from 10.0 to 10.042
    // are skipped. A time before the last one passes the test, so animation goes on after the
    // clock has been set back.
    if (time >= m_LastAnimationTime && time <= m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f)
        return;
    m_LastAnimationTime = time;
    const float value[4] = {time, 0, 0, 0};
    SetProceduralVector("$time", value);
    RebuildTextures();
}

void ProceduralMaterial::ResolveReferences()
{
    m_Package = m_SubstancePackage.Dereference();
    if (!m_Package)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        // Behavior 3 can do without its archive, as Pack does not link it; for the others nothing
        // can be computed.
        if (m_LoadingBehavior != 3)
            m_Flags |= kFlagBroken;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        // Counts the inputs of internal type 5. Entry k of m_TextureInputs belongs to the k-th
        // such input, and ApplyTextureInput and ApplyInputs count the same way, so the order of
        // m_Inputs ties the two lists together.
        size_t k = 0;
        for (SubstanceInput& input : m_Inputs)
        {
            if (input.internalType != 5)
                continue;
            // The list only grows, so entries that exist keep their converted image and record.
            if (k == m_TextureInputs.size())
                m_TextureInputs.emplace_back();
            Texture2D* texture = input.value.texture;
            if (!texture)
                input.value.texture = PPtr<Texture2D>();
            m_TextureInputs[k++].texture = PPtr<Texture2D>(texture);
        }
    }
    std::vector<ProceduralTexture*> textures;
    for (const PPtr<ProceduralTexture>& t : m_Textures)
        textures.push_back(t.Dereference());
    // SetTextures rebuilds m_Textures from the resolved pointers, which would turn a reference
    // that does not resolve at present into an empty one. Putting the saved list back keeps its ID
    // for a later attempt.
    std::vector<PPtr<ProceduralTexture>> references = m_Textures;
    SetTextures(textures);
    m_Textures = references;
}

void ProceduralMaterial::SetTextures(const std::vector<ProceduralTexture*>& textures)
{
    m_Textures.clear();
    for (ProceduralTexture* t : textures)
        m_Textures.push_back(PPtr<ProceduralTexture>(t));
    // Null entries are kept so that index i means the same texture here and in m_Textures, which
    // ForgetTexture relies on.
    m_TextureOutputs = textures;
    if (m_TextureOutputs.empty())
        m_Flags |= kFlagBroken;
    for (ProceduralTexture* t : m_TextureOutputs)
    {
        if (!t)
        {
            m_Flags |= kFlagBroken;
            continue;
        }
        // The first material to list a texture stays its owner; a clone sharing it does not take
        // over.
        if (!t->GetOwner())
            t->SetOwner(this);
        if (t->GetMaterialReference().GetInstanceID() == 0)
            t->SetMaterialReference(PPtr<ProceduralMaterial>(this));
    }
}

void ProceduralMaterial::ForgetDestroyedTexture(const ProceduralTexture* texture)
{
    // A copy of the set, so that the texture's own material can be added to the walk.
    std::vector<ProceduralMaterial*> listing(SharingClones().begin(), SharingClones().end());
    // By instance ID: the material may be gone before its texture.
    if (ProceduralMaterial* own =
            ObjectCast<ProceduralMaterial>(Object::IDToPointer(texture->GetMaterialReference().GetInstanceID())))
        listing.push_back(own);
    SubstanceSystem* system = GetSubstanceSystem();
    for (ProceduralMaterial* material : listing)
    {
        // Also covers a material that appears twice in the walk: after the first visit its entry
        // is null and the search fails.
        const std::vector<ProceduralTexture*>& outputs = material->m_TextureOutputs;
        if (std::find(outputs.begin(), outputs.end(), texture) == outputs.end())
            continue;
        // Its jobs may be writing into the texture.
        if (system)
            system->NotifyMaterialDestruction(material);
        material->ForgetTexture(texture);
    }
}

void ProceduralMaterial::ForgetTexture(const ProceduralTexture* texture)
{
    for (size_t i = 0; i < m_TextureOutputs.size(); ++i)
        if (m_TextureOutputs[i] == texture)
        {
            // Nulled, not erased, to keep both lists index for index alike. The material is broken
            // from then on, which keeps the linking code from meeting the null entry.
            m_TextureOutputs[i] = nullptr;
            if (i < m_Textures.size())
                m_Textures[i] = PPtr<ProceduralTexture>();
            m_Flags |= kFlagBroken;
        }
}

void ProceduralMaterial::SetReadable(bool readable)
{
    // While the flag is set ComputeOutputs asks for every output and starts the engine even when
    // no input has changed.
    m_Flags = readable ? (m_Flags | kFlagReadable) : (m_Flags & ~kFlagReadable);
}

// The pointer leads into m_Inputs and is null for an unknown name. Callers hold InputLock for as
// long as they use it.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    return FindSubstanceInput(m_Inputs, name);
}

bool ProceduralMaterial::HasProceduralProperty(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    return FindInput(name) != nullptr;
}

bool ProceduralMaterial::GetProceduralBoolean(const std::string& name)
{
    // An unknown name reads as 0 and hence as false.
    return GetProceduralFloat(name) > 0.5f;
}

float ProceduralMaterial::GetProceduralFloat(const std::string& name)
{
    float v[4];
    GetProceduralVector(name, v);
    return v[0];
}

void ProceduralMaterial::GetProceduralVector(const std::string& name, float out[4])
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    // All four components are written even for an unknown name, so callers may pass an
    // uninitialised array.
    for (int c = 0; c < 4; ++c)
        out[c] = input ? input->value.scalar[c] : 0.0f;
}

int ProceduralMaterial::GetProceduralEnum(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    // -1 stands for an input that does not exist.
    return input ? SubstanceEnumIndex(*input) : -1;
}

void ProceduralMaterial::SetProceduralVector(const std::string& name, const float value[4])
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    // Unknown names are dropped here and never reach the queue.
    if (!FindInput(name))
        return;
    SubstanceValue v;
    std::memcpy(v.scalar, value, sizeof(v.scalar));
    QueueInputValue(name, v);
}

void ProceduralMaterial::SetProceduralFloat(const std::string& name, float value)
{
    const float v[4] = {value, 0, 0, 0};
    SetProceduralVector(name, v);
}

void ProceduralMaterial::SetProceduralBoolean(const std::string& name, bool value)
{
    SetProceduralFloat(name, value ? 1.0f : 0.0f);
}

void ProceduralMaterial::SetProceduralEnum(const std::string& name, int index)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    // The index counts entries of enumValues, not the stored values: with values 10, 20 and 30,
    // index 1 stores 20. An index outside the list changes nothing.
    if (!input || index < 0 || index >= static_cast<int>(input->enumValues.size()))
        return;
    SetProceduralFloat(name, static_cast<float>(input->enumValues[index].value));
}

void ProceduralMaterial::QueueInputValue(const std::string& name, const SubstanceValue& value)
{
    // Without the substance system there is no queue: the value applies at once.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueInput(this, name, value);
    else
        ApplyInputValue(name, value);
}

void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& given)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    if (!input)
        return;
    SubstanceValue value = given;
    // Normalized on a copy before storing, so what is kept, and what StoreSubstanceValue works
    // with, is the value in the input's own terms.
    NormalizeSubstanceValue(*input, value);
    if (StoreSubstanceValue(*input, value))
    {
        input->flags |= kSubstanceInputChanged;
        // Only these two behaviors get the stale mark; Transfer never carries it on in m_Flags.
        const int behavior = GetLoadingBehavior();
        if (behavior == 4 || behavior == 5)
            m_Flags |= kFlagCacheStale;
    }
    // A baked input is a constant in the linked package, so it can change only by linking again.
    // The flag has to be cleared before PackSubstances, or PushMaterial would bake the input once
    // more. This happens even when the value set equals the old one, and afterwards both special
    // inputs are ordinary inputs.
    if ((m_Flags & kFlagSpecialInputsBaked) && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~kFlagSpecialInputsBaked;
        ReleaseLinkedPackage();
        PackSubstances({this});
    }
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    return input && input->internalType == 5 ? static_cast<Texture2D*>(input->value.texture) : nullptr;
}

void ProceduralMaterial::SetProceduralTexture(const std::string& name, Texture2D* texture)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    // Number of texture inputs before the named one, which is its index in m_TextureInputs. For
    // inputs float, texture, float, texture, naming the last gives 1.
    size_t i = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.name != name)
        {
            i += input.type == kSubstanceTypeTexture ? 1 : 0;
            continue;
        }
        if (input.type != kSubstanceTypeTexture || i >= m_TextureInputs.size())
            return;
        // The entry is updated at once while the value itself may wait in the queue.
        // CaptureTextureInputPixels reads the entry, not the input's value.
        m_TextureInputs[i].texture = PPtr<Texture2D>(texture);
        SubstanceValue value;
        value.texture = PPtr<Texture2D>(texture);
        QueueInputValue(name, value);
        return;
    }
}

void ProceduralTextureInput::ReleaseData::operator()(Orvix::SharedTextureData* data) const
{
    // Gives up the reference taken by AddRef in CaptureTextureInputPixels.
    data->Release();
}

// Takes hold of the pixel data of every image input before a computation, which then reads only
// these captured references and not the textures themselves.
void ProceduralMaterial::CaptureTextureInputPixels()
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    for (ProceduralTextureInput& e : m_TextureInputs)
    {
        Texture2D* texture = e.texture;
        // Lets ApplyTextureInput tell "no texture assigned" from "texture without accessible
        // pixels", which get different fallback colours and only in the second case an error.
        e.textureFound = texture != nullptr;
        Orvix::SharedTextureData* data = texture ? const_cast<Orvix::SharedTextureData*>(texture->GetTextureData()) : nullptr;
        // The reference is taken before reset() drops the previous one, so capturing the same data
        // twice never lets its count reach zero in between.
        if (data)
            data->AddRef();
        e.pixels.reset(data);
    }
}

void ProceduralMaterial::ApplyTextureInput(unsigned inputIndex, SubstanceTextureInputRecord& request)
{
    // After the loop k is the number of image inputs before the requested one, its index in
    // m_TextureInputs.
    size_t k = 0;
    const SubstanceInput* input = nullptr;
    for (const SubstanceInput& in : m_Inputs)
    {
        if (in.internalIndex == inputIndex)
        {
            input = &in;
            break;
        }
        k += in.internalType == 5 ? 1 : 0;
    }
    int32_t width = 0, height = 0;
    // The request stores width at byte 12, height at 16 and the format code at 20. memcpy reads
    // them without assuming alignment.
    std::memcpy(&width, request.bytes + 12, 4);
    std::memcpy(&height, request.bytes + 16, 4);
    // A request the 16-bit size fields cannot hold gets no pixels rather than a 0x0 or wrapped image.
    if (!input || k >= m_TextureInputs.size() || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        ErrorStringWithContext("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    ProceduralTextureInput& e = m_TextureInputs[k];
    const InputImageFormat* format = FindInputImageFormat(request.bytes[20]);
    if (!format)
    {
        ErrorString(Format("Failed to push Substance texture input : unsupported format %d for input %s of material %s",
                           request.bytes[20], input->name.c_str(), GetName())
                        .c_str());
        return;
    }
    const bool wide = (format->code & 0x10) != 0;
    // Compares 9 bytes from offset 12: width, height and format code. This works because the whole
    // request is copied into the record below and those bytes are not overwritten. On a match
    // image, buffer and record stay, and only the pixels are refreshed.
    const bool reuse = e.image && e.image->GetFormat() == format->imageFormat &&
                       std::memcmp(e.record.bytes + 12, request.bytes + 12, 9) == 0;
    if (!reuse)
    {
        std::memcpy(e.record.bytes, request.bytes, sizeof(e.record.bytes));
        const uint16_t w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
        // The reply wants 16-bit sizes at bytes 4 and 6, which is why requests above 0xFFFF were
        // refused before.
        std::memcpy(e.record.bytes + 4, &w, 2);
        std::memcpy(e.record.bytes + 6, &h, 2);
        e.record.bytes[8] = format->code;
        e.record.bytes[9] = 0;
        e.record.bytes[10] = request.bytes[21];
        e.buffer.reset();
        // Cleared with the buffer so that the record holds no stale pointer if an allocation below
        // fails.
        e.record.pixels = nullptr;
        // Holds a count of pixels; it becomes bytes when multiplied by bytesPerPixel. A 5x3
        // request in format 28 needs 15 * 2 = 30 bytes, rounded up to 32 as aligned_alloc wants a
        // multiple of 16.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        try
        {
            if (!e.image)
                e.image.reset(new Orvix::OwnedImage());
            e.image->Reformat(width, height, format->imageFormat, false);
        }
        catch (const std::bad_alloc&)
        {
            e.image.reset();
        }
        if (wide)
            e.buffer.reset(static_cast<uint8_t*>(std::aligned_alloc(16, (bytes * format->bytesPerPixel + 15) & ~size_t(15))));
        if (!e.image || (wide && !e.buffer))
        {
            // Dropping the image makes the next request fail the reuse test, so it tries the
            // allocation again instead of using a half-prepared entry.
            e.image.reset();
            ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
            return;
        }
        e.record.pixels = wide ? static_cast<const void*>(e.buffer.get()) : e.image->GetData();
    }
    // Three outcomes: no texture gives an image filled with zeros, a successful extraction is
    // flipped vertically, and unreadable pixels give 255, 0, 0, 255 along with the errors.
    if (!e.textureFound)
        Orvix::ClearImage(*e.image, 0, 0, 0, 0, 3);
    else if (e.pixels && e.pixels->ExtractImage(*e.image, true, 0))
        Orvix::FlipImageVertically(*e.image);
    else
    {
        const int texture = e.texture.GetInstanceID();
        if (!e.pixels)
            ErrorStringWithContext("Texture is not accessible.", texture);
        ErrorStringWithContext("Incorrect ProceduralMaterial input", GetInstanceID());
        ErrorStringWithContext(e.pixels ? "ProceduralMaterial: Texture input is compressed in undecompressable format, "
                                          "you should switch it to RAW, then reimport the material"
                                        : "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                               texture);
        Orvix::ClearImage(*e.image, 255, 0, 0, 255, 3);
    }
    // The fallback colours go through the same conversion as extracted pixels.
    ConvertTextureInput(e, *format);
    // Copied only now because the conversion of format 12 moves the pixel pointer. The pixels
    // remain owned by the entry and must outlive the engine's use of them.
    request = e.record;
    SubstanceSystem* system = GetSubstanceSystem();
    // Notes that this handle holds images of this material, for the later ReleaseInputTextures
    // call on the same handle.
    if (system && GetSubstanceHandle())
        system->RecordInputTexture(GetSubstanceHandle(), this);
}

void ProceduralMaterial::ReleaseTextureInputImages()
{
    for (ProceduralTextureInput& e : m_TextureInputs)
    {
        // With the image gone the reuse test fails, so the next request rebuilds the record and
        // the buffer as well.
        e.image.reset();
        e.pixels.reset();
    }
}

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& name)
{
    // The lock keeps this apart from a computation clearing other input flags.
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceInput* input = FindInput(name);
    return input && (input->flags & kSubstanceInputCached);
}

void ProceduralMaterial::CacheProceduralProperty(const std::string& name, bool cached)
{
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    // A cached input is pushed as a hint in pass 1 of every computation, whether or not it
    // changed.
    if (SubstanceInput* input = FindInput(name))
        input->flags = cached ? (input->flags | kSubstanceInputCached) : (input->flags & ~kSubstanceInputCached);
}

namespace
{
// What scripts set while no substance system exists.
std::atomic<int> s_ProcessorUsageWithoutSystem{1};
}

void ProceduralMaterial::SetProcessorUsage(int usage)
{
    // Stored even when a system exists, so GetProcessorUsage still has the last value once there
    // is none.
    s_ProcessorUsageWithoutSystem = usage;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProcessorUsage(usage);
}

int ProceduralMaterial::GetProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system ? system->GetProcessorUsage() : s_ProcessorUsageWithoutSystem.load();
}

void ProceduralMaterial::ClearCache()
{
    {
        // The inner block ends the lock before the rebuild is requested, so no request is queued
        // while the inputs are locked.
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~kSubstanceInputCached;
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstanceResettingBudget(this);
    else
    {
        // Makes ComputeOutputs run its budget clean-up at the end of the immediate rebuild.
        m_Flags |= kFlagResetBudget;
        RebuildTexturesImmediately();
    }
}

void ProceduralMaterial::SetCacheSize(int size)
{
    __atomic_store_n(&m_IdleCacheSize, size, __ATOMIC_RELAXED);
    // Derives the generation size from the idle size: 0 gives 1, 1 gives 2, 2 and 3 give 3, and
    // anything else gives 0. The constructor's pair, idle 4 and generation 0, follows the same
    // rule.
    switch (size)
    {
    case 0: SetGenerationCacheSize(1); break;
    case 1: SetGenerationCacheSize(2); break;
    case 2:
    case 3: SetGenerationCacheSize(3); break;
    default: SetGenerationCacheSize(0); break;
    }
}

std::string ProceduralMaterial::GetPreset() const
{
    return WriteSubstancePreset(m_Inputs);
}

bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    // The preset is read against a copy, so the lock is not held while it is parsed; each accepted
    // value then goes through SetProceduralVector, which locks for itself.
    std::vector<SubstanceInput> inputs;
    {
        std::lock_guard<std::recursive_mutex> lock(InputLock());
        inputs = m_Inputs;
    }
    const bool accepted = ReadSubstancePreset(preset, inputs, [this](const std::string& name, const SubstanceValue& value) {
        SetProceduralVector(name, value.scalar);
    });
    // A linked material's values wait for a request within the frame; without
    // one they would be dropped.
    if (accepted)
        RebuildTextures();
    return accepted;
}

void ProceduralMaterial::ReleaseLinkedPackage()
{
    if (m_LinkedPackage)
    {
        // The last user frees everything: first the images held for the handle, then the handle,
        // then the package, whose linkedData may be the block the handle was opened on.
        if (m_LinkedPackage->users == 1)
        {
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->ReleaseInputTextures(m_LinkedPackage->handle);
            substanceHandleRelease(m_LinkedPackage->handle);
            delete m_LinkedPackage;
        }
        else
            m_LinkedPackage->users--;
    }
    // Cleared even when others still use the package, so a second call does not count this
    // material down twice.
    m_LinkedPackage = nullptr;
    // The next handle knows none of this material's values, so all inputs have to be pushed to it
    // again.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushAgain;
}

void ProceduralMaterial::PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    ProceduralLinking::Pack(materials);
}

void ProceduralMaterial::SetLinkingPushHook(void (*hook)(ProceduralMaterial* pushed))
{
    s_LinkingPushHook = hook;
}

bool ProceduralMaterial::RebuildTexturesImmediately()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // Queues the work and waits for it. The result then tells only whether the material is
        // broken, not whether each output was computed.
        RebuildTextures();
        system->WaitFor(this);
        return !IsBroken();
    }
    if (m_Flags & kFlagTexturesShared)
        MakeTexturesUnique();
    if (IsPlayModeActive() && m_LoadingBehavior == 3)
        return false;
    // Must come before ComputeOutputs, whose image callback reads only captured pixels.
    CaptureTextureInputPixels();
    std::vector<OutputResult> results;
    bool ok = ComputeOutputs(results);
    // Runs even after a failed computation: outputs that did finish are uploaded, and the pixel
    // blocks are freed in any case.
    UploadResults(results);
    return ok;
}

bool ProceduralMaterial::ComputeOutputs(std::vector<OutputResult>& results)
{
    // Held to the end, so values, flags and input indexes cannot change between the passes and the
    // engine run.
    std::lock_guard<std::recursive_mutex> lock(InputLock());
    SubstanceSystem* system = GetSubstanceSystem();
    // Without the substance system nothing holds the extracted images for
    // the handle: they serve this computation only, like the captured pixels.
    struct ReleaseImages
    {
        ProceduralMaterial* material;
        ~ReleaseImages()
        {
            if (!GetSubstanceSystem())
                material->ReleaseTextureInputImages();
        }
    } releaseImages{this};
    if (IsBroken())
        return false;
    if (!GetSubstanceHandle())
    {
        PackSubstances({this});
        // A fresh handle holds its generation budget for one computation only.
        m_Flags |= kFlagResetBudget;
    }
    // Read again, since packing may just have created the handle, or failed and marked the
    // material broken.
    SubstanceHandle_* handle = GetSubstanceHandle();
    if (!handle || IsBroken())
        return false;
    // After the handle's last computation of a pass its budget goes back to
    // idle and the image inputs converted for it are freed.
    struct ResetBudget
    {
        ProceduralMaterial* material;
        SubstanceSystem* system;
        SubstanceHandle_* handle;
        // Acts only when the reset flag is set, and clears it so that one request for a reset is
        // answered by one computation.
        ~ResetBudget()
        {
            if (!(material->m_Flags & kFlagResetBudget))
                return;
            if (system)
            {
                system->UpdateMemoryBudget(material, false, false);
                system->ReleaseInputTextures(handle);
            }
            material->m_Flags &= ~kFlagResetBudget;
        }
    } resetBudget{this, system, handle};
    SubstanceComputation computation;
    computation.material = this;
    computation.handle = handle;
    computation.results = &results;
    // Installs the job for this thread; OnInputImageLock finds the material through it, so it must
    // exist before the engine starts.
    SubstanceComputationScope scope(computation);
    // Outputs the cache supplies are never computed.
    std::set<unsigned> cached;
    // A true result means the cache supplied everything needed and the engine is not run.
    // Otherwise `cached` lists the outputs to leave out of the pushes.
    if (SubstanceCache::Load(*this, cached))
        return true;
    if (system)
        system->ApplyBudgetForCurrentJob(this);

    // Pass 0 pushes the values and the outputs they alter; pass 1 pushes
    // them again as hints and clears the input flags.
    bool changed = false;
    std::set<unsigned> altered;
    // The order matters: inputs add to `altered` the outputs they affect, and ApplyOutputs then
    // pushes just those. Flags are cleared only in pass 1, because pass 0 still needs them to
    // decide what to push.
    ApplyInputs(handle, changed, 0, altered);
    if (m_Flags & kFlagReadable)
        for (ProceduralTexture* t : m_TextureOutputs)
            altered.insert(t->GetPackageUID());
    ApplyOutputs(handle, changed, 0, altered, cached, computation.outputMap);
    ApplyInputs(handle, changed, 1, altered);
    ApplyOutputs(handle, changed, 1, altered, cached, computation.outputMap);
    // ApplyOutputs resets `changed` when no output is affected, so a changed input that alters
    // none ends here too. The flush drops what was pushed without a run.
    if (!(m_Flags & kFlagReadable) && !changed)
    {
        substanceHandleFlush(handle);
        return true;
    }
    // The kit hands each finished output to OnOutputCompleted before the start returns.
    const int started = substanceHandleStart(handle, 0);
    if (started != 0)
        ErrorStringWithContext("Failed to start substance computation", GetInstanceID());
    substanceHandleFlush(handle);
    SubstanceCache::Save(*this, results, cached);
    return started == 0 && !computation.fetchFailed;
}

void ProceduralMaterial::ApplyInputs(SubstanceHandle_* handle, bool& changed, int pass, std::set<unsigned>& altered)
{
    const bool baked = (m_Flags & kFlagSpecialInputsBaked) != 0;
    size_t image = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // Counted before any input is skipped, so the index stays in step with m_TextureInputs.
        const size_t k = input.internalType == 5 ? image++ : 0;
        if ((baked && (input.name == "$outputsize" || input.name == "$randomseed")) ||
            input.internalIndex == static_cast<unsigned>(-1))
            continue;
        if (pass == 1)
        {
            // Inputs marked as cached are announced as well as changed ones. A hint carries only
            // index and type, with a null value. The no-hint flag holds back the push alone; the
            // input still counts as changed and has its flag cleared.
            if (input.flags & (kSubstanceInputChanged | kSubstanceInputCached))
            {
                if (!(input.flags & kSubstanceInputNoHint) &&
                    substanceHandlePushSetInput(handle, kProceduralPushHint, input.internalIndex, input.internalType,
                                                nullptr, 0) != 0)
                    ErrorStringWithContext("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if (input.flags & kSubstanceInputPushAgain)
            {
                changed = true;
                input.flags &= ~kSubstanceInputPushAgain;
            }
            continue;
        }
        if (!(input.flags & (kSubstanceInputChanged | kSubstanceInputPushAgain)))
            continue;
        int result = 0;
        if (input.internalType >= 0 && input.internalType <= 3)
            result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, input.value.scalar, 0);
        else if (IsSubstanceIntegerType(input.internalType))
        {
            // Integer inputs are stored as floats and cut toward zero here: 2.9 is pushed as 2.
            int32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = static_cast<int32_t>(input.value.scalar[c]);
            result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, v, 0);
        }
        else if (input.internalType == 5)
        {
            // Pushes the address of the record, whose pixels are filled in when the engine asks
            // through OnInputImageLock. InputLock, held by ComputeOutputs, keeps m_TextureInputs
            // from growing and moving its entries meanwhile.
            if (k < m_TextureInputs.size())
                result = substanceHandlePushSetInput(handle, 0, input.internalIndex, 5, &m_TextureInputs[k].record, 0);
            else
                ErrorStringWithContext("failed to apply substance input image", GetInstanceID());
        }
        else
            ErrorStringWithContext("unsupported substance input type", GetInstanceID());
        if (result != 0)
            ErrorStringWithContext("Failed to apply substance input", GetInstanceID());
        // These are package UIDs, as in ApplyOutputs; current UIDs would not match there after
        // linking.
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

void ProceduralMaterial::ApplyOutputs(SubstanceHandle_* handle, bool& changed, int pass, std::set<unsigned>& altered,
                                      const std::set<unsigned>& cached, std::map<uint32_t, ProceduralTexture*>& outputMap)
{
    // An output that has never received pixels is needed even when no input altered it, as on the
    // first computation.
    if (pass == 0)
        for (ProceduralTexture* t : m_TextureOutputs)
            if (t && !t->HasUploadedPixels())
            {
                altered.insert(t->GetPackageUID());
                changed = true;
            }
    outputMap.clear();
    std::vector<unsigned> uids;
    // Selection goes by package UID, but the push and the map use the current UID, the one under
    // which the linked package knows the output.
    for (ProceduralTexture* t : m_TextureOutputs)
        if (t && altered.count(t->GetPackageUID()) && !cached.count(t->GetPackageUID()))
        {
            uids.push_back(t->GetCurrentUID());
            outputMap[t->GetCurrentUID()] = t;
        }
    // With no output left to compute, clearing `changed` lets ComputeOutputs return without
    // starting the engine.
    if (uids.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const unsigned options = pass == 0 ? kProceduralPushByUID : (kProceduralPushByUID | kProceduralPushHint);
    if (substanceHandlePushOutputs(handle, options, uids.data(), static_cast<unsigned>(uids.size()), 0) != 0)
        ErrorStringWithContext("Failed to apply substance texture outputs", GetInstanceID());
}

void ProceduralMaterial::UploadResults(std::vector<OutputResult>& results)
{
    // The structure passes the raw pixel pointer, so the upload must be done with it before
    // FreeResults runs.
    for (OutputResult& r : results)
        r.texture->UploadGeneratedData(
            ProceduralOutputPixels{static_cast<const uint8_t*>(r.pixels), r.width, r.height, r.mipmapCount});
    FreeResults(results);
}

void ProceduralMaterial::FreeResults(std::vector<OutputResult>& results)
{
    // The blocks come from OnMalloc, hence std::free and not delete.
    for (OutputResult& r : results)
        std::free(r.pixels);
    results.clear();
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Orvix::Material::Transfer(transfer);
    // Up to version 2 one square size stood for both sides.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        // Old data with size 9 becomes width 9 and height 9; the initial 9 equals the
        // constructor's default for both.
        int maximumSize = 9;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    // Data from before the mip flag generates mip maps.
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        m_GenerateMipmaps = true;
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps", kMetaFlagAlignBytes);
    transfer.Transfer(m_Textures, "m_Textures");
    // Worked on in a local copy, so the old load bit can be taken out before the flags reach the
    // member.
    unsigned flags = m_Flags;
    transfer.Transfer(flags, "m_Flags");
    if (transfer.IsReading())
    {
        // Older data keeps generate-at-load in bit 0x1.
        m_LoadingBehavior = flags & 0x1;
        flags &= ~0x1u;
    }
    // The stale mark describes the running session only and is removed from the member after any
    // transfer.
    m_Flags = flags & ~kFlagCacheStale;
    // Comes after the old flag bit was read, so a behavior stored in the data replaces the value
    // derived from that bit.
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    TransferStdString(transfer, m_PrototypeName, "m_PrototypeName");
    // The base class transfer has run by now, so the name is available as a fallback. The
    // prototype name is the key for the archive's push marks and kept blocks.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
INSTANTIATE_OBJECT_TRANSFER(ProceduralMaterial)

void RegisterClass_ProceduralMaterial()
{
    // The base class must be known before a class derived from it is registered, whatever order
    // the registration functions run in.
    if (Object::GetClassRecord(ClassID_Material) == nullptr)
        RegisterClassByID(ClassID_Material);
    Object::RegisterClass(ClassID_ProceduralMaterial, ClassID_Material, "ProceduralMaterial", sizeof(ProceduralMaterial),
                          &ProceduralMaterialFactory, false, false);
}
