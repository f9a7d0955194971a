// Fuzz target "webstream": streamed containers ("OrvixWeb", LZMA-coded, and
// "OrvixRaw", stored) arriving in pieces of random sizes.
//
// Input: a mode byte, four bytes seeding the piece sizes, with mode bit 1
// four bytes of expected CRC (big-endian), then the whole container.
// Usually, on this thread, the header parser sees the bytes grow piece by
// piece, then the file stream the header asks for (through the LZMA decoder
// for "OrvixWeb") is fed the data section in pieces. With mode bits 0 and 7
// both set the web stream itself is fed the pieces and decodes on its own
// thread. A given CRC is checked either way. The LZMA dictionary is bounded
// (BoundStreamedContainerDictionary). Every file written is read back, and none may be left in memory once
// the stream is gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Containers/CompressedFileStream.h"
#include "Runtime/Containers/UncompressedFileStream.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "fuzz/FuzzTargets.h"

namespace
{
void ReadBackFiles(const std::vector<StreamFileEntry>& directory)
{
    for (const StreamFileEntry& entry : directory)
    {
        if (entry.path.empty())
            continue;
        EngineString bytes;
        if (ReadWholeFileToString(bytes, entry.path.c_str()) && bytes.size() != size_t(entry.end - entry.start))
            abort(); // a finished file holds exactly its directory range
    }
}

void FeedFileStream(const uint8_t* container, size_t size, FuzzPieceSizes& pieces, uint32_t expectedCRC)
{
    WebStreamHeader header;
    WebStreamHeaderResult result = kWebStreamHeaderNeedsMoreData;
    size_t available = 0;
    while (result == kWebStreamHeaderNeedsMoreData && available < size)
    {
        available += std::min(pieces.Next(256), size - available);
        result = ParseWebStreamHeader(container, container + available, header);
    }
    if (result != kWebStreamHeaderParsed)
        return;
    if (header.headerSize > size)
        abort(); // parsed means the header lies within the bytes seen

    FileStream* stream;
    if (header.compressed)
        stream = new CompressedFileStreamMemory();
    else
    {
        UncompressedFileStream* plain = new UncompressedFileStream();
        if (header.formatVersion >= 2)
            plain->SetExpectedSize(header.completeFileSize - header.headerSize);
        stream = plain;
    }
    stream->SetExpectedCRC(expectedCRC);
    const uint8_t* data = container + header.headerSize;
    const size_t length = size - header.headerSize;
    size_t at = 0;
    while (at < length)
    {
        size_t piece = std::min(pieces.Next(length - at), length - at);
        // The first piece of an LZMA stream holds its whole header, as the
        // web stream's first chunk does.
        if (at == 0 && header.compressed)
            piece = std::min(std::max(piece, size_t(kLzmaAloneHeaderSize)), length);
        stream->Feed(data + at, piece);
        at += piece;
    }
    if (stream->GetProcessedSize() == stream->GetExpectedSize())
        stream->Finish();
    else
        stream->Cancel();
    std::vector<StreamFileEntry> directory;
    stream->GetDirectory(directory);
    if (!stream->HasError())
        ReadBackFiles(directory);
    delete stream;
}

void FeedWebStream(const uint8_t* container, size_t size, FuzzPieceSizes& pieces, uint32_t expectedCRC)
{
    WebStream* stream = new WebStream(nullptr, nullptr, expectedCRC);
    stream->Retain();
    size_t at = 0;
    while (at < size)
    {
        const size_t piece = std::min(pieces.Next(size - at), size - at);
        stream->Feed(container + at, piece, at + piece == size ? kWebStreamDownloadComplete : kWebStreamMoreData);
        at += piece;
    }
    if (size == 0)
        stream->Feed(container, 0, kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();
    std::vector<StreamFileEntry> directory;
    if (!stream->HasError() && stream->GetDirectory(directory))
        ReadBackFiles(directory);
    stream->Release();
}
}

void InitializeWebStreamFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunWebStreamFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 5 || size > (1u << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    FuzzPieceSizes pieces(input.TakeU32());
    const uint32_t crc = (mode & 2) != 0 ? input.TakeU32() : 0;
    const std::vector<uint8_t> container = BoundStreamedContainerDictionary(input.Rest(), input.RestSize());
    if ((mode & 0x81) != 0x81)
        FeedFileStream(container.data(), container.size(), pieces, crc);
    else
        FeedWebStream(container.data(), container.size(), pieces, crc);
    AbortOnLeftMemoryFiles("webstream");
}
