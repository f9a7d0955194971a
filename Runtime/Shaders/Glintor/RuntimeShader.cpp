/*
 * Keeps a built shader's subshaders and works out which one is active and which one serves each
 * render path. RemoveUnsupportedSubShaders comes first, then PreparePasses, then Recompute,
 * because Recompute stores plain indices into m_SubShaders that a later erase would leave stale.
 * Queue, projector and batching facts come from the active subshader's tags alone, so a new LOD
 * limit can change them as well. The global LOD limit and the error shader pointer are shared by
 * the whole process.
 */
#include "Runtime/Shaders/Glintor/RuntimeShader.h"

#include <cctype>
#include <climits>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"

namespace Glintor
{
namespace
{
// INT_MAX admits every LOD until a limit is set.
int s_GlobalMaximumLOD = INT_MAX;
const RuntimeShader* s_ErrorRuntimeShader = nullptr;

struct QueueName
{
    const char* name;
    int value;
};
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

// Leading blanks, a sign, digits; saturates. False when nothing was read.
bool ParseSaturatedInt(const char* text, long long& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long v = 0;
    // Digits past the limit are still consumed, but v stops growing once it exceeds INT_MAX, so it
    // cannot overflow. "99999999999" stops at 9999999999 after ten digits, and the caller clamps
    // the sum.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    value = negative ? -v : v;
    return true;
}
}

RuntimeShader::RuntimeShader()
    : m_ActiveSubShader(0), m_Queue(kDefaultRenderQueue), m_MaximumLOD(-1), m_IgnoreProjector(false),
      m_DisableBatching(0), m_HasLightingPasses(false), m_DefaultSheet(nullptr)
{
    for (int i = 0; i < kRenderPathCount; ++i)
        m_PathSubShader[i] = -1;
}

RuntimeShader::~RuntimeShader()
{
    delete m_DefaultSheet;
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
        delete m_SubShaders[i];
}

// The copies go behind the shader's own subshaders. Recompute takes the lowest qualifying index,
// so a fallback subshader is chosen only when none of the shader's own qualifies.
void RuntimeShader::AppendFallbackSubShaders(const RuntimeShader& fallback)
{
    m_SubShaders.reserve(m_SubShaders.size() + fallback.m_SubShaders.size());
    for (size_t i = 0; i < fallback.m_SubShaders.size(); ++i)
        m_SubShaders.push_back(SubShader::Clone(*fallback.m_SubShaders[i]));
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    bool shadowPassSeen = false;
    // The test decrements i before the body runs, so the body sees size-1 down to 0 without the
    // unsigned index wrapping. Going backwards also means an erase shifts only subshaders already
    // visited.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(m_DefaultSheet, shadowPassSeen))
            continue;
        delete m_SubShaders[i];
        m_SubShaders.erase(m_SubShaders.begin() + i);
    }
}

void RuntimeShader::PreparePasses()
{
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        SubShader& sub = *m_SubShaders[i];
        sub.PreparePasses(m_DefaultSheet);
        // Bounded by m_PassCount, not m_Passes.size(): passes beyond the count add nothing to
        // m_StateProperties.
        for (int p = 0; p < sub.m_PassCount; ++p)
            sub.m_Passes[p]->m_State.CollectStateProperties(m_DefaultSheet, m_StateProperties);
    }
}

// Has to run again whenever the subshader list or the LOD limit in force changes.
// SetGlobalMaximumShaderLOD only stores its value, so a shader picks it up at its next Recompute.
void RuntimeShader::Recompute()
{
    m_HasLightingPasses = false;
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        m_SubShaders[i]->ComputeRenderInfo();
        m_HasLightingPasses = m_HasLightingPasses || m_SubShaders[i]->m_HasLightingPass;
    }
    // The shader's own limit replaces the global one, they are not combined: own 600 with global
    // 200 still admits a subshader of LOD 500.
    const int maximumLOD = m_MaximumLOD != -1 ? m_MaximumLOD : s_GlobalMaximumLOD;
    std::vector<bool> qualifies(m_SubShaders.size());
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
        qualifies[i] = m_SubShaders[i]->m_PassCount >= 1 && m_SubShaders[i]->m_LOD <= maximumLOD;

    // Index 0 stays when nothing qualifies, so the active subshader can be one above the limit. It
    // is also 0 for an empty list, so check for that before indexing.
    m_ActiveSubShader = 0;
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        if (qualifies[i])
        {
            m_ActiveSubShader = static_cast<int>(i);
            break;
        }
    }
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (qualifies[i] && (m_SubShaders[i]->m_RenderPathMask & (1 << path)) != 0)
            {
                m_PathSubShader[path] = static_cast<int>(i);
                break;
            }
        }
        // A path keeps its subshader only when no earlier path is served by
        // an earlier subshader; the lightmapped vertex-lit path always keeps it.
        if (path == 1)
            continue;
        // If path 0 got subshader 0 and path 2 got subshader 1, then 0 < 1 and path 2 falls back
        // to -1. Equal indices are kept. Once reset, a path no longer blocks later ones, because
        // -1 is skipped.
        for (int earlier = 0; earlier < path; ++earlier)
            if (m_PathSubShader[earlier] != -1 && m_PathSubShader[earlier] < m_PathSubShader[path])
                m_PathSubShader[path] = -1;
    }

    // Reset before the early return, so a shader without subshaders reports defaults and not
    // values from an earlier run.
    m_Queue = kDefaultRenderQueue;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const ShaderTagMap& tags = m_SubShaders[m_ActiveSubShader]->m_Tags;
    ShaderTagMap::const_iterator queue = tags.find(GetShaderTagID("QUEUE"));
    if (queue != tags.end())
    {
        int value = 0;
        if (ParseRenderQueueName(GetShaderTagName(queue->second), value))
            m_Queue = value;
        else
            ReportUndefinedQueue(GetShaderTagName(queue->second));
    }
    ShaderTagMap::const_iterator projector = tags.find(GetShaderTagID("IGNOREPROJECTOR"));
    m_IgnoreProjector = projector != tags.end() && projector->second == GetShaderTagID("true");
    ShaderTagMap::const_iterator batching = tags.find(GetShaderTagID("DisableBatching"));
    if (batching != tags.end() && batching->second == GetShaderTagID("true"))
        m_DisableBatching = 1;
    else if (batching != tags.end() && batching->second == GetShaderTagID("LodFading"))
        m_DisableBatching = 2;
}

