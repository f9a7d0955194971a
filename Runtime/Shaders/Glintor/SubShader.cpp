/*
 * Holds a subshader's passes, filters out those the device cannot draw and derives what rendering
 * needs from the rest. Passes are reference-counted and can be shared between subshaders, while
 * the vector keeps drawable passes first, with m_PassCount marking where they end.
 * RemoveUnsupportedPasses settles that order, so it has to run before ComputeRenderInfo, which
 * stores a pass index.
 */
#include "Runtime/Shaders/Glintor/SubShader.h"

#include <set>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"

namespace Glintor
{
namespace
{
void WarnAllPassesRemoved()
{
    PrintConsoleLog("WARNING: Shader ");
    PrintConsoleLog("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName().c_str());
}

bool IsShadowPass(const Pass& pass)
{
    return pass.HasLightModeTag("SHADOWCASTER") || pass.HasLightModeTag("SHADOWCOLLECTOR");
}
}

SubShader::SubShader()
    : m_PassCount(0), m_LOD(0), m_RenderPathMask(0), m_HasForwardAddPass(false), m_ForwardAddShadows(false),
      m_NeedsDefaultPass(false), m_HasLightingPass(false), m_CastShadows(true), m_ShadowCasterPass(-1), m_Queue(-1)
{
}

SubShader::~SubShader()
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
        m_Passes[i]->Release();
}

// Each shared pass gains a reference, matched by the Release in the copy's destructor. The render
// path mask, the queue and the forward-add flags are not copied; they hold the constructor's
// defaults until ComputeRenderInfo runs on the copy.
SubShader* SubShader::Clone(const SubShader& source)
{
    SubShader* copy = new SubShader();
    copy->m_Passes = source.m_Passes;
    for (size_t i = 0; i < copy->m_Passes.size(); ++i)
        copy->m_Passes[i]->AddRef();
    // Keeps the source's count: uncounted passes stay uncounted in the copy.
    copy->m_PassCount = source.m_PassCount;
    copy->m_Tags = source.m_Tags;
    copy->m_LOD = source.m_LOD;
    copy->m_CastShadows = source.m_CastShadows;
    copy->m_ShadowCasterPass = source.m_ShadowCasterPass;
    return copy;
}

void SubShader::CopyPassesNamed(const SubShader& source, const std::string& name, std::vector<Pass*>& target)
{
    for (size_t i = 0; i < source.m_Passes.size(); ++i)
    {
        if (source.m_Passes[i]->m_Name != name)
            continue;
        source.m_Passes[i]->AddRef();
        target.push_back(source.m_Passes[i]);
    }
}

void SubShader::AddPass(Pass* pass)
{
    // Inserted at the end of the drawable group, not of the vector: with 3 passes of which 2 are
    // drawable, the new one gets index 2 and the undrawn one moves to 3.
    m_Passes.insert(m_Passes.begin() + m_PassCount, pass);
    ++m_PassCount;
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    // Unlike in AddPass, the caller keeps its own reference, so one is added for this list.
    pass->AddRef();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

// The flags in `counted` run parallel to m_Passes, so both lose the same index. m_PassCount is
// left alone here and recomputed once the filtering ends.
void SubShader::RemovePassAt(size_t index, std::vector<bool>& counted)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + index);
    counted.erase(counted.begin() + index);
}

