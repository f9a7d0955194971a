#pragma once
#include <cstdint>
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"

// What the sequential reader and writer share: a field goes through its
// traits in declaration order, then the stream aligns when the field asks.
// Stream is the transfer class deriving from this one; it provides Align().
template<class Stream>
class SequentialTransfer : public TransferBase
{
public:
    using TransferBase::TransferBase;

    template<class T>
    void Transfer(T& data, const char* = nullptr, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        Stream& stream = static_cast<Stream&>(*this);
        SerializeTraits<T>::Transfer(data, stream);
        if (metaFlags & kMetaFlagAlignBytes)
            stream.Align();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t metaFlags)
    {
        Transfer(data, name, metaFlags);
    }
};
