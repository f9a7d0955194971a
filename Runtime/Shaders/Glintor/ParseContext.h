#pragma once
// The state one parse shares between the scanner and the grammar (both
// generated at build time). Process-wide: one parse at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/Glintor/ParserObjects.h"

namespace Glintor
{
struct ShaderErrors;

// Token texts of one parse, freed together when it ends: grammar actions
// copy what they keep, so nothing is returned piecemeal.
class TempStringArena
{
public:
    enum { kBlockSize = 32768 };
    char* Copy(const char* text, size_t length);
    void Clear() { m_Blocks.clear(); m_Used = kBlockSize; }

private:
    std::vector<std::unique_ptr<char[]> > m_Blocks;
    size_t m_Used = kBlockSize; // in the last block
};

struct ParseContext
{
    ShaderErrors* errors = nullptr;
    int renderer = 0;
    ParserShader* shader = nullptr;
    std::vector<ParserStateScope> scopes;
    ParserProgramList* programSlots[kProgramStageCount] = {};
    ParserProgramList* programList = nullptr;   // the Program block being read
    ParserSubProgram* subProgram = nullptr;     // null while a SubProgram is skipped
    std::vector<TextureStage> textureStages;    // of the pass being read
    TextureStage textureStage;                   // the SetTexture stage being read
    std::vector<ParserBasePass*> passes;        // of the subshader being read
    ParserGrabPass* grabPass = nullptr;
    ShaderTagMap blockTags;                      // the Tags block being read
    ParserChannelBindings blockBindings;         // the BindChannels block being read
    std::vector<std::string> attributes;         // of the property being declared
    bool scannerFailed = false;
    TempStringArena strings;

    // Frees what a failed parse left half built.
    void Reset();
};

ParseContext& GetParseContext();

// The parse-error report: "Parse error: <message>" at the scanner's line.
void ReportParseError(const char* message);

// The grammar (GlintorGrammar.y): runs the parser over the scan begun; 0
// when the text was accepted.
int RunShaderGrammar();
// The name of a token kind ("T_Number", "'{'").
const char* ShaderTokenName(int kind);
// "kind" or "kind:value" of the token just scanned.
std::string DescribeScannedToken(int kind);

// The scanner (GlintorScanner.l).
bool BeginShaderScan(const char* text, size_t length);
int ScanToken();
void EndShaderScan();
int GetShaderScanLine();
}
