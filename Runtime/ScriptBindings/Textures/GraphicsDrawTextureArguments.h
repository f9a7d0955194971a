#pragma once
#include <cstddef>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
typedef struct _MonoObject* ScriptingObjectPtr;

// OrvixEngine.InternalDrawTextureArguments as the engine assembly lays it out
// on a 64-bit host, read in place: references are 8 bytes and 8-aligned.
struct InternalDrawTextureArguments
{
    static constexpr const char* kManagedName = "OrvixEngine.InternalDrawTextureArguments";
    Rectf screenRect;            // current projection's units
    ScriptingObjectPtr texture;  // may be null or destroyed
    Rectf sourceRect;            // normalised texture coordinates
    int leftBorder;              // pixels, not stretched
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectPtr material; // null: the built-in GUI texture material
};
static_assert(sizeof(InternalDrawTextureArguments) == 72 && offsetof(InternalDrawTextureArguments, texture) == 16 &&
                  offsetof(InternalDrawTextureArguments, color) == 56 &&
                  offsetof(InternalDrawTextureArguments, material) == 64,
              "the managed record with 8-byte references");
