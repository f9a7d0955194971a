// Shader::WarmupAllShaders: every variant of every loaded shader drawn once
// as a degenerate triangle, so the device makes its programs now rather
// than in the middle of a frame; and the draw the variant collections share.
#include <cstring>
#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderWarmupDraw.h"

namespace
{
// Three vertices of 60 zero bytes: position, normal, colour, two texture
// coordinates and a tangent, so every channel a pass asks for is there.
enum { kWarmupStride = 60, kWarmupVertices = 3 };

// The rows are packed without gaps: 12 bytes of position, 12 of normal, 4 of colour, 8 for each
// coordinate pair and 16 of tangent end at 44 + 16 = 60, which is kWarmupStride. A row that
// changes size moves the later offsets and the stride with it.
ChannelLayout MakeWarmupLayout()
{
    ChannelLayout layout;
    // Channels without a row below keep a dimension of 0.
    memset(&layout, 0, sizeof(layout));
    struct Row { int channel; int offset; int format; int dimension; };
    const Row rows[] = {{kShaderChannelVertex, 0, kChannelFormatFloat, 3},
                        {kShaderChannelNormal, 12, kChannelFormatFloat, 3},
                        {kShaderChannelColor, 24, kChannelFormatByte, 4},
                        {kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2},
                        {kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2},
                        {kShaderChannelTangent, 44, kChannelFormatFloat, 4}};
    for (const Row& row : rows)
    {
        ChannelInfo& info = layout.channels[row.channel];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(row.offset);
        info.format = static_cast<uint8_t>(row.format);
        info.dimension = static_cast<uint8_t>(row.dimension);
    }
    return layout;
}

// The program whose variants are walked: the one with more variants, the
// fragment program on a tie; null when the pass has neither.
Glintor::Program* ChooseWarmupProgram(const Glintor::Pass& pass)
{
    // With 8 vertex and 8 fragment variants the fragment program is walked; with 9 and 8 the
    // vertex program is. Only the chosen program's keyword sets are tried.
    Glintor::Program* vertex = pass.m_State.GetProgram(Glintor::kProgramStageVertex);
    Glintor::Program* fragment = pass.m_State.GetProgram(Glintor::kProgramStageFragment);
    if (vertex != nullptr && fragment != nullptr)
        return vertex->GetVariantCount() > fragment->GetVariantCount() ? vertex : fragment;
    return vertex != nullptr ? vertex : fragment;
}
}

ShaderWarmupDraw::ShaderWarmupDraw() : m_VBO(nullptr), m_Declaration(nullptr), m_OpenedFrame(false) {}

ShaderWarmupDraw::~ShaderWarmupDraw()
{
    // Reset by hand because members are destroyed after this body has run: the matrices have to go
    // back before EndFrame closes the frame.
    m_SavedMatrices.reset();
    if (m_OpenedFrame)
        GetGfxDevice().EndFrame();
}

// Fills the one chunk that the later Draw calls reuse, then saves the matrices and replaces them.
// m_VBO is set only once the chunk is filled, so after a failure before that point Draw submits
// nothing.
bool ShaderWarmupDraw::Begin(bool openFrame)
{
    if (!IsGfxDevicePresent())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (openFrame && !device.IsInsideFrame())
    {
        device.BeginFrame();
        // Set before the CanRender test, so the destructor ends the frame even when Begin gives up
        // here.
        m_OpenedFrame = true;
        if (!device.CanRender())
            return false;
    }
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(kWarmupStride, kWarmupVertices, 0, kPrimitiveTriangles, &vertices, nullptr))
        return false;
    // All three vertices coincide at the origin, so the triangle covers no pixels while the draw
    // is still issued.
    memset(vertices, 0, kWarmupStride * kWarmupVertices);
    vbo.ReleaseChunk(kWarmupVertices, 0);
    m_VBO = &vbo;
    m_Declaration = device.GetVertexDeclaration(MakeWarmupLayout());

    m_SavedMatrices.reset(new SavedDeviceMatrices);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    return true;
}

void ShaderWarmupDraw::Draw(Glintor::Pass& pass, const Glintor::RuntimeShader& shader)
{
    // Apply gets its keywords from the global state, so callers set the mask first. A pass that
    // yields no bindings is not drawn.
    const VertexInputBindings* bindings = pass.Apply(0, shader.m_DefaultSheet, Glintor::GetGlobalShaderState());
    if (bindings != nullptr && m_VBO != nullptr)
        m_VBO->DrawChunk(*bindings, m_Declaration);
}

