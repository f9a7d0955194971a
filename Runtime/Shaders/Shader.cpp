/*
 * Builds shader assets from their text and manages the runtime shaders that come out of it.
 * Loading, SetScript and EnsureParsed lead to Parse, which builds a runtime shader or falls back
 * to the error shader's, shared by all failed shaders. Names met during a build are resolved
 * through FindShaderForDependency, which may parse further shaders on the way. Problems found
 * while drawing are only queued, and ProcessPendingShaders acts on them later. The shared runtime
 * is never deleted by a single shader; CleanupShaders deletes it after detaching its users.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// The error shader's runtime shader: every failed shader draws with it.
Glintor::RuntimeShader* s_DefaultRuntimeShader = nullptr;
// Cached instance IDs of the built-in shaders; 0 means not loaded yet.
int s_ErrorShaderID = 0;
int s_ClearShaderID = 0;
int s_BlitCopyShaderID = 0;
bool s_ShaderSystemInitialized = false;
// The queues hold instance IDs rather than pointers, so a shader destroyed before the queue is
// processed is simply not found.
dynamic_array<int>* s_PendingRefilter = nullptr;
dynamic_array<int>* s_PendingErrorShader = nullptr;

// Constructs in memory from the object allocator; null when that allocation fails.
Shader* NewShader(MemLabelIdentifier label, ObjectCreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(Shader), label);
    return memory ? new (memory) Shader(label, mode) : nullptr;
}

Object* ShaderFactory(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return NewShader(label, mode);
}

void InitializeShaderSystemOnce()
{
    // Each constructor calls this, but the limit is set just once, so creating a shader later
    // doesn't undo a call to SetGlobalMaximumLOD.
    if (s_ShaderSystemInitialized)
        return;
    s_ShaderSystemInitialized = true;
    Glintor::SetGlobalMaximumShaderLOD(INT_MAX);
}

int CurrentRendererType()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}

// Fallbacks, UsePass and Dependency names of the shader being built resolve
// through its dependency list (all of it when baked).
class DependencyResolver : public Glintor::ShaderNameResolver
{
public:
    // Keeps references to the shader and its list, so it must not outlive them; Parse uses it as a
    // local for one build.
    DependencyResolver(Shader& asset, Shader::DependencyList& list, bool baked)
        : m_Asset(asset), m_List(list), m_Baked(baked)
    {
    }
    // Unbaked, the list is rebuilt from this construction's lookups.
    void BeginConstruction() override
    {
        if (!m_Baked)
            m_List.clear();
    }
    // The found flag separates two null results: no shader has that name, or one does but holds no
    // runtime shader at the moment, for instance because it is being parsed itself.
    const Glintor::RuntimeShader* FindRuntimeShader(const char* name, bool& found) override
    {
        Shader* shader = FindShaderForDependency(name, m_List, m_Baked);
        found = shader != nullptr;
        return found ? shader->GetRuntimeShader() : nullptr;
    }
    int GetAssetInstanceID() override { return m_Asset.GetInstanceID(); }
    // The object's own name; the shader's name query answers the declared one.
    const char* GetAssetName() override { return m_Asset.NamedObject::GetName(); }

private:
    Shader& m_Asset;
    Shader::DependencyList& m_List;
    bool m_Baked;
};

// The pointers are collected before the first visit, so a visitor must not destroy shaders that
// are still to come.
template<class Visit>
void ForEachLoadedShader(Visit visit)
{
    dynamic_array<Object*> shaders(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Shader, &shaders, true);
    for (Object* object : shaders)
        visit(*static_cast<Shader*>(object));
}

Shader* LoadBuiltinShader(int& cachedID, const char* name)
{
    if (cachedID != 0)
    {
        // The cached object may have been unloaded since; the lookup then gives null and the
        // resource is fetched again.
        if (Object* object = Object::IDToPointer(cachedID))
            return static_cast<Shader*>(object);
    }
    Shader* shader = GetBuiltinResource<Shader>(ClassID_Shader, name);
    // A failed load stores 0, so the next call tries again.
    cachedID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

// By the time a queue is processed the ID may name nothing, or something that isn't a shader; both
// give null.
Shader* PendingShader(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID_Shader) ? static_cast<Shader*>(object) : nullptr;
}
}

void CreatePendingShaderLists()
{
    if (s_PendingRefilter == nullptr)
        s_PendingRefilter = new dynamic_array<int>(kMemShader);
    if (s_PendingErrorShader == nullptr)
        s_PendingErrorShader = new dynamic_array<int>(kMemShader);
}

// Resetting the pointers lets CreatePendingShaderLists allocate again and makes
// ProcessPendingShaders return at once.
void DestroyPendingShaderLists()
{
    delete s_PendingRefilter;
    s_PendingRefilter = nullptr;
    delete s_PendingErrorShader;
    s_PendingErrorShader = nullptr;
}

Shader::Shader(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextAsset(label), m_RuntimeShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCasterPassIndex(0),
      m_ShaderIsBaked(false), m_NeedsParse(false), m_WarmedUp(false)
{
    InitializeShaderSystemOnce();
    // A new shader borrows the shared error runtime until its own text is parsed; the pointer is
    // null if no error shader has been set up.
    m_RuntimeShader = s_DefaultRuntimeShader;
    // The search calls Recompute on the shared runtime shader, which must not happen off the main
    // thread.
    if (mode != kCreateObjectFromNonMainThread)
        FindShadowCasterPass();
}

Shader::~Shader()
{
    DeleteOwnRuntime();
}

// Holds the ownership rule: a shader owns its runtime unless that is the shared one, which is only
// let go. The shadow caster pass points into the runtime, so it is cleared along with it. Calling
// this twice is harmless, which the destructor relies on after MainThreadCleanup.
void Shader::DeleteOwnRuntime()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader)
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::MainThreadCleanup()
{
    DeleteOwnRuntime();
}

void Shader::OnLoadedOnLoadingThread()
{
    // Also true when both pointers are null, before an error shader exists. The borrowed pointer
    // is dropped without a delete, and the parse is left to EnsureParsed or OnCreatedOrLoaded.
    if (m_RuntimeShader == s_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

void Shader::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    TextAsset::OnCreatedOrLoaded(mode);
    ParseScript();
}

bool Shader::SetScript(const EngineString& bytes, bool /*keepBinary*/)
{
    // Shader text is kept byte for byte; the parser reports what it cannot read.
    m_Script = bytes;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseScript();
    // False means the text did not build. That holds without an error shader too, as both pointers
    // are then null.
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the build, because resolving a dependency calls EnsureParsed on the shader
    // found. If two shaders refer to each other, the call that comes back here returns at once
    // instead of recursing without end.
    m_NeedsParse = false;
    DeleteOwnRuntime();

    if (length > Glintor::kMaxShaderTextLength)
    {
        char message[192];
        snprintf(message, sizeof(message), "Shader text of %zu bytes is longer than the %zu bytes a shader may have; it is not parsed.",
                 length, Glintor::kMaxShaderTextLength);
        ErrorStringWithContext(message, GetInstanceID());
    }
    Glintor::ShaderErrors errors;
    Glintor::ParserShader* parsed = nullptr;
    DependencyResolver resolver(*this, m_Dependencies, m_ShaderIsBaked);
    // The name is known as soon as the grammar read it, even when the text fails later.
    Glintor::SetCurrentShaderName(std::string());
    Glintor::RuntimeShader* built =
        Glintor::BuildShaderFromText(text, length, CurrentRendererType(), &resolver, parsed, errors);
    // Copied right after the build, since the current name is global state that the next parse
    // overwrites.
    m_ShaderName = Glintor::GetCurrentShaderName().c_str();
    delete parsed;

    // Without fixed-function support, a first subshader that needs a default pass borrows the
    // first pass of the error shader's active subshader. It goes in at the front, so the
    // subshader's own passes move up by one index. ParseScript looks for the shadow caster
    // afterwards and so sees the shifted indices.
    if (built != nullptr && !GetGraphicsCaps().hasFixedFunction && s_DefaultRuntimeShader != nullptr &&
        built->GetSubShaderCount() > 0 && built->GetSubShader(0).m_NeedsDefaultPass &&
        s_DefaultRuntimeShader->GetSubShaderCount() > 0)
    {
        PrintConsoleLog("WARNING: Shader Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
        const Glintor::SubShader& source = s_DefaultRuntimeShader->GetSubShader(s_DefaultRuntimeShader->m_ActiveSubShader);
        // The subshader takes its own reference.
        if (!source.m_Passes.empty())
            built->GetSubShader(0).InsertPassAtFront(source.m_Passes[0]);
    }
    if (built == nullptr)
    {
        PrintConsoleLog("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This can still be null while the error shader itself is being built, which is why the
        // accessors below test for a null runtime.
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
    else
        m_RuntimeShader = built;
    m_WarmedUp = false;
}

void Shader::EnsureParsed()
{
    if (!m_NeedsParse)
        return;
    // A parse can start in the middle of another shader's build. The outer build still needs its
    // own current name, so it is saved by value and put back.
    const std::string savedName = Glintor::GetCurrentShaderName();
    ParseScript();
    Glintor::SetCurrentShaderName(savedName);
}

// The search has to follow the parse: Parse frees the old runtime, and with it the pass that
// m_ShadowCasterPass pointed to.
void Shader::ParseScript()
{
    Parse(m_Script.data(), m_Script.size());
    FindShadowCasterPass();
}

// Takes the first shadow caster in subshader order. The stored index counts within that subshader:
// if subshader 0 has none and the third pass of subshader 1 is one, the index is 2.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    m_RuntimeShader->Recompute();
    for (int s = 0; s < m_RuntimeShader->GetSubShaderCount(); ++s)
    {
        const Glintor::SubShader& sub = m_RuntimeShader->GetSubShader(s);
        for (size_t p = 0; p < sub.m_Passes.size(); ++p)
        {
            if (sub.m_Passes[p]->m_State.m_LightMode == Glintor::kLightModeShadowCaster)
            {
                m_ShadowCasterPass = sub.m_Passes[p];
                m_ShadowCasterPassIndex = static_cast<int>(p);
                return;
            }
        }
    }
}

// True only for a shader with a runtime of its own. The error shader answers false as well, since
// its runtime is the shared one, and this keeps the unload and queue code away from it.
bool Shader::IsSupported() const
{
    return m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader;
}

int Shader::ChosenSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_ActiveSubShader : 0;
}

Glintor::PropertySheet* Shader::CreateMaterialSheet() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->CreateMaterialSheet() : nullptr;
}

