/*
 * Manages the pointer behind a shared name: it refers either to the common-string buffer, which
 * needs no counting, or to a heap block with a reference count. Assigning text looks for a common
 * string first and allocates only when there is none. Assigning another name shares its block by
 * raising the count atomically, and Release frees the block when the last share goes.
 */
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"

#include <atomic>
#include <cstring>
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"

namespace
{
const size_t kHeaderSize = 4;

std::atomic<uint32_t>* HeaderOf(const char* text)
{
    // The header is written once at allocation and changed only atomically.
    static_assert(sizeof(std::atomic<uint32_t>) == kHeaderSize, "the block header is 4 bytes");
    return reinterpret_cast<std::atomic<uint32_t>*>(const_cast<char*>(text) - kHeaderSize);
}

bool IsHeapText(const char* text)
{
    // Only heap text has a header. The four bytes before a common string belong to the buffer or
    // lie outside it, so this test must come before HeaderOf.
    return text != nullptr && !IsCommonStringPointer(text);
}
}

bool SharedNameString::IsCommonString() const
{
    return m_Text != nullptr && IsCommonStringPointer(m_Text);
}

void SharedNameString::AssignHeapCopy(const char* text, MemLabelIdentifier label)
{
    size_t length = strlen(text);
    char* block = static_cast<char*>(ORVIX_MALLOC(label, length + kHeaderSize + 1));
    // Label 5, for example, gives 0x00050001: label 5 with one holder.
    uint32_t header = (static_cast<uint32_t>(label) << 16) | 1u;
    new (block) std::atomic<uint32_t>(header);
    memcpy(block + kHeaderSize, text, length + 1);
    m_Text = block + kHeaderSize;
}

void SharedNameString::assign(const char* text, MemLabelIdentifier label)
{
    Release();
    if (text == nullptr)
    {
        SetEmpty();
        return;
    }
    if (const char* common = FindCommonString(text))
    {
        m_Text = common;
        return;
    }
    AssignHeapCopy(text, label);
}

void SharedNameString::assign(const SharedNameString& other)
{
    // With the same pointer this holder already has its share, so the count must stay as it is.
    if (&other == this || other.m_Text == m_Text)
        return;
    Release();
    if (!IsHeapText(other.m_Text))
    {
        m_Text = other.m_Text;
        return;
    }
    std::atomic<uint32_t>* header = HeaderOf(other.m_Text);
    uint32_t current = header->load();
    for (;;)
    {
        if ((current & kMaxReferenceCount) == kMaxReferenceCount)
        {
            // A full count would wrap to 0: this holder gets its own copy.
            AssignHeapCopy(other.m_Text, static_cast<MemLabelIdentifier>(current >> 16));
            return;
        }
        // A failed exchange reloads `current`, so the check for a full count runs again on the
        // fresh value.
        if (header->compare_exchange_weak(current, current + 1))
            break;
    }
    m_Text = other.m_Text;
}

void SharedNameString::SetEmpty()
{
    Release();
    m_Text = CommonString(Empty);
}

void SharedNameString::Release()
{
    if (IsHeapText(m_Text))
    {
        std::atomic<uint32_t>* header = HeaderOf(m_Text);
        // The count is at least 1 while a holder exists, so the subtraction never borrows from the
        // label: 0x00050001 becomes 0x00050000, and the block is freed under label 5.
        uint32_t after = header->fetch_sub(1) - 1;
        if ((after & kMaxReferenceCount) == 0)
            ORVIX_FREE(static_cast<int>(after >> 16), const_cast<char*>(m_Text) - kHeaderSize);
    }
    m_Text = nullptr;
}

uint32_t SharedNameString::GetHeaderForTesting() const
{
    return IsHeapText(m_Text) ? HeaderOf(m_Text)->load() : 0u;
}
