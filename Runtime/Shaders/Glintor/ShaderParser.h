#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Glintor
{
struct ParserShader;
struct ShaderErrors;

// The longest shader text a parse accepts: 16 MiB. The largest real sources
// (every variant of a big shader, baked) stay far below it, while a text
// from a damaged bundle or a script can hold up to 2 GiB and would cost
// that much again in scanner buffers.
const size_t kMaxShaderTextLength = 16u * 1024u * 1024u;

// Parses one shader text for the given renderer (the graphics device's
// renderer number, which decides the SubProgram blocks kept). Returns the
// parsed shader, which the caller destroys, or null when the parse failed;
// every problem goes to `errors`. Not reentrant: the scanner and the grammar
// keep process-wide state, and a call made while a parse runs is refused.
ParserShader* ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors);

// The name the last parsed text declared; it stays set after the parse for
// the program variants the construction makes. Code that parses another
// shader in the middle of a construction saves and restores it.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

// The tokens of a text, one "kind" or "kind:value" each, up to the end of
// input or the first scanner error (which goes to `errors`). For tests and
// tools that inspect what the scanner makes of a text.
std::vector<std::string> DumpShaderTokens(const char* text, size_t length, ShaderErrors& errors);

// Makes the scanner's buffer allocations fail, so tests can show that a
// scanner out of memory fails the parse instead of the process.
void SetShaderScannerAllocationFailsForTests(bool fail);
}
