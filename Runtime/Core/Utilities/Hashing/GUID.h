#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// A globally unique identifier: 16 bytes, which serialized files store as
// four 32-bit words. All zero means "no GUID".
struct GUID
{
    uint32_t data[4];

    GUID() : data{0, 0, 0, 0} {}
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& o) const { return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3]; }
    bool operator!=(const GUID& o) const { return !(*this == o); }
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

// A random (version 4) GUID from the system's random source. Reports an error
// and returns the all-zero GUID when no random bytes could be read.
GUID CreateGUID();

// 32 lower-case hex characters; each byte in memory order is written low
// nibble first, then high nibble.
EngineString GUIDToString(const GUID& guid);
