/*
 * Catches fatal signals and leaves a binary report of each crash in a folder, then lets the signal
 * take its earlier course. InstallCrashReporter() does the costly work up front: it makes the
 * folder, copies the executable's facts into s_Crash, loads the unwinder and sets up a separate
 * signal stack. CrashSignalHandler() then works from that state and its fixed buffers, and hands
 * the bytes to EncodeCrashReport(). UninstallCrashReporter() puts back the handlers and signal
 * stack that were saved at install.
 */
#include "Platform/CrashReporter/CrashReporter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include "Platform/CrashReporter/CrashReport.h"

namespace
{
// A signal's position here is also its slot in previous[]; install, the handler and uninstall rely
// on the two matching.
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
const int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
const size_t kCrashAltStackSize = 128 * 1024;

// Everything the handler needs is ready before any crash: no allocation,
// no locks, no lookups at crash time.
struct CrashReporterState
{
    bool installed;
    char folder[kCrashReportMaxPathSize];
    uint8_t buildId[kCrashReportMaxBuildIdSize];
    uint32_t buildIdSize;
    uint64_t loadAddress;
    uint64_t imageSize;
    char imagePath[kCrashReportMaxPathSize];
    uint32_t imagePathSize;
    struct sigaction previous[kCrashSignalCount];
    void* altStack;
    stack_t previousAltStack;
    uint64_t frames[kCrashReportMaxFrames];
    void* rawFrames[kCrashReportMaxFrames];
    uint8_t report[kCrashReportMaxSize];
    volatile sig_atomic_t writing;
};
// Static storage keeps the frame and report buffers off the signal stack, and starts installed as
// false.
CrashReporterState s_Crash;

int CrashImageCallback(struct dl_phdr_info* info, size_t, void* data)
{
    // The first object is the executable itself.
    ExecutableImageInfo& image = *static_cast<ExecutableImageInfo*>(data);
    // Start values that any loadable segment replaces; if there is none, low stays above high and
    // the address and size stay unset.
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD)
        {
            if (header.p_vaddr < low)
                low = header.p_vaddr;
            if (header.p_vaddr + header.p_memsz > high)
                high = header.p_vaddr + header.p_memsz;
        }
        else if (header.p_type == PT_NOTE && image.buildId.empty())
        {
            // Program headers hold link-time addresses; dlpi_addr is the offset the loader added
            // to them.
            const uint8_t* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
            const uint8_t* end = note + header.p_memsz;
            while (note + sizeof(ElfW(Nhdr)) <= end)
            {
                const ElfW(Nhdr)* entry = reinterpret_cast<const ElfW(Nhdr)*>(note);
                const uint8_t* name = note + sizeof(ElfW(Nhdr));
                // Name and description are each padded to 4 bytes, so a 5-byte name takes 8 and a
                // 20-byte build ID stays 20.
                const uint8_t* desc = name + ((entry->n_namesz + 3) & ~3u);
                const uint8_t* next = desc + ((entry->n_descsz + 3) & ~3u);
                if (next > end)
                    break;
                // The name's length of 4 counts the terminating zero of "GNU", and so does the
                // comparison.
                if (entry->n_type == NT_GNU_BUILD_ID && entry->n_namesz == 4 && memcmp(name, "GNU", 4) == 0)
                {
                    image.buildId.assign(reinterpret_cast<const char*>(desc), entry->n_descsz);
                    break;
                }
                note = next;
            }
        }
    }
    // Segments at 0x0 (0x1000 bytes) and 0x2000 (0x500 bytes) give an image size of 0x2500, the
    // gap between them included.
    if (low <= high)
    {
        image.loadAddress = info->dlpi_addr + low;
        image.imageSize = high - low;
    }
    // A non-zero result ends dl_iterate_phdr, so the shared libraries after the executable are not
    // visited.
    return 1;
}

