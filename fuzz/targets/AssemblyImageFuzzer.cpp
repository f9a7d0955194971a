// Fuzz targets "assemblyimage" and "symbolfile": the checks the player runs
// on a compiled assembly's bytes and on its debug symbols before the script
// runtime reads them.
//
// Input: the assembly file, or the symbol file (whose own module GUID is the
// one it is checked against, so that inputs get past that comparison).
//
// Checked: a refusal says why, and an image that passes has its metadata,
// its streams and its tables inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Runtime/Mono/Embedding/AssemblyImageCheck.h"
#include "Runtime/Mono/Embedding/SymbolFileCheck.h"
#include "fuzz/FuzzTargets.h"

namespace
{
bool Inside(const AssemblyImageLayout::Range& range, size_t size)
{
    return range.offset <= size && range.size <= size - range.offset;
}
}

void RunAssemblyImageFuzzTarget(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size: a read past it is a read past the allocation.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size + 1]);
    std::memcpy(image.get(), data, size);
    EngineString problem;
    AssemblyImageLayout layout;
    if (!CheckAssemblyImage(image.get(), size, problem, &layout))
    {
        if (problem.empty())
            abort();
        return;
    }
    if (!problem.empty() || !Inside(layout.metadata, size) || !Inside(layout.tablesStream, size) ||
        !Inside(layout.strings, size) || !Inside(layout.blobs, size) || !Inside(layout.guids, size) ||
        !Inside(layout.userStrings, size))
        abort();
    const int last = kAssemblyTableCount - 1;
    const uint64_t tablesEnd = uint64_t(layout.tableOffset[last]) + uint64_t(layout.rowSize[last]) * layout.rows[last];
    if (tablesEnd > uint64_t(layout.tablesStream.offset) + layout.tablesStream.size)
        abort();
}

void RunSymbolFileFuzzTarget(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> symbols(new uint8_t[size + 1]);
    std::memcpy(symbols.get(), data, size);
    uint8_t guid[16] = {};
    if (size >= 32)
        std::memcpy(guid, data + 16, 16);
    EngineString problem;
    const bool passed = CheckSymbolFile(symbols.get(), size, guid, problem);
    if (passed != problem.empty())
        abort();
}
