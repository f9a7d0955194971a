#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Tests/Audio/AudioSceneSupport.h"

namespace audio_manager_update_tests
{
using namespace AudioTest;
using Orvix::GameObject;

// One sequence of what a frame's update does: the kit calls it makes on
// this thread and the messages it logs, as they happen.
class FrameTrace
{
public:
    FrameTrace()
    {
        Events().clear();
        FMODNullOutput::SetCallObserver(&OnCall, nullptr);
        SetLogMessageHook(&OnLog, true);
    }
    ~FrameTrace()
    {
        SetLogMessageHook(nullptr, false);
        FMODNullOutput::SetCallObserver(nullptr, nullptr);
    }
    static std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }
    // Index of the first event from `from` on that contains `text`; -1 when none.
    static int Find(const char* text, int from = 0)
    {
        const std::vector<std::string>& events = Events();
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < events.size(); ++i)
            if (events[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    static int FindLast(const char* text)
    {
        const std::vector<std::string>& events = Events();
        for (size_t i = events.size(); i-- > 0;)
            if (events[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

private:
    static void OnCall(const char* call, void*) { Events().push_back(std::string("kit:") + call); }
    static void OnLog(const EngineString& message, const EngineString&, LogType)
    {
        Events().push_back(std::string("log:") + message.c_str());
    }
};

class AudioManagerUpdateTest : public AudioSceneFixture
{
protected:
    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made);
        if (mixer != nullptr)
            DestroySingleObject(mixer);
        AudioSceneFixture::TearDown();
    }
    GameObject& MakeObject(const char* name) { return *SceneTest::MakePlacedGameObject(made, name, Vector3f::zero, nullptr); }

    AudioMixer* mixer = nullptr;
};

// Mixers, then the scheduled sources, then listeners, sources and reverb
// zones, then the effect clock's rate, then the kit's own update.
TEST_F(AudioManagerUpdateTest, TheFrameRunsItsStepsInTheirOrder)
{
    // A mixer without data reports itself on every update: its step is seen.
    mixer = ObjectCast<AudioMixer>(Object::CreateByClassID(ClassID_AudioMixer, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, mixer);
    if (mixer->GetInstanceID() == 0)
        Object::AssignNewInstanceID(mixer);
    mixer->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    AddTo<AudioListener>(MakeObject("Ears"), ClassID_AudioListener);
    AudioReverbZone* zone = AddTo<AudioReverbZone>(MakeObject("Hall"), ClassID_AudioReverbZone);
    ASSERT_NE(nullptr, zone);
    ASSERT_NE(nullptr, zone->GetKitReverb());
    AudioSource* source = AddTo<AudioSource>(MakeObject("Voice"), ClassID_AudioSource);
    ASSERT_NE(nullptr, source);
    source->SetAudioClip(MakeClipOf(ConstantWav(4800, 0.5f), 4800));
    source->SetSpatialBlend(1.0f);
    source->Play(-1.0); // a delay: its start tick is set in the scheduled step
    ASSERT_EQ(source, manager->GetScheduledSources().Front());

    FrameTrace trace;
    manager->Update();

    const int mixers = FrameTrace::Find("log:Mixer is not initialized");
    const int scheduled = FrameTrace::Find("kit:Channel::setDelay");
    const int listeners = FrameTrace::Find("kit:System::set3DListenerAttributes");
    const int sources = FrameTrace::Find("kit:Channel::set3DAttributes", scheduled);
    const int zones = FrameTrace::Find("kit:Reverb::set3DAttributes");
    const int kitUpdate = FrameTrace::Find("kit:System::update");
    ASSERT_GE(mixers, 0);
    ASSERT_GE(scheduled, 0);
    ASSERT_GE(listeners, 0);
    ASSERT_GE(sources, 0);
    ASSERT_GE(zones, 0);
    ASSERT_GE(kitUpdate, 0);
    EXPECT_LT(mixers, scheduled);
    EXPECT_LT(scheduled, listeners);
    EXPECT_LT(listeners, sources);
    EXPECT_LT(sources, zones);
    EXPECT_EQ(zones, FrameTrace::FindLast("kit:Reverb::set3DAttributes"));
    EXPECT_EQ(-1, FrameTrace::Find("kit:Channel::set3DAttributes", zones)); // no source after the zones
    // The effect clock reads the rate after the zones and before the kit's update.
    const int clock = FrameTrace::FindLast("kit:System::getSoftwareFormat");
    EXPECT_LT(zones, clock);
    EXPECT_LT(clock, kitUpdate);
    EXPECT_EQ(-1, FrameTrace::Find("log:Mixer is not initialized", mixers + 1)); // one mixer, one step
}
}
