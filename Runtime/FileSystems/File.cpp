/*
 * Keeps one file open across many transfers by pairing a FileEntry with a FileAccessor and
 * forwarding reads and writes to the accessor. Open makes both objects and Release deletes both;
 * Open, Close and the destructor all go through Release, so the file is either fully open or fully
 * closed between calls. The position kept here only records where the last transfer ended. It is
 * not passed on, so sequential reads and writes follow the handler's own position.
 */
#include "Runtime/FileSystems/File.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"

static const int kOpenAttempts = 5;
static const double kOpenRetryDelaySeconds = 0.2;

File::File()
    : m_Entry(nullptr)
    , m_Accessor(nullptr)
    , m_Position(0)
{
}

File::~File()
{
    // A destructor cannot pass the failure on; Close has logged it.
    (void)Close();
}

void File::Release(bool report, bool& closed)
{
    // Having no accessor counts as closed, so a second Close answers true.
    closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        closed = false;
        if (report)
        {
            EngineString message("Closing file ");
            message += m_Entry != nullptr ? m_Entry->GetPath() : "";
            ErrorString(message.c_str());
        }
    }
    delete m_Accessor;
    m_Accessor = nullptr;
    delete m_Entry;
    m_Entry = nullptr;
}

bool File::Open(const FileEntry& entry, uint32_t mode, uint32_t flags)
{
    bool closed;
    Release(false, closed);
    m_Position = 0;
    m_Entry = new FileEntry(entry);
    m_Accessor = new FileAccessor();

    const int attempts = (flags & kFileFlagRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // Only retries wait: five failed attempts cost four waits, 0.8 s in all.
        if (attempt > 0)
            Thread::Sleep(kOpenRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    // Nothing was opened, so there is nothing whose closing could fail.
    Release(false, closed);
    return false;
}

bool File::Open(const char* path, uint32_t mode, uint32_t flags)
{
    // The entry copies the text before the other Open releases the old entry, so this file's own
    // GetPath() may be passed in.
    FileEntry entry(path);
    return Open(entry, mode, flags);
}

bool File::Close()
{
    bool closed;
    Release(true, closed);
    return closed;
}

const char* File::GetPath() const
{
    return m_Entry != nullptr ? m_Entry->GetPath() : "";
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t count)
{
    uint64_t actual = 0;
    if (m_Accessor != nullptr)
        // A failed read leaves `actual` at what arrived, and that is the answer.
        (void)m_Accessor->ReadAt(position, count, buffer, actual);
    // If 20 of 50 bytes arrive from position 100, the position becomes 120. With no file open it
    // becomes the requested position.
    m_Position = position + actual;
    return actual;
}

uint64_t File::Read(void* buffer, uint64_t count)
{
    uint64_t actual = 0;
    if (m_Accessor != nullptr)
        // A failed read leaves `actual` at what arrived, and that is the answer.
        (void)m_Accessor->Read(count, buffer, actual);
    m_Position += actual;
    return actual;
}

bool File::Write(const void* data, uint64_t count)
{
    uint64_t actual = 0;
    const bool ok = m_Accessor != nullptr && m_Accessor->Write(count, data, actual);
    m_Position += actual;
    return ok && actual == count;
}

bool File::WriteAt(uint64_t position, const void* data, uint64_t count)
{
    uint64_t actual = 0;
    const bool ok = m_Accessor != nullptr && m_Accessor->WriteAt(position, count, data, actual);
    m_Position = position + actual;
    return ok && actual == count;
}
