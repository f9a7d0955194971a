#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The bytes of a companion resource file (".resG", ".res" or ".resS"):
// either the whole file read into a buffer aligned to 16, or, for the
// streamed kind, only its path (data null, size 0).
struct ResourceImage
{
    uint8_t* data = nullptr; // first member: readers take the image's base address from it
    uint32_t size = 0;
    EngineString path;
};

enum { kResourceImageKindCount = 3 };
