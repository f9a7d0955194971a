#include "Runtime/Shaders/Glintor/Program.h"

#include <algorithm>
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"

namespace Glintor
{
namespace
{
// The null device (or none) keeps variants whose programs cannot be made:
// nothing is drawn there, and the choice must still work.
bool IsNullDevice()
{
    return !IsGfxDevicePresent() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

int CountBits(uint32_t v)
{
    return __builtin_popcount(v);
}

bool ContainsMask(const std::vector<KeywordMask>& list, const KeywordMask& mask)
{
    return std::find(list.begin(), list.end(), mask) != list.end();
}

void DeleteVariant(SubProgram* variant)
{
    delete variant;
}
}

// --- SubProgram ---------------------------------------------------------------------------

SubProgram::SubProgram(const char* source)
    : m_GpuProgram(nullptr), m_Parameters(nullptr), m_Source(source != nullptr ? source : ""), m_Name(GetCurrentShaderName())
{
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
    delete m_Parameters;
}

void SubProgram::SetDeclaredLayout(GpuParameterSet* parameters, const VertexInputBindings& bindings)
{
    delete m_Parameters;
    m_Parameters = parameters;
    m_Bindings = bindings;
}

void SubProgram::EnsureCreated()
{
    if (m_GpuProgram != nullptr || !IsGfxDevicePresent())
        return;
    CreateGpuProgramOutput output;
    output.shaderName = m_Name.c_str();
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(m_Source.c_str(), output);
    if (output.bindings != nullptr)
        m_Bindings = *output.bindings;
    if (m_GpuProgram != nullptr)
    {
        // Kept for binding: a threadable device takes the values prepared from
        // them. A device that reflects its programs replaces the declared ones.
        if (output.parameters != nullptr)
        {
            delete m_Parameters;
            m_Parameters = output.parameters;
            output.parameters = nullptr;
        }
        std::string().swap(m_Source);
        std::string().swap(m_Name);
    }
}

// --- Program ------------------------------------------------------------------------------

size_t KeywordMaskHash::operator()(const KeywordMask& mask) const
{
    // Only the first two words: the built-in keywords and the first user
    // keywords, which tell most requests apart.
    const uint64_t k = static_cast<uint64_t>(mask.words[0]) | (static_cast<uint64_t>(mask.words[1]) << 32);
    const uint64_t h = k + (k << 12) + 0x7ED55D16ull;
    uint32_t h32 = static_cast<uint32_t>(h ^ (h >> 19));
    h32 ^= 0xC761C23Cu;
    h32 = h32 * 33u + 0x165667B1u;
    return h32;
}

Program::Program(int variantCapacity, int stage)
    : m_GpuProgramID(-1), m_Stage(stage), m_Populated(false), m_UsesShadowKeywords(false), m_RefCount(1)
{
    if (variantCapacity > 0)
    {
        m_Variants.reserve(variantCapacity);
        m_VariantKeywords.reserve(variantCapacity);
    }
}

Program::~Program()
{
    std::for_each(m_Variants.begin(), m_Variants.end(), DeleteVariant);
}

void Program::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void Program::AddSubProgram(SubProgram* variant)
{
    if (variant == nullptr)
        return;
    m_Populated = true;
    GpuProgram* gpu = variant->GetGpuProgram();
    if (gpu == nullptr || gpu->IsSupported() || IsNullDevice())
    {
        m_Variants.push_back(variant);
        m_VariantKeywords.push_back(variant->GetKeywords());
        return;
    }
    MarkFailed(variant->GetKeywords());
    delete variant;
}

SubProgram* Program::FindBestMatch(const KeywordMask& requested) const
{
    const int words = std::min<int>(GetShaderKeywordWordCount(), kKeywordMaskWords);
    SubProgram* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const KeywordMask& mask = m_VariantKeywords[i];
        int matches = 0;
        int extras = 0;
        for (int w = 0; w < words; ++w)
        {
            matches += CountBits(requested.words[w] & mask.words[w]);
            extras += CountBits(mask.words[w] & ~requested.words[w]);
        }
        const int score = matches - 16 * extras;
        if ((best == nullptr || score > bestScore) && !ContainsMask(m_FailedKeywords, mask))
        {
            best = m_Variants[i];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::GetSubProgram(const KeywordMask& requested, KeywordMask& outMask, int& status)
{
    status = kVariantOK;
    outMask = requested;
    if (m_GpuProgramID == -1 && m_Variants.empty())
        return nullptr;

    std::unordered_map<KeywordMask, SubProgram*, KeywordMaskHash>::const_iterator cached = m_Cache.find(requested);
    if (cached != m_Cache.end())
    {
        if (cached->second != nullptr)
            outMask = cached->second->GetKeywords();
        return cached->second;
    }

    SubProgram* result = FindBestMatch(requested);
    if (result != nullptr)
    {
        outMask = result->GetKeywords();
        result->EnsureCreated();
        GpuProgram* gpu = result->GetGpuProgram();
        if ((gpu == nullptr || !gpu->IsSupported()) && !IsNullDevice())
        {
            MarkFailed(requested);
            MarkFailed(result->GetKeywords());
            status = kVariantFailed;
            m_Populated = true;
        }
    }
    if (status != kVariantFailed)
        m_Cache[requested] = result;
    return result;
}

void Program::MarkFailed(const KeywordMask& mask)
{
    if (!ContainsMask(m_FailedKeywords, mask))
        m_FailedKeywords.push_back(mask);
}

void Program::RemoveVariants(const std::vector<KeywordMask>& masks)
{
    m_Cache.clear();
    for (size_t m = 0; m < masks.size(); ++m)
    {
        size_t i = 0;
        while (i < m_Variants.size())
        {
            if (m_VariantKeywords[i] != masks[m])
            {
                ++i;
                continue;
            }
            delete m_Variants[i];
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

void Program::UpdateShadowFlag()
{
    // SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE are keywords 6-8.
    const uint32_t shadowBits = (1u << 6) | (1u << 7) | (1u << 8);
    m_UsesShadowKeywords = false;
    for (size_t i = 0; i < m_VariantKeywords.size(); ++i)
        if ((m_VariantKeywords[i].words[0] & shadowBits) != 0)
            m_UsesShadowKeywords = true;
}
}
