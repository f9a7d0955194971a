#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The SHA-1 digest (FIPS 180) of the bytes as 40 lower-case hexadecimal
// characters, digest bytes in order (libcrypto's). The download cache names
// its entry folders with it. Empty, reported, when libcrypto cannot digest.
EngineString SHA1Hex(const void* bytes, size_t length);
