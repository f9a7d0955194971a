/*
 * Serves each file query or change from the installed backend when its table has an entry for it,
 * and from POSIX calls otherwise. Copies and renames go straight to POSIX, but the deletes that
 * clean up a failed copy or finish a move go through DeleteFileOrDirectory and so may reach the
 * backend. The two folder paths are shared state under one mutex and are handed out as copies.
 */
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Platform/Files/PlatformFileHost.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include <cerrno>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// stat and mkdir fail on an empty path, so the current folder is spelled out as ".".
static const char* OrCurrentDirectory(const char* path)
{
    return (path == nullptr || path[0] == '\0') ? "." : path;
}

ORVIX_DEFINE_HOOK_SLOT(FileSystemServicesBackend, const FileSystemServicesBackend*)

static const FileSystemServicesBackend* Backend()
{
    return GetFileSystemServicesBackendHook().Get();
}

bool DirectoryExists(const char* path)
{
    if (const FileSystemServicesBackend* backend = Backend())
        if (backend->directoryExists != nullptr)
            return backend->directoryExists(OrCurrentDirectory(path));
    struct stat st;
    return stat(OrCurrentDirectory(path), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const char* path)
{
    // Unlike the folder queries, an empty path is no file here, and the backend is not asked.
    if (path == nullptr || path[0] == '\0')
        return false;
    if (const FileSystemServicesBackend* backend = Backend())
        if (backend->fileExists != nullptr)
            return backend->fileExists(path);
    return PlatformFileExistsOnDisk(path);
}

bool CreateDirectory(const char* path)
{
    if (const FileSystemServicesBackend* backend = Backend())
        if (backend->createDirectory != nullptr)
            return backend->createDirectory(OrCurrentDirectory(path));
    // mkdir reports the same error for an existing file and an existing folder. These two checks
    // tell them apart first, and neither case prints the failure line.
    if (FileExists(path))
        return false;
    if (DirectoryExists(path))
        return true;
    if (mkdir(OrCurrentDirectory(path), 0777) != 0)
    {
        PrintConsoleLog("CreateDirectory '%s' failed: %s\n", path, strerror(errno));
        return false;
    }
    return true;
}

// Returning -1 makes nftw stop at once, so the first entry that cannot go ends the delete with the
// rest of the tree still there.
static int RemoveVisitedEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path) == 0 ? 0 : -1;
}

