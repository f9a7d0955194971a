/* The Glintor grammar: LALR(1), no error recovery; the first syntax error
   ends the parse. Actions build into the parse context (ParseContext.h);
   state commands always change the scope on top of its stack. */
%define api.prefix {glintor}
%token-table
%expect 0

%code requires {
#include "Runtime/Shaders/Glintor/ParserPassState.h"
}

%code {
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParseContext.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"

// The parse stack starts with room for 200 states and doubles up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

using namespace Glintor;

namespace
{
int glintorlex()
{
    return ScanToken();
}

void glintorerror(const char* message)
{
    // A scanner that failed has said why; the end of input it then returns
    // is no syntax error of the text.
    if (!GetParseContext().scannerFailed)
        ReportParseError(message);
}

ParseContext& Ctx()
{
    return GetParseContext();
}

ParserStateScope& Top()
{
    return Ctx().scopes.back();
}

ParserPassState& State()
{
    return Ctx().scopes.back().m_State;
}

void PushScope()
{
    ParseContext& ctx = Ctx();
    ParserStateScope copy = ctx.scopes.back();
    ctx.scopes.push_back(copy);
}

void PopScope()
{
    Ctx().scopes.pop_back();
}

void Warn(const std::string& message)
{
    AddShaderError(*Ctx().errors, message.c_str(), GetShaderScanLine(), true);
}

void Error(const std::string& message)
{
    AddShaderError(*Ctx().errors, message.c_str(), GetShaderScanLine(), false);
}

std::string UpperCased(const char* text)
{
    std::string result(text);
    for (char& c : result)
        c = ToUpperASCII(c);
    return result;
}

// Within one block a later pair replaces an earlier one; merged into a
// scope, keys already present keep their value.
void MergeBlockTags(ShaderTagMap& into)
{
    ParseContext& ctx = Ctx();
    for (const ShaderTagMap::value_type& tag : ctx.blockTags)
        into.insert(tag);
    ctx.blockTags.clear();
}

FloatVal PropertyFloatVal(const char* name)
{
    return MakeFloatVal(0, FastPropertyName::Intern(name));
}

uint32_t CombinerCode(int first, int operation, int second)
{
    return (static_cast<uint32_t>(first & 0xFF) << 16) | (static_cast<uint32_t>(operation & 0xFF) << 8) |
           static_cast<uint32_t>(second & 0xFF);
}

void ClearProgramSlots()
{
    ParseContext& ctx = Ctx();
    for (ParserProgramList*& slot : ctx.programSlots)
    {
        DestroyProgramList(slot);
        slot = nullptr;
    }
}

void EndProgramBlock(const char* type)
{
    ParseContext& ctx = Ctx();
    ParserProgramList* list = ctx.programList;
    ctx.programList = nullptr;
    static const char* const kTypes[kProgramStageCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    for (int stage = 1; stage < kProgramStageCount; ++stage)
    {
        if (std::strcmp(type, kTypes[stage]) != 0)
            continue;
        if (ctx.programSlots[stage] != nullptr)
        {
            Error(std::string("Shader program of type '") + type + "' already exists");
            DestroyProgramList(ctx.programSlots[stage]);
        }
        ctx.programSlots[stage] = list;
        return;
    }
    Error("Shader program had errors");
    DestroyProgramList(list);
}

void EndSubProgram()
{
    ParseContext& ctx = Ctx();
    if (ctx.subProgram != nullptr)
        ctx.programList->push_back(ctx.subProgram);
    ctx.subProgram = nullptr;
}

ParserSubProgram* Sub()
{
    return Ctx().subProgram;
}

void AddVector(int type, float index, const char* name, float dimension)
{
    if (Sub() != nullptr)
        Sub()->AddVectorParam(type, TruncateSaturated(index), TruncateSaturated(dimension), name);
}

void AddMatrix(int type, float index, const char* name, float rows)
{
    if (Sub() != nullptr)
        Sub()->AddMatrixParam(type, TruncateSaturated(index), name, TruncateSaturated(rows));
}

void AddTexture(int index, const char* name, int dimension, int sampler)
{
    if (Sub() != nullptr)
        Sub()->AddTextureParam(index, name, dimension, sampler);
}

void FillVector(float out[4], const VectorVal& v)
{
    out[0] = v.x.val;
    out[1] = v.y.val;
    out[2] = v.z.val;
    out[3] = v.w.val;
}

void EndProperty()
{
    Ctx().attributes.clear();
}
}
}

%union {
    int intValue;
    float floatValue;
    char* text;
    uint32_t combiner;
    Glintor::FloatVal floatVal;
    Glintor::VectorVal vectorVal;
}

%token T_Shader T_SubShader T_Category T_Properties T_Range T_Tags T_LOD T_Fallback T_Dependency
%token T_CustomEditor T_Name T_Pass T_GrabPass T_UsePass T_Program T_SubProgram T_GpuProgramID
%token T_BindChannels T_Bind T_On T_Off T_ZWrite T_ZTest T_AlphaTest T_AlphaToMask T_Cull T_Offset
%token T_ColorMask T_Blend T_BlendOp T_Lighting T_SeparateSpecular T_Color T_ColorMaterial T_Material
%token T_Ambient T_Diffuse T_Specular T_Emission T_Shininess T_Fog T_Stencil
%token T_SetTexture T_Float T_Vector T_Matrix T_MatrixHalf T_Keywords T_ConstBuffer T_BindCB T_SetBuffer
%token T_VectorInt T_ScalarInt T_VectorBool T_ScalarBool T_VectorHalf T_ScalarHalf T_VectorShort T_ScalarShort
%token T_ConstantColor T_Combine T_One T_Quad T_Double T_Lerp T_Dot3 T_Dot3rgba T_LightmapMode T_TexGen
%token T_Mode T_Density
%token T_Ref T_ReadMask T_WriteMask T_Comp T_CompFront T_CompBack T_StencilPass T_Fail T_ZFail
%token T_PassFront T_FailFront T_ZFailFront T_PassBack T_FailBack T_ZFailBack
%token <intValue> T_CullMode T_BlendFactor T_BlendOperation T_TextureDimension T_CombinerSource T_TexGenMode
%token <intValue> T_VertexChannel T_CompareFunction T_ColorMaskBits T_FogMode T_StencilOperation T_ColorMaterialMode
%token <floatValue> T_Number
%token <text> T_Identifier T_String T_BracketName

%type <floatVal> float_value compare_value stencil_value blend_value blendop_value cull_value mask_value switch_value
%type <vectorVal> colour number_tuple
%type <intValue> switch combiner_source scale
%type <combiner> combiner combiner_expr

%%

shader:
    T_Shader T_String {
        Ctx().shader->m_Name = $2;
        SetCurrentShaderName($2);
    }
    '{' properties_block body_items '}'
    ;

properties_block:
    %empty
    | T_Properties '{' property_decls '}'
    ;

property_decls:
    %empty
    | property_decls property_decl
    ;

attributes:
    %empty
    | attributes T_BracketName { Ctx().attributes.push_back($2); }
    ;

property_decl:
    attributes T_Identifier '(' T_String ',' T_Color ')' '=' number_tuple {
        float value[4];
        FillVector(value, $9);
        Ctx().shader->AddColorProperty($2, $4, Ctx().attributes, value);
        EndProperty();
    }
    | attributes T_Identifier '(' T_String ',' T_Vector ')' '=' number_tuple {
        float value[4];
        FillVector(value, $9);
        Ctx().shader->AddVectorProperty($2, $4, Ctx().attributes, value);
        EndProperty();
    }
    | attributes T_Identifier '(' T_String ',' T_Float ')' '=' number_tuple {
        float value[4];
        FillVector(value, $9);
        Ctx().shader->AddVectorProperty($2, $4, Ctx().attributes, value);
        EndProperty();
    }
    | attributes T_Identifier '(' T_String ',' T_Float ')' '=' T_Number {
        Ctx().shader->AddFloatProperty($2, $4, Ctx().attributes, $9);
        EndProperty();
    }
    | attributes T_Identifier '(' T_String ',' T_Range '(' T_Number ',' T_Number ')' ')' '=' T_Number {
        Ctx().shader->AddRangeProperty($2, $4, Ctx().attributes, $14, $8, $10);
        EndProperty();
    }
    | attributes T_Identifier '(' T_String ',' T_TextureDimension ')' '=' T_String texture_options {
        ParserTextureDefault textureDefault;
        textureDefault.name = $9;
        textureDefault.dimension = $6;
        Ctx().shader->AddTextureProperty($2, $4, Ctx().attributes, textureDefault);
        EndProperty();
    }
    ;

number_tuple:
    '(' T_Number ',' T_Number ',' T_Number ',' T_Number ')' { $$ = MakeVectorVal($2, $4, $6, $8); }
    | '(' T_Number ',' T_Number ',' T_Number ')' { $$ = MakeVectorVal($2, $4, $6, 1); }
    ;

texture_options:
    %empty
    | '{' texture_option_list '}'
    ;

texture_option_list:
    %empty
    | texture_option_list texture_option
    ;

texture_option:
    T_TextureDimension
    | T_TexGen T_TexGenMode { Warn("Fixed function TexGen used; it doesn't do anything now"); }
    | T_Matrix T_BracketName {
        Warn(std::string("Fixed function texture matrix '") + $2 + "' used; they don't do anything now");
    }
    | T_LightmapMode
    ;

body_items:
    %empty
    | body_items body_item
    ;

body_item:
    category
    | subshader
    | fallback
    | dependency
    | custom_editor
    ;

category:
    T_Category '{' { PushScope(); } state_commands body_items '}' { PopScope(); }
    ;

subshader:
    T_SubShader '{' { PushScope(); } pass_groups '}' {
        ParseContext& ctx = Ctx();
        ParserSubShader* subShader = new ParserSubShader();
        subShader->m_Passes.swap(ctx.passes);
        subShader->m_Tags = Top().m_Tags;
        subShader->m_LOD = Top().m_LOD;
        ctx.shader->m_SubShaders.push_back(subShader);
        PopScope();
    }
    ;

pass_groups:
    pass_group
    | pass_groups pass_group
    ;

pass_group:
    state_commands pass
    ;

pass:
    T_Pass '{' {
        PushScope();
        ClearProgramSlots();
        Ctx().textureStages.clear();
    }
    state_commands texture_stages '}' {
        ParseContext& ctx = Ctx();
        ParserPass* pass = new ParserPass(Top());
        pass->m_TextureStages.swap(ctx.textureStages);
        for (int stage = 0; stage < kProgramStageCount; ++stage)
        {
            pass->m_Programs[stage] = ctx.programSlots[stage];
            ctx.programSlots[stage] = nullptr;
        }
        ctx.passes.push_back(pass);
        PopScope();
    }
    | T_UsePass T_String {
        ParserUsePass* pass = new ParserUsePass();
        pass->m_Name = $2;
        Ctx().passes.push_back(pass);
    }
    | T_GrabPass '{' { Ctx().grabPass = new ParserGrabPass(); } grab_items '}' {
        ParseContext& ctx = Ctx();
        ctx.passes.push_back(ctx.grabPass);
        ctx.grabPass = nullptr;
    }
    ;

grab_items:
    %empty
    | grab_items grab_item
    ;

grab_item:
    T_Tags '{' tag_pairs '}' { MergeBlockTags(Ctx().grabPass->m_Tags); }
    | T_Name T_String { Ctx().grabPass->m_Name = UpperCased($2); }
    | T_String { Ctx().grabPass->m_TextureName = $1; }
    ;

tag_pairs:
    %empty
    | tag_pairs tag_pair
    ;

tag_pair:
    T_Identifier '=' T_Identifier { Ctx().blockTags[GetShaderTagID($1)] = GetShaderTagID($3); }
    | T_String '=' T_String { Ctx().blockTags[GetShaderTagID($1)] = GetShaderTagID($3); }
    ;

texture_stages:
    %empty
    | texture_stages texture_stage
    ;

texture_stage:
    T_SetTexture T_BracketName {
        TextureStage& stage = Ctx().textureStage;
        stage = TextureStage();
        stage.m_TextureName = FastPropertyName::Intern($2);
    }
    stage_body { Ctx().textureStages.push_back(Ctx().textureStage); }
    ;

stage_body:
    %empty
    | '{' stage_items '}'
    ;

stage_items:
    %empty
    | stage_items stage_item
    ;

stage_item:
    T_ConstantColor colour {
        Ctx().textureStage.m_ConstantColor = $2;
        Ctx().textureStage.m_HasConstantColor = true;
    }
    | T_Combine combiner {
        Ctx().textureStage.m_ColorCombiner = $2;
        Ctx().textureStage.m_AlphaCombiner = $2;
    }
    | T_Combine combiner ',' combiner {
        Ctx().textureStage.m_ColorCombiner = $2;
        Ctx().textureStage.m_AlphaCombiner = $4 | 0x00040004u;
    }
    | T_Matrix T_BracketName {
        if (std::strcmp($2, "orvix_LightmapMatrix") == 0)
            Ctx().textureStage.m_UsesLightmapMatrix = true;
        else
            Warn(std::string("Fixed function texture matrix '") + $2 + "' used; they don't do anything now");
    }
    ;

combiner:
    combiner_expr scale { $$ = $1 | (static_cast<uint32_t>($2) << 24); }
    ;

scale:
    %empty { $$ = 1; }
    | T_Double { $$ = 2; }
    | T_Quad { $$ = 4; }
    ;

combiner_source:
    T_CombinerSource { $$ = $1; }
    | T_One '-' T_CombinerSource { $$ = $3 + 8; }
    ;

combiner_expr:
    combiner_source { $$ = CombinerCode($1, 0, 0); }
    | combiner_source '*' combiner_source { $$ = CombinerCode($1, 1, $3); }
    | combiner_source '+' combiner_source { $$ = CombinerCode($1, 2, $3); }
    | combiner_source '-' combiner_source { $$ = CombinerCode($1, 4, $3); }
    | combiner_source T_Lerp '(' T_CombinerSource ')' combiner_source { $$ = CombinerCode($1, 0x80 + $4, $6); }
    | combiner_source '*' combiner_source '+' combiner_source { $$ = CombinerCode($1, 0xA0 + $3, $5); }
    | combiner_source '*' combiner_source '+' '-' combiner_source {
        Warn("Support for SetTexture combiner *+- has been removed");
        $$ = CombinerCode($1, 0xA0 + $3, $6);
    }
    | combiner_source '*' combiner_source '-' combiner_source {
        Warn("Support for SetTexture combiner *- has been removed");
        $$ = CombinerCode($1, 0xA0 + $3, $5);
    }
    | combiner_source '+' '-' combiner_source {
        Warn("Support for SetTexture combiner +- has been removed");
        $$ = CombinerCode($1, 2, $4);
    }
    | combiner_source T_Dot3 combiner_source {
        Warn("Support for SetTexture combiner dot3 has been removed");
        $$ = CombinerCode($1, 2, $3);
    }
    | combiner_source T_Dot3rgba combiner_source {
        Warn("Support for SetTexture combiner dot3rgba has been removed");
        $$ = CombinerCode($1, 2, $3);
    }
    ;

fallback:
    T_Fallback T_String { Ctx().shader->m_FallbackName = $2; }
    | T_Fallback T_String ',' T_Number { Ctx().shader->m_FallbackName = $2; }
    | T_Fallback T_Off { Ctx().shader->m_FallbackOff = true; }
    ;

dependency:
    T_Dependency T_String '=' T_String { Ctx().shader->m_Dependencies.emplace_back($2, $4); }
    ;

custom_editor:
    T_CustomEditor T_String { Ctx().shader->m_CustomEditorName = $2; }
    ;

state_commands:
    %empty
    | state_commands state_command
    ;

state_command:
    T_LOD T_Number { Top().m_LOD = TruncateSaturated($2); }
    | T_Name T_String { Top().m_Name = UpperCased($2); }
    | T_Tags '{' tag_pairs '}' { MergeBlockTags(Top().m_Tags); }
    | T_BindChannels '{' { Ctx().blockBindings = ParserChannelBindings(); } bindings '}' {
        State().m_Channels.Merge(Ctx().blockBindings);
    }
    | T_Material '{' material_items '}'
    | T_Fog '{' fog_items '}'
    | T_Stencil '{' stencil_items '}'
    | T_Color colour { State().m_Color = $2; }
    | T_Lighting switch { State().m_Lighting = $2 != 0; }
    | T_SeparateSpecular switch { State().m_SeparateSpecular = $2 != 0; }
    | T_AlphaToMask switch_value { State().m_AlphaToMask = $2; }
    | T_ZWrite switch_value { State().m_ZWrite = $2; }
    | T_ZTest compare_value { State().m_ZTest = $2; }
    | T_ZTest T_On { State().m_ZTest = MakeFloatVal(4); }
    | T_ZTest T_Off { State().m_ZTest = MakeFloatVal(0); }
    | T_AlphaTest compare_value float_value {
        State().m_AlphaTest = $2;
        State().m_AlphaRef = $3;
    }
    | T_AlphaTest T_On float_value {
        State().m_AlphaTest = MakeFloatVal(4);
        State().m_AlphaRef = $3;
    }
    | T_AlphaTest T_Off { State().m_AlphaTest = MakeFloatVal(0); }
    | T_Cull cull_value { State().m_Cull = $2; }
    | T_Cull T_Off { State().m_Cull = MakeFloatVal(0); }
    | T_ColorMask mask_value { State().m_ColorMask = $2; }
    | T_ColorMaterial T_ColorMaterialMode { State().m_ColorMaterial = $2; }
    | T_Blend blend_value blend_value ',' blend_value blend_value {
        State().m_SrcBlend = $2;
        State().m_DstBlend = $3;
        State().m_SrcBlendAlpha = $5;
        State().m_DstBlendAlpha = $6;
    }
    | T_Blend blend_value blend_value {
        State().m_SrcBlend = State().m_SrcBlendAlpha = $2;
        State().m_DstBlend = State().m_DstBlendAlpha = $3;
    }
    | T_Blend T_Off {
        State().m_SrcBlend = State().m_SrcBlendAlpha = MakeFloatVal(1);
        State().m_DstBlend = State().m_DstBlendAlpha = MakeFloatVal(0);
    }
    | T_BlendOp blendop_value ',' blendop_value {
        State().m_BlendOp = $2;
        State().m_BlendOpAlpha = $4;
    }
    | T_BlendOp blendop_value { State().m_BlendOp = State().m_BlendOpAlpha = $2; }
    | T_Offset float_value ',' float_value {
        State().m_OffsetFactor = $2;
        State().m_OffsetUnits = $4;
    }
    | T_GpuProgramID T_Number { State().m_GpuProgramID = TruncateSaturated($2); }
    | program_block
    ;

bindings:
    binding
    | bindings binding
    ;

binding:
    T_Bind T_String ',' T_VertexChannel {
        Ctx().blockBindings.Bind(ShaderChannelFromName($2), $4, true, Ctx().errors);
    }
    ;

material_items:
    %empty
    | material_items material_item
    ;

material_item:
    T_Ambient colour { State().m_Ambient = $2; }
    | T_Diffuse colour { State().m_Diffuse = $2; }
    | T_Specular colour { State().m_Specular = $2; }
    | T_Emission colour { State().m_Emission = $2; }
    | T_Shininess float_value { State().m_Shininess = $2; }
    ;

fog_items:
    %empty
    | fog_items fog_item
    ;

fog_item:
    T_Color colour { State().m_FogColor = $2; }
    | T_Mode T_FogMode { State().m_FogMode = $2; }
    | T_Density float_value { State().m_FogDensity = $2; }
    | T_Range float_value ',' float_value {
        State().m_FogStart = $2;
        State().m_FogEnd = $4;
    }
    ;

stencil_items:
    %empty
    | stencil_items stencil_item
    ;

stencil_item:
    T_Ref float_value { State().m_StencilRef = $2; }
    | T_ReadMask float_value { State().m_StencilReadMask = $2; }
    | T_WriteMask float_value { State().m_StencilWriteMask = $2; }
    | T_Comp compare_value { State().m_Stencil.comp = $2; }
    | T_StencilPass stencil_value { State().m_Stencil.pass = $2; }
    | T_Fail stencil_value { State().m_Stencil.fail = $2; }
    | T_ZFail stencil_value { State().m_Stencil.zFail = $2; }
    | T_CompFront compare_value { State().m_StencilFront.comp = $2; }
    | T_PassFront stencil_value { State().m_StencilFront.pass = $2; }
    | T_FailFront stencil_value { State().m_StencilFront.fail = $2; }
    | T_ZFailFront stencil_value { State().m_StencilFront.zFail = $2; }
    | T_CompBack compare_value { State().m_StencilBack.comp = $2; }
    | T_PassBack stencil_value { State().m_StencilBack.pass = $2; }
    | T_FailBack stencil_value { State().m_StencilBack.fail = $2; }
    | T_ZFailBack stencil_value { State().m_StencilBack.zFail = $2; }
    ;

program_block:
    T_Program T_String '{' { Ctx().programList = new ParserProgramList(); } sub_programs '}' {
        EndProgramBlock($2);
    }
    ;

sub_programs:
    %empty
    | sub_programs sub_program
    ;

sub_program:
    T_SubProgram T_String '{' {
        ParseContext& ctx = Ctx();
        ctx.subProgram = SkipSubProgramForRenderer(ctx.renderer, $2) ? nullptr : new ParserSubProgram();
    }
    directives '}' { EndSubProgram(); }
    | T_SubProgram '{' { Ctx().subProgram = new ParserSubProgram(); } directives '}' { EndSubProgram(); }
    ;

directives:
    %empty
    | directives directive
    ;

directive:
    T_String { if (Sub() != nullptr) Sub()->m_Source = $1; }
    | T_Bind T_String T_VertexChannel {
        if (Sub() != nullptr)
            Sub()->m_Channels.Bind(ShaderChannelFromName($2), $3, false, nullptr);
    }
    | T_Float T_Number T_BracketName { AddVector(0, $2, $3, 1); }
    | T_Vector T_Number T_BracketName { AddVector(0, $2, $3, 4); }
    | T_Vector T_Number T_BracketName T_Number { AddVector(0, $2, $3, $4); }
    | T_ScalarInt T_Number T_BracketName { AddVector(1, $2, $3, 1); }
    | T_VectorInt T_Number T_BracketName T_Number { AddVector(1, $2, $3, $4); }
    | T_ScalarBool T_Number T_BracketName { AddVector(2, $2, $3, 1); }
    | T_VectorBool T_Number T_BracketName T_Number { AddVector(2, $2, $3, $4); }
    | T_ScalarHalf T_Number T_BracketName { AddVector(3, $2, $3, 1); }
    | T_VectorHalf T_Number T_BracketName T_Number { AddVector(3, $2, $3, $4); }
    | T_ScalarShort T_Number T_BracketName { AddVector(4, $2, $3, 1); }
    | T_VectorShort T_Number T_BracketName T_Number { AddVector(4, $2, $3, $4); }
    | T_Matrix T_Number T_BracketName { AddMatrix(0, $2, $3, 4); }
    | T_Matrix T_Number T_BracketName T_Number { AddMatrix(0, $2, $3, $4); }
    | T_MatrixHalf T_Number T_BracketName { AddMatrix(3, $2, $3, 4); }
    | T_MatrixHalf T_Number T_BracketName T_Number { AddMatrix(3, $2, $3, $4); }
    | T_SetTexture T_Number T_BracketName T_TextureDimension T_Number {
        AddTexture(TruncateSaturated($2), $3, $4, TruncateSaturated($5));
    }
    | T_SetTexture T_Number T_BracketName T_TextureDimension { AddTexture(TruncateSaturated($2), $3, $4, -1); }
    | T_SetTexture T_BracketName T_TextureDimension { AddTexture(-1, $2, $3, -1); }
    | T_Keywords '{' { if (Sub() != nullptr) Sub()->ClearKeywords(); } keyword_names '}'
    | T_ConstBuffer T_String T_Number {
        if (Sub() != nullptr)
            Sub()->AddConstantBuffer($2, TruncateSaturated($3));
    }
    | T_BindCB T_String T_Number {
        if (Sub() != nullptr)
            Sub()->AddConstantBufferBinding($2, TruncateSaturated($3));
    }
    | T_SetBuffer T_Number T_BracketName {
        if (Sub() != nullptr)
            Sub()->AddBufferParam(TruncateSaturated($2), $3);
    }
    ;

keyword_names:
    %empty
    | keyword_names T_String { if (Sub() != nullptr) Sub()->AddKeyword($2); }
    ;

float_value:
    T_Number { $$ = MakeFloatVal($1); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

compare_value:
    T_CompareFunction { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

stencil_value:
    T_StencilOperation { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

blend_value:
    T_BlendFactor { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

blendop_value:
    T_BlendOperation { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

cull_value:
    T_CullMode { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

mask_value:
    T_ColorMaskBits { $$ = MakeFloatVal(static_cast<float>($1)); }
    | T_Off { $$ = MakeFloatVal(0); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

switch_value:
    T_On { $$ = MakeFloatVal(1); }
    | T_Off { $$ = MakeFloatVal(0); }
    | T_BracketName { $$ = PropertyFloatVal($1); }
    ;

switch:
    T_On { $$ = 1; }
    | T_Off { $$ = 0; }
    ;

colour:
    '(' float_value ',' float_value ',' float_value ',' float_value ')' {
        $$.x = $2; $$.y = $4; $$.z = $6; $$.w = $8; $$.name = -1;
    }
    | '(' float_value ',' float_value ',' float_value ')' {
        $$.x = $2; $$.y = $4; $$.z = $6; $$.w = MakeFloatVal(1); $$.name = -1;
    }
    | T_BracketName {
        $$ = MakeVectorVal(0, 0, 0, 0);
        $$.name = FastPropertyName::Intern($1);
    }
    ;

%%

namespace Glintor
{
int RunShaderGrammar()
{
    return glintorparse();
}

const char* ShaderTokenName(int kind)
{
    return yytname[YYTRANSLATE(kind)];
}

std::string DescribeScannedToken(int kind)
{
    char value[64];
    value[0] = '\0';
    switch (kind)
    {
        case T_CullMode: case T_BlendFactor: case T_BlendOperation: case T_TextureDimension:
        case T_CombinerSource: case T_TexGenMode: case T_VertexChannel: case T_CompareFunction:
        case T_ColorMaskBits: case T_FogMode: case T_StencilOperation: case T_ColorMaterialMode:
            std::snprintf(value, sizeof(value), ":%d", glintorlval.intValue);
            break;
        case T_Number:
            std::snprintf(value, sizeof(value), ":%g", static_cast<double>(glintorlval.floatValue));
            break;
        case T_Identifier: case T_String: case T_BracketName:
            return std::string(ShaderTokenName(kind)) + ":" + glintorlval.text;
        default:
            break;
    }
    return std::string(ShaderTokenName(kind)) + value;
}
}
