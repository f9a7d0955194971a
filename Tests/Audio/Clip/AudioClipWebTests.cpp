/*
 * Checks clips made from web downloads, with FakeDownload standing in for the network so that a
 * test decides which bytes and what progress have arrived. Creation looks at the URL or a given
 * type and either refuses with a message or returns a clip that holds a reference to the download.
 * The sound comes later, once the data suffices, and the clip notices this when asked whether it
 * is ready. Tests keep their own reference, so they destroy the clip first, check that the count
 * is back at one and then release the download.
 */
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Tests/Audio/AudioSceneSupport.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace audio_clip_web_tests
{
using namespace AudioTest;

// A download whose bytes and progress the test sets.
class FakeDownload : public WWW
{
public:
    explicit FakeDownload(const char* url) : WWW(false, Hash128(), 0), m_Url(url) {}

    // Replaces the bytes rather than appending, so a later call must pass the whole data so far.
    // The assignment may reallocate, which ends the life of pointers handed out before.
    void Arrive(const std::vector<unsigned char>& bytes, float progress)
    {
        m_Bytes.assign(bytes.begin(), bytes.end());
        m_Progress = progress;
    }

    const uint8_t* GetBytes() override { return m_Bytes.data(); }
    const uint8_t* GetPartialBytes() const override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() const override { return m_Bytes.size(); }
    float GetRemainingTime() override { return 0.0f; }
    // A plain counter instead of a lock: a missing unlock leaves it above zero, an extra one
    // below.
    void LockPartialBytes() override { ++m_Locks; }
    void UnlockPartialBytes() override { --m_Locks; }
    void Abort() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    EngineString GetError() override { return EngineString(); }
    const char* GetUrl() const override { return m_Url.c_str(); }
    EngineString GetResponseHeaders() override { return EngineString(); }
    // Finished means a progress of exactly 1.0f, so tests pass that literal and not a computed
    // value.
    bool IsResultReady() override { return m_Progress == 1.0f; }
    void WaitUntilFinished() override {}
    int GetRequestKind() const override { return 0; }
    bool IsTransferDone() override { return m_Progress == 1.0f; }

    int m_Locks = 0; // balanced whenever the kit is not inside a callback

private:
    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    float m_Progress = 0.0f;
};

class AudioClipWebTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        Start();
        ASSERT_NE(nullptr, manager->GetSoundManager());
    }
};

// The web bindings reach the clip through the audio module; without the
// module a download yields no clip.
TEST_F(AudioClipWebTest, TheModuleMakesTheClipOfADownloadAndNoModuleMakesNone)
{
    // A new download starts with one reference, the test's own. The later counts build on this.
    FakeDownload* download = new FakeDownload("http://host/sound.wav");
    FakeDownload* refused = new FakeDownload("http://host/music.ogg");
    // The plain interface object answers as if no module were registered.
    IAudio absent;
    EXPECT_EQ(nullptr, absent.CreateAudioClipFromDownload(*download, false, false, 0));
    RunModuleCallbacks(kModuleStartList, nullptr);
    IAudio& audio = GetAudioModuleSlot().Get();
    AudioClip* clip = ObjectCast<AudioClip>(audio.CreateAudioClipFromDownload(*download, false, true, 0));
    Object* none = audio.CreateAudioClipFromDownload(*refused, false, false, 0);
    // Cleanup runs before the checks, so a failed assertion can't leave the module registered for
    // later tests.
    RunModuleCallbacks(kModuleCleanupList, nullptr);
    EXPECT_EQ(nullptr, none);
    // A refused download gains no reference; the one of the made clip goes from 1 to 2 and back to
    // 1 when the clip is destroyed.
    EXPECT_EQ(1, refused->GetReferenceCount());
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(download, clip->GetDownload());
    EXPECT_EQ(2, download->GetReferenceCount());
    DestroySingleObject(clip);
    EXPECT_EQ(1, download->GetReferenceCount());
    download->Release();
    refused->Release();
}