// Gives 0 for a missing runtime or an index out of range; ApplyPass depends on this for its own
// check.
int Shader::GetPassCount(int subShader) const
{
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return 0;
    return m_RuntimeShader->GetSubShader(subShader).m_PassCount;
}

const VertexInputBindings* Shader::ApplyPass(int subShader, int pass, uint32_t stateKey,
                                             const Glintor::PropertySheet* sheet,
                                             const Glintor::GlobalShaderState& globals) const
{
    // With a count of 0 each pass index is rejected, so the runtime pointer is not touched below
    // when it is null.
    if (pass < 0 || pass >= GetPassCount(subShader))
        return nullptr;
    int outcome = Glintor::kProgramsReady;
    const VertexInputBindings* bindings =
        m_RuntimeShader->GetSubShader(subShader).m_Passes[pass]->Apply(stateKey, sheet, globals, &outcome);
    // The result is only queued here: replacing the shader would delete the runtime this draw is
    // using.
    QueueShaderAfterDraw(*this, outcome);
    return bindings;
}

Glintor::Pass* Shader::GetShadowCasterPass(int subShader, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Glintor::SubShader& sub = m_RuntimeShader->GetSubShader(subShader);
    // A subshader that casts no shadows yields null, even if a caster exists elsewhere in the
    // shader.
    if (!sub.m_CastShadows)
        return nullptr;
    if (sub.m_ShadowCasterPass >= 0 && sub.m_ShadowCasterPass < static_cast<int>(sub.m_Passes.size()))
    {
        passIndex = sub.m_ShadowCasterPass;
        return sub.m_Passes[sub.m_ShadowCasterPass];
    }
    // Falls back to the caster found for the whole shader, which may sit in another subshader; the
    // index then counts in that one and not in the subshader asked for.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

// Returns the first subshader whose tag has exactly this value, or -1 when none matches or there
// is no runtime.
int Shader::FindSubShaderWithTag(int tagName, int tagValue) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const Glintor::ShaderTagMap& tags = m_RuntimeShader->GetSubShader(i).m_Tags;
        Glintor::ShaderTagMap::const_iterator it = tags.find(tagName);
        if (it != tags.end() && it->second == tagValue)
            return i;
    }
    return -1;
}

