/*
 * Turns shader text into a ParserShader, or into a list of tokens, using one process-wide scanner
 * and parse context. Both entry points check that no parse is running, skip a byte-order mark,
 * open a ParseSession and then drive the scanner; the session's destructor clears the context on
 * return. Whatever is still in the context by then is freed, so a result has to be taken out
 * first. The shader name is kept apart from the context and outlives the session.
 */
#include "Runtime/Shaders/Glintor/ShaderParser.h"

#include <climits>
#include <cstring>

#include "Runtime/Shaders/Glintor/ParseContext.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"

namespace Glintor
{
namespace
{
// The scanner copies the text into a buffer of length + 2 bytes whose size
// it keeps in an int: the limit must stay below that.
static_assert(kMaxShaderTextLength <= static_cast<size_t>(INT_MAX) - 2, "the scanner sizes its buffer in an int");

std::string s_CurrentShaderName;
// True from a ParseSession's constructor to its destructor. CanStartParse refuses a second parse
// meanwhile, since its Reset would free the running one's data.
bool s_Parsing = false;

// One parse at a time, of a text the scanner can hold.
bool CanStartParse(size_t length, ShaderErrors& errors)
{
    if (s_Parsing)
    {
        AddShaderError(errors, "Parse error: another shader parse is running", 0, false);
        return false;
    }
    if (length > kMaxShaderTextLength)
    {
        AddShaderError(errors, "Parse error: shader text too long", 0, false);
        return false;
    }
    return true;
}

// Skips a UTF-8 byte-order mark.
void SkipByteOrderMark(const char*& text, size_t& length)
{
    // The length test keeps memcmp inside the text; a text of just the three mark bytes ends up
    // with length 0.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
}

// The process-wide state of one parse, set up on entry and torn down on
// every way out.
class ParseSession
{
public:
    ParseSession(ShaderErrors& errors, int renderer)
    {
        s_Parsing = true;
        ParseContext& ctx = GetParseContext();
        ctx.Reset();
        // Set after Reset, which nulls it. ReportParseError dereferences this pointer, so it may
        // run only inside a session.
        ctx.errors = &errors;
        ctx.renderer = renderer;
    }
    ~ParseSession()
    {
        GetParseContext().Reset();
        s_Parsing = false;
    }
    ParseSession(const ParseSession&) = delete;
    ParseSession& operator=(const ParseSession&) = delete;
};
}

char* TempStringArena::Copy(const char* text, size_t length)
{
    const size_t size = length + 1;
    // A string above a quarter of a block goes alone, so opening a new shared block leaves less
    // than a quarter of the old one unused.
    if (size > kBlockSize / 4)
    {
        // Long texts get a block of their own, kept before the current one.
        std::unique_ptr<char[]> block(new char[size]);
        char* result = block.get();
        if (m_Blocks.empty())
            m_Blocks.push_back(std::move(block));
        else
            m_Blocks.insert(m_Blocks.end() - 1, std::move(block));
        std::memcpy(result, text, length);
        result[length] = '\0';
        return result;
    }
    if (m_Used + size > kBlockSize)
    {
        m_Blocks.push_back(std::unique_ptr<char[]>(new char[kBlockSize]));
        m_Used = 0;
    }
    char* result = m_Blocks.back().get() + m_Used;
    m_Used += size;
    std::memcpy(result, text, length);
    result[length] = '\0';
    return result;
}

void ParseContext::Reset()
{
    delete shader;
    shader = nullptr;
    scopes.clear();
    for (ParserProgramList*& slot : programSlots)
    {
        DestroyProgramList(slot);
        slot = nullptr;
    }
    DestroyProgramList(programList);
    programList = nullptr;
    delete subProgram;
    subProgram = nullptr;
    textureStages.clear();
    for (ParserBasePass* pass : passes)
        delete pass;
    passes.clear();
    delete grabPass;
    grabPass = nullptr;
    blockTags.clear();
    blockBindings = ParserChannelBindings();
    attributes.clear();
    scannerFailed = false;
    strings.Clear();
    errors = nullptr;
}

ParseContext& GetParseContext()
{
    static ParseContext* s_Context = new ParseContext();
    return *s_Context;
}

void ReportParseError(const char* message)
{
    // The message may carry shader text: it is data, never a format.
    std::string text = "Parse error: ";
    text += message;
    AddShaderError(*GetParseContext().errors, text.c_str(), GetShaderScanLine(), false);
}

ParserShader* ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors)
{
    if (!CanStartParse(length, errors))
        return nullptr;
    SkipByteOrderMark(text, length);
    // Cleared only once the parse is allowed: a refused nested call leaves the running parse's
    // name alone.
    s_CurrentShaderName.clear();

    ParseSession session(errors, rendererType);
    ParseContext& ctx = GetParseContext();
    ctx.scopes.emplace_back();
    ResetParserPassState(ctx.scopes.back());
    ctx.shader = new ParserShader();

    bool accepted = false;
    if (BeginShaderScan(text, length))
        accepted = RunShaderGrammar() == 0;
    EndShaderScan();
    // Both must be good: a scanner failure fails the parse even when the grammar accepted the
    // input.
    if (!accepted || ctx.scannerFailed)
        return nullptr;
    // Detached before the session ends, or its Reset would delete the shader being returned.
    ParserShader* result = ctx.shader;
    ctx.shader = nullptr;
    return result;
}

const std::string& GetCurrentShaderName()
{
    return s_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    s_CurrentShaderName = name;
}

std::vector<std::string> DumpShaderTokens(const char* text, size_t length, ShaderErrors& errors)
{
    std::vector<std::string> tokens;
    if (!CanStartParse(length, errors))
        return tokens;
    SkipByteOrderMark(text, length);
    ParseSession session(errors, 0);
    if (BeginShaderScan(text, length))
    {
        // Zero or a negative kind ends the list; tokens read before a scanner error are still
        // returned.
        for (int kind = ScanToken(); kind > 0; kind = ScanToken())
            tokens.push_back(DescribeScannedToken(kind));
    }
    EndShaderScan();
    return tokens;
}
}
