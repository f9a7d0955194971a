#pragma once
// Shared by the audio suites that build scenes: a running audio manager on
// the test device with a time manager, and game objects and clips made here
// and deleted at the end.
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace AudioTest
{
class AudioSceneFixture : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        time->OnCreatedOrLoaded(kAwakeDefault);
        ChooseOutput();
        Start();
        ASSERT_NE(nullptr, System());
    }
    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made);
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DestroySingleObject(time);
        AudioManagerFixture::TearDown();
    }

    // Before the kit starts: what the device does with the mix.
    virtual void ChooseOutput() {}

    template<class T>
    T* AddTo(Orvix::GameObject& go, int classID)
    {
        return dynamic_cast<T*>(AddComponent(go, classID, nullptr, nullptr));
    }

    // A loaded clip of a mono 48 kHz WAV image of `frames` frames.
    AudioClip* MakeClipOf(const std::vector<unsigned char>& wav, int frames, bool background = false)
    {
        AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemAudio);
        Object::AssignNewInstanceID(clip);
        const std::string name = "clip" + std::to_string(clips.size()) + ".wav";
        clip->SetName(name.c_str());
        clip->m_Resource.m_Source = files.Write(name.c_str(), wav).c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        clip->m_Length = frames / 48000.0f;
        clip->m_PreloadAudioData = true;
        clip->m_LoadInBackground = background;
        clip->OnCreatedOrLoaded(kAwakeDefault);
        clips.push_back(clip);
        return clip;
    }

    TimeManager* time = nullptr;
    AudioFiles files;
    std::vector<Orvix::GameObject*> made;
    std::vector<AudioClip*> clips;
};
}