Shader* Shader::GetDependency(const char* name)
{
    if (m_RuntimeShader == nullptr || name == nullptr)
        return nullptr;
    // Two lookups: the runtime shader turns the dependency's name into a shader name, and that is
    // resolved to an asset. For an unbaked shader the second step can add to m_Dependencies.
    const char* target = m_RuntimeShader->FindDependency(name);
    return target != nullptr ? FindShaderForDependency(target, m_Dependencies, m_ShaderIsBaked) : nullptr;
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    if (m_RuntimeShader->m_DisableBatching == 1)
        return true;
    // A setting of 1 disables batching outright, while 2 does so only during a fade: with 2, a
    // lodFade of 0.5 gives true and 0 gives false.
    return m_RuntimeShader->m_DisableBatching == 2 && lodFade != 0.0f;
}

int Shader::GetMaximumLOD() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_MaximumLOD : -1;
}

void Shader::SetMaximumLOD(int lod)
{
    if (m_RuntimeShader != nullptr)
        m_RuntimeShader->SetMaximumLOD(lod);
}

int Shader::GetRenderQueue() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_Queue : Glintor::kDefaultRenderQueue;
}

void Shader::UnloadRuntime()
{
    // A shader on the shared runtime has nothing of its own to free. Otherwise the text stays in
    // m_Script, so EnsureParsed can build the runtime again.
    if (m_RuntimeShader == s_DefaultRuntimeShader && m_RuntimeShader != nullptr)
        return;
    DeleteOwnRuntime();
    m_NeedsParse = true;
}

