#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Glintor
{
struct ShaderErrors;

// A state value: a literal, or the property (FastPropertyName) read when the
// pass is drawn. name -1 means a literal. Plain aggregates: the grammar keeps
// them in its value stack.
struct FloatVal
{
    float val;
    int name;
};

// Four component values, or one vector property when name is not -1.
struct VectorVal
{
    FloatVal x, y, z, w;
    int name;
};

// Parsed order: pass, fail, depth-fail, comparison.
struct StencilFaceVal
{
    FloatVal pass, fail, zFail, comp;
};

FloatVal MakeFloatVal(float value, int name = -1);
VectorVal MakeVectorVal(float x, float y, float z, float w);
// A number of the text or a resolved state value as an int: toward zero,
// saturating at the int range; NaN gives 0.
int TruncateSaturated(float v);

enum
{
    kVertexInputTargetCount = 28,
    kShaderChannelCount = 8
};

// Which mesh channel feeds each shader input. Sources: 0 vertex, 1 normal,
// 2 colour, 3-6 texture coordinates 0-3, 7 tangent. Targets: 0 vertex,
// 1 colour, 2 normal, 3 generic texture coordinate, 4-11 texture
// coordinates 0-7, 12-27 generic attributes.
struct ParserChannelBindings
{
    int source[kVertexInputTargetCount]; // -1 unbound
    uint32_t targetMask;
    uint32_t sourceMask;

    ParserChannelBindings();
    // With validate, a pair IsValidChannelBinding refuses changes nothing.
    void Bind(int sourceChannel, int target, bool validate, ShaderErrors* errors);
    void Merge(const ParserChannelBindings& other);
};

// The source channel of a name (compared upper-cased), -1 when unknown.
int ShaderChannelFromName(const char* name);
// Refused pairs add "Invalid channel binding (%d to %d)" (line 0).
bool IsValidChannelBinding(int sourceChannel, int target, ShaderErrors* errors);

struct ParserPassState
{
    FloatVal m_ZTest;
    FloatVal m_ZWrite;
    FloatVal m_AlphaTest;
    FloatVal m_AlphaRef;
    FloatVal m_Shininess;
    FloatVal m_Cull;
    FloatVal m_OffsetFactor;
    FloatVal m_OffsetUnits;
    bool m_Lighting;
    FloatVal m_AlphaToMask;
    FloatVal m_SrcBlend;
    FloatVal m_DstBlend;
    FloatVal m_SrcBlendAlpha;
    FloatVal m_DstBlendAlpha;
    FloatVal m_BlendOp;
    FloatVal m_BlendOpAlpha;
    FloatVal m_ColorMask;
    VectorVal m_Color;
    VectorVal m_Diffuse;
    VectorVal m_Ambient;
    VectorVal m_Specular;
    VectorVal m_Emission;
    bool m_SeparateSpecular;
    StencilFaceVal m_Stencil;
    StencilFaceVal m_StencilFront;
    StencilFaceVal m_StencilBack;
    FloatVal m_StencilReadMask;
    FloatVal m_StencilWriteMask;
    FloatVal m_StencilRef;
    FloatVal m_FogStart;
    FloatVal m_FogEnd;
    FloatVal m_FogDensity;
    VectorVal m_FogColor;
    int m_FogMode;       // -1 follows the global fog mode
    int m_GpuProgramID;  // -1 none
    int m_ColorMaterial; // 0 none, 1 emission, 2 ambient and diffuse
    ParserChannelBindings m_Channels;
};

typedef std::map<int, int> ShaderTagMap; // tag-name ID -> tag-value ID

// One level of the parser's scope stack: Category, SubShader and Pass each
// start from a copy of the level below.
struct ParserStateScope
{
    std::string m_Name;
    ParserPassState m_State;
    ShaderTagMap m_Tags;
    int m_LOD;
};

// The defaults of a pass without state commands (all but the channel
// bindings); the fog values name the built-in fog properties.
void ResetParserPassState(ParserStateScope& scope);
}
