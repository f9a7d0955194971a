#pragma once
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GpuParameterSet;
class GpuProgram;

// The compiled variants of one program stage of a pass, one per keyword
// combination, and the choice of the variant that best fits the keywords
// that are on.
namespace Glintor
{
// One variant: its text until the device program exists, then the program.
class SubProgram
{
public:
    explicit SubProgram(const char* source);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the device program when there is none; needs a device.
    void EnsureCreated();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // What the program reads: the layout the shader data declares, replaced
    // by the device's own when it makes one with the program.
    GpuParameterSet* GetParameters() const { return m_Parameters; }
    // Takes the declared parameters (owned from here) and vertex inputs.
    void SetDeclaredLayout(GpuParameterSet* parameters, const VertexInputBindings& bindings);
    const KeywordMask& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const KeywordMask& keywords) { m_Keywords = keywords; }
    const VertexInputBindings& GetBindings() const { return m_Bindings; }
    const std::string& GetSource() const { return m_Source; }

private:
    GpuProgram* m_GpuProgram; // null until created
    GpuParameterSet* m_Parameters; // owned; may be null
    VertexInputBindings m_Bindings;
    KeywordMask m_Keywords;
    std::string m_Source; // emptied once the device program exists
    std::string m_Name;   // the shader being processed, for messages
};

struct KeywordMaskHash
{
    size_t operator()(const KeywordMask& mask) const;
};

// Status of GetSubProgram.
enum
{
    kVariantOK = 0,
    kVariantNone = 1,
    kVariantFailed = 2
};

class Program
{
public:
    Program(int variantCapacity, int stage);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void AddRef() { m_RefCount.fetch_add(1); }
    // The last release deletes the program.
    void Release();

    // Takes the variant (or records it failed and deletes it).
    void AddSubProgram(SubProgram* variant);
    // The variant to use for the requested keywords; null when none.
    // `outMask` gets the chosen keywords; status 2 when the variant just
    // failed on the device (not cached, so the next request picks again).
    SubProgram* GetSubProgram(const KeywordMask& requested, KeywordMask& outMask, int& status);
    SubProgram* FindBestMatch(const KeywordMask& requested) const;
    void MarkFailed(const KeywordMask& mask);
    void RemoveVariants(const std::vector<KeywordMask>& masks);
    bool HasVariants() const { return m_Populated && !m_Variants.empty(); }
    void UpdateShadowFlag();
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

    int GetVariantCount() const { return static_cast<int>(m_Variants.size()); }
    SubProgram* GetVariant(int i) const { return m_Variants[i]; }
    const std::vector<KeywordMask>& GetFailedKeywords() const { return m_FailedKeywords; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    int GetStage() const { return m_Stage; }

private:
    ~Program();

    std::vector<SubProgram*> m_Variants;
    std::vector<KeywordMask> m_VariantKeywords; // parallel to m_Variants
    std::unordered_map<KeywordMask, SubProgram*, KeywordMaskHash> m_Cache;
    int m_GpuProgramID;
    int m_Stage;
    std::vector<KeywordMask> m_FailedKeywords;
    bool m_Populated;
    bool m_UsesShadowKeywords;
    std::atomic<int> m_RefCount;
};
}