// Lets go of the shared runtime without deleting it. CleanupShaders needs this on each loaded
// shader before it deletes that runtime.
void Shader::DetachSharedRuntime()
{
    if (m_RuntimeShader == s_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
    }
}

void Shader::UseErrorRuntime()
{
    DeleteOwnRuntime();
    m_RuntimeShader = s_DefaultRuntimeShader;
}

bool Shader::RemoveUnsupportedSubShaders()
{
    if (m_RuntimeShader == nullptr)
        return false;
    m_RuntimeShader->RemoveUnsupportedSubShaders();
    // With no subshader left there is no pass to point to. The false result tells
    // ProcessPendingShaders to switch to the error runtime.
    if (m_RuntimeShader->GetSubShaderCount() == 0)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return false;
    }
    // The remembered pass may have belonged to a removed subshader, and indices may have moved, so
    // it is searched for again.
    FindShadowCasterPass();
    return true;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // What is written is always baked: its dependencies were resolved when it was built.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked", kMetaFlagAlignBytes);
    // Only a read stores the value back, so writing an unbaked shader leaves the live object
    // unbaked.
    if (transfer.IsReading())
        m_ShaderIsBaked = baked;
}
IMPLEMENT_OBJECT_SERIALIZE(Shader)

Shader* Shader::CreateFromText(const EngineString& text)
{
    Shader* shader = NewShader(kMemShader, kCreateObjectDefault);
    // The instance ID must exist before SetScript, since the build uses it for messages and for
    // the resolver.
    if (shader == nullptr || Object::AssignNewInstanceID(shader) == nullptr)
        return nullptr;
    // The result isn't checked: text that fails to build still gives a shader object, which then
    // draws with the shared runtime.
    shader->SetScript(text, false);
    return shader;
}