ExecutableImageInfo ReadExecutableImageInfo()
{
    ExecutableImageInfo image;
    dl_iterate_phdr(&CrashImageCallback, &image);
    char path[kCrashReportMaxPathSize];
    // readlink writes no terminating zero, so the path is taken by its returned length. On failure
    // it stays empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0)
        image.path.assign(path, static_cast<size_t>(length));
    // An ID over the bound is dropped whole: the install step copies it into a fixed array, and
    // the encoder would refuse the report.
    if (image.buildId.size() > kCrashReportMaxBuildIdSize)
        image.buildId.clear();
    return image;
}

// Decimal digits of a non-negative value, async-signal-safe.
size_t CrashAppendDecimal(char* out, size_t at, size_t capacity, uint64_t value)
{
    // Digits come out lowest first and are copied back in reverse: 120 is gathered as 0, 2, 1. A
    // 64-bit value has at most 20 digits, and the do loop gives 0 its one digit.
    char digits[24];
    size_t count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && at + 1 < capacity)
        out[at++] = digits[--count];
    out[at] = '\0';
    return at;
}

// Appends at position at and returns the new end, so calls can be chained. Text that does not fit
// is cut, with the last byte kept for the terminator.
size_t CrashAppendText(char* out, size_t at, size_t capacity, const char* text)
{
    while (*text != '\0' && at + 1 < capacity)
        out[at++] = *text++;
    out[at] = '\0';
    return at;
}

