#pragma once
#include <map>
#include <memory>
#include <string>

#include "Platform/Metal/MTLResources.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

class GpuProgramMetal;

// The fixed-function state the Metal device records for its generated programs.
struct FixedFunctionStateMetal
{
    struct Stage
    {
        Vector4f color;
        Vector4f scaleOffset;
        uint32_t colorCombiner;
        uint32_t alphaCombiner;
        int dimension;
    };
    Stage stages[4];
    int stageCount = 0;
    bool lighting = false;
    bool separateSpecular = false;
    int colorMaterial = 0;
    int lightCount = 0;
    int lightTypes[8] = {};
    int fogMode = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogDensity = 0.0f;
    Vector4f fogColor;
    int alphaTest = 0;
    bool vertexColor = false;
};

// The key of a draw's generated programs (zero-filled first).
FixedFunctionKey BuildFixedFunctionKeyMetal(const FixedFunctionStateMetal& state, const VertexInputBindings& bindings);

// The generated source of one part; the device calls the generator through it.
typedef std::string (*FixedFunctionSourceFunction)(const FixedFunctionKey& key, bool vertex, std::string* error);

// The generated programs by key (vertex and fragment maps, each ordered by the
// fields its program reads) and the two parameter layouts they share. A key
// whose program failed maps to none, so it is reported once.
class FixedFunctionCacheMetal
{
public:
    FixedFunctionCacheMetal();
    ~FixedFunctionCacheMetal();
    // The pair for the key, generated and compiled on first use; false (a
    // program is none) when either cannot be made.
    [[nodiscard]] bool GetPrograms(const MTLDeviceRef& device, const FixedFunctionKey& key, FixedFunctionSourceFunction source,
                     GpuProgramMetal*& vertex, GpuProgramMetal*& fragment);
    const GpuParameterSet& GetVertexLayout() const { return *m_VertexLayout; }
    const GpuParameterSet& GetFragmentLayout() const { return *m_FragmentLayout; }
    size_t GetVertexProgramCount() const { return m_Vertex.size(); }
    size_t GetFragmentProgramCount() const { return m_Fragment.size(); }

    struct VertexLess
    {
        bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
    };
    struct FragmentLess
    {
        bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
    };

private:
    std::map<FixedFunctionKey, std::unique_ptr<GpuProgramMetal>, VertexLess> m_Vertex;
    std::map<FixedFunctionKey, std::unique_ptr<GpuProgramMetal>, FragmentLess> m_Fragment;
    std::unique_ptr<GpuParameterSet> m_VertexLayout;
    std::unique_ptr<GpuParameterSet> m_FragmentLayout;
};
