#pragma once
#include <cstddef>
#include <cstdint>

// The compressed output formats of the CPU engine, by the linker's output
// format code: 1 (8-byte colour blocks), 17 (16-byte blocks: alpha, then
// colour), 7 (4 bits per pixel, two colours a block, bilinear between blocks)
// and 11 (the ETC format, individual mode). Code 0 is the plain RGBA8 image.
// Stored sizes follow the texture formats these codes stand for, level by
// level: the host uploads the chain as it is.
namespace ProceduralKit
{
bool IsCompressedOutputCode(unsigned code);

// Bytes of one level of `width` x `height` in the format of `code`.
size_t CompressedLevelBytes(unsigned code, int width, int height);

// Bytes of the chain of `mipmapCount` levels (0: down to 1x1).
size_t CompressedChainBytes(unsigned code, int width, int height, int mipmapCount);

// Encodes one RGBA8 level (rows of `width` pixels) into `out`, which holds
// CompressedLevelBytes(code, width, height) bytes.
void CompressLevel(unsigned code, const uint8_t* rgba, int width, int height, uint8_t* out);
}