void WriteCrashReport(int signal, siginfo_t* info, void* context)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);

    // The faulting instruction first, then what the unwinder finds above it.
    uint64_t pc = 0;
    if (context != nullptr)
        pc = static_cast<uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    const int raw = backtrace(s_Crash.rawFrames, static_cast<int>(kCrashReportMaxFrames));
    int start = 0;
    // Skips the handler's own frames: for handler, trampoline, pc, caller, start becomes 2 and two
    // frames are kept.
    while (start < raw && reinterpret_cast<uint64_t>(s_Crash.rawFrames[start]) != pc)
        ++start;
    uint32_t count = 0;
    // The unwinder did not report the faulting instruction, so it is put in front and the whole
    // raw list follows. The count test below then matters, as 1 + 128 frames would overrun the
    // array.
    if (start == raw)
    {
        start = 0;
        if (pc != 0)
            s_Crash.frames[count++] = pc;
    }
    for (int i = start; i < raw && count < kCrashReportMaxFrames; ++i)
        s_Crash.frames[count++] = reinterpret_cast<uint64_t>(s_Crash.rawFrames[i]);

    CrashReportFields fields;
    fields.time = now.tv_sec;
    fields.signal = signal;
    fields.faultAddress = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    fields.buildId = s_Crash.buildId;
    fields.buildIdSize = s_Crash.buildIdSize;
    fields.loadAddress = s_Crash.loadAddress;
    fields.imageSize = s_Crash.imageSize;
    fields.imagePath = s_Crash.imagePath;
    fields.imagePathSize = s_Crash.imagePathSize;
    fields.frames = s_Crash.frames;
    fields.frameCount = count;
    const size_t size = EncodeCrashReport(fields, s_Crash.report, sizeof(s_Crash.report));
    if (size == 0)
        return;

    // The extra 64 bytes hold the file name: "/crash-", up to 20 digits of time, a dash and the
    // process ID.
    char path[kCrashReportMaxPathSize + 64];
    size_t at = CrashAppendText(path, 0, sizeof(path), s_Crash.folder);
    at = CrashAppendText(path, at, sizeof(path), "/crash-");
    at = CrashAppendDecimal(path, at, sizeof(path), static_cast<uint64_t>(now.tv_sec));
    at = CrashAppendText(path, at, sizeof(path), "-");
    CrashAppendDecimal(path, at, sizeof(path), static_cast<uint64_t>(getpid()));
    // O_EXCL refuses an existing name, so a report is never written over another file. The mode
    // leaves it readable by its owner alone.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    size_t written = 0;
    while (written < size)
    {
        // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
        // from what was really written.
        const ssize_t n = write(fd, s_Crash.report + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // A report cut short (a full disk, a file-size limit) cannot be read
    // back, yet would be listed as a report for ever: it goes.
    if (close(fd) != 0 || written < size)
        unlink(path);
}

void CrashSignalHandler(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // A crash inside the handler (or on a second thread meanwhile) writes nothing more.
    if (s_Crash.writing == 0)
    {
        // Set before the work begins and not cleared by the handler, so a process writes one
        // report per install.
        s_Crash.writing = 1;
        WriteCrashReport(signal, info, context);
    }
    // Back to what was there before, then the signal again: a fault repeats
    // on return, a raised signal is delivered once this handler ends.
    for (int i = 0; i < kCrashSignalCount; ++i)
        if (kCrashSignals[i] == signal)
            sigaction(signal, &s_Crash.previous[i], nullptr);
    errno = savedErrno;
    // The signal is blocked while its handler runs, so this one stays pending and meets the
    // restored action afterwards.
    raise(signal);
}

bool MakeCrashFolder(const char* folder)
{
    char path[kCrashReportMaxPathSize];
    const size_t length = strlen(folder);
    if (length == 0 || length >= sizeof(path))
        return false;
    memcpy(path, folder, length + 1);
    // Makes each parent in turn by ending the string at every slash: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 skips a leading slash, which would give an empty path.
    for (size_t i = 1; i <= length; ++i)
    {
        if (path[i] != '/' && path[i] != '\0')
            continue;
        const char kept = path[i];
        path[i] = '\0';
        if (mkdir(path, 0700) != 0 && errno != EEXIST)
            return false;
        path[i] = kept;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked to
    // be a folder.
    struct stat info;
    return stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
}
}

const ExecutableImageInfo& GetExecutableImageInfo()
{
    // Read once on first use and kept; the handler uses the copies in s_Crash instead of calling
    // this.
    static const ExecutableImageInfo s_Image = ReadExecutableImageInfo();
    return s_Image;
}

std::string GetExecutableUUID()
{
    return CrashReportHex(GetExecutableImageInfo().buildId);
}

bool InstallCrashReporter(const char* folder)
{
    // The folder is made last, so a repeated install or an overlong name leaves the disk
    // untouched.
    if (s_Crash.installed || folder == nullptr || strlen(folder) >= sizeof(s_Crash.folder) ||
        !MakeCrashFolder(folder))
        return false;
    strcpy(s_Crash.folder, folder);
    const ExecutableImageInfo& image = GetExecutableImageInfo();
    memcpy(s_Crash.buildId, image.buildId.data(), image.buildId.size());
    s_Crash.buildIdSize = static_cast<uint32_t>(image.buildId.size());
    s_Crash.loadAddress = image.loadAddress;
    s_Crash.imageSize = image.imageSize;
    // A path that does not fit is stored as empty, not cut.
    s_Crash.imagePathSize = static_cast<uint32_t>(image.path.size() < sizeof(s_Crash.imagePath) ? image.path.size() : 0);
    memcpy(s_Crash.imagePath, image.path.data(), s_Crash.imagePathSize);
    s_Crash.writing = 0;

    // The unwinder loads its library on first use: do that now, not in a handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    // A stack overflow leaves no room for a handler on the normal stack, so it gets one of its
    // own.
    s_Crash.altStack = mmap(nullptr, kCrashAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (s_Crash.altStack == MAP_FAILED)
        return false;
    stack_t stack;
    stack.ss_sp = s_Crash.altStack;
    stack.ss_size = kCrashAltStackSize;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, &s_Crash.previousAltStack) != 0)
    {
        munmap(s_Crash.altStack, kCrashAltStackSize);
        return false;
    }

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = &CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Comes after all the state is filled in, since a signal may arrive as soon as its handler is
    // set.
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, &s_Crash.previous[i]);
    s_Crash.installed = true;
    return true;
}

void UninstallCrashReporter()
{
    if (!s_Crash.installed)
        return;
    // The handlers go before the stack they run on; unmapping first could leave a signal with no
    // memory to run in. sigaltstack acts on the calling thread, so this belongs on the thread that
    // installed.
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &s_Crash.previous[i], nullptr);
    sigaltstack(&s_Crash.previousAltStack, nullptr);
    munmap(s_Crash.altStack, kCrashAltStackSize);
    s_Crash.installed = false;
}

bool IsCrashReporterInstalled()
{
    return s_Crash.installed;
}
