#pragma once
#include <cstdint>

class FileAccessor;
class FileEntry;

// Open flags of File.
enum FileOpenFlags
{
    kFileFlagNone = 0,
    kFileFlagRetryOpen = 0x2 // up to 5 attempts, 0.2 s apart
};

// A file kept open for a while: owns its entry and accessor, can retry the
// open, and reports a failed close. Belongs to one thread at a time.
// Positions and counts are 64-bit.
class File
{
public:
    File();
    ~File();

    // Closes whatever was open (without reporting), then opens anew.
    [[nodiscard]] bool Open(const FileEntry& entry, uint32_t mode, uint32_t flags = kFileFlagNone);
    [[nodiscard]] bool Open(const char* path, uint32_t mode, uint32_t flags = kFileFlagNone);
    // Logs "Closing file <path>" and answers false when the handler's close
    // fails; true otherwise, also when nothing was open.
    [[nodiscard]] bool Close();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    // Return the bytes read; the position ends behind them.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t count);
    uint64_t Read(void* buffer, uint64_t count);
    // True only when every byte was written; the position still advances by
    // what was written.
    [[nodiscard]] bool Write(const void* data, uint64_t count);
    [[nodiscard]] bool WriteAt(uint64_t position, const void* data, uint64_t count);

    // The position that the last transfer left.
    uint64_t GetPosition() const { return m_Position; }
    // Empty while closed.
    const char* GetPath() const;

private:
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Release(bool report, bool& closed);

    FileEntry* m_Entry;       // owned; null while closed
    FileAccessor* m_Accessor; // owned; null while closed
    uint64_t m_Position;
};
