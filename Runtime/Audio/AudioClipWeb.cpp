// Clips over web downloads: the audio type from the URL, the kit reading the
// download's bytes through file callbacks as they arrive.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Frames a streamed download decodes at a time.
const unsigned int kDownloadDecodeBuffer = 16384;

// A read position in a download, made by the open callback.
struct DownloadCursor
{
    // The cursor holds a bare pointer and no reference of its own. The reference taken in
    // InitWWWStream is what keeps the download alive while the kit reads from it.
    WWW* download;
    size_t position;
    size_t size; // the whole download's size as estimated at open
};

// The kit hands the open callback the address of its user data slot, which CreateFMODSound fills
// through info.userdata. The file name argument plays no part in finding the download.
WWW* DownloadOf(void** userdata) { return userdata != nullptr ? static_cast<WWW*>(*userdata) : nullptr; }

// The whole size is the bytes so far over the progress. Without bytes, or
// before the progress moves off 0 (a server that announced no length), that
// would divide by nothing: the download is not ready yet.
FMOD_RESULT OpenDownload(const char*, int, unsigned int* filesize, void** handle, void** userdata)
{
    WWW* download = DownloadOf(userdata);
    if (download == nullptr || filesize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const float progress = download->GetProgress();
    download->LockPartialBytes();
    const size_t bytes = download->GetPartialSize();
    download->UnlockPartialBytes();
    // Written as a negated comparison so that a NaN progress is refused along with 0.
    if (bytes == 0 || !(progress > 0.0f))
        return FMOD_ERR_NOTREADY;
    // For example, 65536 bytes at a progress of 0.25 give an estimated 262144. A progress of 1 or
    // more is taken as 1, so the estimate is then the byte count itself.
    double size = static_cast<double>(bytes) / (progress < 1.0f ? progress : 1.0f);
    // The kit takes the file size as 32 bits, and converting a larger double to a narrower integer
    // would be undefined, so the estimate is capped first.
    if (size > 4294967295.0)
        size = 4294967295.0;
    // The nothrow form turns a failed allocation into a result code instead of an exception thrown
    // through the kit. CloseDownload deletes the cursor.
    DownloadCursor* cursor = new (std::nothrow) DownloadCursor{download, 0, static_cast<size_t>(size)};
    if (cursor == nullptr)
        return FMOD_ERR_MEMORY;
    *filesize = static_cast<unsigned int>(cursor->size);
    *handle = cursor;
    return FMOD_OK;
}

FMOD_RESULT CloseDownload(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    delete static_cast<DownloadCursor*>(handle);
    return FMOD_OK;
}

// Copies what has arrived, up to the size asked for. With the cursor at 1000, 1500 bytes present
// and 1024 wanted, it delivers 500, moves to 1500 and answers end of file, the kit's sign for a
// short read.
FMOD_RESULT ReadDownload(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(handle);
    if (cursor == nullptr || bytesread == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bytesread = 0;
    // The lock is held from the size query to the end of the copy, so that the count and the byte
    // pointer describe the same state of the download. Both outcomes below reach the unlock.
    cursor->download->LockPartialBytes();
    const size_t available = cursor->download->GetPartialSize();
    FMOD_RESULT result = FMOD_OK;
    // This test also guards the unsigned subtraction below, which would wrap to a huge count if
    // the cursor were past the available bytes.
    if (cursor->position > available)
        result = FMOD_ERR_NOTREADY;
    else
    {
        const size_t count = std::min(static_cast<size_t>(sizebytes), available - cursor->position);
        if (count != 0)
            memcpy(buffer, cursor->download->GetPartialBytes() + cursor->position, count);
        cursor->position += count;
        *bytesread = static_cast<unsigned int>(count);
        if (count < sizebytes)
            result = FMOD_ERR_FILE_EOF;
    }
    cursor->download->UnlockPartialBytes();
    return result;
}

// Only bytes that have already arrived can be sought to, and a refused seek leaves the cursor
// where it was. Seeking exactly to the end of them is allowed; a read there gives 0 bytes and end
// of file until more arrive.
FMOD_RESULT SeekDownload(void* handle, unsigned int pos, void*)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(handle);
    if (cursor == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    cursor->download->LockPartialBytes();
    const size_t available = cursor->download->GetPartialSize();
    cursor->download->UnlockPartialBytes();
    if (pos > available || pos > cursor->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    cursor->position = pos;
    return FMOD_OK;
}

// The extension of the URL's last path component (before any query), lower case.
EngineString ExtensionOfURL(const char* url)
{
    // Cutting at the query or fragment first keeps dots and slashes inside it out of the search:
    // "music/Take.2.MP3?v=1.0" gives "mp3".
    const char* end = url + strcspn(url, "?#");
    const char* name = url;
    for (const char* p = url; p < end; ++p)
        if (*p == '/')
            name = p + 1;
    // Only dots after the last slash count, so "a.b/track" has no extension and gives an empty
    // string. Of several dots the last one wins.
    const char* dot = nullptr;
    for (const char* p = name; p < end; ++p)
        if (*p == '.')
            dot = p;
    EngineString extension;
    if (dot != nullptr)
        for (const char* p = dot + 1; p < end; ++p)
            extension += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return extension;
}
}

// Expects the bare extension: "WAV" matches, ".wav" does not. Ogg Vorbis is in the table although
// it is not playable here, so that InitWWWStream can refuse it with its own message rather than as
// an unknown type.
int AudioTypeOfExtension(const char* extension)
{
    if (extension == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    EngineString lower;
    for (const char* p = extension; *p != '\0'; ++p)
        lower += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    static const struct
    {
        const char* extension;
        int type;
    } kTypes[] = {{"ogg", FMOD_SOUND_TYPE_OGGVORBIS}, {"mp2", FMOD_SOUND_TYPE_MPEG}, {"mp3", FMOD_SOUND_TYPE_MPEG},
                  {"wav", FMOD_SOUND_TYPE_WAV},       {"it", FMOD_SOUND_TYPE_IT},    {"xm", FMOD_SOUND_TYPE_XM},
                  {"s3m", FMOD_SOUND_TYPE_S3M},       {"mod", FMOD_SOUND_TYPE_MOD}};
    for (const auto& known : kTypes)
        if (lower == known.extension)
            return known.type;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

// Tracker types count as playable here, although InitWWWStream refuses them when the clip is to be
// streamed.
bool IsPlayableExtension(const char* extension)
{
    const int type = AudioTypeOfExtension(extension);
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_OGGVORBIS;
}

bool AudioClip::InitWWWStream(WWW* download, bool stream, bool compressed, int audioType)
{
    // Every refusal comes before the download is retained, so a false return leaves the clip
    // without a download and nothing to give back.
    if (download == nullptr)
        return false;
    const char* url = download->GetUrl() != nullptr ? download->GetUrl() : "";
    const EngineString extension = ExtensionOfURL(url);
    // A type given by the caller wins over the URL; the extension is consulted only when the type
    // is unknown.
    if (audioType == FMOD_SOUND_TYPE_UNKNOWN)
        audioType = AudioTypeOfExtension(extension.c_str());
    char text[1024];
    if (audioType == FMOD_SOUND_TYPE_UNKNOWN)
    {
        snprintf(text, sizeof(text), "Unable to determine the audio type from the URL (%s) . Please specify the type.", url);
        ErrorStringWithContext(text, GetInstanceID());
        return false;
    }
    const bool tracker = audioType == FMOD_SOUND_TYPE_IT || audioType == FMOD_SOUND_TYPE_MOD || audioType == FMOD_SOUND_TYPE_S3M ||
                         audioType == FMOD_SOUND_TYPE_XM;
    if (stream && tracker)
    {
        ErrorStringWithContext("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                               GetInstanceID());
        return false;
    }
    if (audioType == FMOD_SOUND_TYPE_OGGVORBIS)
    {
        snprintf(text, sizeof(text), "Streaming of '%s' on this platform is not supported", extension.c_str());
        ErrorStringWithContext(text, GetInstanceID());
        return false;
    }
    // Balanced by ReleaseDownload.
    download->Retain();
    m_Download = download;
    m_WebStream = stream;
    m_WebCompressed = compressed;
    m_AudioType = audioType;
    m_IsTrackerFormat = tracker;
    // The result is dropped on purpose: returning true means the clip has accepted the download,
    // not that it already has a sound.
    static_cast<void>(CreateSound());
    return true;
}

// Streamed clips start from what has arrived; the others wait for the whole download.
void AudioClip::LoadWebSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    SoundManager* sounds = manager != nullptr ? manager->GetSoundManager() : nullptr;
    // A sound manager is only found through an audio manager, so past this test manager is not
    // null either.
    if (sounds == nullptr || (!m_WebStream && m_Download->GetProgress() != 1.0f))
    {
        m_NotReady = FMOD_ERR_NOTREADY;
        return;
    }
    // No format, frequency or channel count is passed: the kit takes them from the data, and they
    // are read back from the sound below.
    FMOD::Sound* sound = manager->CreateFMODSound(m_Download, m_AudioType, FMOD_SOUND_FORMAT_NONE, 0, 0, m_WebStream, m_WebCompressed);
    // A refusal by the kit is recorded as not ready too; the kit's own code and text stay in the
    // audio manager's last error.
    if (sound == nullptr)
    {
        m_NotReady = FMOD_ERR_NOTREADY;
        return;
    }
    m_Sound = sounds->GetHandleFromFMODSound(sound, 0, this);
    m_NotReady = 0;
    float frequency = 0.0f;
    unsigned int frames = 0;
    sound->getFormat(nullptr, nullptr, &m_Channels, &m_BitsPerSample);
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    m_Frequency = static_cast<int>(frequency);
    // Divided in double so that long clips keep their precision: 66150 frames at 44100 Hz give 1.5
    // seconds. A frequency of 0 gives length 0 instead of a division by zero.
    m_Length = frequency > 0.0f ? static_cast<float>(frames / static_cast<double>(frequency)) : 0.0f;
}

// Gives back the one reference from InitWWWStream; the null pointer makes a second call do
// nothing. A sound still open on the download reads through a cursor without a reference, so it
// has to be gone first.
void AudioClip::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

AudioClip* CreateAudioClipFromDownload(WWW& download, bool stream, bool compressed, int audioType)
{
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemAudio);
    // The instance ID must exist before InitWWWStream, which reports its errors under it.
    if (clip == nullptr || Object::AssignNewInstanceID(clip) == nullptr)
        return nullptr;
    clip->Reset();
    clip->OnCreatedOrLoaded(kAwakeInstantiated);
    if (!clip->InitWWWStream(&download, stream, compressed, audioType))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

// Opens a kit sound whose file access goes through the four download callbacks above. Null means
// failure; the last error is updated only when the kit itself refused, not for a missing system or
// download.
FMOD::Sound* AudioManager::CreateFMODSound(WWW* download, int audioType, FMOD_SOUND_FORMAT format, int frequency, int channels, bool stream,
                                           bool compressed)
{
    if (m_FMODSystem == nullptr || download == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.decodebuffersize = kDownloadDecodeBuffer;
    info.suggestedsoundtype = audioType;
    info.format = format;
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.userdata = download;
    info.useropen = &OpenDownload;
    info.userclose = &CloseDownload;
    info.userread = &ReadDownload;
    info.userseek = &SeekDownload;
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    // MPEG data may not begin on a frame, so the kit is told to search for one; for the other
    // types it skips tag reading.
    mode |= audioType == FMOD_SOUND_TYPE_MPEG ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS;
    // A stream decodes while it plays, a compressed sample stays encoded in memory, and a plain
    // sample is decoded in full when it is created.
    if (stream)
        mode |= FMOD_CREATESTREAM;
    else
        mode |= compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    if (audioType == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    FMOD::Sound* sound = nullptr;
    // The download's address only serves as a non-null name; OpenDownload ignores it and uses the
    // user data.
    const FMOD_RESULT result = m_FMODSystem->createSound(reinterpret_cast<const char*>(download), mode, &info, &sound);
    if (result != FMOD_OK)
    {
        m_LastErrorText = FMOD_ErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    // The sound is created able to loop, then set to play once until something turns looping on.
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}