// Judges each pass by its light mode, then orders the survivors. After false the subshader must
// not be drawn: an early return leaves the list partly filtered and m_PassCount not yet
// recomputed.
bool SubShader::RemoveUnsupportedPasses(const PropertySheet* sheet, bool& shadowPassSeen)
{
    if (m_Passes.empty())
    {
        WarnAllPassesRemoved();
        return false;
    }
    // Passes that stay but are not drawn end up after the drawable ones, so
    // walks over the first m_PassCount passes see every drawable pass.
    std::vector<bool> counted(m_Passes.size(), true);
    for (size_t i = static_cast<size_t>(m_PassCount); i < counted.size(); ++i)
        counted[i] = false;
    std::set<int> removedClasses;
    bool removedWithWarning = false;
    size_t i = 0;
    while (i < m_Passes.size())
    {
        Pass& pass = *m_Passes[i];
        pass.ParseLightModeTags();
        const bool isShadow = IsShadowPass(pass);
        if (pass.IsSupported(sheet))
        {
            shadowPassSeen = shadowPassSeen || isShadow;
            ++i;
            continue;
        }
        const int lightMode = pass.m_State.m_LightMode;
        if (lightMode == kLightModeShadowCaster || lightMode == kLightModeShadowCollector)
        {
            // One unsupported shadow pass is tolerated, and only when `shadowPassSeen` was not
            // already set by another shadow pass; it stays in the list uncounted.
            if (shadowPassSeen)
                return false;
            shadowPassSeen = true;
            counted[i] = false;
            ++i;
        }
        else if (lightMode == kLightModeVertexLMRGBM)
            RemovePassAt(i, counted);
        else if (lightMode != kLightModeVertex && lightMode != kLightModeVertexLM &&
                 pass.m_Tags.count(GetShaderTagID("LIGHTMODE")) != 0)
        {
            // The class is remembered because passes of one light mode class go together: the
            // second walk removes the supported ones too.
            removedClasses.insert(GetLightModeClass(lightMode));
            RemovePassAt(i, counted);
        }
        else
        {
            // Reached by the vertex light modes and by passes without a LIGHTMODE tag. With fixed
            // function the whole subshader is refused; otherwise just this pass goes.
            if (GetGraphicsCaps().hasFixedFunction)
                return false;
            PrintConsoleLog("WARNING: Shader ");
            PrintConsoleLog("Unsupported: '%s' - Pass '%s' removed.\n", GetCurrentShaderName().c_str(), pass.m_Name.c_str());
            RemovePassAt(i, counted);
            removedWithWarning = true;
        }
    }
    if (!removedClasses.empty())
    {
        size_t j = 0;
        while (j < m_Passes.size())
        {
            if (removedClasses.count(GetLightModeClass(m_Passes[j]->m_State.m_LightMode)) != 0)
                RemovePassAt(j, counted);
            else
                ++j;
        }
    }

    // Drawable passes first, each group in its order.
    std::vector<Pass*> ordered;
    // Only pointers change places, so reference counts stay as they are. Passes A, B, C with B
    // uncounted become A, C, B, and m_PassCount is 2.
    ordered.reserve(m_Passes.size());
    for (size_t k = 0; k < m_Passes.size(); ++k)
        if (counted[k])
            ordered.push_back(m_Passes[k]);
    m_PassCount = static_cast<int>(ordered.size());
    for (size_t k = 0; k < m_Passes.size(); ++k)
        if (!counted[k])
            ordered.push_back(m_Passes[k]);
    m_Passes.swap(ordered);

    if (m_Passes.empty())
    {
        WarnAllPassesRemoved();
        return false;
    }
    if (!removedWithWarning)
        return true;
    // After a removal with a warning the subshader survives only if shadow passes are all it has
    // left; it then asks for a default pass through m_NeedsDefaultPass.
    for (size_t k = 0; k < m_Passes.size(); ++k)
    {
        if (!IsShadowPass(*m_Passes[k]))
        {
            PrintConsoleLog("WARNING: Shader ");
            PrintConsoleLog("Unsupported: '%s' - Has unsupported passes\n", GetCurrentShaderName().c_str());
            return false;
        }
    }
    m_NeedsDefaultPass = true;
    return true;
}

void SubShader::ComputeRenderInfo()
{
    m_RenderPathMask = 0;
    m_HasLightingPass = false;
    m_ForwardAddShadows = false;
    bool hasAlwaysPass = false;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        const Pass& pass = *m_Passes[i];
        const int lightMode = pass.m_State.m_LightMode;
        switch (lightMode)
        {
            case kLightModeVertex:
            case kLightModeVertexLM:
            case kLightModeVertexLMRGBM:
            case kLightModeForwardBase:
            case kLightModeForwardAdd:
            case kLightModePrepassBase:
            case kLightModePrepassFinal:
            case kLightModeDeferred:
                m_RenderPathMask |= 1 << GetLightModeClass(lightMode);
                break;
            case kLightModeAlways:
                hasAlwaysPass = true;
                break;
            default:
                break;
        }
        // Tests for classes 0, 2 and 3, a mask of 13. The render path mask only grows during the
        // walk, so the flag stays true once set.
        if ((m_RenderPathMask & ((1 << 0) | (1 << 2) | (1 << 3))) != 0)
            m_HasLightingPass = true;
        if (lightMode == kLightModeForwardAdd)
        {
            m_HasForwardAddPass = true;
            if (pass.m_State.UsesShadowProgram() || pass.m_Tags.count(GetShaderTagID("SHADOWSUPPORT")) != 0)
                m_ForwardAddShadows = true;
        }
    }
    // Always passes matter only when no pass set a render path bit; the subshader then joins
    // classes 0 and 2, a mask of 5.
    if (m_RenderPathMask == 0 && hasAlwaysPass)
        m_RenderPathMask = (1 << 0) | (1 << 2);

    // The search stops at m_PassCount, so an unsupported caster kept at the end is not chosen and
    // -1 remains.
    m_ShadowCasterPass = -1;
    for (int i = 0; i < m_PassCount && i < static_cast<int>(m_Passes.size()); ++i)
    {
        ShaderTagMap::const_iterator it = m_Passes[i]->m_Tags.find(GetShaderTagID("LIGHTMODE"));
        if (it != m_Passes[i]->m_Tags.end() && StrICmp(GetShaderTagName(it->second), "SHADOWCASTER") == 0)
        {
            m_ShadowCasterPass = i;
            break;
        }
    }

    // Tag values share the ID space of tag names and ignore case, so comparing IDs also accepts
    // "True".
    ShaderTagMap::const_iterator noShadows = m_Tags.find(GetShaderTagID("ForceNoShadowCasting"));
    if (noShadows != m_Tags.end() && noShadows->second == GetShaderTagID("true"))
        m_CastShadows = false;

    m_Queue = -1;
    ShaderTagMap::const_iterator queue = m_Tags.find(GetShaderTagID("QUEUE"));
    if (queue != m_Tags.end())
    {
        int value = 0;
        if (ParseRenderQueueName(GetShaderTagName(queue->second), value))
            m_Queue = value;
        else
            ReportUndefinedQueue(GetShaderTagName(queue->second));
    }
}

void SubShader::PreparePasses(const PropertySheet* sheet)
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
        m_Passes[i]->SetupBindings(sheet);
}
}
