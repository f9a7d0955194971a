#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Glintor/ParserPassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The records the grammar builds from shader text; the construction step
// turns them into the runtime shader and then destroys them.
namespace Glintor
{
// One fixed-function SetTexture stage. A combiner code is, from the lowest
// byte: second source, operation, first source, scale.
struct TextureStage
{
    int m_TextureName;       // FastPropertyName, -1 when none
    uint32_t m_ColorCombiner; // 0x01010000: "Texture"
    uint32_t m_AlphaCombiner; // 0x01050004: "Texture Alpha"
    VectorVal m_ConstantColor;
    bool m_HasConstantColor;
    bool m_UsesLightmapMatrix;

    TextureStage();
};

enum ProgramStage
{
    kProgramStageVertex = 1,
    kProgramStageFragment = 2,
    kProgramStageGeometry = 3,
    kProgramStageHull = 4,
    kProgramStageDomain = 5,
    kProgramStageCount = 6 // slot 0 is never filled
};

// Parameter types: 0 float, 1 integer, 2 boolean, 3 half, 4 short.
struct ParserVectorParam
{
    std::string name;
    int type;
    int index;
    int dimension;
};

struct ParserMatrixParam
{
    std::string name;
    int type;
    int index;
    int rows;
};

struct ParserTextureParam
{
    std::string name;
    int index;
    int sampler;
    int dimension;
};

struct ParserBufferParam
{
    std::string name;
    int index;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int size;
};

// One SubProgram block: program text and where each property goes.
struct ParserSubProgram
{
    std::string m_Source;
    ParserChannelBindings m_Channels;
    KeywordMask m_Keywords;
    std::vector<ParserVectorParam> m_VectorParams;
    std::vector<ParserMatrixParam> m_MatrixParams;
    std::vector<ParserTextureParam> m_TextureParams;
    std::vector<ParserBufferParam> m_BufferParams;
    std::vector<ParserConstantBuffer> m_ConstantBuffers;
    std::vector<ParserBufferParam> m_ConstantBufferBindings;

    ParserSubProgram();
    // Parameters go to the last constant buffer started, or to the program's
    // own lists before the first one.
    void AddVectorParam(int type, int index, int dimension, const char* name);
    void AddMatrixParam(int type, int index, const char* name, int rows);
    // sampler / index -1: not written (see the .cpp).
    void AddTextureParam(int index, const char* name, int dimension, int sampler);
    void AddBufferParam(int index, const char* name);
    void AddConstantBuffer(const char* name, int size);
    void AddConstantBufferBinding(const char* name, int index);
    void ClearKeywords() { m_Keywords.Clear(); }
    void AddKeyword(const char* name) { m_Keywords.Set(GetOrCreateShaderKeyword(name)); }
};

typedef std::vector<ParserSubProgram*> ParserProgramList;

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

class ParserBasePass
{
public:
    explicit ParserBasePass(int kind) : m_Kind(kind) {}
    virtual ~ParserBasePass() {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;

    int m_Kind;
    std::string m_Name;
};

// Its name is the reference: shader name and pass name separated by "/".
class ParserUsePass : public ParserBasePass
{
public:
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    std::string m_TextureName;
    ShaderTagMap m_Tags;
};

class ParserPass : public ParserBasePass
{
public:
    explicit ParserPass(const ParserStateScope& scope);
    ~ParserPass() override;

    ParserPassState m_State;
    ShaderTagMap m_Tags;
    int m_LOD;
    std::vector<TextureStage> m_TextureStages;
    ParserProgramList* m_Programs[kProgramStageCount]; // null: no program of that stage
};

void DestroyProgramList(ParserProgramList* list);

struct ParserTextureDefault
{
    std::string name;
    int dimension; // 5 (any) until written

    ParserTextureDefault() : dimension(5) {}
};

enum ParserPropertyType
{
    kParserPropColor = 0,
    kParserPropVector = 1,
    kParserPropFloat = 2,
    kParserPropRange = 3,
    kParserPropTexture = 4
};

enum ParserPropertyFlags
{
    kPropFlagHideInInspector = 1 << 0,
    kPropFlagPerRendererData = 1 << 1,
    kPropFlagNoScaleOffset = 1 << 2,
    kPropFlagNormal = 1 << 3,
    kPropFlagHDR = 1 << 4,
    kPropFlagGamma = 1 << 5
};

struct ParserProperty
{
    std::string m_Name;
    std::string m_Description;
    std::vector<std::string> m_Attributes; // not recognised as flags, in text order
    int m_Type;
    uint32_t m_Flags;
    float m_DefaultValue[4];
    std::string m_DefaultTexture;
    int m_TextureDimension; // 5 for the non-texture types

    ParserProperty(const char* name, const char* description, int type, const std::vector<std::string>& attributes);
};

struct ParserSubShader
{
    std::vector<ParserBasePass*> m_Passes; // owned, text order
    ShaderTagMap m_Tags;
    int m_LOD;

    ParserSubShader() : m_LOD(0) {}
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
};

struct ParserShader
{
    std::vector<ParserProperty> m_Properties;
    std::vector<ParserSubShader*> m_SubShaders; // owned, text order
    std::string m_Name;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string> > m_Dependencies; // (dependency, shader name)
    bool m_FallbackOff;

    ParserShader() : m_FallbackOff(false) {}
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;

    void AddColorProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          const float color[4]);
    void AddVectorProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                           const float vector[4]);
    void AddFloatProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          float value);
    void AddRangeProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          float value, float minimum, float maximum);
    void AddTextureProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                            const ParserTextureDefault& textureDefault);
};

// Renderer numbers of the graphics device; SubProgram platform strings are
// checked against the renderer the text is parsed for.
// True when the renderer has a platform pattern that the text lacks.
bool SkipSubProgramForRenderer(int renderer, const char* platformText);
}