void UseAsErrorShader(Shader& shader)
{
    s_ErrorShaderID = shader.GetInstanceID();
    // The first runtime shader offered becomes the shared one and later calls change only the ID.
    // From then on the shader no longer owns it, because DeleteOwnRuntime skips the shared
    // pointer.
    if (s_DefaultRuntimeShader == nullptr && shader.GetRuntimeShader() != nullptr)
    {
        s_DefaultRuntimeShader = shader.GetRuntimeShader();
        Glintor::SetErrorRuntimeShader(s_DefaultRuntimeShader);
    }
}

Shader* GetErrorShader()
{
    Shader* shader = LoadBuiltinShader(s_ErrorShaderID, "Internal-ErrorShader.shader");
    // Repeated on each call, so the shared runtime is also set when the shader was cached earlier
    // without one.
    if (shader != nullptr)
        UseAsErrorShader(*shader);
    return shader;
}

Shader* GetClearShader()
{
    return LoadBuiltinShader(s_ClearShaderID, "Internal-Clear.shader");
}

void UseAsClearShader(Shader& shader)
{
    // Sets the cached ID directly, so GetClearShader finds this shader and loads no resource while
    // it exists.
    s_ClearShaderID = shader.GetInstanceID();
}

Shader* GetBlitCopyShader()
{
    return LoadBuiltinShader(s_BlitCopyShaderID, "Internal-BlitCopy.shader");
}

void UseAsBlitCopyShader(Shader& shader)
{
    s_BlitCopyShaderID = shader.GetInstanceID();
}

int GetGlobalMaximumLOD()
{
    return Glintor::GetGlobalMaximumShaderLOD();
}

void SetGlobalMaximumLOD(int lod)
{
    if (lod == Glintor::GetGlobalMaximumShaderLOD())
        return;
    // The limit is set before the loop, so each Recompute already sees the new value.
    Glintor::SetGlobalMaximumShaderLOD(lod);
    ForEachLoadedShader([](Shader& shader) {
        if (shader.GetRuntimeShader() != nullptr)
            shader.GetRuntimeShader()->Recompute();
    });
}

namespace
{
// A shader drawn many times in a frame is queued once.
void QueueOnce(dynamic_array<int>& pending, const Shader& shader)
{
    const int id = shader.GetInstanceID();
    if (std::find(pending.begin(), pending.end(), id) == pending.end())
        pending.push_back(id);
}
}

void QueueShaderForErrorShader(const Shader& shader)
{
    CreatePendingShaderLists();
    QueueOnce(*s_PendingErrorShader, shader);
}

void QueueShaderForRefilter(const Shader& shader)
{
    CreatePendingShaderLists();
    QueueOnce(*s_PendingRefilter, shader);
}

void QueueShaderAfterDraw(const Shader& shader, int outcome)
{
    // Any other outcome, such as kProgramsReady, queues nothing.
    if (outcome == Glintor::kProgramsRecheckShader)
        QueueShaderForRefilter(shader);
    else if (outcome == Glintor::kProgramsReplaceShader)
        QueueShaderForErrorShader(shader);
}

