/*
 * Runs the bytes through libcrypto's one-shot digest call, so there is no context to create or
 * free, and returns the result as text.
 */
#include "Runtime/Bundles/Cache/CachingDigest.h"
#include <openssl/evp.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

EngineString SHA1Hex(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes, length, digest, &size, EVP_sha1(), nullptr) != 1 || size != 20)
    {
        ErrorString("The SHA-1 digest could not be computed");
        return EngineString();
    }
    return BytesToHexText(digest, size);
}