void RuntimeShader::SetMaximumLOD(int lod)
{
    // Repeating the current value skips the recompute, so passing -1 again does not pick up a
    // changed global limit.
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    Recompute();
}

// Returns the value's tag ID, or -1 when the tag is absent. Without activeOnly the first subshader
// carrying the tag answers, whether or not it qualifies for drawing.
int RuntimeShader::FindTag(int tag, bool activeOnly) const
{
    if (activeOnly)
    {
        if (m_SubShaders.empty())
            return -1;
        const ShaderTagMap& tags = m_SubShaders[m_ActiveSubShader]->m_Tags;
        ShaderTagMap::const_iterator it = tags.find(tag);
        return it != tags.end() ? it->second : -1;
    }
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        ShaderTagMap::const_iterator it = m_SubShaders[i]->m_Tags.find(tag);
        if (it != m_SubShaders[i]->m_Tags.end())
            return it->second;
    }
    return -1;
}

// An index out of range, or a subshader whose own queue is -1, gets the shader's queue.
int RuntimeShader::GetSubShaderQueue(int index) const
{
    if (index >= 0 && index < static_cast<int>(m_SubShaders.size()) && m_SubShaders[index]->m_Queue != -1)
        return m_SubShaders[index]->m_Queue;
    return m_Queue;
}

uint8_t RuntimeShader::GetParsedFlags() const
{
    for (const SubShader* sub : m_SubShaders)
        for (const Pass* pass : sub->m_Passes)
            if (pass->m_State.UsesShadowProgram())
                return kParsedShaderReceivesShadows;
    return 0;
}

const char* RuntimeShader::FindDependency(const char* name) const
{
    // The returned pointer belongs to the stored string and lasts only while m_Dependencies is
    // unchanged.
    for (size_t i = 0; i < m_Dependencies.size(); ++i)
        if (m_Dependencies[i].first == name)
            return m_Dependencies[i].second.c_str();
    return nullptr;
}

PropertySheet* RuntimeShader::CreateMaterialSheet() const
{
    return m_DefaultSheet != nullptr ? new PropertySheet(*m_DefaultSheet) : new PropertySheet();
}

void RuntimeShader::PrepareStateKeys(uint32_t stateKey, const PropertySheet* sheet)
{
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
        for (size_t p = 0; p < m_SubShaders[i]->m_Passes.size(); ++p)
            m_SubShaders[i]->m_Passes[p]->m_State.CreateDeviceStates(stateKey, sheet, GetGlobalShaderState());
}

void SetErrorRuntimeShader(const RuntimeShader* shader)
{
    // Only the pointer is kept, so it must be replaced or cleared before that shader is destroyed.
    s_ErrorRuntimeShader = shader;
}

const RuntimeShader* GetErrorRuntimeShader()
{
    return s_ErrorRuntimeShader;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

bool ParseRenderQueueName(const char* text, int& queue)
{
    if (text == nullptr)
        return false;
    std::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z')
            upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    for (size_t n = 0; n < sizeof(kQueueNames) / sizeof(kQueueNames[0]); ++n)
    {
        const size_t length = strlen(kQueueNames[n].name);
        // A prefix match, since an offset may follow the name. Text shorter than the name never
        // compares equal.
        if (upper.compare(0, length, kQueueNames[n].name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = kQueueNames[n].value;
            return true;
        }
        long long offset = 0;
        // A name followed by something that is not a number, as in "GeometryX", is no match. Text
        // after the digits is ignored, and `queue` stays untouched on failure.
        if (!ParseSaturatedInt(text + length, offset))
            continue;
        // "Transparent-1" gives 3000 - 1 = 2999, while "Geometry+9999999999" is clamped to
        // INT_MAX. The sum is taken in long long so that the clamp sees the true value.
        long long sum = kQueueNames[n].value + offset;
        if (sum > INT_MAX)
            sum = INT_MAX;
        if (sum < INT_MIN)
            sum = INT_MIN;
        queue = static_cast<int>(sum);
        return true;
    }
    return false;
}

void ReportUndefinedQueue(const char* text)
{
    const std::string message = std::string("Undefined Queue: '") + (text != nullptr ? text : "") + "'";
    ReportMessageAtLine(message.c_str(), kLogModeError, 0);
}
}
