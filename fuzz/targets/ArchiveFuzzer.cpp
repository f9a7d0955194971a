// Fuzz target "archive": the archive reader on a container file (every form:
// "OrvixArchive" format 5 and the old "OrvixRaw" / "OrvixWeb" forms), with
// node enumeration, reads through the reader cut into pieces, and reads of
// the nodes as files once the archive is mounted in the bundle file system.
//
// Input: a mode byte, four bytes seeding the piece sizes, then the file.
// Mode bits 0-4 give the enumeration flags; bit 7 installs a small codec
// for compression type 2 (run-length pairs: count, byte), so that blocks
// decoded whole and decoded in steps go through the block cache.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/Containers/Decompressor.h"
#include "Runtime/FileSystems/File.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kArchiveFuzzPath[] = "mem:/fuzz-archive";
const char kArchiveFuzzMount[] = "fuzzarchive/";
const uint64_t kArchiveFuzzReadLimit = 256 * 1024; // bytes read per node at most
const size_t kArchiveFuzzNodeLimit = 32;
enum { kArchiveFuzzRunLength = 2 };

// Pairs of (count, byte); a step may end inside a run, so the state keeps
// what is left of it.
class RunLengthDecompressor : public Decompressor
{
public:
    struct Run
    {
        uint32_t left = 0;
        uint8_t value = 0;
    };

    bool DecodeWhole(const uint8_t* source, size_t& sourceLength, uint8_t* destination,
                     size_t& destinationLength) override
    {
        Run run;
        return Decode(run, source, sourceLength, destination, destinationLength);
    }
    bool CreateState(void*& state) override
    {
        state = new Run();
        return true;
    }
    void DestroyState(void* state) override { delete static_cast<Run*>(state); }
    bool DecodeStep(void* state, const uint8_t* input, size_t& inputLength, uint8_t* destination,
                    size_t& destinationLength, bool) override
    {
        return Decode(*static_cast<Run*>(state), input, inputLength, destination, destinationLength);
    }

private:
    static bool Decode(Run& run, const uint8_t* source, size_t& sourceLength, uint8_t* destination,
                       size_t& destinationLength)
    {
        size_t used = 0;
        size_t produced = 0;
        for (;;)
        {
            while (run.left != 0 && produced < destinationLength)
            {
                destination[produced++] = run.value;
                --run.left;
            }
            if (produced == destinationLength || used + 1 >= sourceLength)
                break;
            run.left = source[used];
            run.value = source[used + 1];
            used += 2;
            if (run.left == 0)
                return false; // an empty run is never written
        }
        sourceLength = used;
        destinationLength = produced;
        return true;
    }
};

Decompressor* RunLengthFactory(uint32_t type, int)
{
    return type == kArchiveFuzzRunLength ? new RunLengthDecompressor() : nullptr;
}

// Reads [offset, offset + count) in pieces; a read never claims more than it was asked for.
void ReadInPieces(ArchiveReader& reader, uint64_t offset, uint64_t count, FuzzPieceSizes& pieces,
                  std::vector<uint8_t>& buffer)
{
    buffer.resize(size_t(count));
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t piece = std::min<uint64_t>(pieces.Next(64 * 1024), count - done);
        uint64_t read = 0;
        const bool ok = reader.Read(offset + done, piece, buffer.data() + done, read);
        if (read > piece)
            abort();
        if (!ok || read == 0)
            break;
        done += read;
    }
}

void ReadMountedNodes(ArchiveReader& reader, FuzzPieceSizes& pieces, std::vector<uint8_t>& buffer)
{
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    if (fileSystem == nullptr)
        return;
    reader.SetMountName(kArchiveFuzzMount);
    if (!fileSystem->MountArchive(&reader))
        return;
    const std::vector<ArchiveNode>& nodes = reader.GetNodes();
    for (size_t i = 0; i < nodes.size() && i < kArchiveFuzzNodeLimit; ++i)
    {
        const EngineString path = EngineString("archive:/") + kArchiveFuzzMount + nodes[i].name;
        File file;
        if (!file.Open(path.c_str(), kFileReadPermission))
            continue;
        const uint64_t count = std::min<uint64_t>(nodes[i].size, kArchiveFuzzReadLimit);
        buffer.resize(size_t(count));
        uint64_t done = 0;
        while (done < count)
        {
            const uint64_t piece = std::min<uint64_t>(pieces.Next(64 * 1024), count - done);
            const uint64_t read = file.ReadAt(done, buffer.data() + done, piece);
            if (read > piece)
                abort();
            if (read == 0)
                break;
            done += read;
        }
        // A read-only file; the target looks for crashes, not refusals.
        (void)file.Close();
    }
    fileSystem->UnmountArchive(&reader);
}
}

void InitializeArchiveFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunArchiveFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 5 || size > (1u << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    FuzzPieceSizes pieces(input.TakeU32());
    const bool withCodec = (mode & 0x80) != 0;
    if (withCodec)
        GetDecompressorFactoryHook().Install(&RunLengthFactory);
    MountFuzzMemoryFileSystem();
    if (!WriteWholeFile(input.Rest(), input.RestSize(), kArchiveFuzzPath))
        abort();

    ArchiveReader* reader = new ArchiveReader();
    if (reader->Open(kArchiveFuzzPath))
    {
        const uint32_t flags = mode & 0x1F;
        dynamic_array<FileEntryInfo> listing(kMemTempAlloc);
        // Any answer will do for arbitrary input; only a crash or a leak counts.
        (void)reader->EnumerateNodes("", &listing, flags);
        const std::vector<ArchiveNode>& nodes = reader->GetNodes();
        if (!nodes.empty())
        {
            listing.clear();
            (void)reader->EnumerateNodes(nodes[0].name.c_str(), &listing, flags);
        }
        std::vector<uint8_t> buffer;
        for (size_t i = 0; i < nodes.size() && i < kArchiveFuzzNodeLimit; ++i)
            ReadInPieces(*reader, nodes[i].offset, std::min<uint64_t>(nodes[i].size, kArchiveFuzzReadLimit), pieces,
                         buffer);
        // The ends of the data: the last byte, and past it.
        const uint64_t total = reader->GetTotalUncompressedSize();
        uint8_t byte = 0;
        uint64_t read = 0;
        if (total != 0)
            // Any answer will do for arbitrary input; only a crash or a leak counts.
            (void)reader->Read(total - 1, 1, &byte, read);
        (void)reader->Read(total, 1, &byte, read);
        ReadMountedNodes(*reader, pieces, buffer);
    }
    delete reader;
    if (withCodec)
        GetDecompressorFactoryHook().Uninstall(&RunLengthFactory);
    // AbortOnLeftMemoryFiles below catches whatever stays.
    (void)DeletePath(kArchiveFuzzPath);
    AbortOnLeftMemoryFiles("archive");
}
