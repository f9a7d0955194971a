#pragma once
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"

// A name many objects hold: one pointer to immutable text. Text equal to a
// built-in common string points into the common-string buffer and costs
// nothing; other text lives in a heap block shared by reference count:
//
//   [header: uint32, low 16 bits = count, high 16 bits = label][text][NUL]
//
// (length + 5 bytes). The held pointer is the text, 4 bytes past the header.
// A block shared by 65535 holders is full: a further copy takes its own
// block instead of wrapping the count and freeing a live name.
class SharedNameString
{
public:
    SharedNameString() : m_Text(nullptr) { SetEmpty(); }
    SharedNameString(const char* text, MemLabelIdentifier label) : m_Text(nullptr) { assign(text, label); }
    SharedNameString(const SharedNameString& other) : m_Text(nullptr) { assign(other); }
    ~SharedNameString() { Release(); }

    SharedNameString& operator=(const SharedNameString& other)
    {
        assign(other);
        return *this;
    }

    // A null text becomes the empty name.
    void assign(const char* text, MemLabelIdentifier label);
    void assign(const SharedNameString& other);
    void SetEmpty();
    // Drops this holder's share; the pointer is null afterwards.
    void Release();

    const char* c_str() const { return m_Text != nullptr ? m_Text : ""; }
    bool empty() const { return c_str()[0] == '\0'; }
    bool IsCommonString() const;

    // The block header of a non-common text (count and label), 0 otherwise.
    uint32_t GetHeaderForTesting() const;

    static constexpr uint32_t kMaxReferenceCount = 0xFFFF;

private:
    void AssignHeapCopy(const char* text, MemLabelIdentifier label);

    const char* m_Text; // common string, heap text, or null after Release
};
