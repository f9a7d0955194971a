#pragma once
#include <atomic>
#include "Runtime/Containers/FileStream.h"

struct LzmaDecoderState;

// The "OrvixWeb" family: the data section is one LZMA-alone stream (13 header
// bytes, then LZMA data), decoded in 256 KiB steps through one reused buffer;
// each step goes straight to the file writer.
class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;

    void Feed(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Cancel() override;
    // The LZMA header's size; while a stream of unknown size ("all ones")
    // has not reached its end mark, 0xFFFFFFFF.
    uint32_t GetExpectedSize() const override;
    uint32_t GetProcessedSize() const override { return m_DecodedSize.load(); }

protected:
    // The file writer over the first `length` bytes of the output buffer.
    virtual void WriteDecoded(size_t length);
    uint32_t GetPlainSizeLimit() const override;

private:
    [[nodiscard]] bool StartDecoder(const uint8_t* bytes, size_t length);
    void ReleaseDecoder();

    LzmaDecoderState* m_Decoder; // owned; null until the LZMA header was read and after release
    uint8_t* m_OutputBuffer;     // kOutputStep bytes; owned
    uint32_t m_TotalSize;        // uncompressed size from the LZMA header (low 32 bits)
    bool m_SizeUnknown;          // the header gives no size: decode up to the end mark
    std::atomic<bool> m_EndMarkSeen;
    std::atomic<uint32_t> m_DecodedSize;
    bool m_DecoderReady;
};

// Writes the files into the memory file system under "mem:/".
class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    int GetKind() const override { return kFileStreamCompressedMemory; }

protected:
    [[nodiscard]] bool CreateStorage() override { return CreateMemoryStorage(); }
};

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void ReleaseSharedDictionary();