void ProcessPendingShaders()
{
    // Both lists are created and destroyed together, so testing one pointer covers the other.
    if (s_PendingRefilter == nullptr || (s_PendingRefilter->empty() && s_PendingErrorShader->empty()))
        return;
    // The recheck list goes first because it can feed the other: if shader 12 loses its last
    // subshader here, 12 is appended to the error list and replaced within the same call.
    for (int id : *s_PendingRefilter)
    {
        Shader* shader = PendingShader(id);
        // Skips shaders on the shared runtime; filtering there would remove subshaders for all who
        // use it.
        if (shader == nullptr || !shader->IsSupported())
            continue;
        if (!shader->RemoveUnsupportedSubShaders())
            s_PendingErrorShader->push_back(id);
    }
    s_PendingRefilter->clear();
    for (int id : *s_PendingErrorShader)
    {
        Shader* shader = PendingShader(id);
        // An ID can be in the list twice. After the first replacement IsSupported is false, so the
        // second entry does nothing.
        if (shader != nullptr && shader->IsSupported())
            shader->UseErrorRuntime();
    }
    s_PendingErrorShader->clear();
}

void UnloadAllShaderRuntimes()
{
    ForEachLoadedShader([](Shader& shader) {
        if (shader.IsSupported())
            shader.UnloadRuntime();
    });
}

void ReparseAllShaders()
{
    ForEachLoadedShader([](Shader& shader) {
        // Parsing the error shader again would give it a new runtime of its own while the other
        // shaders kept the old shared one.
        if (shader.GetInstanceID() == s_ErrorShaderID && s_ErrorShaderID != 0)
            return;
        shader.ParseScript();
    });
}

void ReloadAllShaders()
{
    // Unloading comes first, so that dependencies met during the parse are built anew by
    // EnsureParsed and don't hand out a runtime from before the reload.
    UnloadAllShaderRuntimes();
    ReparseAllShaders();
}

void CleanupShaders()
{
    // Detaching must come before the delete. Once the shared pointer is null, a shader still
    // holding the old address would take it for its own and delete it a second time.
    if (s_DefaultRuntimeShader != nullptr)
        ForEachLoadedShader([](Shader& shader) { shader.DetachSharedRuntime(); });
    delete s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = nullptr;
    Glintor::SetErrorRuntimeShader(nullptr);
    // With the IDs at 0, the next request for a built-in shader goes to the resources again.
    s_ErrorShaderID = 0;
    s_ClearShaderID = 0;
    s_BlitCopyShaderID = 0;
}

// Looks a name up in one of two ways. A baked shader searches only its stored list; an unbaked one
// asks the ScriptMapper and records what it finds, which is how the list gets built. Null when
// nothing matches.
Shader* FindShaderForDependency(const char* name, Shader::DependencyList& list, bool baked)
{
    // Parsing on the way can change the global current name, while the build that asked is still
    // using it.
    const std::string savedName = Glintor::GetCurrentShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        const char* renamed = Glintor::LookupRenamedShader(name);
        for (size_t i = 0; i < list.size() && result == nullptr; ++i)
        {
            Shader* candidate = list[i];
            if (candidate == nullptr)
                continue;
            // Must precede GetName, as the declared name is known only once the text has been
            // parsed.
            candidate->EnsureParsed();
            const char* own = candidate->GetName();
            if (std::strcmp(own, name) == 0 || (renamed != nullptr && std::strcmp(own, renamed) == 0))
                result = candidate;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
    {
        result = mapper->LookupShaderByName(name);
        if (result != nullptr)
        {
            result->EnsureParsed();
            const int id = result->GetInstanceID();
            // Compared by instance ID, so a shader reached through several names or fallbacks is
            // listed once.
            if (std::none_of(list.begin(), list.end(), [id](const PPtr<Shader>& p) { return p.GetInstanceID() == id; }))
                list.push_back(PPtr<Shader>(result));
        }
    }
    Glintor::SetCurrentShaderName(savedName);
    return result;
}

void RegisterClass_Shader()
{
    // The base class record has to exist before Shader is registered as derived from it.
    if (Object::GetClassRecord(ClassID_TextAsset) == nullptr)
        RegisterClassByID(ClassID_TextAsset);
    Object::RegisterClass(ClassID_Shader, ClassID_TextAsset, "Shader", sizeof(Shader), ShaderFactory, false, false);
}
