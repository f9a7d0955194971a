// Internal calls of OrvixEngine.Rendering.CommandBuffer that record draws,
// target changes, blits, temporary textures and global shader values.

#include <cstdint>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

namespace
{
// OrvixEngine.Rendering.RenderTargetIdentifier as scripts lay it out.
struct ScriptingRenderTargetIdentifier
{
    // Static, so it takes no room in the struct and leaves the three ints at offsets 0, 4 and 8.
    static constexpr const char* kManagedName = "OrvixEngine.Rendering.RenderTargetIdentifier";
    int32_t type;       // built-in target 1-13; otherwise by name or instance
    int32_t nameID;     // property name of a temporary texture; -1 for none
    int32_t instanceID; // texture; 0 for none
};
// The size is also the stride used to walk managed arrays in SetRenderTarget_Multiple: element 2
// starts at byte 24. A field added on one side only would make every later element read from the
// wrong place.
static_assert(sizeof(ScriptingRenderTargetIdentifier) == 12, "three ints, as the managed struct");

RenderTargetIdentifier ToNative(const ScriptingRenderTargetIdentifier& id)
{
    // The native struct starts with the instance ID, so the fields are reordered, not copied
    // straight across. Managed type 2, nameID -1, instanceID 0 becomes {0, 2, -1}. All three are
    // ints, so the compiler would not notice a swapped pair.
    RenderTargetIdentifier native = {id.instanceID, id.type, id.nameID};
    return native;
}

// Turns a script object into the number that gets recorded, with 0 standing for a null reference.
// Draws and blits use it, so they pass IDs to the buffer and no pointers to meshes, renderers,
// materials or textures.
int InstanceIDOf(ScriptingObjectPtr object)
{
    return object != nullptr ? GetInstanceIDFromScriptingObject(object) : 0;
}
}

// Records one mesh draw. The mesh and material go in as instance IDs, while the property block is
// passed as a native pointer, because it is a handle object with a record and not something looked
// up by ID.
void CommandBuffer_CUSTOM_INTERNAL_CALL_DrawMesh(ScriptingCommandBuffer self, ScriptingRef<Mesh> mesh, const Matrix4x4f& matrix,
                                                 ScriptingRef<Orvix::Material> material, int submesh, int pass,
                                                 ScriptingRef<ManagedClass::MaterialPropertyBlock> properties)
{
    RenderingCommandBuffer* buffer = self.RecordOrRaise();
    if (buffer == nullptr)
        return;
    // The block is optional: a null managed reference becomes a null pointer. The null test comes
    // first so that the record is read only from an existing object. This read does not go through
    // RecordOrRaise, so a block with an empty record also arrives as null, without an error.
    const MaterialPropertyBlock* block =
        properties != nullptr ? static_cast<const MaterialPropertyBlock*>(GetNativeHandleRecord(properties)) : nullptr;
    // The native call takes the matrix first, unlike the script-side order of mesh, matrix,
    // material.
    buffer->DrawMesh(matrix, InstanceIDOf(mesh), InstanceIDOf(material), submesh, pass, block);
}

void CommandBuffer_CUSTOM_DrawRenderer(ScriptingCommandBuffer self, ScriptingRef<Renderer> renderer, ScriptingRef<Orvix::Material> material,
                                       int submesh, int pass)
{
    // A null renderer or material is not rejected here; it is passed on as ID 0.
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->DrawRenderer(InstanceIDOf(renderer), InstanceIDOf(material), submesh, pass);
}

// One identifier serves as the whole target. The pointer is dereferenced directly, so the caller
// must pass a real struct; the identifiers in the other calls follow the same rule.
void CommandBuffer_CUSTOM_SetRenderTarget_Single(ScriptingCommandBuffer self, const ScriptingRenderTargetIdentifier* target)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetRenderTarget(ToNative(*target));
}

// Names colour and depth separately, so the two can come from different textures.
void CommandBuffer_CUSTOM_SetRenderTarget_ColDepth(ScriptingCommandBuffer self, const ScriptingRenderTargetIdentifier* color,
                                                   const ScriptingRenderTargetIdentifier* depth)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetRenderTarget(ToNative(*color), ToNative(*depth));
}

void CommandBuffer_CUSTOM_SetRenderTarget_Multiple(ScriptingCommandBuffer self, ScriptingArrayOf<ScriptingRenderTargetIdentifier> colors,
                                                   const ScriptingRenderTargetIdentifier* depth)
{
    // A null array counts as length 0 and so takes the same error path as an empty one.
    const size_t count = colors != nullptr ? GetScriptingArrayLength(colors) : 0;
    // This check bounds the fixed array below, so it must stay ahead of the copy loop. It also
    // runs before the handle is resolved: a bad count logs an error and returns without looking at
    // the buffer.
    if (count == 0 || count > RenderTargetSetup::kMaxColorSurfaces)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    RenderingCommandBuffer* buffer = self.RecordOrRaise();
    if (buffer == nullptr)
        return;
    // Sized for the largest allowed count. Only the first count entries are filled, and count is
    // passed along so that the rest are not used.
    RenderTargetIdentifier targets[RenderTargetSetup::kMaxColorSurfaces];
    for (size_t i = 0; i < count; ++i)
        targets[i] = ToNative(*static_cast<const ScriptingRenderTargetIdentifier*>(
            GetScriptingArrayElementPtr(colors, i, sizeof(ScriptingRenderTargetIdentifier))));
    // One depth identifier is shared by all the colour targets. The cast to int cannot lose
    // anything, since count was limited above.
    buffer->SetRenderTargets(targets, int(count), ToNative(*depth));
}

