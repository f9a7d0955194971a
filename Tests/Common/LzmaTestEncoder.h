#pragma once
#include <cstdint>
#include <string>

enum LzmaSizeField
{
    kLzmaSizeStated, // the plain size in the header, no end mark
    kLzmaSizeUnknown // all ones in the header, the data ends with an end mark
};

// An LZMA-alone stream of `plain`: 5 property bytes, 8 size bytes, the data.
// Made with the LZMA SDK's encoder; an encoder failure fails the running test.
std::string LzmaAloneEncode(const std::string& plain, uint32_t dictionarySize = 1u << 16,
                            LzmaSizeField sizeField = kLzmaSizeStated);
