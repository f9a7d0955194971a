#include "Platform/NetKit/StringCompressor.h"

#include "Platform/NetKit/BitStream.h"

namespace RakNet
{
static unsigned Bound(unsigned maxBytes)
{
    return maxBytes == 0 || maxBytes > kMaxStringBytes ? kMaxStringBytes : maxBytes;
}

bool StringCompressor::EncodeString(const std::string& text, unsigned maxBytes, BitStream& out)
{
    if (text.size() >= Bound(maxBytes))
        return false;
    out.WriteU16(static_cast<uint16_t>(text.size()));
    out.WriteBytes(text.data(), text.size());
    return true;
}

bool StringCompressor::DecodeString(std::string& text, unsigned maxBytes, BitStream& in)
{
    const size_t start = in.GetReadOffset();
    uint16_t length = 0;
    if (!in.ReadU16(length))
        return false;
    if (length >= Bound(maxBytes) || in.GetNumberOfUnreadBits() < length * 8u)
    {
        in.ResetReadPointer();
        (void)in.IgnoreBits(static_cast<uint32_t>(start)); // back to where it was: those bits were read
        return false;
    }
    std::string result(length, '\0');
    (void)in.ReadBytes(&result[0], length); // the unread bits were checked above
    text.swap(result);
    return true;
}
} // namespace RakNet
