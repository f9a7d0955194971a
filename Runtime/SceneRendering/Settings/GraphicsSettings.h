#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

#include "Runtime/Shaders/Shader.h"

class ShaderVariantCollection;
ORVIX_PPTR_TYPE_STRING(ShaderVariantCollection)
namespace Orvix { class Material; }

// One of the shaders the renderer itself depends on. The mode is stored only.
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The project's list of renderer shaders: the lighting shaders of the
// deferred and light pre-pass paths (manager slot 6).
class GraphicsSettings : public GlobalGameManager
{
public:
    explicit GraphicsSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(GraphicsSettings)
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    const BuiltinShaderSettings& GetDeferred() const { return m_Deferred; }
    const BuiltinShaderSettings& GetLegacyDeferred() const { return m_LegacyDeferred; }
    void SetDeferredShader(int shaderInstanceID) { m_Deferred.m_Shader = PPtr<Shader>(shaderInstanceID); }
    void SetLegacyDeferredShader(int shaderInstanceID) { m_LegacyDeferred.m_Shader = PPtr<Shader>(shaderInstanceID); }
    const std::vector<PPtr<Shader> >& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    void SetAlwaysIncludedShaders(const std::vector<PPtr<Shader> >& shaders) { m_AlwaysIncludedShaders = shaders; }
    void SetPreloadedShaders(const std::vector<PPtr<ShaderVariantCollection> >& collections) { m_PreloadedShaders = collections; }

    // Warms up each preloaded variant collection that resolves, in order; a
    // collection warms up once until it changes.
    void PreloadShaders();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader> > m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection> > m_PreloadedShaders;
};

// The manager in slot 6, or null.
GraphicsSettings* GetGraphicsSettingsPtr();

// Makes `slot` a material of the shader with at least `minimumPassCount`
// passes in its chosen subshader. A missing shader leaves the slot as it is;
// one with too few passes logs an error and leaves it too. An existing
// material of another shader is switched over rather than replaced.
void SetCustomRenderPathShader(const PPtr<Shader>& shader, Orvix::Material*& slot, int minimumPassCount);

// The engine's graphics start-up: the graphics settings' preloaded
// collections warmed up, when the settings exist.
void PreloadGraphicsSettingsShaders();
// The always-included shaders of the manager given when it is the graphics
// settings; null otherwise (the stand-in manager holds none).
const std::vector<PPtr<Shader> >* ReadAlwaysIncludedShaders(GameManager& graphicsSettings);

void RegisterClass_GraphicsSettings();