// The rows show how the extension is found: case doesn't matter, a query such as "?version=3" is
// cut off, and dots in the host or a folder don't count, so "host.wav/noextension" has no type. An
// explicit type rescues "noise.bin". Tracker files are refused only when streamed, ogg even as a
// whole download.
TEST_F(AudioClipWebTest, TheURLsExtensionChoosesTheTypeAndRefusedKindsGiveTheirError)
{
    struct Case
    {
        const char* url;
        bool stream;
        int audioType;
        const char* error; // null: the clip is made
    } cases[] = {
        {"http://host/sound.wav", false, 0, nullptr},
        {"http://host/dir.v2/Sound.MP3?version=3", true, 0, nullptr},
        {"http://host/song.xm", false, 0, nullptr},
        {"http://host/noise.bin", false, FMOD_SOUND_TYPE_WAV, nullptr},
        {"http://host/song.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/song.MOD", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed"},
        {"http://host/music.ogg", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/noise.bin", false, 0, "Unable to determine the audio type from the URL (http://host/noise.bin) . Please specify the type."},
        {"http://host.wav/noextension", false, 0, "Unable to determine the audio type from the URL (http://host.wav/noextension) ."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        FakeDownload* download = new FakeDownload(c.url);
        CapturedMessages messages;
        AudioClip* clip = CreateAudioClipFromDownload(*download, c.stream, false, c.audioType);
        if (c.error == nullptr)
        {
            ASSERT_NE(nullptr, clip);
            EXPECT_EQ(download, clip->GetDownload());
            EXPECT_EQ(2, download->GetReferenceCount());
            EXPECT_FALSE(clip->IsReadyToPlay()); // nothing arrived yet
            DestroySingleObject(clip);
        }
        else
        {
            // Refusal must leave nothing behind: no clip, the expected message and, below, an
            // unchanged reference count.
            EXPECT_EQ(nullptr, clip);
            // On a mismatch the first captured message is printed, or an empty text if nothing was
            // logged.
            EXPECT_TRUE(messages.Contains(c.error)) << (messages.Count() != 0 ? messages.All()[0] : std::string());
        }
        EXPECT_EQ(1, download->GetReferenceCount());
        download->Release();
    }
}

// The whole size is bytes over progress: with no bytes, or bytes and no
// progress yet, the clip waits instead of dividing by zero.
TEST_F(AudioClipWebTest, AClipWaitsUntilItsDownloadCanMakeASound)
{
    // Two interleaved channels of 2205 frames at 22050 Hz give 0.1 s, the length expected below.
    const std::vector<unsigned char> wav = MakeWav(1, 2, 22050, 16, Pcm16(std::vector<float>(2 * 2205, 0.25f)));
    struct Case
    {
        const char* label;
        bool stream;
        float earlyProgress;
        size_t earlyBytes;
    } cases[] = {
        {"streamed, nothing yet", true, 0.5f, 0},
        {"streamed, bytes without progress", true, 0.0f, 200},
        {"whole, half there", false, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FakeDownload* download = new FakeDownload("http://host/tone.wav");
        download->Arrive(std::vector<unsigned char>(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(c.earlyBytes)), c.earlyProgress);
        AudioClip* clip = CreateAudioClipFromDownload(*download, c.stream, false, 0);
        ASSERT_NE(nullptr, clip);
        // Asking is itself an attempt to make the sound, so this call runs the path that has to
        // cope with missing bytes or zero progress.
        EXPECT_FALSE(clip->IsReadyToPlay());
        EXPECT_TRUE(clip->GetSound().IsNull());
        // The failed attempt must also have released its lock on the partial bytes.
        EXPECT_EQ(0, download->m_Locks);
        download->Arrive(wav, 1.0f);
        // Nothing but Arrive happens in between, so the clip picks up the new data when asked.
        // Channels, frequency and length then come from the WAV header, as the test never sets
        // them.
        EXPECT_TRUE(clip->IsReadyToPlay());
        EXPECT_EQ(2, clip->GetChannelCount());
        EXPECT_EQ(22050, clip->GetFrequency());
        EXPECT_NEAR(0.1f, clip->GetLength(), 1e-6);
        // Room for two frames of two channels; GetData counts frames, starting at frame 100.
        std::vector<float> samples(4, 0.0f);
        if (!c.stream)
        {
            ASSERT_TRUE(clip->GetData(samples.data(), 2, 100));
            // 0.25 is stored as 8191 (8191.75 truncated), one 16-bit step below 8192 / 32768,
            // which is just what the tolerance allows.
            EXPECT_NEAR(0.25f, samples[0], 1.0 / 32768);
        }
        EXPECT_FALSE(clip->CreateChannel(false).IsNull());
        EXPECT_EQ(0, download->m_Locks);
        DestroySingleObject(clip);
        EXPECT_EQ(1, download->GetReferenceCount());
        download->Release();
    }
}

// The URL's extension is fine and the download complete, so creation succeeds and only the content
// can fail: 300 equal bytes have no RIFF header. The error shows up when a sound is attempted, as
// a nonzero code in the manager.
TEST_F(AudioClipWebTest, DamagedDownloadsLeaveTheClipWithoutASoundAndRecordTheKitsError)
{
    FakeDownload* download = new FakeDownload("http://host/broken.wav");
    download->Arrive(std::vector<unsigned char>(300, 0x41), 1.0f);
    AudioClip* clip = CreateAudioClipFromDownload(*download, false, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_FALSE(clip->IsReadyToPlay());
    EXPECT_TRUE(clip->CreateChannel(false).IsNull());
    EXPECT_NE(0, manager->GetLastErrorCode());
    DestroySingleObject(clip);
    download->Release();
}

// Needs no fixture, since both functions work on the text alone. Ogg has a known type yet isn't
// playable, so the two answers must be checked separately. The match covers the whole extension:
// "wav2" yields type 0.
TEST(AudioClipWeb, PlayableExtensionsAreTheKnownTypesButOggVorbis)
{
    struct Case
    {
        const char* extension;
        int type;
        bool playable;
    } cases[] = {{"wav", FMOD_SOUND_TYPE_WAV, true}, {"MP3", FMOD_SOUND_TYPE_MPEG, true}, {"mp2", FMOD_SOUND_TYPE_MPEG, true},
                 {"it", FMOD_SOUND_TYPE_IT, true},   {"Xm", FMOD_SOUND_TYPE_XM, true},    {"s3m", FMOD_SOUND_TYPE_S3M, true},
                 {"mod", FMOD_SOUND_TYPE_MOD, true}, {"ogg", FMOD_SOUND_TYPE_OGGVORBIS, false}, {"flac", 0, false},
                 {"", 0, false},                      {"wav2", 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(c.type, AudioTypeOfExtension(c.extension));
        EXPECT_EQ(c.playable, IsPlayableExtension(c.extension));
    }
    // Null counts as not playable.
    EXPECT_FALSE(IsPlayableExtension(nullptr));
}

using AudioClipWebSourceTest = AudioSceneFixture;

// A clip streamed as it downloads takes pitches of 0 to 3 only; a whole download any pitch.
TEST_F(AudioClipWebSourceTest, AStreamedDownloadClampsTheSourcesPitch)
{
    // Streamed rows clamp at both ends, 5 to 3 and -1 to 0, and leave 2.5 alone; the same outer
    // values pass unchanged for a whole download.
    struct Case
    {
        bool stream;
        float pitch, stored;
    } cases[] = {{true, 5.0f, 3.0f}, {true, -1.0f, 0.0f}, {true, 2.5f, 2.5f}, {false, 5.0f, 5.0f}, {false, -1.0f, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stream " << c.stream << " pitch " << c.pitch);
        // No bytes ever arrive, so the limit must come from how the clip was created, not from a
        // loaded sound.
        FakeDownload* download = new FakeDownload("http://host/tone.wav");
        AudioClip* clip = CreateAudioClipFromDownload(*download, c.stream, false, 0);
        ASSERT_NE(nullptr, clip);
        Orvix::GameObject* go = SceneTest::MakePlacedGameObject(made, "Source", Vector3f::zero, nullptr);
        AudioSource* source = AddTo<AudioSource>(*go, ClassID_AudioSource);
        ASSERT_NE(nullptr, source);
        // The clip is set before the pitch, because the limit depends on the clip the source holds
        // at that moment.
        source->SetAudioClip(clip);
        source->SetPitch(c.pitch);
        EXPECT_EQ(c.stored, source->GetPitch());
        // The source lives until TearDown, longer than the clip, so it lets go of the clip before
        // that is destroyed.
        source->SetAudioClip(nullptr);
        DestroySingleObject(clip);
        download->Release();
    }
}
}
