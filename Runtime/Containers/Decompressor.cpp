#include "Runtime/Containers/Decompressor.h"
#include <atomic>

static std::atomic<DecompressorFactory> s_DecompressorFactory{nullptr};

Decompressor* CreateDecompressor(uint32_t compressionType, int memoryLabel)
{
    DecompressorFactory factory = s_DecompressorFactory.load();
    return factory != nullptr ? factory(compressionType, memoryLabel) : nullptr;
}

void SetDecompressorFactory(DecompressorFactory factory)
{
    s_DecompressorFactory.store(factory);
}
