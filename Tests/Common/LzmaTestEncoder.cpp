// The LZMA SDK's encoder (Debian's lzma-dev ships it as source, compiled
// into the test support library) makes the suites' compressed fixtures.
#include "Tests/Common/LzmaTestEncoder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <lzma/LzmaEnc.h>

namespace
{
void* LzmaTestAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : malloc(size);
}
void LzmaTestFree(void*, void* address)
{
    free(address);
}
ISzAlloc s_LzmaTestAllocator = {LzmaTestAlloc, LzmaTestFree};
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
                                   &propertiesSize, props.writeEndMark, nullptr, &s_LzmaTestAllocator,
                                   &s_LzmaTestAllocator);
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
