#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kAudioFilterSource = "Runtime/Audio/AudioFilter";
}

AudioFilter::~AudioFilter() {}

template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
INSTANTIATE_OBJECT_TRANSFER(AudioFilter)

void AudioFilter::MainThreadCleanup()
{
    ReleaseDSP();
    Behaviour::MainThreadCleanup();
}

// Loading wakes objects without their consistency check: stored values are
// brought into range here, before the unit hears them. Values a script set
// (later wakes: activation, clones) are kept as they are.
void AudioFilter::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    if ((mode & kAwakeLoadedFromFile) != 0)
        CheckConsistency();
    Behaviour::OnCreatedOrLoaded(mode);
    Update();
}

FMOD::DSP* AudioFilter::GetDSP()
{
    CreateDSP();
    return m_DSP;
}

void AudioFilter::CreateDSP()
{
    if (m_DSP != nullptr || m_Type == kNoDSP)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    FMOD::DSP* dsp = nullptr;
    if (!AUDIO_KIT_CALL(kAudioFilterSource, system->createDSPByType(m_Type, &dsp)))
        return;
    m_DSP = dsp;
    AUDIO_KIT_CALL(kAudioFilterSource, m_DSP->setBypass(!GetEnabled()));
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    AUDIO_KIT_CALL(kAudioFilterSource, m_DSP->release());
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    CreateDSP();
    Update();
    if (m_DSP == nullptr)
        return;
    AUDIO_KIT_CALL(kAudioFilterSource, m_DSP->setBypass(false));
    // A source or listener beside places the unit with its next update.
    const Orvix::GameObject* go = GetGameObjectPtr();
    for (size_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
    {
        Object* beside = &go->GetComponentAtIndex(i);
        if (AudioSource* source = ObjectCast<AudioSource>(beside))
            source->RefreshFilters();
        else if (AudioListener* listener = ObjectCast<AudioListener>(beside))
            listener->RefreshFilters();
    }
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        AUDIO_KIT_CALL(kAudioFilterSource, m_DSP->setBypass(true));
}

void AudioFilter::SetParameter(int index, float value)
{
    // The unit refuses what lies outside its range; the result is not the
    // filter's concern (its fields were clamped where the data demands).
    if (m_DSP != nullptr)
        m_DSP->setParameter(index, value);
}

void RegisterClass_AudioFilter()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_AudioFilter, ClassID_Behaviour, "AudioFilter", sizeof(AudioFilter), nullptr, true, false);
}
