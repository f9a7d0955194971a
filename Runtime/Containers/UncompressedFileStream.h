#pragma once
#include <atomic>
#include "Runtime/Containers/FileStream.h"

// The "OrvixRaw" family: the data section is the plain data itself. This
// class writes the files into the memory file system under "mem:/"; the
// disk-cache variant derives from it.
class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream();

    // The data section's size (complete file size minus header size). Left
    // unset when the container does not state it (format versions below 2):
    // the stream then takes whatever arrives.
    void SetExpectedSize(uint32_t size);

    void Feed(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Cancel() override;
    int GetKind() const override { return kFileStreamUncompressedMemory; }
    // The processed size while the expected size is not known.
    uint32_t GetExpectedSize() const override;
    uint32_t GetProcessedSize() const override { return m_ProcessedSize.load(); }

protected:
    [[nodiscard]] bool CreateStorage() override { return CreateMemoryStorage(); }
    // The file writer over the given bytes.
    virtual void WriteData(const uint8_t* bytes, size_t length);
    uint32_t GetPlainSizeLimit() const override;

private:
    uint32_t m_ExpectedSize;
    bool m_ExpectedSizeKnown;
    std::atomic<uint32_t> m_ProcessedSize;
};
