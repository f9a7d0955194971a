// The LZMA SDK's encoder (Debian's lzma-dev ships it as source), compiled
// into this suite only to make the compressed fixtures.
#include <cstdlib>
#include "Tests/Containers/Streams/StreamTestSupport.h"

#define _7ZIP_ST
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
#pragma GCC diagnostic pop

namespace
{
void* TestAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : malloc(size);
}
void TestFree(void*, void* address)
{
    free(address);
}
ISzAlloc s_TestAllocator = {TestAlloc, TestFree};
} // namespace

std::string LzmaAloneEncode(const std::string& plain, uint32_t dictionarySize, LzmaSizeField sizeField)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dictionarySize;
    props.level = 5;
    props.writeEndMark = sizeField == kLzmaSizeUnknown ? 1 : 0;

    SizeT destinationLength = plain.size() + plain.size() / 2 + 1024;
    std::string coded(destinationLength, '\0');
    Byte properties[LZMA_PROPS_SIZE];
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    const SRes result = LzmaEncode(reinterpret_cast<Byte*>(&coded[0]), &destinationLength,
                                   reinterpret_cast<const Byte*>(plain.data()), plain.size(), &props, properties,
                                   &propertiesSize, props.writeEndMark, nullptr, &s_TestAllocator, &s_TestAllocator);
    if (result != SZ_OK || propertiesSize != LZMA_PROPS_SIZE)
    {
        ADD_FAILURE() << "the LZMA encoder failed with " << result;
        return std::string();
    }
    coded.resize(destinationLength);

    std::string stream(reinterpret_cast<const char*>(properties), LZMA_PROPS_SIZE);
    const uint64_t size = sizeField == kLzmaSizeUnknown ? UINT64_MAX : uint64_t(plain.size());
    for (int i = 0; i < 8; ++i)
        stream += static_cast<char>(size >> (8 * i));
    return stream + coded;
}