// The source is a texture object, reduced to its instance ID, while the destination is a full
// identifier. A null source or material is recorded as 0.
void CommandBuffer_CUSTOM_Blit_Texture(ScriptingCommandBuffer self, ScriptingRef<Texture> source,
                                       const ScriptingRenderTargetIdentifier* destination, ScriptingRef<Orvix::Material> material,
                                       int pass)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->BlitTexture(InstanceIDOf(source), ToNative(*destination), InstanceIDOf(material), pass);
}

// Here the source is an identifier too, so it can be a built-in target or a temporary texture
// known only by its nameID, which the texture form cannot express.
void CommandBuffer_CUSTOM_Blit_Identifier(ScriptingCommandBuffer self, const ScriptingRenderTargetIdentifier* source,
                                          const ScriptingRenderTargetIdentifier* destination, ScriptingRef<Orvix::Material> material,
                                          int pass)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->Blit(ToNative(*source), ToNative(*destination), InstanceIDOf(material), pass);
}

// Records a request for a temporary texture under nameID. Later commands reach it through an
// identifier carrying the same nameID, and ReleaseTemporaryRT takes that number as well. Sizes,
// depth and sample count are passed on unchecked, and the enum values go through unchanged.
void CommandBuffer_CUSTOM_GetTemporaryRT(ScriptingCommandBuffer self, int nameID, int width, int height, int depthBuffer,
                                         ScriptingEnum<ManagedEnum::FilterMode> filter, ScriptingEnum<ManagedEnum::RenderTextureFormat> format, ScriptingEnum<ManagedEnum::RenderTextureReadWrite> readWrite, int antiAliasing)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->GetTemporaryRT(nameID, width, height, depthBuffer, filter, format, readWrite, antiAliasing);
}

// Expects the nameID given to GetTemporaryRT; no other link between the two calls is kept here.
void CommandBuffer_CUSTOM_ReleaseTemporaryRT(ScriptingCommandBuffer self, int nameID)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->ReleaseTemporaryRT(nameID);
}

void CommandBuffer_CUSTOM_SetGlobalFloat(ScriptingCommandBuffer self, int nameID, float value)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetGlobalFloat(nameID, value);
}

void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalVector(ScriptingCommandBuffer self, int nameID, const Vector4f& value)
{
    // Passed as a pointer to the vector's components, the same form SetGlobalColor uses, so both
    // end up in one native call.
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetGlobalVector(nameID, value.GetPtr());
}

// A colour is recorded as the same four values, no colour-space conversion.
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalColor(ScriptingCommandBuffer self, int nameID, const ColorRGBAf& value)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetGlobalVector(nameID, value.GetPtr());
}

// The matrix is handed over by reference as it stands, with no transpose or other conversion here.
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(ScriptingCommandBuffer self, int nameID, const Matrix4x4f& value)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetGlobalMatrix(nameID, value);
}

// Takes an identifier instead of a texture object, so a global can be bound to a temporary texture
// by nameID as well as to a texture by instance ID.
void CommandBuffer_CUSTOM_SetGlobalTexture_Impl(ScriptingCommandBuffer self, int nameID,
                                                const ScriptingRenderTargetIdentifier* texture)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetGlobalTexture(nameID, ToNative(*texture));
}

void RegisterInternalCalls_OrvixEngineCommandBufferRecording()
{
    // Entries pair a managed method name with its function. The names carry no parameter list, so
    // the variants of SetRenderTarget and Blit each need a distinct name. A name here has to match
    // the managed declaration exactly. This table covers the same managed class as the one in
    // CommandBufferBindings.cpp, so both registration functions must run for the class to be fully
    // bound.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::INTERNAL_CALL_DrawMesh",
                         &CommandBuffer_CUSTOM_INTERNAL_CALL_DrawMesh),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::DrawRenderer", &CommandBuffer_CUSTOM_DrawRenderer),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::SetRenderTarget_Single",
                         &CommandBuffer_CUSTOM_SetRenderTarget_Single),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::SetRenderTarget_ColDepth",
                         &CommandBuffer_CUSTOM_SetRenderTarget_ColDepth),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::SetRenderTarget_Multiple",
                         &CommandBuffer_CUSTOM_SetRenderTarget_Multiple),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::Blit_Texture", &CommandBuffer_CUSTOM_Blit_Texture),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::Blit_Identifier", &CommandBuffer_CUSTOM_Blit_Identifier),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::GetTemporaryRT", &CommandBuffer_CUSTOM_GetTemporaryRT),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::ReleaseTemporaryRT",
                         &CommandBuffer_CUSTOM_ReleaseTemporaryRT),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::SetGlobalFloat", &CommandBuffer_CUSTOM_SetGlobalFloat),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalVector",
                         &CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalVector),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalColor",
                         &CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalColor),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalMatrix",
                         &CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalMatrix),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::SetGlobalTexture_Impl",
                         &CommandBuffer_CUSTOM_SetGlobalTexture_Impl),
    };
    // The length is worked out from the array, so it follows the table when entries are added or
    // removed.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
