/*
 * Converts 128-bit hashes from and to raw bytes and hex text, and orders them, through the byte
 * view, so the order does not depend on the host's word layout.
 */
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include <cstring>

bool Hash128::operator<(const Hash128& o) const
{
    return memcmp(hashData.u8, o.hashData.u8, sizeof(hashData.u8)) < 0;
}

Hash128 BytesToHash128(const void* bytes, size_t length)
{
    Hash128 hash;
    memcpy(hash.hashData.u8, bytes, length < 16 ? length : 16);
    return hash;
}

EngineString Hash128ToString(const Hash128& hash)
{
    return BytesToHexText(hash.hashData.u8, 16);
}

Hash128 StringToHash128(std::string_view text)
{
    Hash128 hash;
    // An odd last digit is dropped: 5 characters give 2 bytes.
    HexTextToBytes(text, text.size() / 2 < 16 ? text.size() / 2 : 16, hash.hashData.u8);
    return hash;
}
