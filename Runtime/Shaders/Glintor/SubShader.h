#pragma once
#include <string>
#include <vector>
#include "Runtime/Shaders/Glintor/ParserPassState.h"

namespace Glintor
{
class Pass;
class PropertySheet;

// The passes of one subshader, and what the render loops read of them.
// The first m_PassCount passes are the drawable ones; passes after them
// are kept but not drawn (an unsupported shadow caster).
class SubShader
{
public:
    SubShader();
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A copy sharing the source's passes.
    static SubShader* Clone(const SubShader& source);
    // Appends every pass of `source` named exactly `name`, with a reference each.
    static void CopyPassesNamed(const SubShader& source, const std::string& name, std::vector<Pass*>& target);

    // Takes over the caller's reference; the pass counts as drawable.
    void AddPass(Pass* pass);
    void InsertPassAtFront(Pass* pass);
    // Drops the passes the device cannot draw; false when the subshader is
    // unusable. `shadowPassSeen` is shared by all subshaders of a shader.
    [[nodiscard]] bool RemoveUnsupportedPasses(const PropertySheet* sheet, bool& shadowPassSeen);
    void ComputeRenderInfo();
    void PreparePasses(const PropertySheet* sheet);

    std::vector<Pass*> m_Passes;
    int m_PassCount;
    ShaderTagMap m_Tags;
    int m_LOD;
    int m_RenderPathMask;
    bool m_HasForwardAddPass;
    bool m_ForwardAddShadows;
    bool m_NeedsDefaultPass;
    bool m_HasLightingPass;
    bool m_CastShadows;
    int m_ShadowCasterPass;
    int m_Queue;

private:
    void RemovePassAt(size_t index, std::vector<bool>& counted);
};
}
