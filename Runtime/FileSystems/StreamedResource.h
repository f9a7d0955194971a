#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// A byte range inside a resource file that is read apart from the object
// that names it (audio clips keep their sound data this way). Serialized as
// m_Source ("string", then aligned), m_Offset and m_Size ("UInt64" each).
struct StreamedResource
{
    EngineString m_Source; // path of the resource file
    uint64_t m_Offset = 0; // position of the range in that file
    uint64_t m_Size = 0;   // length of the range in bytes

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};
