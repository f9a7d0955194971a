#pragma once
#include <string>

#include "Runtime/GfxDevice/FixedFunctionKey.h"

// The Metal source of the generated fixed-function program for a key: the
// vertex part when `vertex` is set, else the fragment part. Empty, with
// `error` set, when no program can be made for it. The generator defines it;
// until it is linked, a weak default answers "not supported".
std::string GenerateFixedFunctionMetalProgram(const FixedFunctionKey& key, bool vertex, std::string* error);
