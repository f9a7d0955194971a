/*
 * Gives a place in the scene its own reverb by keeping one kit reverb in step with the zone's
 * transform, distances and preset. The zone's members hold the values and the kit object is a
 * copy: setters and loading change the members first, and SetFMODValues then pushes them if the
 * kit object exists. AddToManager creates or reactivates that object and joins the manager's list,
 * while RemoveFromManager silences it but keeps it for the next time. MainThreadCleanup is where
 * it is finally released. A preset is a row of the table below, and a number outside the table
 * stands for the zone's own values.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Passed to AUDIO_KIT_CALL as the source of each kit call made here.
const char* const kAudioReverbZoneSource = "Runtime/Audio/AudioReverbZone";

// Instance, Environment, EnvDiffusion, Room, RoomHF, RoomLF, DecayTime,
// DecayHFRatio, DecayLFRatio, Reflections, ReflectionsDelay, Reverb,
// ReverbDelay, ModulationTime, ModulationDepth, HFReference, LFReference,
// Diffusion, Density, Flags.
const FMOD_REVERB_PROPERTIES kReverbPresets[kReverbPresetUser] = {
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 831u},
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 60.0f, 63u},
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u},
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000.0f, 250.0f, 79.0f, 100.0f, 63u},
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 63u},
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 27.0f, 100.0f, 31u},
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 21.0f, 100.0f, 63u},
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u},
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000.0f, 250.0f, 80.0f, 60.0f, 63u},
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u},
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u},
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u},
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u},
};

// The flags of a zone's own values.
const unsigned int kUserReverbFlags = 831;

// The low bound is applied last and wins if the bounds cross. A NaN comes out as the high bound,
// because std::min keeps its first argument when the comparison fails.
template<class T>
T ClampZoneValue(T value, T low, T high)
{
    return std::max(low, std::min(high, value));
}

Object* AudioReverbZoneFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<AudioReverbZone>(label); }
}

const FMOD_REVERB_PROPERTIES& GetReverbPresetRow(int row)
{
    // A row out of range goes to the nearest end: -3 gives row 0, and anything past the table
    // gives the last row. GetReverbProperties differs, answering such numbers with the zone's own
    // values.
    return kReverbPresets[std::max(0, std::min(kReverbPresetUser - 1, row))];
}

// The link is given the zone itself, so an entry in the manager's list leads back to it.
AudioReverbZone::AudioReverbZone(MemLabelIdentifier label) : Behaviour(label), m_ManagerLink(this)
{
    // Named with its class because a virtual call in a constructor cannot reach a derived class
    // anyway. It gives every stored value a start before anything reads it.
    AudioReverbZone::Reset();
}

// Frees nothing itself; MainThreadCleanup has to run first to release the kit reverb and leave the
// manager's list.
AudioReverbZone::~AudioReverbZone() {}

void AudioReverbZone::Reset()
{
    Behaviour::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    // ChangeProperties fills the members from row 1, so a fresh zone has a Room of -1000, a RoomHF
    // of -100 and a DecayTime of 1.49.
    m_ReverbPreset = 1;
    ChangeProperties();
}

// One function serves every kind of transfer, reading and writing alike. The names and their order
// describe the stored data, so changing either affects zones already saved.
template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
INSTANTIATE_OBJECT_TRANSFER(AudioReverbZone)

FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperties(int preset) const
{
    // Numbers inside the table return its row untouched. Everything else, negative numbers
    // included, falls through to the zone's own values.
    if (preset >= 0 && preset < kReverbPresetUser)
        return kReverbPresets[preset];
    // Built field by field from the members. What a zone does not store gets a constant:
    // DecayLFRatio, the modulation pair, EnvDiffusion, Environment and the flags.
    FMOD_REVERB_PROPERTIES own;
    own.Instance = 0;
    own.Environment = -1;
    own.EnvDiffusion = 1.0f;
    own.Room = m_Room;
    own.RoomHF = m_RoomHF;
    own.RoomLF = m_RoomLF;
    own.DecayTime = m_DecayTime;
    own.DecayHFRatio = m_DecayHFRatio;
    own.DecayLFRatio = 1.0f;
    own.Reflections = m_Reflections;
    own.ReflectionsDelay = m_ReflectionsDelay;
    own.Reverb = m_Reverb;
    own.ReverbDelay = m_ReverbDelay;
    own.ModulationTime = 0.25f;
    own.ModulationDepth = 0.0f;
    own.HFReference = m_HFReference;
    own.LFReference = m_LFReference;
    own.Diffusion = m_Diffusion;
    own.Density = m_Density;
    own.Flags = kUserReverbFlags;
    return own;
}

// Copies the current preset's row into the members, so that reading them shows what the preset
// sounds like. With the user preset the properties were built from these same members, and the
// copies change nothing.
void AudioReverbZone::ChangeProperties()
{
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperties(m_ReverbPreset);
    m_Room = properties.Room;
    m_RoomHF = properties.RoomHF;
    m_RoomLF = properties.RoomLF;
    m_DecayTime = properties.DecayTime;
    m_DecayHFRatio = properties.DecayHFRatio;
    m_Reflections = properties.Reflections;
    m_ReflectionsDelay = properties.ReflectionsDelay;
    m_Reverb = properties.Reverb;
    m_ReverbDelay = properties.ReverbDelay;
    m_HFReference = properties.HFReference;
    m_LFReference = properties.LFReference;
    m_Diffusion = properties.Diffusion;
    m_Density = properties.Density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::VerifyValues()
{
    // The minimum is settled first because the maximum is measured against it: -5 and -8 become 0
    // and 0, and 20 and 15 become 20 and 20.
    m_MinDistance = std::max(0.0f, m_MinDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Every row of the preset table already lies inside the ranges below, so the clamps alter only
    // values that were loaded or set by hand.
    m_Room = ClampZoneValue(m_Room, -10000, 0);
    m_RoomHF = ClampZoneValue(m_RoomHF, -10000, 0);
    m_RoomLF = ClampZoneValue(m_RoomLF, -10000, 0);
    m_DecayTime = ClampZoneValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampZoneValue(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = ClampZoneValue(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampZoneValue(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = ClampZoneValue(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampZoneValue(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = ClampZoneValue(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = ClampZoneValue(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = ClampZoneValue(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = ClampZoneValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampZoneValue(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    VerifyValues();
}

void AudioReverbZone::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // The clamps run before anything is sent, so the kit never gets unchecked numbers from a file.
    if ((mode & kAwakeLoadedFromFile) != 0)
        CheckConsistency(); // loading wakes objects without it
    Behaviour::OnCreatedOrLoaded(mode);
    ChangeProperties();
    // Does nothing on a zone that has no kit reverb yet; Init sends the values when it makes one.
    SetFMODValues();
}

void AudioReverbZone::MainThreadCleanup()
{
    // The kit object goes first, then the place in the manager's list, so that the manager cannot
    // reach a zone being destroyed. The base class cleans up last.
    ReleaseReverb();
    m_ManagerLink.RemoveFromList();
    Behaviour::MainThreadCleanup();
}

// Can be called again: an existing kit reverb is reused and switched back on. Without a manager or
// a system it returns quietly and the zone stays without a kit object.
void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_KitReverb == nullptr)
    {
        // Created into a local, so a failed call leaves the member null and a later Init tries
        // again.
        FMOD::Reverb* reverb = nullptr;
        if (!AUDIO_KIT_CALL(kAudioReverbZoneSource, system->createReverb(&reverb)))
            return;
        m_KitReverb = reverb;
    }
    // Needed for a reused reverb too, since RemoveFromManager switched it off.
    AUDIO_KIT_CALL(kAudioReverbZoneSource, m_KitReverb->setActive(true));
    manager->RerouteMasterDSP();
    SetFMODValues();
    // Lets the kit take in the new reverb at once instead of at its next regular update.
    AUDIO_KIT_CALL(kAudioReverbZoneSource, system->update());
}

// Sends everything: place, distances and properties. With no kit reverb it returns, and the
// members keep the values until Init sends them.
void AudioReverbZone::SetFMODValues()
{
    if (m_KitReverb == nullptr)
        return;
    const Transform* transform = GetTransformPtr();
    // A zone without a transform is placed at the origin.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    // The reverb is at full strength inside the minimum distance and fades out by the maximum:
    // with the default 10 and 15 it is full up to 10 units away and gone from 15 on.
    AUDIO_KIT_CALL(kAudioReverbZoneSource, m_KitReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance));
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperties(m_ReverbPreset);
    AUDIO_KIT_CALL(kAudioReverbZoneSource, m_KitReverb->setProperties(&properties));
}

// The lighter companion of SetFMODValues, for a zone that moves: it sends the place and distances
// again and leaves the reverb properties as they are.
void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr)
        return;
    const Transform* transform = GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb == nullptr)
        return;
    AUDIO_KIT_CALL(kAudioReverbZoneSource, m_KitReverb->release());
    // Cleared even when the release reports an error, so a second call does nothing and Init would
    // create a new reverb.
    m_KitReverb = nullptr;
}

// Raising the minimum above the maximum pushes the maximum up with it: setting 20 on a default
// zone gives 20 and 20.
void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    VerifyValues();
    SetFMODValues();
}

// A maximum below the minimum is lifted to it rather than lowering the minimum: setting 5 on a
// default zone gives 10 and 10.
void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // Switching to the user preset keeps the numbers of the preset before it as a starting point:
    // coming from preset 5, DecayTime stays at 0.5.
    ChangeProperties();
}

// Init runs first, so the kit reverb is ready, if it can be made, before the manager sees the
// zone. The zone joins the list even when Init could not create one.
void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
}

// The kit reverb is switched off but not released, so adding the zone again does not have to
// create another.
void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb != nullptr)
        AUDIO_KIT_CALL(kAudioReverbZoneSource, m_KitReverb->setActive(false));
    m_ManagerLink.RemoveFromList();
}

void RegisterClass_AudioReverbZone()
{
    // The base class has to be on record before a class that names it as its parent, so it is
    // registered here if nothing has done so yet.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    // The size and the factory belong to the same class and have to change together.
    Object::RegisterClass(ClassID_AudioReverbZone, ClassID_Behaviour, "AudioReverbZone", sizeof(AudioReverbZone), &AudioReverbZoneFactory,
                          false, true);
}
