/*
 * Stores the project's renderer shader choices, warms up its preloaded variant collections and
 * turns a custom shader reference into a usable material. Transfer fills the settings, and
 * PreloadGraphicsSettingsShaders later finds the manager through the context and warms up what
 * resolves. SetCustomRenderPathShader works apart from the manager, on a material slot that its
 * caller owns.
 */
#include "Runtime/SceneRendering/Settings/GraphicsSettings.h"

#include <cstdio>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
const int kHiddenInternalMaterial = 61;

Object* GraphicsSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<GraphicsSettings>(label);
}
}

template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    // This order is the stored layout, and it differs from the order in which the struct declares
    // its members.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label) : GlobalGameManager(label)
{
}

void GraphicsSettings::Reset()
{
    GlobalGameManager::Reset();
    // Only the modes return to their defaults here; the shader references and both lists keep
    // their values.
    m_Deferred.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
INSTANTIATE_OBJECT_TRANSFER(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return ObjectCast<GraphicsSettings>(GetManagerPtrFromContext(kGraphicsSettingsIndex));
}

void GraphicsSettings::PreloadShaders()
{
    for (const PPtr<ShaderVariantCollection>& reference : m_PreloadedShaders)
    {
        // A reference that does not resolve is skipped, and the rest of the list is still warmed
        // up.
        if (ShaderVariantCollection* collection = reference.Dereference())
            collection->WarmUp();
    }
}

void PreloadGraphicsSettingsShaders()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->PreloadShaders();
}

const std::vector<PPtr<Shader> >* ReadAlwaysIncludedShaders(GameManager& graphicsSettings)
{
    GraphicsSettings* settings = ObjectCast<GraphicsSettings>(&graphicsSettings);
    return settings != nullptr ? &settings->GetAlwaysIncludedShaders() : nullptr;
}

void SetCustomRenderPathShader(const PPtr<Shader>& reference, Orvix::Material*& slot, int minimumPassCount)
{
    Shader* shader = reference.Dereference();
    if (shader == nullptr)
        return;
    const Glintor::RuntimeShader* runtime = shader->GetRuntimeShader();
    // The order of the tests matters: the active subshader can be looked up only once the shader
    // is known to have a runtime form and at least one subshader.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 ||
        runtime->GetSubShader(runtime->m_ActiveSubShader).m_PassCount < minimumPassCount)
    {
        char message[96];
        snprintf(message, sizeof(message), "This custom render path shader needs to have at least %i passes.",
                 minimumPassCount);
        ErrorStringWithContext(message, shader->GetInstanceID());
        return;
    }
    // The material is created once and then reused, so pointers to it survive a change of shader.
    // A call with the shader it already has changes nothing.
    if (slot == nullptr)
        slot = Orvix::Material::CreateFromShader(shader->GetInstanceID(), kHiddenInternalMaterial);
    else if (slot->GetShaderInstanceID() != shader->GetInstanceID())
        slot->SetShaderInstanceID(shader->GetInstanceID());
}

void RegisterClass_GraphicsSettings()
{
    // The parent class must be on record before it is named below, and it may already have been
    // registered by another manager's class.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_GraphicsSettings, ClassID_GlobalGameManager, "GraphicsSettings",
                          sizeof(GraphicsSettings), &GraphicsSettingsFactory, false, false);
}
