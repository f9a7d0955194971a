/*
 * Makes decompressors through a replaceable factory hook, read on each call; an empty hook yields
 * null.
 */
#include "Runtime/Containers/Decompressor.h"

ORVIX_DEFINE_HOOK_SLOT(DecompressorFactory, DecompressorFactory)

Decompressor* CreateDecompressor(uint32_t compressionType, int memoryLabel)
{
    DecompressorFactory factory = GetDecompressorFactoryHook().Get();
    return factory != nullptr ? factory(compressionType, memoryLabel) : nullptr;
}
