#pragma once
#include "Platform/Metal/MTLResources.h"

// The process's Metal device, looked up once: the rendering-API selection
// asks for it before any graphics device exists, the Metal device takes it.

// True when a Metal device exists (made on first call; later calls answer
// the first result once it succeeded).
[[nodiscard]] bool LoadMetalDevice();
// The device LoadMetalDevice made, or null.
MTLDeviceRef GetMetalDevice();
// A BGRA8Unorm texture of that device holding width x height BGRA pixels;
// null without a device or when the texture cannot be made.
std::shared_ptr<MTLTexture> NewMetalFrameTexture(const uint8_t* bgra, unsigned width, unsigned height);
