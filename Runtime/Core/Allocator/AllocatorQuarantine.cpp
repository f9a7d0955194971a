/*
 * Detects writes to freed memory by filling blocks with a known byte and looking for a change
 * later. Hold puts system blocks into a ring under m_Lock and evicts the oldest through Check when
 * the ring or the byte budget is full; CheckAll and ReleaseAll walk the same ring. MarkKeptBlock
 * and CheckKeptBlock do the same for blocks an allocator keeps, without the ring or the lock, and
 * store the frames of the free inside the block itself. Both ways report through ReportChange.
 */
#include "Runtime/Core/Allocator/AllocatorQuarantine.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kLinkBytes = 8;
const size_t kMaxFreeFrames = 3;

// At most half of what follows the link word, so small blocks keep fill to check.
size_t FrameSlots(size_t capacity)
{
    // With 8-byte pointers, a capacity of 16 gives no slot, 32 gives one, 48 gives two and 64 or
    // more gives three.
    const size_t slots = capacity > kLinkBytes ? (capacity - kLinkBytes) / (2 * sizeof(void*)) : 0;
    return slots < kMaxFreeFrames ? slots : kMaxFreeFrames;
}

// One line: what changed at `offset` of the block, the 32 bytes round it, and
// the frames of its free (module and offset, for addr2line) when known.
void ReportChange(const char* what, const void* block, size_t size, size_t offset, void* const* frames, size_t frameCount)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    char line[1024];
    size_t length = 0;
    // snprintf returns the length it wanted, which can exceed the room left. Clamping to
    // sizeof(line) - 2 keeps later writes inside the buffer and leaves a place for the newline.
    auto append = [&](int written) {
        if (written > 0)
            length = length + static_cast<size_t>(written) < sizeof(line) - 1 ? length + static_cast<size_t>(written)
                                                                               : sizeof(line) - 2;
    };
    append(snprintf(line, sizeof(line), "Allocator quarantine: %s %p (%zu bytes) changed after it was freed, at offset %zu:",
                    what, block, size, offset));
    // Rounds down to a 16-byte row, so a change at offset 37 shows bytes 32 to 63, cut short at
    // the end of the block.
    const size_t from = offset & ~size_t(15);
    for (size_t i = from; i < from + 32 && i < size; ++i)
        append(snprintf(line + length, sizeof(line) - length, " %02x", bytes[i]));
    if (frameCount != 0)
        append(snprintf(line + length, sizeof(line) - length, "; freed from"));
    for (size_t k = 0; k < frameCount; ++k)
    {
        Dl_info info;
        // An offset from the module's load base stays meaningful when the module is loaded
        // elsewhere in another run. Frames without a known module are printed as raw addresses.
        if (frames[k] != nullptr && dladdr(frames[k], &info) != 0 && info.dli_fname != nullptr)
            append(snprintf(line + length, sizeof(line) - length, " %s+0x%zx", info.dli_fname,
                            static_cast<size_t>(static_cast<char*>(frames[k]) - static_cast<char*>(info.dli_fbase))));
        else
            append(snprintf(line + length, sizeof(line) - length, " %p", frames[k]));
    }
    line[length++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
}

// Returns size when every byte from `from` on still holds the fill, so callers compare the result
// with size to mean intact.
size_t FirstChange(const unsigned char* bytes, size_t from, size_t size)
{
    for (size_t i = from; i < size; ++i)
        if (bytes[i] != AllocatorQuarantine::kFill)
            return i;
    return size;
}
}

bool AllocatorQuarantine::Check(const Entry& entry)
{
    const size_t changed = FirstChange(entry.block, 0, entry.size);
    if (changed == entry.size)
        return true;
    // Atomic because GetDamagedCount reads the counter without taking m_Lock.
    __atomic_add_fetch(&m_Damaged, 1, __ATOMIC_RELAXED);
    ReportChange("block", entry.block, entry.size, changed, nullptr, 0);
    return false;
}

