#pragma once
#include <string>
#include <vector>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/PassState.h"

// One pass of a subshader at run time. Fallback copies and UsePass share
// passes by reference.
class TextureCombiners;

namespace Glintor
{
class PropertySheet;
struct GlobalShaderState;

enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeCount
};

// Options a pass may require (its REQUIREOPTIONS tag), as mask bits.
enum PassOption
{
    kPassOptionSoftVegetation = 1 << 0
};

// The rendering-path class of a light mode: 0 vertex-lit, 1 vertex-lit
// with lightmaps, 2 forward, 3 light pre-pass, 4 deferred, 5 any.
int GetLightModeClass(int lightMode);

class Pass
{
public:
    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++m_RefCount; }
    // The last release deletes the pass.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Light mode and the soft-vegetation option from the tags.
    void ParseLightModeTags();
    // Whether the device can draw the pass; prints the reason when not.
    bool IsSupported(const PropertySheet* defaultSheet);
    void SetupBindings(const PropertySheet* defaultSheet);
    // Sets states and programs on the device; the bindings to draw with,
    // null for a grab pass or without a device. `outcome`, when given,
    // receives the ProgramsOutcome, for the caller to queue its shader.
    const VertexInputBindings* Apply(uint32_t stateKey, const PropertySheet* sheet, const GlobalShaderState& globals,
                                     int* outcome = nullptr);

    bool HasLightModeTag(const char* value) const;
    // The PassOption bits the pass requires.
    int GetRequiredOptions() const { return m_RequiresSoftVegetation ? kPassOptionSoftVegetation : 0; }
    // The key of this pass's device state and program values for a
    // material: the pass identity, the keywords, then each chosen variant's
    // prepared values, hashed.
    uint32_t ComputeShadowCasterKey(const KeywordMask& keywords, const PropertySheet* sheet,
                                    const GlobalShaderState& globals);

    PassState m_State;
    VertexInputBindings m_Bindings;
    std::string m_Name; // upper-cased
    int m_Kind;         // ParserPassKind
    std::vector<TextureStage> m_TextureStages;
    bool m_RequiresSoftVegetation;
    ShaderTagMap m_Tags;
    int m_GrabTextureName; // -1: "_GrabTexture"

private:
    ~Pass();
    // Copies the current camera's target into the grab texture and makes it
    // the value of the grab name.
    void Grab();

    // The device's texture-combiner state, made by the first successful
    // support check; the device reads the descriptions for its whole life.
    TextureCombiners* m_FixedFunctionState;
    std::vector<TextureCombinerDesc> m_CombinerDescs;
    int m_RefCount;
    uint32_t m_Identity; // unique among the passes of the run
};

// Gives the grab textures back to the pool; at the end of each camera's rendering.
void ReleaseGrabTextures();
// Drops them without releasing, once every temporary texture was freed at once.
void ForgetGrabTextures();
}
