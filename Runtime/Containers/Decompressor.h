#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Startup/EngineService.h"

// Decodes the stored bytes of archive blocks of one compression type. The
// archive reader makes one per type on first use and owns it. Lengths are
// in/out: given as available, returned as consumed and produced.
//
// One instance serves every thread that reads the archive: DecodeWhole and
// steps on different states may run at the same time, so anything kept
// between calls belongs in the state; a state is used by one thread at a time.
class Decompressor
{
public:
    virtual ~Decompressor() {}

    // A whole block in one call. True on success.
    [[nodiscard]] virtual bool DecodeWhole(const uint8_t* source, size_t& sourceLength, uint8_t* destination,
                             size_t& destinationLength) = 0;

    // The state of a block decoded in steps. False (and no state) on failure.
    [[nodiscard]] virtual bool CreateState(void*& state) = 0;
    virtual void DestroyState(void* state) = 0;
    // One step: decodes from `input` into `destination`. `final` says that
    // this input ends the block's stored bytes and this output its data.
    [[nodiscard]] virtual bool DecodeStep(void* state, const uint8_t* input, size_t& inputLength, uint8_t* destination,
                            size_t& destinationLength, bool final) = 0;
};

// Makes the decompressor of a compression type, or null when there is none.
// The engine brings no codec for archive blocks: out of the box every type
// answers null, so only stored blocks (type 0) can be read. A module that
// brings codecs installs a factory.
Decompressor* CreateDecompressor(uint32_t compressionType, int memoryLabel);

typedef Decompressor* (*DecompressorFactory)(uint32_t compressionType, int memoryLabel);
// The factory behind CreateDecompressor; empty answers "none". Only readers
// that make a decompressor after an install use it. Tests install one to
// swap the codec and take it out again.
EngineHookSlot<DecompressorFactory>& GetDecompressorFactoryHook();
