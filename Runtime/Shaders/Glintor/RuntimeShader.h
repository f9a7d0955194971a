#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The runtime form of a parsed shader: its subshaders (its own, then the
// fallback's copies) and the shader-wide facts renderers ask for.
namespace Glintor
{
class PropertySheet;
class SubShader;

enum
{
    kRenderPathCount = 5,
    kDefaultRenderQueue = 2000
};

// Bits of a parsed shader's flag byte (GetParsedFlags).
enum
{
    // A pass takes the shadow keywords (it has SHADOWS_DEPTH, SHADOWS_SCREEN
    // or SHADOWS_CUBE variants): it receives shadows. The sky draws a
    // six-pass shader with it as a sphere, not as cube faces.
    kParsedShaderReceivesShadows = 1 << 0
};

class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Appends copies (sharing passes) of every subshader of the fallback.
    void AppendFallbackSubShaders(const RuntimeShader& fallback);
    // Deletes every subshader the pass filter rejects, last to first.
    void RemoveUnsupportedSubShaders();
    // Bindings of every pass, then the state properties of the counted ones.
    void PreparePasses();
    void Recompute();
    void SetMaximumLOD(int lod);
    int FindTag(int tag, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    // The flag byte of the parsed form: kParsedShaderReceivesShadows.
    uint8_t GetParsedFlags() const;
    // The shader name of the first dependency named exactly so, or null.
    const char* FindDependency(const char* name) const;
    // A copy of the default sheet for a material; the caller owns it.
    PropertySheet* CreateMaterialSheet() const;
    // Builds the device states of every pass for the key.
    void PrepareStateKeys(uint32_t stateKey, const PropertySheet* sheet);

    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }

    std::vector<SubShader*> m_SubShaders;
    int m_PathSubShader[kRenderPathCount]; // -1: none
    int m_ActiveSubShader;
    int m_Queue;
    int m_MaximumLOD; // -1: the global maximum
    bool m_IgnoreProjector;
    uint8_t m_DisableBatching; // 0 no, 1 always, 2 while LOD fading
    bool m_HasLightingPasses;
    std::vector<int> m_StateProperties;
    PropertySheet* m_DefaultSheet; // owned; may be null
    std::string m_Name;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string> > m_Dependencies; // (dependency, shader name)
};

// The runtime shader of the built-in error shader, which passes whose
// programs cannot run draw with. Its owner (the error shader asset) sets
// it; nothing else ever frees it.
void SetErrorRuntimeShader(const RuntimeShader* shader);
const RuntimeShader* GetErrorRuntimeShader();

// Process-wide LOD limit applied when a shader has none of its own.
void SetGlobalMaximumShaderLOD(int lod);
int GetGlobalMaximumShaderLOD();

// "Geometry", "transparent-1", "Overlay+10" ...: a queue name (any case)
// with an optional signed offset; the sum saturates at the int range.
[[nodiscard]] bool ParseRenderQueueName(const char* text, int& queue);
// Logs "Undefined Queue: '<text>'".
void ReportUndefinedQueue(const char* text);
}