bool DeleteFileOrDirectory(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (const FileSystemServicesBackend* backend = Backend())
        if (backend->deleteFileOrDirectory != nullptr)
            return backend->deleteFileOrDirectory(path);
    // lstat looks at the link itself: a link to a folder is unlinked below, not walked, and a
    // dangling link can still be deleted.
    struct stat st;
    if (lstat(path, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlink(path) == 0;
    // Depth first so folders are empty when their turn comes; FTW_PHYS keeps
    // the walk from following links out of the tree.
    return nftw(path, RemoveVisitedEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// The error number of the step that failed is kept in `error`: the close and
// the unlink after it would change errno.
static bool CopyFileBytes(const char* from, const char* to, mode_t mode, int& error)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        error = errno;
        return false;
    }
    // O_EXCL refuses an existing target, so the unlink at the end concerns a file created here and
    // not one that was there before. The umask still narrows the mode.
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0)
    {
        error = errno;
        close(in);
        return false;
    }
    error = 0;
    char buffer[16384];
    for (;;)
    {
        ssize_t got = read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            if (got < 0)
                error = errno;
            break;
        }
        // write may take fewer bytes than asked. If 10000 of 16384 go out, the next round offers
        // the remaining 6384 from offset 10000.
        for (ssize_t done = 0; done < got;)
        {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
            {
                // A write of zero bytes sets no errno, so EIO stands for it; a failure must leave
                // `error` nonzero to be seen below.
                error = put < 0 ? errno : EIO;
                break;
            }
            done += put;
        }
        // The break above leaves only the inner loop.
        if (error != 0)
            break;
    }
    close(in);
    // Closing can report a write error that was delayed until now, so it counts as a failed copy
    // unless an earlier error is already kept.
    if (close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        unlink(to);
    return error == 0;
}

bool CopyRegularFile(const char* from, const char* to, int* error)
{
    // Stays the answer for null or empty paths, which never reach a system call.
    int failure = EINVAL;
    struct stat st;
    bool copied = false;
    if (from != nullptr && to != nullptr && from[0] != '\0' && to[0] != '\0')
    {
        // stat follows links, so a link to a regular file is copied as that file's contents;
        // CopyEntry recreates the link instead.
        if (stat(from, &st) != 0)
            failure = errno;
        else if (!S_ISREG(st.st_mode))
            failure = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        else
            copied = CopyFileBytes(from, to, st.st_mode, failure);
    }
    if (!copied && error != nullptr)
        *error = failure;
    return copied;
}

// Copies one entry and calls itself for the children of a folder. The first failure climbs back
// through the levels as false, and CopyFileOrDirectory then removes what was made.
static bool CopyEntry(const EngineString& from, const EngineString& to)
{
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
    {
        char target[4096];
        // readlink writes no terminator, so one byte of the buffer is held back for it. The target
        // text is kept as it is, so a relative link resolves from its new place.
        ssize_t length = readlink(from.c_str(), target, sizeof(target) - 1);
        if (length < 0)
            return false;
        target[length] = '\0';
        return symlink(target, to.c_str()) == 0;
    }
    if (S_ISREG(st.st_mode))
    {
        int ignored = 0;
        return CopyFileBytes(from.c_str(), to.c_str(), st.st_mode, ignored);
    }
    if (!S_ISDIR(st.st_mode))
        return false; // devices, pipes and sockets are not copied

    // The owner gets full rights while the folder is being filled. A source of mode 0555 starts as
    // 0755 here, and the chmod after the loop sets 0555 again.
    if (mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return false;
    DIR* dir = opendir(from.c_str());
    if (dir == nullptr)
        return false;
    bool ok = true;
    while (dirent* entry = readdir(dir))
    {
        // Following these two would recurse without end or climb out of the tree.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        EngineString childFrom = from;
        childFrom += '/';
        childFrom += entry->d_name;
        EngineString childTo = to;
        childTo += '/';
        childTo += entry->d_name;
        if (!CopyEntry(childFrom, childTo))
        {
            ok = false;
            break;
        }
    }
    closedir(dir);
    chmod(to.c_str(), st.st_mode & 07777);
    return ok;
}

bool CopyFileOrDirectory(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return false;
    struct stat st;
    // lstat makes even a dangling link count as taken. As nothing may be at `to` beforehand, the
    // cleanup below does not delete an entry that was already found there.
    if (lstat(to, &st) == 0)
        return false;
    if (CopyEntry(EngineString(from), EngineString(to)))
        return true;
    // Best effort: the copy already failed, and that is the answer.
    (void)DeleteFileOrDirectory(to); // leave no half copy behind
    return false;
}

bool MoveFileEntry(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return false;
    // rename cannot cross file systems, which is where the copy takes over. It can replace an
    // existing file at `to`, while the copy refuses any existing target.
    if (rename(from, to) == 0)
        return true;
    if (!CopyFileOrDirectory(from, to))
        return false;
    // False here means the copy at `to` is complete but some of the source remains.
    return DeleteFileOrDirectory(from);
}

// Both paths are read from loading threads while the main thread may set
// them at start-up and shutdown, hence the lock. The strings are created on
// first use and released by the runtime cleanup.
static std::mutex s_PathMutex;
static EngineString* s_ApplicationContentsPath = nullptr;
static EngineString* s_DataFolder = nullptr;

EngineString GetApplicationContentsPath()
{
    // The returned copy is made before the lock is released, so a later set or cleanup cannot
    // change it under the caller.
    std::lock_guard<std::mutex> lock(s_PathMutex);
    if (s_ApplicationContentsPath == nullptr)
        s_ApplicationContentsPath = new EngineString(PlatformExecutableFolder());
    return *s_ApplicationContentsPath;
}

void SetApplicationContentsPath(const char* path)
{
    EngineString value = (path != nullptr && path[0] != '\0') ? EngineString(path) : PlatformExecutableFolder();
    std::lock_guard<std::mutex> lock(s_PathMutex);
    if (s_ApplicationContentsPath == nullptr)
        s_ApplicationContentsPath = new EngineString(value);
    else
        *s_ApplicationContentsPath = value;
}

void SetDataFolder(const char* path)
{
    {
        // The inner block ends the lock before the backend is told. The mutex is not recursive, so
        // a callback that asked for the data folder would otherwise block on it.
        std::lock_guard<std::mutex> lock(s_PathMutex);
        if (s_DataFolder == nullptr)
            s_DataFolder = new EngineString();
        s_DataFolder->assign(path != nullptr ? path : "");
    }
    if (const FileSystemServicesBackend* backend = Backend())
        if (backend->dataFolderChanged != nullptr)
            backend->dataFolderChanged(path != nullptr ? path : "");
}

EngineString GetDataFolder()
{
    std::lock_guard<std::mutex> lock(s_PathMutex);
    return s_DataFolder != nullptr ? *s_DataFolder : EngineString();
}

// Nulling the pointers lets the getters work afterwards: the contents path is built again from the
// executable's folder, and the data folder reads as empty.
void CleanupFileSystemPaths()
{
    std::lock_guard<std::mutex> lock(s_PathMutex);
    delete s_ApplicationContentsPath;
    s_ApplicationContentsPath = nullptr;
    delete s_DataFolder;
    s_DataFolder = nullptr;
}