void AllocatorQuarantine::Hold(void* p)
{
    if (p == nullptr)
        return;
    const Entry entry = {static_cast<unsigned char*>(p), malloc_usable_size(p)};
    // Filled before the lock is taken: the block is not in the ring yet, so the lock is not held
    // during the memset.
    memset(entry.block, kFill, entry.size);
    pthread_mutex_lock(&m_Lock);
    // The m_Count > 0 test ends the eviction once the ring is empty, so a block larger than
    // m_MaxBytes is still held, alone.
    while (m_Count == m_Capacity || (m_Count > 0 && m_HeldBytes + entry.size > m_MaxBytes))
    {
        const Entry oldest = m_Entries[m_Head];
        m_Head = (m_Head + 1) % m_Capacity;
        --m_Count;
        m_HeldBytes -= oldest.size;
        Check(oldest);
        free(oldest.block);
    }
    if (m_Capacity == 0)
    {
        pthread_mutex_unlock(&m_Lock);
        free(p);
        return;
    }
    // The slot after the newest entry, wrapping round: with capacity 4, head 3 and two entries
    // held, the new one goes to index 1.
    m_Entries[(m_Head + m_Count) % m_Capacity] = entry;
    ++m_Count;
    m_HeldBytes += entry.size;
    pthread_mutex_unlock(&m_Lock);
}

void AllocatorQuarantine::CheckAll()
{
    pthread_mutex_lock(&m_Lock);
    for (size_t k = 0; k < m_Count; ++k)
        Check(m_Entries[(m_Head + k) % m_Capacity]);
    pthread_mutex_unlock(&m_Lock);
}

void AllocatorQuarantine::ReleaseAll()
{
    pthread_mutex_lock(&m_Lock);
    for (; m_Count > 0; --m_Count)
    {
        const Entry oldest = m_Entries[m_Head];
        m_Head = (m_Head + 1) % m_Capacity;
        Check(oldest);
        free(oldest.block);
    }
    m_HeldBytes = 0;
    pthread_mutex_unlock(&m_Lock);
}

void AllocatorQuarantine::MarkKeptBlock(void* user, size_t capacity)
{
    if (capacity <= kLinkBytes)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(user);
    // Leaves the link word alone and must come before the frames are stored, since it covers their
    // place too.
    memset(bytes + kLinkBytes, kFill, capacity - kLinkBytes);
    // Frame 0 is this function, frame 1 the allocator's free path.
    void* frames[kMaxFreeFrames + 2];
    const int count = backtrace(frames, static_cast<int>(kMaxFreeFrames + 2));
    const size_t slots = FrameSlots(capacity);
    for (size_t k = 0; k < slots; ++k)
    {
        // Slots beyond the end of a short backtrace get null: with count 4, slots 0 and 1 take
        // frames 2 and 3, and slot 2 is null.
        void* frame = static_cast<int>(k) + 2 < count ? frames[k + 2] : nullptr;
        memcpy(bytes + kLinkBytes + k * sizeof(void*), &frame, sizeof(frame));
    }
}

bool AllocatorQuarantine::CheckKeptBlock(const void* user, size_t capacity)
{
    if (capacity <= kLinkBytes)
        return true;
    const unsigned char* bytes = static_cast<const unsigned char*>(user);
    const size_t slots = FrameSlots(capacity);
    // Starts behind the stored frames, which replaced the fill there and would otherwise be taken
    // for a change. FrameSlots gives the same count as in MarkKeptBlock only if both calls get the
    // same capacity.
    const size_t changed = FirstChange(bytes, kLinkBytes + slots * sizeof(void*), capacity);
    if (changed == capacity)
        return true;
    void* frames[kMaxFreeFrames];
    for (size_t k = 0; k < slots; ++k)
        memcpy(&frames[k], bytes + kLinkBytes + k * sizeof(void*), sizeof(void*));
    ReportChange("kept block", user, capacity, changed, frames, slots);
    return false;
}
