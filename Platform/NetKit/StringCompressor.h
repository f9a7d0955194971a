#pragma once
// The kit's string form: u16 byte length, then the UTF-8 bytes. Strings of
// kMaxStringBytes or more are refused on both ends.
#include <string>

namespace RakNet
{
class BitStream;

const unsigned kMaxStringBytes = 4096;

class StringCompressor
{
public:
    // False (nothing written) when the string is too long for maxBytes.
    [[nodiscard]] static bool EncodeString(const std::string& text, unsigned maxBytes, BitStream& out);
    // False (read position unchanged) when truncated or over maxBytes.
    [[nodiscard]] static bool DecodeString(std::string& text, unsigned maxBytes, BitStream& in);
};
} // namespace RakNet
