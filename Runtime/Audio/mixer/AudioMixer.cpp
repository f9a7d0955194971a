/*
 * Takes a mixer asset from stored data to playing state: the data is read into a growable form,
 * checked and packed into a constant, and a runtime over FMOD channel groups is made from that
 * constant on first use. EnsureRuntime is the gate to that runtime and fails while there is no
 * constant or no FMOD system. A mixer can play into a group of another mixer, so routing, resuming
 * and unloading follow these output links from mixer to mixer. One list of loaded mixers drives
 * the per-frame update and decides whether a source may still play into a mixer's groups. Wherever
 * runtime and constant are both dropped, the runtime goes first.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

using namespace audiomixer;

// The compiled constant as the transfer machinery sees it: its growable form,
// laid out as one block once read.
namespace
{
// Stores both GUID types the same way, as four separate 32-bit words, so `words` must point at
// four or more of them. The order of the calls is the order in the stream.
template<class TransferFunction>
void TransferGUIDWords(uint32_t* words, TransferFunction& transfer)
{
    transfer.Transfer(words[0], "data[0]");
    transfer.Transfer(words[1], "data[1]");
    transfer.Transfer(words[2], "data[2]");
    transfer.Transfer(words[3], "data[3]");
}
}

template<>
struct SerializeTraits<MixerGUID>
{
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(MixerGUID& data, TransferFunction& transfer) { TransferGUIDWords(data.data, transfer); }
};

template<>
struct SerializeTraits<GUID>
{
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(GUID& data, TransferFunction& transfer) { TransferGUIDWords(data.data, transfer); }
};

template<>
struct SerializeTraits<GroupConstant>
{
    static const char* GetTypeString() { return "GroupConstant"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(GroupConstant& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.parentConstantIndex, "parentConstantIndex");
        transfer.Transfer(data.volumeIndex, "volumeIndex");
        transfer.Transfer(data.pitchIndex, "pitchIndex");
        transfer.Transfer(data.mute, "mute");
        transfer.Transfer(data.solo, "solo");
        transfer.Transfer(data.bypassEffects, "bypassEffects");
        // Three words and three flag bytes make 15 bytes; ParseAudioMixerConstant aligns at the
        // same point and counts 16 for a group.
        transfer.Align();
    }
};

template<>
struct SerializeTraits<AudioMixerConstantData::Effect>
{
    static const char* GetTypeString() { return "EffectConstant"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(AudioMixerConstantData::Effect& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.type, "type");
        transfer.Transfer(data.groupConstantIndex, "groupConstantIndex");
        transfer.Transfer(data.sendTargetEffectIndex, "sendTargetEffectIndex");
        transfer.Transfer(data.wetMixLevelIndex, "wetMixLevelIndex");
        transfer.Transfer(data.prevEffectIndex, "prevEffectIndex");
        transfer.Transfer(data.bypass, "bypass");
        // The flag is a single byte, and the array count after it starts on a word boundary.
        transfer.Align();
        transfer.Transfer(data.parameterIndices, "parameterIndices");
    }
};

template<>
struct SerializeTraits<AudioMixerConstantData::Snapshot>
{
    static const char* GetTypeString() { return "SnapshotConstant"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(AudioMixerConstantData::Snapshot& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.values, "values");
        transfer.Transfer(data.transitionTypes, "transitionTypes");
        transfer.Transfer(data.transitionIndices, "transitionIndices");
    }
};

template<>
struct SerializeTraits<AudioMixerConstantData>
{
    static const char* GetTypeString() { return "AudioMixerConstant"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(AudioMixerConstantData& data, TransferFunction& transfer)
    {
        // The fields come in the order that ParseAudioMixerConstant and WriteAudioMixerConstant
        // use, so a field moved here alone would make the two forms differ.
        transfer.Transfer(data.groups, "groups");
        transfer.Transfer(data.groupGUIDs, "groupGUIDs");
        transfer.Transfer(data.effects, "effects");
        transfer.Transfer(data.effectGUIDs, "effectGUIDs");
        transfer.Transfer(data.numSideChainBuffers, "numSideChainBuffers");
        transfer.Transfer(data.snapshots, "snapshots");
        transfer.Transfer(data.snapshotGUIDs, "snapshotGUIDs");
        // Character arrays can end at any byte, so each of the three is followed by Align; the
        // other arrays are made of whole words or padded records and need none.
        transfer.Transfer(data.groupNameBuffer, "groupNameBuffer");
        transfer.Align();
        transfer.Transfer(data.snapshotNameBuffer, "snapshotNameBuffer");
        transfer.Align();
        transfer.Transfer(data.pluginEffectNameBuffer, "pluginEffectNameBuffer");
        transfer.Align();
        transfer.Transfer(data.exposedParameterNames, "exposedParameterNames");
        transfer.Transfer(data.exposedParameterIndices, "exposedParameterIndices");
    }
};

namespace
{
const char kNotInitialized[] = "Mixer is not initialized";

// The list is created on first use, so it does not depend on the order of static initialization.
// It holds plain pointers and owns nothing: MainThreadCleanup and the destructor both take a mixer
// out.
std::vector<AudioMixer*>& LoadedMixers()
{
    static std::vector<AudioMixer*> mixers;
    return mixers;
}

// `format` must hold exactly one %s, which `name` fills; a longer text is cut at 511 characters.
// `context` has an effect only together with `warning`, since ErrorString gets the text alone.
void ReportWithName(const char* format, const char* name, bool warning = false, int context = 0)
{
    char text[512];
    snprintf(text, sizeof(text), format, name);
    if (warning)
        WarningStringWithContext(text, context);
    else
        ErrorString(text);
}

// Copies the raw words, which holds as long as both GUID types keep the same four-word `data`.
MixerGUID ToMixerGUID(const GUID& guid)
{
    MixerGUID out;
    std::memcpy(out.data, guid.data, sizeof(out.data));
    return out;
}

// True for the default mode and for any mode with the instantiated bit. Groups and snapshots then
// take a fresh GUID; in other modes they keep the one that was loaded.
bool CreatedFromCode(AwakeFromLoadMode mode)
{
    return mode == kAwakeDefault || (mode & kAwakeInstantiated) != 0;
}

// Null both without an audio manager and when the manager has no system. EnsureRuntime then
// refuses to build, while DestroyRuntime passes the null on.
FMOD::System* GetKitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

Object* AudioMixerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AudioMixer>(label);
}
Object* AudioMixerGroupFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AudioMixerGroup>(label);
}
Object* AudioMixerSnapshotFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AudioMixerSnapshot>(label);
}
}

// --- AudioMixerGroup and AudioMixerSnapshot ---------------------------------------------------------

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

void AudioMixerGroup::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // A copy must not share the original's ID, and a loaded ID must stay as it is, because the
    // constant's GUID table is searched with it.
    if (CreatedFromCode(mode))
        m_GroupID = CreateGUID();
}

AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    return m_AudioMixer;
}

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

void AudioMixerSnapshot::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // Same rule as for groups, although transitions find a snapshot by its name and not by this
    // ID.
    if (CreatedFromCode(mode))
        m_SnapshotID = CreateGUID();
}

AudioMixer* AudioMixerSnapshot::GetAudioMixer() const
{
    return m_AudioMixer;
}

// --- AudioMixer ---------------------------------------------------------------------------------------

AudioMixer::AudioMixer(MemLabelIdentifier label)
    : NamedObject(label), m_SuspendThreshold(-80.0f), m_EnableSuspend(true), m_Allocator(kMemAudio), m_Constant(nullptr), m_Runtime(nullptr)
{
}

AudioMixer::~AudioMixer()
{
    DestroyRuntime();
    if (m_Constant != nullptr)
        FreeAudioMixerConstant(m_Constant, m_Allocator);
    // After MainThreadCleanup there is nothing left to remove; the erase covers a mixer that is
    // destroyed without it.
    std::vector<AudioMixer*>& mixers = LoadedMixers();
    mixers.erase(std::remove(mixers.begin(), mixers.end(), this), mixers.end());
}

// The constant travels as AudioMixerConstantData in both directions: filled from the block
// beforehand when not reading, and packed into a new block afterwards when reading.
template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();

    AudioMixerConstantData data;
    // Writing without a constant is reported but goes on with empty data, so the fields in the
    // stream keep their places.
    if (m_Constant != nullptr && !transfer.IsReading())
        CopyAudioMixerConstant(*m_Constant, data);
    else if (m_Constant == nullptr && transfer.IsWriting())
        ReportWithName("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
    transfer.Transfer(data, "m_MixerConstant");
    if (transfer.IsReading())
    {
        // A stored constant that fails its checks leaves the mixer without one.
        DestroyRuntime();
        if (m_Constant != nullptr)
            FreeAudioMixerConstant(m_Constant, m_Allocator);
        m_Constant = ValidateAudioMixerConstant(data, GetName()) ? BuildAudioMixerConstant(data, m_Allocator) : nullptr;
    }
    transfer.Align();
}

// The old constant is gone before the new bytes are read, so a failure leaves the mixer with none
// and not with the previous one. The bytes are taken in native order, and the runtime is not
// rebuilt until the next EnsureRuntime.
bool AudioMixer::SetConstantFromBytes(const uint8_t* bytes, size_t size)
{
    DestroyRuntime();
    if (m_Constant != nullptr)
        FreeAudioMixerConstant(m_Constant, m_Allocator);
    m_Constant = ReadAudioMixerConstant(bytes, size, false, GetName(), m_Allocator);
    return m_Constant != nullptr;
}

void AudioMixer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    std::vector<AudioMixer*>& mixers = LoadedMixers();
    // Keeps a mixer listed once even if this runs again, so UpdateAll does not advance it twice in
    // one call.
    if (std::find(mixers.begin(), mixers.end(), this) == mixers.end())
        mixers.push_back(this);
}

// The mixer has to leave the list before the manager reroutes: GetMixerGroupChannelGroup hands out
// no group of an unlisted mixer, so no source is routed back into this one.
void AudioMixer::MainThreadCleanup()
{
    UnloadRuntime();
    std::vector<AudioMixer*>& mixers = LoadedMixers();
    mixers.erase(std::remove(mixers.begin(), mixers.end(), this), mixers.end());
    // The kit hangs what was under the released groups on its master, past the
    // listener volume; the sources routed here (or into the mixers unloaded
    // with this one) go back to the groups they fall back to.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateAllOutputRouting();
    NamedObject::MainThreadCleanup();
}

// Falls back to the first listed snapshot when the start snapshot is unset or does not resolve.
// With an empty snapshot list the reference stays as it is.
void AudioMixer::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (static_cast<AudioMixerSnapshot*>(m_StartSnapshot) == nullptr && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots[0];
}

// Returns at once when the runtime exists. A failed attempt leaves m_Runtime null, so a later call
// tries again, for example once the FMOD system is there.
bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime != nullptr)
        return true;
    FMOD::System* system = GetKitSystem();
    if (m_Constant == nullptr || system == nullptr)
        return false;
    m_Runtime = CreateAudioMixerMemory(*m_Constant, system, GetStartSnapshotIndex(), m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // m_Runtime must be set by now: ApplyMuteSolo returns early without it, and an EnsureRuntime
    // reached again through the routing stops at its first test instead of building a second
    // runtime. ApplyMuteSolo also connects the output for the first time, which is why no routing
    // call stands here.
    ApplyMuteSolo();
    ApplyEffectBypass(*m_Constant, *m_Runtime);
    return true;
}

void AudioMixer::DestroyRuntime()
{
    if (m_Runtime == nullptr)
        return;
    // Without the audio manager the kit objects went with it; the tables still go.
    DestroyAudioMixerMemory(m_Runtime, GetKitSystem());
    m_Runtime = nullptr;
}

// Drops the constant too, so EnsureRuntime fails from here on until Transfer or
// SetConstantFromBytes supplies a new one.
void AudioMixer::UnloadRuntime()
{
    DestroyRuntime();
    if (m_Constant != nullptr)
        FreeAudioMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
    UnloadMixersRoutedTo();
}

// Unloads the mixers that play into this one and, through UnloadRuntime, those that play into
// them. With mixer 3 playing into 2 and 2 into 1, unloading 1 unloads 2, which in turn unloads 3.
void AudioMixer::UnloadMixersRoutedTo()
{
    for (AudioMixer* other : std::vector<AudioMixer*>(LoadedMixers()))
    {
        // By ID: while this mixer is being destroyed it no longer resolves.
        AudioMixerGroup* output = other->m_OutputGroup;
        if (other != this && output != nullptr && output->m_AudioMixer.GetInstanceID() == GetInstanceID())
            other->UnloadRuntime();
    }
}

void AudioMixer::ApplyMuteSolo()
{
    if (m_Runtime == nullptr)
        return;
    // The namespace has to be spelled out: inside the class the bare name finds this member
    // function, not the free one.
    audiomixer::ApplyMuteSolo(*m_Constant, *m_Runtime);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateAllOutputRouting(); // includes this mixer
    else
        ApplyOutputRouting();
}

// The default target is the manager's group; a resolvable output group replaces it. Asking the
// other mixer for its channel group creates that mixer's runtime when needed, which routes that
// mixer in turn, so one call can bring up the chain of outputs. An output that does not resolve is
// reported and the default stays.
void AudioMixer::ApplyOutputRouting()
{
    if (m_Runtime == nullptr)
    {
        ErrorString(kNotInitialized);
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* target = manager != nullptr ? manager->GetChannelGroup_FX_UseVolume() : nullptr;
    AudioMixerGroup* output = m_OutputGroup;
    if (output != nullptr)
    {
        AudioMixer* mixer = output->GetAudioMixer();
        FMOD::ChannelGroup* group = mixer != nullptr ? mixer->GetGroupChannelGroup(*output) : nullptr;
        if (group != nullptr)
            target = group;
        else
            ReportWithName("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName());
    }
    // `target` is still null here when there is neither a manager nor a usable output group.
    ConnectMixerOutput(*m_Runtime, target);
}

FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const AudioMixerGroup& group)
{
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return nullptr;
    }
    // The stored GUID, not the name or the position in the tree, ties the group object to its
    // entry in the constant.
    return FindGroupChannelGroup(*m_Constant, *m_Runtime, ToMixerGUID(group.m_GroupID));
}

// Sound entering here passes through each mixer down the chain, so all of them are resumed, with
// runtimes created where missing. A mixer that gets no runtime ends the walk; the ones before it
// stay resumed.
void AudioMixer::ResumeProcessing()
{
    // Down the output chain; the walk is bounded since loops are refused.
    AudioMixer* mixer = this;
    for (size_t steps = 0; mixer != nullptr && steps <= LoadedMixers().size(); ++steps)
    {
        if (!mixer->EnsureRuntime())
        {
            ErrorString(kNotInitialized);
            return;
        }
        SetMixerSuspended(*mixer->m_Runtime, false);
        AudioMixerGroup* output = mixer->m_OutputGroup;
        mixer = output != nullptr ? output->GetAudioMixer() : nullptr;
    }
}

// A result of 0 or more implies that m_Runtime exists, so SetFloat, ClearFloat and GetFloat
// dereference it without a test of their own.
int AudioMixer::FindExposedForScript(const char* name)
{
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return -1;
    }
    const int exposed = FindExposedParameterIndex(*m_Constant, name);
    if (exposed < 0)
        ReportWithName("Exposed name does not exist: %s", name, true, GetInstanceID());
    return exposed;
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    const int exposed = FindExposedForScript(name);
    if (exposed < 0)
        return false;
    SetExposedValue(*m_Runtime, exposed, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    const int exposed = FindExposedForScript(name);
    if (exposed < 0)
        return false;
    ClearExposedValue(*m_Runtime, exposed);
    return true;
}

bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (value == nullptr)
        return false;
    const int exposed = FindExposedForScript(name);
    if (exposed < 0)
        return false;
    const float current = GetCurrentValueOfExposed(*m_Constant, *m_Runtime, exposed);
    // Negative infinity counts as having no value: the caller gets false and `*value` keeps its
    // old content.
    if (std::isinf(current) && current < 0.0f)
        return false;
    *value = current;
    return true;
}

// An unknown name is reported and gives 0, so TransitionToSnapshot then moves to the first
// snapshot. Without a constant the result is 0 as well, with no message.
int AudioMixer::GetSnapshotIndex(const AudioMixerSnapshot* snapshot)
{
    if (m_Constant == nullptr)
        return 0;
    const char* name = snapshot != nullptr ? snapshot->GetName() : "";
    const int index = FindSnapshotFromName(*m_Constant, name);
    if (index < 0)
    {
        ReportWithName("Snapshot name does not exist: %s", name);
        return 0;
    }
    return index;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(m_StartSnapshot);
}

void AudioMixer::TransitionToSnapshot(const AudioMixerSnapshot* snapshot, float seconds)
{
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    StartSnapshotTransition(*m_Runtime, GetSnapshotIndex(snapshot), seconds);
}

// Unlike in TransitionToSnapshot, one unknown name cancels the whole request, and the current
// state is left as it was.
void AudioMixer::TransitionToSnapshots(const std::vector<const AudioMixerSnapshot*>& snapshots, const std::vector<float>& weights, float seconds)
{
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    std::vector<int> indices;
    for (const AudioMixerSnapshot* snapshot : snapshots)
    {
        const char* name = snapshot != nullptr ? snapshot->GetName() : "";
        const int index = FindSnapshotFromName(*m_Constant, name);
        if (index < 0)
        {
            ReportWithName("Snapshot name does not exist: %s", name);
            return;
        }
        indices.push_back(index);
    }
    // Surplus entries on either side are ignored: three snapshots with two weights use the first
    // two pairs.
    const int count = static_cast<int>(std::min(indices.size(), weights.size()));
    StartWeightedTransition(*m_Constant, *m_Runtime, indices.data(), weights.data(), count, seconds);
}

// Does not create a runtime, since without one there are no exposed values to clear.
void AudioMixer::ClearAllFloats()
{
    if (m_Runtime != nullptr)
        ClearExposedValues(*m_Runtime);
}

void AudioMixer::ResetRuntimeState()
{
    ClearAllFloats();
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    // Zero seconds, so there is no blend. A runtime created just above was already given this
    // index as its start.
    StartSnapshotTransition(*m_Runtime, GetStartSnapshotIndex(), 0.0f);
}

namespace
{
// Walks the group objects depth first, a parent before its children, and adds those whose ID is in
// `guids`. The m_Children links are not covered by the constant's check for cycles, so the depth
// limit is what ends a walk through a loop.
void CollectGroups(AudioMixerGroup* group, const std::vector<MixerGUID>& guids, std::vector<AudioMixerGroup*>& result, size_t depth)
{
    if (group == nullptr || depth > 1024)
        return;
    const MixerGUID id = ToMixerGUID(group->m_GroupID);
    for (const MixerGUID& guid : guids)
        if (guid == id)
            result.push_back(group);
    for (const PPtr<AudioMixerGroup>& child : group->m_Children)
        CollectGroups(child, guids, result, depth + 1);
}
}

// Paths can be matched only in the constant, while callers want group objects, so the GUIDs found
// there are looked up again in the tree under m_MasterGroup. A group that this tree does not reach
// is left out even if its path matches. On failure `result` is empty.
void AudioMixer::FindMatchingGroups(const char* text, std::vector<AudioMixerGroup*>& result)
{
    result.clear();
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    std::vector<MixerGUID> guids;
    FindMatchingGroupGUIDs(*m_Constant, text, guids);
    CollectGroups(m_MasterGroup, guids, result, 0);
}

// Compares whole names on the referenced objects and not hashes in the constant, so it needs no
// runtime. Entries that do not resolve are skipped, and the first of several equal names wins.
AudioMixerSnapshot* AudioMixer::FindSnapshot(const char* name) const
{
    for (const PPtr<AudioMixerSnapshot>& entry : m_Snapshots)
    {
        AudioMixerSnapshot* snapshot = entry;
        if (snapshot != nullptr && std::strcmp(snapshot->GetName(), name) == 0)
            return snapshot;
    }
    return nullptr;
}

AudioMixerGroup* AudioMixer::GetOutputAudioMixerGroup() const
{
    return m_OutputGroup;
}

void AudioMixer::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    if (group == static_cast<AudioMixerGroup*>(m_OutputGroup))
        return;
    // Follow group -> its mixer -> that mixer's output; meeting this mixer is a loop.
    AudioMixerGroup* at = group;
    for (size_t steps = 0; at != nullptr && steps <= LoadedMixers().size() + 1; ++steps)
    {
        AudioMixer* mixer = at->GetAudioMixer();
        // Example: mixer 1 plays into mixer 2, and mixer 2 is now given a group of mixer 1. The
        // walk meets mixer 1, follows its output to mixer 2, which is this mixer, and refuses; the
        // old output stays.
        if (mixer == this)
        {
            ReportWithName("Cannot set Output Mixer for AudioMixer: %s, creates curcular routing.", GetName());
            return;
        }
        at = mixer != nullptr ? static_cast<AudioMixerGroup*>(mixer->m_OutputGroup) : nullptr;
    }
    m_OutputGroup = group;
    // Without a runtime storing the reference is enough, as EnsureRuntime connects it later.
    if (m_Runtime != nullptr)
        ApplyOutputRouting();
}

// A mixer that nothing has played into yet gets its runtime here. The threshold is worked out on
// each call, so changes to m_SuspendThreshold and m_EnableSuspend reach the runtime with the next
// update.
void AudioMixer::Update(float elapsedSeconds)
{
    if (!EnsureRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    FMOD::System* system = GetKitSystem();
    UpdateAudioMixerMemory(*m_Constant, *m_Runtime, elapsedSeconds, system, SuspendThresholdPower(m_SuspendThreshold, m_EnableSuspend));
}

void AudioMixer::UpdateAll(float elapsedSeconds)
{
    // Iterates over a copy, so a change to the list during an update does not invalidate the loop.
    for (AudioMixer* mixer : std::vector<AudioMixer*>(LoadedMixers()))
        mixer->Update(elapsedSeconds);
}

void AudioMixer::ApplyAllOutputRouting()
{
    for (AudioMixer* mixer : std::vector<AudioMixer*>(LoadedMixers()))
        if (mixer->m_Runtime != nullptr)
            mixer->ApplyOutputRouting();
}

// The constants and the list stay, so EnsureRuntime can rebuild each runtime once a system is
// available again.
void AudioMixer::DestroyAllRuntimes()
{
    for (AudioMixer* mixer : LoadedMixers())
        mixer->DestroyRuntime();
}

// Gives null for an object that is not a group, a group without a listed mixer, or a mixer that
// cannot get a runtime.
FMOD::ChannelGroup* GetMixerGroupChannelGroup(Object* object)
{
    AudioMixerGroup* group = ObjectCast<AudioMixerGroup>(object);
    if (group == nullptr)
        return nullptr;
    AudioMixer* mixer = group->GetAudioMixer();
    // A mixer out of the list is being destroyed: its groups route nothing.
    const std::vector<AudioMixer*>& mixers = LoadedMixers();
    if (mixer == nullptr || std::find(mixers.begin(), mixers.end(), mixer) == mixers.end())
        return nullptr;
    FMOD::ChannelGroup* channelGroup = mixer->GetGroupChannelGroup(*group);
    // The chain is resumed only after the group was found, so a failed lookup does not wake
    // suspended mixers.
    if (channelGroup != nullptr)
        mixer->ResumeProcessing();
    return channelGroup;
}

// The Transfer bodies are templates defined in this source file, so they are instantiated here,
// below their definitions.
IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)
INSTANTIATE_OBJECT_TRANSFER(AudioMixer)
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)
INSTANTIATE_OBJECT_TRANSFER(AudioMixerGroup)
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
INSTANTIATE_OBJECT_TRANSFER(AudioMixerSnapshot)

void RegisterClass_AudioMixer()
{
    // The base class is registered first if its record is missing, since the record below refers
    // to it; the three functions can therefore run in any order.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_AudioMixer, ClassID_NamedObject, "AudioMixer", sizeof(AudioMixer), &AudioMixerFactory, false, false);
}

void RegisterClass_AudioMixerGroup()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_AudioMixerGroup, ClassID_NamedObject, "AudioMixerGroup", sizeof(AudioMixerGroup), &AudioMixerGroupFactory,
                          false, false);
}

void RegisterClass_AudioMixerSnapshot()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_AudioMixerSnapshot, ClassID_NamedObject, "AudioMixerSnapshot", sizeof(AudioMixerSnapshot),
                          &AudioMixerSnapshotFactory, false, false);
}
