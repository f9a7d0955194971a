/*
 * Calls the installed audio module through the IAudio interface and checks what arrives at the
 * manager and at video textures. The fixture starts a manager, then runs the module's start
 * callbacks, and undoes both in reverse. A plain IAudio object serves as the contrast, showing
 * what callers get when the module is not behind the interface. The last test needs no manager and
 * only walks the list of classes.
 */
#include <string>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"
#include "Tests/Audio/AudioTestSupport.h"

namespace audio_module_tests
{
using namespace AudioTest;

// The audio module installed as the player installs it, over a running manager.
class AudioModuleTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        Start();
        RunModuleCallbacks(kModuleStartList, nullptr);
        ASSERT_TRUE(GetAudioModuleSlot().IsInstalled());
    }
    // The module is cleaned up while the manager still exists; the base fixture's teardown comes
    // last.
    void TearDown() override
    {
        RunModuleCallbacks(kModuleCleanupList, nullptr);
        AudioManagerFixture::TearDown();
    }
};

// A video texture that records the per-texture calls the module makes.
class RecordingVideo : public BaseVideoTexture
{
public:
    // Constructing one is enough for the module to find it; the tests register nothing by hand.
    RecordingVideo() : BaseVideoTexture(kMemAudio) {}
    void Update() override { calls.push_back("Update"); }
    void Pause() override { calls.push_back("Pause"); }
    void Stop() override { calls.push_back("Stop"); }
    // The argument goes into the recorded text, so a changed flag fails the comparison as an
    // unexpected call would.
    void UnloadFromGfxDevice(bool forceUnloadAll) override { calls.push_back(forceUnloadAll ? "Unload(true)" : "Unload(false)"); }
    void UploadToGfxDevice() override { calls.push_back("Upload"); }
    std::vector<std::string> calls;
};

TEST_F(AudioModuleTest, BothPausesReachTheManager)
{
    IAudio& audio = GetAudioModuleSlot().Get();
    audio.SetPause(true);
    EXPECT_TRUE(manager->GetPause());
    EXPECT_FALSE(manager->IsPaused(true)); // the listener pause only
    audio.SetPause(false);
    EXPECT_FALSE(manager->GetPause());
    // The two pauses are separate states: the player pause leaves GetPause false and shows only
    // through IsPaused.
    audio.SetPlayerPause(true);
    EXPECT_FALSE(manager->GetPause());
    EXPECT_TRUE(manager->IsPaused(true));
    audio.SetPlayerPause(false);
    EXPECT_FALSE(manager->IsPaused(false));
}

TEST_F(AudioModuleTest, TheManagersAfterLoadStepRunsThroughTheModule)
{
    StoredAudioSettings quiet;
    quiet.volume = 0.25f;
    LoadSettings(*manager, quiet);
    EXPECT_FLOAT_EQ(1.0f, manager->GetVolume()); // read, not yet applied
    GetAudioModuleSlot().Get().AudioManagerAfterLoad(kAwakeDefault);
    EXPECT_FLOAT_EQ(0.25f, manager->GetVolume());
}

TEST_F(AudioModuleTest, PlayableExtensionsAreTheKnownTypesButOggVorbis)
{
    IAudio& audio = GetAudioModuleSlot().Get();
    const struct
    {
        // The upper-case MP3 checks that the case of the extension does not matter.
        const char* extension;
        bool playable;
    } cases[] = {{"wav", true}, {"MP3", true}, {"xm", true}, {"ogg", false}, {"bin", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.playable, audio.IsPlayableExtension(c.extension)) << c.extension;
    IAudio absent;
    EXPECT_FALSE(absent.IsPlayableExtension("wav"));
}

// Stop, pause and the two hooks each reach every video texture.
TEST_F(AudioModuleTest, TheVideoTextureOperationsReachEveryVideoTexture)
{
    IAudio& audio = GetAudioModuleSlot().Get();
    RecordingVideo first, second;
    audio.PauseVideoTextures();
    audio.VideoTexturesHook1();
    audio.VideoTexturesHook2();
    audio.StopVideoTextures();
    // Four operations leave six calls, so one operation may make several calls on a texture. The
    // whole list is compared, order included.
    const std::vector<std::string> expected = {"Pause", "Unload(false)", "Upload", "Stop", "Unload(false)", "Upload"};
    EXPECT_EQ(expected, first.calls);
    EXPECT_EQ(expected, second.calls);

    IAudio absent; // without the module nothing reaches them
    // Cleared so that anything found afterwards can only have come through the absent module.
    first.calls.clear();
    absent.VideoTexturesHook1();
    absent.VideoTexturesHook2();
    absent.PauseVideoTextures();
    EXPECT_TRUE(first.calls.empty());
}

// Without a manager the module does nothing and answers nothing.
TEST_F(AudioModuleTest, WithoutAManagerTheModuleDoesNothing)
{
    // Only the context's entry is emptied; the fixture's pointer still holds the manager, which is
    // put back before its state is read and before teardown.
    SetManagerInContext(kAudioManagerIndex, nullptr);
    IAudio& audio = GetAudioModuleSlot().Get();
    audio.SetPause(true);
    audio.SetPlayerPause(true);
    audio.Update();
    audio.FixedUpdate();
    audio.AudioManagerAfterLoad(kAwakeDefault);
    SetManagerInContext(kAudioManagerIndex, manager);
    EXPECT_FALSE(manager->GetPause());
    EXPECT_FALSE(manager->IsPaused(false));
}

// Every class the module lists registers with its own class, none with a stand-in.
TEST(AudioModuleClasses, EveryListedClassIsBuilt)
{
    EnsureClassesAndMessagesReady();
    // Each entry of the .def file expands to its ClassID constant and a comma, so a class added
    // there is tested without a change here.
    const int classes[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/AudioClasses.def"
#undef ORVIX_MODULE_CLASS
    };
    for (int classID : classes)
    {
        EXPECT_NE(nullptr, Object::GetClassRecord(classID)) << classID;
        EXPECT_FALSE(IsStandInClass(classID)) << classID;
    }
}
}
