#pragma once

// Names of older shaders and the names they go by now.
namespace Glintor
{
// The current name of a renamed shader (exact match), or null.
const char* LookupRenamedShader(const char* name);
}
