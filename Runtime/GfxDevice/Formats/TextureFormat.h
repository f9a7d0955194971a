#pragma once
#include <cstdint>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"

// The device reads and writes images in the engine's texture formats
// (Orvix::TextureFormatNumber, Runtime/GfxDevice/Formats/TextureFormats.h).

// A non-owning image reference. Rows run bottom to top, as the device reads
// them back.
struct ImageView
{
    int width;
    int height;
    int rowBytes;
    int format;
    uint8_t* data;

    ImageView() : width(0), height(0), rowBytes(0), format(0), data(nullptr) {}
    ImageView(int inWidth, int inHeight, int inRowBytes, int inFormat, uint8_t* inData)
        : width(inWidth), height(inHeight), rowBytes(inRowBytes), format(inFormat), data(inData) {}
};