namespace
{
// Draws each pass's variants not drawn before (passes and programs are
// shared by fallback copies and UsePass); answers the draws made.
int WarmupShaderVariants(const Glintor::RuntimeShader& runtime, ShaderWarmupDraw& draw,
                         std::set<const Glintor::Pass*>& warmedPasses, std::set<const Glintor::Program*>& warmedPrograms)
{
    Glintor::GlobalShaderState& globals = Glintor::GetGlobalShaderState();
    const KeywordMask savedKeywords = globals.m_Keywords;
    int combinations = 0;
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        Glintor::SubShader& sub = runtime.GetSubShader(s);
        for (int p = 0; p < sub.m_PassCount && p < static_cast<int>(sub.m_Passes.size()); ++p)
        {
            Glintor::Pass& pass = *sub.m_Passes[p];
            // insert reports whether the pass is new, so one test both checks and marks it.
            if (pass.m_Kind != Glintor::kParserPassNormal || !warmedPasses.insert(&pass).second)
                continue;
            Glintor::Program* program = ChooseWarmupProgram(pass);
            if (program == nullptr)
            {
                // Without a program there are no keyword sets to walk, so the pass gets one draw
                // under the current mask.
                draw.Draw(pass, runtime);
                ++combinations;
                continue;
            }
            if (!warmedPrograms.insert(program).second)
                continue;
            for (int v = 0; v < program->GetVariantCount(); ++v)
            {
                // The variant's own mask becomes the global one, so that Apply selects by it. A
                // program with 4 variants adds 4 to the count.
                globals.m_Keywords = program->GetVariant(v)->GetKeywords();
                draw.Draw(pass, runtime);
                ++combinations;
            }
        }
    }
    globals.m_Keywords = savedKeywords;
    return combinations;
}

}

void Shader::WarmupAllShaders()
{
    const double start = GetTimeSinceStartup();
    ShaderWarmupDraw draw;
    if (!draw.Begin(false))
        return;

    // The sets live across all shaders, so a program shared by two of them is walked for the first
    // only.
    std::set<const Glintor::Pass*> warmedPasses;
    std::set<const Glintor::Program*> warmedPrograms;
    int shaderCount = 0;
    int combinations = 0;
    dynamic_array<Object*> shaders(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Shader, &shaders, true);
    for (Object* object : shaders)
    {
        const Glintor::RuntimeShader* runtime = static_cast<Shader*>(object)->GetRuntimeShader();
        if (runtime == nullptr)
            continue;
        combinations += WarmupShaderVariants(*runtime, draw, warmedPasses, warmedPrograms);
        ++shaderCount;
    }
    PrintConsoleLog("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations,
                    GetTimeSinceStartup() - start);
}

void Shader::WarmUp()
{
    // Without a runtime shader nothing is marked, so a later call can still do the work.
    if (m_WarmedUp || m_RuntimeShader == nullptr)
        return;
    ShaderWarmupDraw draw;
    if (!draw.Begin(true))
        return;
    std::set<const Glintor::Pass*> warmedPasses;
    std::set<const Glintor::Program*> warmedPrograms;
    WarmupShaderVariants(*m_RuntimeShader, draw, warmedPasses, warmedPrograms);
    // Marked after the draws, so a failed Begin leaves the next call free to try again.
    m_WarmedUp = true;
}

ORVIX_DEFINE_HOOK_SLOT(AlwaysIncludedShadersReader, AlwaysIncludedShadersReader)

void WarmupAlwaysIncludedShaders(GameManager& graphicsSettings)
{
    AlwaysIncludedShadersReader reader = GetAlwaysIncludedShadersReaderHook().Get();
    // With no reader installed, or a reader that answers no list, nothing is warmed.
    const std::vector<PPtr<Shader> >* shaders = reader != nullptr ? reader(graphicsSettings) : nullptr;
    if (shaders == nullptr)
        return;
    for (const PPtr<Shader>& reference : *shaders)
    {
        // References that lead to no shader are skipped. WarmUp opens and closes a frame per
        // shader when none is open, and passes over a shader already warmed.
        if (Shader* shader = reference.Dereference())
            shader->WarmUp();
    }
}
