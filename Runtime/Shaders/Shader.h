#pragma once
#include <vector>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

namespace Glintor
{
class Pass;
class PropertySheet;
class RuntimeShader;
struct GlobalShaderState;
}
struct VertexInputBindings;
class GameManager;

// Class 48: a text asset whose text is Glintor source. Loading it or setting
// its text parses the source into a runtime shader; a source that cannot be
// built draws with the error shader's runtime shader, which every failed
// shader shares and none of them frees.
class Shader : public TextAsset
{
public:
    typedef std::vector<PPtr<Shader> > DependencyList;

    Shader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Shader() override;

    ORVIX_DECLARE_CLASS_ID(Shader)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void OnLoadedOnLoadingThread() override;
    void MainThreadCleanup() override;
    // The name the source declares (empty before a parse or when it names none).
    const char* GetName() const override { return m_ShaderName.c_str(); }
    const EngineString& GetScriptClassName() const override { return m_ShaderName; }
    // Stores the text and parses it; true unless it fell back to the error shader.
    [[nodiscard]] bool SetScript(const EngineString& bytes, bool keepBinary) override;

    // A new shader made from code with the text parsed; null when no object can be made.
    static Shader* CreateFromText(const EngineString& text);

    // Builds a new runtime shader from the text (see the .cpp).
    void Parse(const char* text, size_t length);
    // Parse of the stored text, then the shadow-caster search.
    void ParseScript();
    // Parses again when the runtime shader was dropped.
    void EnsureParsed();

    // False when the shader draws with the error shader.
    bool IsSupported() const;
    Glintor::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    int ChosenSubShaderIndex() const;
    // A copy of the default sheet for a material; the caller owns it. Null without a runtime shader.
    Glintor::PropertySheet* CreateMaterialSheet() const;
    int GetPassCount(int subShader) const;
    // The pass's bindings, or null when the pass cannot be drawn.
    const VertexInputBindings* ApplyPass(int subShader, int pass, uint32_t stateKey, const Glintor::PropertySheet* sheet,
                                         const Glintor::GlobalShaderState& globals) const;
    // The subshader's own shadow caster, else the shader's; null when the subshader casts none.
    Glintor::Pass* GetShadowCasterPass(int subShader, int& passIndex) const;
    // The shader's own shadow-caster pass, which subshaders without one
    // borrow; null when the shader has none.
    Glintor::Pass* GetBorrowedShadowCasterPass() const { return m_ShadowCasterPass; }
    int FindSubShaderWithTag(int tagName, int tagValue) const;
    Shader* GetDependency(const char* name);
    bool IsBatchingDisabled(float lodFade) const;
    int GetMaximumLOD() const;
    void SetMaximumLOD(int lod);
    // The runtime shader's queue (the geometry queue without one).
    int GetRenderQueue() const;

    // Draws every variant of every loaded shader once off screen and logs
    // the count and the time taken; nothing without a device.
    static void WarmupAllShaders();
    // Has the device make this shader's programs now, once (until it is
    // parsed again), opening a device frame when none is open.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    DependencyList& GetDependencies() { return m_Dependencies; }
    const DependencyList& GetDependencies() const { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool NeedsParse() const { return m_NeedsParse; }

    // Drops the runtime shader unless it is the shared one; the next lookup parses again.
    void UnloadRuntime();
    // Lets go of the error shader's runtime shader (shutdown); an own one stays.
    void DetachSharedRuntime();
    // Switches to the error shader's runtime shader.
    void UseErrorRuntime();
    // Drops the subshaders the device can no longer run; the shadow-caster
    // pass is found again, since the old one may have gone with them. False
    // when no subshader is left.
    [[nodiscard]] bool RemoveUnsupportedSubShaders();

private:
    void FindShadowCasterPass();
    void DeleteOwnRuntime();

    Glintor::RuntimeShader* m_RuntimeShader; // owned unless it is the error shader's
    Glintor::Pass* m_ShadowCasterPass;       // not owned; null when none
    int m_ShadowCasterPassIndex;
    EngineString m_ShaderName;
    DependencyList m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParse;
    bool m_WarmedUp;
};

// The built-in "Internal-ErrorShader.shader", loaded once; its runtime
// shader becomes the one failed shaders draw with. Null when missing.
Shader* GetErrorShader();
// Makes the shader the error shader: its runtime shader becomes the one
// failed shaders draw with (unless one is set already).
void UseAsErrorShader(Shader& shader);
// The built-in "Internal-Clear.shader", loaded once; null when missing.
Shader* GetClearShader();
// Makes the shader the one GetClearShader answers (for programs without
// the built-in resources file).
void UseAsClearShader(Shader& shader);
// The built-in "Internal-BlitCopy.shader", loaded once; null when missing.
Shader* GetBlitCopyShader();
void UseAsBlitCopyShader(Shader& shader);

int GetGlobalMaximumLOD();
// A new value recomputes every loaded shader.
void SetGlobalMaximumLOD(int lod);

// Shaders whose variants failed at draw time, handled at fixed points of the frame.
void QueueShaderForErrorShader(const Shader& shader);
void QueueShaderForRefilter(const Shader& shader);
// Queues the shader as a pass's Glintor::ProgramsOutcome asks.
void QueueShaderAfterDraw(const Shader& shader, int outcome);
void ProcessPendingShaders();

// After the device lost its resources: every loaded shader drops its
// runtime shader, then parses again (the error shader excepted).
void UnloadAllShaderRuntimes();
void ReparseAllShaders();
void ReloadAllShaders();
// At shutdown: frees the error shader's runtime shader.
void CleanupShaders();
// The pending lists' storage: made at start-up, released at shutdown.
void CreatePendingShaderLists();
void DestroyPendingShaderLists();

// The shader a fallback or dependency name resolves to: among `list` only
// when baked, else by name (appending what was found to `list`). Null when none.
Shader* FindShaderForDependency(const char* name, Shader::DependencyList& list, bool baked);

// The graphics settings, which hold the shaders every build includes, live
// above this module: their module installs the reader of that list.
typedef const std::vector<PPtr<Shader> >* (*AlwaysIncludedShadersReader)(GameManager& graphicsSettings);
EngineHookSlot<AlwaysIncludedShadersReader>& GetAlwaysIncludedShadersReaderHook();
// Each always-included shader that resolves is warmed up once.
void WarmupAlwaysIncludedShaders(GameManager& graphicsSettings);

void RegisterClass_Shader();
