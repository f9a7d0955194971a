#pragma once
// A file-size limit for the length of a test: the way to make a write fail
// part way, as on a full disk, whatever the process's rights.
#include <csignal>
#include <sys/resource.h>

// While alive, no file of the process can grow past `bytes`: a full disk
// seen by the writer as a failed write ("File too large"). The limit's
// signal is ignored meanwhile, so the write fails instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_SavedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_Saved;
        limited.rlim_cur = bytes;
        m_Active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        signal(SIGXFSZ, m_SavedHandler);
    }
    bool IsActive() const { return m_Active; }

private:
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    rlimit m_Saved;
    void (*m_SavedHandler)(int);
    bool m_Active;
};
