/*
 * Creates identifiers from the kernel's random source and turns them into hex text. CreateGUID
 * collects all 16 bytes before it sets the version and variant bits and copies them into the
 * words, so a failed read leaves the GUID all zero.
 */
#include "Runtime/Core/Utilities/Hashing/GUID.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

static bool ReadRandomBytes(uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        // May deliver fewer bytes than asked, or be interrupted by a signal, hence the loop.
        ssize_t got = getrandom(out + done, count - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done == count)
        return true;

    // Kernels without getrandom: the device gives the same bytes.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Starts over, so bytes from a partial first attempt are overwritten.
    done = 0;
    while (done < count)
    {
        ssize_t got = read(fd, out + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    return done == count;
}

GUID CreateGUID()
{
    uint8_t bytes[16];
    GUID guid;
    if (!ReadRandomBytes(bytes, sizeof(bytes)))
    {
        ErrorString("CreateGUID: no random bytes available");
        return guid;
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

EngineString GUIDToString(const GUID& guid)
{
    static const char kHex[] = "0123456789abcdef";
    uint8_t bytes[16];
    memcpy(bytes, guid.data, sizeof(bytes));
    EngineString text(32, '\0');
    for (int i = 0; i < 16; ++i)
    {
        // Byte 0x4F is written "f4", which puts the version digit 4 at text index 13.
        text[i * 2] = kHex[bytes[i] & 0xF];
        text[i * 2 + 1] = kHex[bytes[i] >> 4];
    }
    return text;
}
