// The WAV output: the mixer thread appends each block as 16-bit PCM. The
// header is rewritten every second of sound and at close, so a file read
// while the program still runs (or after it was killed) is a valid WAV of
// what was mixed up to the last second.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Log/PlatformLog.h"
#include "Platform/SoundKit/FMODKitInternal.h"
#include "Platform/SoundKit/FMODNullOutput.h"

namespace
{
void PutLE(unsigned char* p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}
}

namespace FMOD
{
bool WavWriter::Open(const std::string& path, int rate, int channels, std::string& error)
{
    Close();
    m_File = fopen(path.c_str(), "wb");
    if (m_File == nullptr)
    {
        error = "the WAV output file \"" + path + "\" cannot be made: " + strerror(errno);
        return false;
    }
    m_Path = path;
    m_Rate = rate;
    m_Channels = channels;
    m_Frames = 0;
    m_SinceHeader = 0;
    FMODNullOutput::SetOutputFailure(std::string());
    if (!WriteHeader())
    {
        error = "the WAV output file \"" + path + "\" cannot be written: " + strerror(errno);
        fclose(m_File);
        m_File = nullptr;
        return false;
    }
    return true;
}

void WavWriter::Write(const float* frames, unsigned int count)
{
    if (m_File == nullptr)
        return;
    const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(m_Channels);
    m_Pcm.resize(samples * 2);
    for (size_t i = 0; i < samples; ++i)
    {
        const float v = frames[i];
        // Saturate; NaN writes silence.
        const float clamped = std::isnan(v) ? 0.0f : v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
        const int16_t s = static_cast<int16_t>(std::lrint(clamped * 32767.0f));
        PutLE(&m_Pcm[2 * i], static_cast<uint16_t>(s), 2);
    }
    // A RIFF file holds at most 4 GB: what does not fit is dropped.
    const uint64_t limit = (0xFFFFFFFFull - 36) / (2ull * static_cast<uint64_t>(m_Channels));
    const uint64_t room = m_Frames < limit ? limit - m_Frames : 0;
    const size_t keep = static_cast<size_t>(count < room ? count : room);
    if (keep != 0 && fwrite(m_Pcm.data(), 2 * static_cast<size_t>(m_Channels), keep, m_File) != keep)
    {
        Fail();
        return;
    }
    m_Frames += keep;
    m_SinceHeader += count;
    if (m_SinceHeader >= static_cast<uint64_t>(m_Rate))
    {
        m_SinceHeader = 0;
        if (!WriteHeader())
            Fail();
    }
}

void WavWriter::Fail()
{
    const std::string failure = "the WAV output file \"" + m_Path + "\" cannot be written: " + strerror(errno);
    PlatformLog(kPlatformLogError, ("The sound output stopped writing: " + failure).c_str(), __LINE__);
    FMODNullOutput::SetOutputFailure(failure);
    // Blocks stdio took may never have reached the file: the header counts
    // the whole frames the file holds, written past the buffer.
    fflush(m_File);
    struct stat status;
    if (fstat(fileno(m_File), &status) == 0 && status.st_size >= 44)
    {
        const uint64_t held = (static_cast<uint64_t>(status.st_size) - 44) / (2u * static_cast<uint64_t>(m_Channels));
        m_Frames = held < m_Frames ? held : m_Frames;
        unsigned char header[44];
        FillHeader(header);
        (void)!pwrite(fileno(m_File), header, sizeof(header), 0);
    }
    fclose(m_File);
    m_File = nullptr;
}

void WavWriter::Close()
{
    if (m_File == nullptr)
        return;
    WriteHeader();
    fclose(m_File);
    m_File = nullptr;
}

void WavWriter::FillHeader(unsigned char* header) const
{
    const uint32_t dataBytes = static_cast<uint32_t>(m_Frames * 2u * static_cast<uint64_t>(m_Channels));
    memcpy(header, "RIFF", 4);
    PutLE(header + 4, 36 + dataBytes, 4);
    memcpy(header + 8, "WAVEfmt ", 8);
    PutLE(header + 16, 16, 4);
    PutLE(header + 20, 1, 2); // PCM
    PutLE(header + 22, static_cast<uint32_t>(m_Channels), 2);
    PutLE(header + 24, static_cast<uint32_t>(m_Rate), 4);
    PutLE(header + 28, static_cast<uint32_t>(m_Rate * m_Channels * 2), 4);
    PutLE(header + 32, static_cast<uint32_t>(m_Channels * 2), 2);
    PutLE(header + 34, 16, 2);
    memcpy(header + 36, "data", 4);
    PutLE(header + 40, dataBytes, 4);
}

bool WavWriter::WriteHeader()
{
    unsigned char header[44];
    FillHeader(header);
    const long end = 44 + static_cast<long>(m_Frames * 2u * static_cast<uint64_t>(m_Channels));
    return fseek(m_File, 0, SEEK_SET) == 0 && fwrite(header, sizeof(header), 1, m_File) == 1 && fseek(m_File, end, SEEK_SET) == 0 &&
           fflush(m_File) == 0;
}
}
