// Fuzz target "programbinary": the graphics device's program-binary cache
// file reader (the header checks before a cached binary is handed to the
// driver), on files in a folder of its own.
//
// Input: a mode byte, 16 bytes of a key, then the file. The file is named
// after the key (mode bit 0 clear) or after the key its header stores (bit 0
// set), so inputs can pass the name check. With mode bit 1 the header's
// checksum is set to the binary's CRC-32 before the file is written, so
// inputs can pass the checksum check.
//
// Checked: a file the reader accepts holds exactly its header and the binary,
// the binary's checksum matches, the file is named after its stored key, and
// the writer makes the same bytes again from what was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kProgramBinaryHeaderSize = 32;
const size_t kProgramBinaryChecksumOffset = 12;
const size_t kProgramBinaryKeyOffset = 16;

const std::string& ProgramBinaryFuzzFolder()
{
    return GetFuzzTempFolder("programbinary");
}

Hash128 KeyFromBytes(const uint8_t* bytes)
{
    Hash128 key;
    memcpy(&key.hashData, bytes, sizeof(key.hashData));
    return key;
}

EngineString CacheFileNamed(const Hash128& key)
{
    return EngineString(ProgramBinaryFuzzFolder().c_str()) + "/" + Hash128ToString(key) + ".bin";
}

bool WriteFuzzFile(const EngineString& path, const uint8_t* data, size_t size)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool ok = size == 0 || fwrite(data, 1, size, out) == size;
    return fclose(out) == 0 && ok;
}

void CheckAcceptedFile(const EngineString& path, const dynamic_array<uint8_t>& file, const ProgramBinaryCacheEntry& entry)
{
    if (file.size() < kProgramBinaryHeaderSize || entry.binary != file.data() + kProgramBinaryHeaderSize ||
        entry.binaryLength != file.size() - kProgramBinaryHeaderSize)
        abort();
    uint32_t checksum = 0;
    memcpy(&checksum, file.data() + kProgramBinaryChecksumOffset, sizeof(checksum));
    if (checksum != ComputeCRC32(entry.binary, entry.binaryLength))
        abort();
    if (path != CacheFileNamed(KeyFromBytes(file.data() + kProgramBinaryKeyOffset)))
        abort();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    BuildProgramBinaryCacheFile(path, entry.binaryFormat, entry.binary, entry.binaryLength, again);
    if (again.size() != file.size() || memcmp(again.data(), file.data(), file.size()) != 0)
        abort();
}
}

void InitializeProgramBinaryFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
    static_cast<void>(ProgramBinaryFuzzFolder());
}

void RunProgramBinaryFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 1 + sizeof(Hash128::hashData) || size > (1u << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    const Hash128 inputKey = KeyFromBytes(input.Rest());
    const uint8_t* fileBytes = input.Rest() + sizeof(Hash128::hashData);
    const size_t fileSize = input.RestSize() - sizeof(Hash128::hashData);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    written.assign(fileBytes, fileBytes + fileSize);
    if ((mode & 2) != 0 && fileSize >= kProgramBinaryHeaderSize)
    {
        const uint32_t checksum = ComputeCRC32(written.data() + kProgramBinaryHeaderSize, fileSize - kProgramBinaryHeaderSize);
        memcpy(written.data() + kProgramBinaryChecksumOffset, &checksum, sizeof(checksum));
    }
    const bool namedAfterHeader = (mode & 1) != 0 && fileSize >= kProgramBinaryHeaderSize;
    const EngineString path =
        CacheFileNamed(namedAfterHeader ? KeyFromBytes(written.data() + kProgramBinaryKeyOffset) : inputKey);
    if (!WriteFuzzFile(path, written.data(), written.size()))
        abort();

    dynamic_array<uint8_t> file(kMemTempAlloc);
    ProgramBinaryCacheEntry entry;
    if (ReadProgramBinaryCacheFile(path, file, entry))
        CheckAcceptedFile(path, file, entry);
    remove(path.c_str());
}

void MakeProgramBinaryFuzzSeeds(FuzzSeeds& seeds)
{
    const char* keys[] = {"0123456789abcdef0123456789abcdef", "ffeeddccbbaa99887766554433221100"};
    const size_t lengths[] = {0, 1, 64, 4096};
    uint8_t mode = 0;
    for (const char* keyText : keys)
    {
        const Hash128 key = StringToHash128(keyText);
        for (size_t length : lengths)
        {
            dynamic_array<uint8_t> binary(kMemTempAlloc);
            for (size_t i = 0; i < length; ++i)
                binary.push_back(uint8_t(i * 7 + length));
            dynamic_array<uint8_t> file(kMemTempAlloc);
            BuildProgramBinaryCacheFile(Hash128ToString(key) + ".bin", 0x8740u + uint32_t(length), binary.data(), length, file);
            std::string input(1, char(mode));
            input.append(reinterpret_cast<const char*>(&key.hashData), sizeof(key.hashData));
            input.append(reinterpret_cast<const char*>(file.data()), file.size());
            seeds.Add(input);
            mode = uint8_t((mode + 1) & 3);
        }
    }
}
