#include "Runtime/Shaders/Glintor/ParserObjects.h"

#include <cstring>

#include "Runtime/Core/Utilities/Strings/Word.h"

namespace Glintor
{
TextureStage::TextureStage()
    : m_TextureName(-1)
    , m_ColorCombiner(0x01010000)
    , m_AlphaCombiner(0x01050004)
    , m_ConstantColor(MakeVectorVal(0, 0, 0, 0))
    , m_HasConstantColor(false)
    , m_UsesLightmapMatrix(false)
{
}

ParserSubProgram::ParserSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void ParserSubProgram::AddVectorParam(int type, int index, int dimension, const char* name)
{
    ParserVectorParam param = {name, type, index, dimension};
    if (m_ConstantBuffers.empty())
        m_VectorParams.push_back(param);
    else
        m_ConstantBuffers.back().vectorParams.push_back(param);
}

void ParserSubProgram::AddMatrixParam(int type, int index, const char* name, int rows)
{
    ParserMatrixParam param = {name, type, index, rows};
    if (m_ConstantBuffers.empty())
        m_MatrixParams.push_back(param);
    else
        m_ConstantBuffers.back().matrixParams.push_back(param);
}

void ParserSubProgram::AddTextureParam(int index, const char* name, int dimension, int sampler)
{
    // Without numbers both are the count of textures listed so far; without
    // a sampler number it is the index.
    if (index < 0)
        index = sampler = static_cast<int>(m_TextureParams.size());
    else if (sampler < 0)
        sampler = index;
    ParserTextureParam param = {name, index, sampler, dimension};
    m_TextureParams.push_back(param);
}

void ParserSubProgram::AddBufferParam(int index, const char* name)
{
    ParserBufferParam param = {name, index};
    m_BufferParams.push_back(param);
}

void ParserSubProgram::AddConstantBuffer(const char* name, int size)
{
    ParserConstantBuffer buffer;
    buffer.name = name;
    buffer.size = size;
    m_ConstantBuffers.push_back(buffer);
}

void ParserSubProgram::AddConstantBufferBinding(const char* name, int index)
{
    ParserBufferParam param = {name, index};
    m_ConstantBufferBindings.push_back(param);
}

void DestroyProgramList(ParserProgramList* list)
{
    if (list == nullptr)
        return;
    for (ParserSubProgram* program : *list)
        delete program;
    delete list;
}

ParserPass::ParserPass(const ParserStateScope& scope)
    : ParserBasePass(kParserPassNormal), m_State(scope.m_State), m_Tags(scope.m_Tags), m_LOD(scope.m_LOD)
{
    m_Name = scope.m_Name;
    for (ParserProgramList*& list : m_Programs)
        list = nullptr;
}

ParserPass::~ParserPass()
{
    for (ParserProgramList* list : m_Programs)
        DestroyProgramList(list);
}

ParserProperty::ParserProperty(const char* name, const char* description, int type,
                               const std::vector<std::string>& attributes)
    : m_Name(name), m_Description(description), m_Type(type), m_Flags(0), m_DefaultValue{0, 0, 0, 0},
      m_TextureDimension(5)
{
    static const char* const kFlagNames[] = {"HideInInspector", "PerRendererData", "NoScaleOffset", "Normal", "HDR",
                                             "Gamma"};
    for (const std::string& attribute : attributes)
    {
        uint32_t flag = 0;
        for (int i = 0; i < 6 && flag == 0; ++i)
        {
            if (StrICmp(attribute.c_str(), kFlagNames[i]) == 0)
                flag = 1u << i;
        }
        if (flag == 0 && StrICmp(attribute.c_str(), "sRGB") == 0)
            flag = kPropFlagGamma;
        if (flag != 0)
            m_Flags |= flag;
        else
            m_Attributes.push_back(attribute);
    }
}

ParserSubShader::~ParserSubShader()
{
    for (ParserBasePass* pass : m_Passes)
        delete pass;
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : m_SubShaders)
        delete subShader;
}

void ParserShader::AddColorProperty(const char* name, const char* description,
                                    const std::vector<std::string>& attributes, const float color[4])
{
    m_Properties.emplace_back(name, description, kParserPropColor, attributes);
    std::memcpy(m_Properties.back().m_DefaultValue, color, sizeof(float) * 4);
}

void ParserShader::AddVectorProperty(const char* name, const char* description,
                                     const std::vector<std::string>& attributes, const float vector[4])
{
    m_Properties.emplace_back(name, description, kParserPropVector, attributes);
    std::memcpy(m_Properties.back().m_DefaultValue, vector, sizeof(float) * 4);
}

void ParserShader::AddFloatProperty(const char* name, const char* description,
                                    const std::vector<std::string>& attributes, float value)
{
    m_Properties.emplace_back(name, description, kParserPropFloat, attributes);
    m_Properties.back().m_DefaultValue[0] = value;
}

void ParserShader::AddRangeProperty(const char* name, const char* description,
                                    const std::vector<std::string>& attributes, float value, float minimum,
                                    float maximum)
{
    m_Properties.emplace_back(name, description, kParserPropRange, attributes);
    ParserProperty& property = m_Properties.back();
    property.m_DefaultValue[0] = value;
    property.m_DefaultValue[1] = minimum;
    property.m_DefaultValue[2] = maximum;
}

void ParserShader::AddTextureProperty(const char* name, const char* description,
                                      const std::vector<std::string>& attributes,
                                      const ParserTextureDefault& textureDefault)
{
    m_Properties.emplace_back(name, description, kParserPropTexture, attributes);
    m_Properties.back().m_DefaultTexture = textureDefault.name;
    m_Properties.back().m_TextureDimension = textureDefault.dimension;
}

bool SkipSubProgramForRenderer(int renderer, const char* platformText)
{
    const char* pattern = nullptr;
    switch (renderer)
    {
        case 0: pattern = "opengl"; break;
        case 1: pattern = "d3d9"; break;
        case 2: pattern = "d3d11"; break;
        case 3: pattern = "ps3"; break;
        case 6: pattern = "xbox360"; break;
        case 8: pattern = "gles "; break; // the blank keeps "gles3" from matching
        case 12: pattern = "psp2"; break;
        case 13: pattern = "ps4"; break;
        case 14: pattern = "xboxone"; break;
        default: break;
    }
    if (platformText == nullptr || pattern == nullptr)
        return false;
    return std::strstr(platformText, pattern) == nullptr;
}
}
