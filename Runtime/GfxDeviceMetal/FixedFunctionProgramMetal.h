#pragma once
#include <string>

struct FixedFunctionKey;

// Metal shading-language text of the programs that stand in for the
// fixed-function state a key describes. The texts need no device: the
// Metal device compiles them and feeds their constant blocks from the
// built-in values named in the member tables below.

extern const char* const kFixedFunctionMetalVertexEntry;   // "ffpMtlVProgMain"
extern const char* const kFixedFunctionMetalFragmentEntry; // "ffpMtlFShaderMain"

// One member of a generated program's constant block (buffer 0).
struct FixedFunctionMetalUniform
{
    const char* type;    // "float4x4" or "float4"
    std::string name;    // member name in the uniform structure
    std::string builtin; // built-in parameter whose value it receives
    int offset;          // bytes from the start of the block
    int size;
};

// The members of the vertex ("ffpMtlVProgUniform", 912 bytes) or fragment
// ("ffpMtlFShaderUniform", 80 bytes) block, packed in order. Every
// generated program declares all of them, so one layout serves them all.
const FixedFunctionMetalUniform* GetFixedFunctionMetalUniforms(bool vertex, int* count);
int GetFixedFunctionMetalUniformBlockSize(bool vertex);

// Whether a stage samples its texture: its colour or alpha combiner has a
// known operation and reads the texture.
bool FixedFunctionStageUsesTexture(const FixedFunctionKey& key, int stage);

// The vertex or the fragment program alone. Unknown combiner operations
// become neutral expressions; their messages are appended to `error` when it
// is given and reported to the log otherwise.
std::string GenerateFixedFunctionMetalProgram(const FixedFunctionKey& key, bool vertex, std::string* error);

// Both programs in one text, for one library holding both functions.
std::string GenerateFixedFunctionMetalLibrary(const FixedFunctionKey& key, std::string* error);
