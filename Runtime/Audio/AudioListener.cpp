/*
 * Feeds the listener's position, velocity and axes to the AudioManager and puts the filters beside
 * it on the manager's effects group. Filter work is deferred: activation and added components only
 * ask for it, and Update applies it once the group exists. Movement is sent from either Update or
 * FixedUpdate, as the resolved velocity mode decides. A script filter's unit has one owner, a
 * source or a listener, so both sides are refreshed when the listener comes or goes.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilterChain.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kAudioListenerSource = "Runtime/Audio/AudioListener";

Object* AudioListenerFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<AudioListener>(label); }

// A unit axis, or zero when it is too short to have a direction.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // Avoids dividing by a length near zero: (0, 0, 2) gives (0, 0, 1), a vector of length 1e-6
    // gives zero.
    return length > 1e-5f ? v / length : Vector3f::zero;
}
}

AudioListener::AudioListener(MemLabelIdentifier label)
    : AudioBehaviour(label), m_LastPosition(Vector3f::zero), m_VelocityUpdateMode(kVelocityUpdateAuto), m_ManagerLink(this)
{
}

AudioListener::~AudioListener() {}

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    // Stores no field of the listener's own; the velocity mode starts as the constructor sets it.
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
INSTANTIATE_OBJECT_TRANSFER(AudioListener)

void AudioListener::AddToManager()
{
    // Starts from the current place, so the first update doesn't report the jump from the old
    // position as velocity.
    m_LastPosition = GetWorldPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    // Script components awake after the listener: their filters come with the first update.
    m_FiltersPending = true;
    RefreshSourcesFilters();
}

void AudioListener::RemoveFromManager()
{
    // Goes before the flag is cleared, because ReleaseKitObjects may set m_FiltersPending again.
    ReleaseKitObjects();
    m_FiltersPending = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
    // Unlinks the node even when there is no manager left to do it.
    m_ManagerLink.RemoveFromList();
    RefreshSourcesFilters();
}

void AudioListener::RefreshSourcesFilters()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
        if (AudioSource* source = ObjectCast<AudioSource>(&go->GetComponentAtIndex(i)))
            source->RefreshFilters();
}

// The units it holds go; a source beside takes them up again.
void AudioListener::ReleaseKitObjects()
{
    // Passes false so that no script unit is made just to be released. Units owned by a source and
    // those of built-in filters are left alone.
    if (Orvix::GameObject* go = GetGameObjectPtr())
        for (const AudioFilterUnit& unit : CollectAudioFilterDSPs(*go, false))
            if (unit.custom != nullptr && unit.custom->GetOwningListener() == this)
                unit.custom->ReleaseDSP();
    // While still active, the listener asks for its filters again, and the next Update that finds
    // the group rebuilds them.
    m_FiltersPending = IsAddedToManager();
}

// Can be repeated: script units this listener owns and built-in units already in a chain are
// skipped, so only new ones are placed.
void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* group = manager != nullptr ? manager->GetChannelGroup_FX_IgnoreVolume() : nullptr;
    Orvix::GameObject* go = GetGameObjectPtr();
    if (group == nullptr || go == nullptr)
        return;
    for (const AudioFilterUnit& unit : CollectAudioFilterDSPs(*go, true))
    {
        if (unit.custom != nullptr)
        {
            // The listener takes a script component's unit from a source's
            // chain: one unit per script, acting on the whole mix.
            if (unit.custom->GetOwningListener() == this)
                continue;
            if (unit.custom->GetOwningSource() != nullptr)
            {
                // A source without a clip plays it as its sound and keeps it.
                WarningStringWithContext(kScriptFilterHasOneOwnerWarning, GetInstanceID());
                continue;
            }
            // Ownership is recorded before placing, so the next pass skips this unit.
            unit.custom->SetOwningListener(this);
        }
        else if (IsAudioFilterUnitPlaced(*unit.dsp))
            continue;
        PlaceAudioFilterUnit(*unit.dsp, *group, kAudioListenerSource);
    }
}

void AudioListener::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The request stays pending until the manager, its group and the game object are all there, so
    // one made too early isn't lost.
    if (m_FiltersPending && manager != nullptr && manager->GetChannelGroup_FX_IgnoreVolume() != nullptr && GetGameObjectPtr() != nullptr)
    {
        m_FiltersPending = false;
        ApplyFilters();
    }
    if (ResolveVelocityUpdateMode(m_VelocityUpdateMode) == kVelocityUpdateDynamic)
        UpdateListener();
}

void AudioListener::FixedUpdate()
{
    if (ResolveVelocityUpdateMode(m_VelocityUpdateMode) == kVelocityUpdateFixed)
        UpdateListener();
}

void AudioListener::UpdateListener()
{
    const Transform* transform = GetTransformPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    // Distance since the last update times the inverse step: 0.5 units at an inverse step of 50
    // gives 25 units per second. It needs exactly one call per step, which is why Update and
    // FixedUpdate test for different modes.
    const Vector3f velocity = (position - m_LastPosition) * InverseStepTime();
    const Quaternionf rotation = transform->GetRotation();
    const Vector3f up = UnitOrZero(rotation * Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f forward = UnitOrZero(rotation * Vector3f(0.0f, 0.0f, 1.0f));
    manager->UpdateListener(KitVector(position), KitVector(velocity), KitVector(up), KitVector(forward));
    m_LastPosition = position;
}

namespace
{
// A script filter added beside at run time joins the chain with the next update.
void HandleListenerComponentAdded(Object* receiver, int, MessageData&)
{
    // The cast relies on the handler being registered for ClassID_AudioListener below.
    static_cast<AudioListener*>(receiver)->RefreshFilters();
}
}

void InitializeClass_AudioListener()
{
    RegisterMessageHandler(ClassID_AudioListener, kOnDidAddComponent, &HandleListenerComponentAdded, ClassID_Component);
}

void RegisterClass_AudioListener()
{
    // The base class record must exist before a class that names it as its parent is registered.
    if (Object::GetClassRecord(ClassID_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(ClassID_AudioListener, ClassID_AudioBehaviour, "AudioListener", sizeof(AudioListener), &AudioListenerFactory,
                          false, true);
}
