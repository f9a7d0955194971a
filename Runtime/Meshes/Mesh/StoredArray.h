#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

// A vector whose "Array" node (and so its elements) takes the given flags and,
// when asked, the alignment mark: the padding follows the array inside the
// vector instead of the field.
template<class Vector>
struct StoredArray
{
    Vector& data;
    uint32_t arrayFlags;
    bool alignArray;
};

template<class Vector>
struct SerializeTraits<StoredArray<Vector> >
{
    static const char* GetTypeString() { return CommonString(vector); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<Vector>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(StoredArray<Vector>& stored, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(stored.data, stored.arrayFlags);
        if (stored.alignArray)
            transfer.Align();
    }
};
