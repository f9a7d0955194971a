// Internal calls of OrvixEngine.MaterialPropertyBlock: the managed object's
// first field holds the native block and one reference to it.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

using ScriptingPropertyBlock = ScriptingRecordRef<ManagedClass::MaterialPropertyBlock, MaterialPropertyBlock>;

namespace
{
// Matches the callback signature that TrackOwnedNativeHandleRecord takes in InitBlock, which is
// why the parameter is a void pointer.
void ReleaseBlock(void* block)
{
    // The cast is valid because InitBlock registers this function together with a
    // MaterialPropertyBlock pointer. Registering it for a record of another type would reinterpret
    // unrelated memory.
    static_cast<MaterialPropertyBlock*>(block)->Release();
}

// The texture's device id and dimension; a null texture (or one without a
// native object) is reported with the caller's message.
bool TextureForBlock(ScriptingObjectPtr texture, const char* invalidMessage, TextureID& outID, int& outDimension)
{
    // A managed wrapper can outlive its native object, so a non-null reference still has to be
    // resolved and tested. Both cases end up as a null native pointer and share the error path
    // below.
    Object* native = texture != nullptr ? ScriptingObjectToObject(texture) : nullptr;
    if (native == nullptr)
    {
        // On this path outID and outDimension are left untouched, so callers must test the result
        // before they use either.
        ErrorString(invalidMessage);
        return false;
    }
    // Both outputs start at zero because the result of GetTextureBinding is discarded. If that
    // call fills in nothing, the caller still gets ID 0 and dimension 0 with a true result, and
    // the property is set to no texture instead of being skipped.
    uint32_t id = 0;
    outDimension = 0;
    // An object that is not a texture binds no texture (ID 0), as an unloaded one does.
    (void)GetTextureServices().GetTextureBinding(*native, id, outDimension);
    outID = TextureID(id);
    return true;
}
}

// Gives the managed object its native block. The block is created, stored in the object's record
// and then registered as owned; DestroyBlock undoes the same steps. The other calls reach the
// block through that record, so this has to run before them.
void MaterialPropertyBlock_CUSTOM_InitBlock(ScriptingPropertyBlock self)
{
    if (self == nullptr)
    {
        RaiseNullException("GetRef");
        // Leaves before the allocation, so a null self creates no block that nothing would own.
        return;
    }
    ORVIX_ICALL_GUARD_BEGIN
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    SetNativeHandleRecord(self, block);
    // Pairs the block with the function that drops its reference. DestroyBlock must take this
    // entry out again before it releases the block itself.
    TrackOwnedNativeHandleRecord(block, &ReleaseBlock);
    ORVIX_ICALL_GUARD_END
}

// The finalizer's step: never raises.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(ScriptingPropertyBlock self)
{
    MaterialPropertyBlock* block = static_cast<MaterialPropertyBlock*>(GetNativeHandleRecord(self));
    // An object whose InitBlock never stored a block, or that was already destroyed, has an empty
    // record. Returning here makes a second call harmless.
    if (block == nullptr)
        return;
    // The record is emptied before the reference is dropped, so the managed object never points at
    // a block that may be gone. The local pointer keeps the block reachable for the two steps that
    // follow.
    SetNativeHandleRecord(self, nullptr);
    // Must come before Release: otherwise the ownership entry would still name the block after its
    // reference was given up, and ReleaseBlock could be run on it a second time.
    ForgetOwnedNativeHandleRecord(block);
    block->Release();
}

// Shows the pattern the setters, adders and Clear share: RecordOrRaise yields the block or null,
// and on null the native call is skipped. The nameID is an integer property ID, passed on
// unchanged.
void MaterialPropertyBlock_CUSTOM_SetFloat(ScriptingPropertyBlock self, int nameID, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->SetFloat(nameID, value);
    ORVIX_ICALL_GUARD_END
}

// The vector arrives by pointer and is handed to the block as a plain float array, the same form
// GetVector reads back.
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector(ScriptingPropertyBlock self, int nameID, const Vector4f* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->SetVector(nameID, value->GetPtr());
    ORVIX_ICALL_GUARD_END
}

// Goes through the block's own SetColor, not SetVector, so any treatment specific to colors is
// left to the block.
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor(ScriptingPropertyBlock self, int nameID, const ColorRGBAf* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->SetColor(nameID, value->GetPtr());
    ORVIX_ICALL_GUARD_END
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingPropertyBlock self, int nameID, const Matrix4x4f* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->SetMatrix(nameID, *value);
    ORVIX_ICALL_GUARD_END
}

void MaterialPropertyBlock_CUSTOM_SetTexture(ScriptingPropertyBlock self, int nameID, ScriptingRef<Texture> texture)
{
    TextureID id;
    int dimension = 0;
    // The texture is checked before self. With a null texture the error is logged and the block
    // stays as it was, so passing null does not clear a property; if self has no block either,
    // only the texture error appears.
    if (!TextureForBlock(texture, "Invalid argument for SetTexture()", id, dimension))
        return;
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->SetTexture(nameID, dimension, id);
    ORVIX_ICALL_GUARD_END
}

// The Add calls mirror the Set calls argument for argument and differ only in the block method
// they forward to.
void MaterialPropertyBlock_CUSTOM_AddFloat(ScriptingPropertyBlock self, int nameID, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->AddFloat(nameID, value);
    ORVIX_ICALL_GUARD_END
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(ScriptingPropertyBlock self, int nameID, const Vector4f* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->AddVector(nameID, value->GetPtr());
    ORVIX_ICALL_GUARD_END
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(ScriptingPropertyBlock self, int nameID, const ColorRGBAf* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->AddColor(nameID, value->GetPtr());
    ORVIX_ICALL_GUARD_END
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(ScriptingPropertyBlock self, int nameID, const Matrix4x4f* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->AddMatrix(nameID, *value);
    ORVIX_ICALL_GUARD_END
}

// Uses the same texture check as SetTexture, with its own message so that the log names the right
// call.
void MaterialPropertyBlock_CUSTOM_AddTexture(ScriptingPropertyBlock self, int nameID, ScriptingRef<Texture> texture)
{
    TextureID id;
    int dimension = 0;
    if (!TextureForBlock(texture, "Invalid argument for AddTexture()", id, dimension))
        return;
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->AddTexture(nameID, dimension, id);
    ORVIX_ICALL_GUARD_END
}

float MaterialPropertyBlock_CUSTOM_GetFloat(ScriptingPropertyBlock self, int nameID)
{
    const MaterialPropertyBlock* block = self.RecordOrRaise();
    // GetFloat returns a pointer so that a missing property can be told from a stored value. That
    // difference ends here: a missing property and a stored 0 both reach the script as 0.
    const float* value = block != nullptr ? block->GetFloat(nameID) : nullptr;
    return value != nullptr ? *value : 0.0f;
}

Vector4f MaterialPropertyBlock_CUSTOM_GetVector(ScriptingPropertyBlock self, int nameID)
{
    const MaterialPropertyBlock* block = self.RecordOrRaise();
    const float* value = block != nullptr ? block->GetVector(nameID) : nullptr;
    // Copies four consecutive floats out of the block, so the script gets a value that later
    // changes to the block do not affect. A missing property reads as (0, 0, 0, 0).
    return value != nullptr ? Vector4f(value[0], value[1], value[2], value[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix4x4f MaterialPropertyBlock_CUSTOM_GetMatrix(ScriptingPropertyBlock self, int nameID)
{
    const MaterialPropertyBlock* block = self.RecordOrRaise();
    const float* value = block != nullptr ? block->GetMatrix(nameID) : nullptr;
    Matrix4x4f matrix;
    // Identity is the answer when the block has no matrix under this ID, unlike the float and
    // vector getters, which fall back to zero.
    matrix.SetIdentity();
    if (value != nullptr)
        matrix = Matrix4x4f(value);
    return matrix;
}

ScriptingRef<Texture> MaterialPropertyBlock_CUSTOM_GetTexture(ScriptingPropertyBlock self, int nameID)
{
    const MaterialPropertyBlock* block = self.RecordOrRaise();
    if (block == nullptr)
        return nullptr;
    // The block keeps only a texture ID, not an object reference, so the texture has to be looked
    // up again on each read.
    const TextureID id = block->GetTextureID(nameID);
    // ID 0 means no texture and skips the lookup. SetTexture stores it for an object without a
    // texture binding, so that property reads back as null, as does an ID for which no texture is
    // found.
    Object* texture = id.m_ID != 0 ? GetTextureServices().FindTextureByID(id.m_ID) : nullptr;
    return texture != nullptr ? ObjectToScriptingObject(texture) : nullptr;
}

// Empties the block but keeps it attached to the managed object, so it can be filled again without
// another InitBlock.
void MaterialPropertyBlock_CUSTOM_Clear(ScriptingPropertyBlock self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MaterialPropertyBlock* block = self.RecordOrRaise())
        block->Clear();
    ORVIX_ICALL_GUARD_END
}

// Ties each managed method name to its native function. Names with the INTERNAL_CALL_ prefix
// belong to functions that take their vector, color or matrix by pointer. A new call needs an
// entry here as well as a function above.
void RegisterInternalCalls_OrvixEngineMaterialPropertyBlock()
{
    // Static, so the table stays in memory after this function returns and is built only once.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::InitBlock",
                         &MaterialPropertyBlock_CUSTOM_InitBlock),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::DestroyBlock",
                         &MaterialPropertyBlock_CUSTOM_DestroyBlock),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::SetFloat",
                         &MaterialPropertyBlock_CUSTOM_SetFloat),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetMatrix",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::SetTexture",
                         &MaterialPropertyBlock_CUSTOM_SetTexture),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::AddFloat",
                         &MaterialPropertyBlock_CUSTOM_AddFloat),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix",
                         &MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::AddTexture",
                         &MaterialPropertyBlock_CUSTOM_AddTexture),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::GetFloat",
                         &MaterialPropertyBlock_CUSTOM_GetFloat),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::GetVector",
                         &MaterialPropertyBlock_CUSTOM_GetVector),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::GetMatrix",
                         &MaterialPropertyBlock_CUSTOM_GetMatrix),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::GetTexture",
                         &MaterialPropertyBlock_CUSTOM_GetTexture),
        BindInternalCall("OrvixEngine.MaterialPropertyBlock::Clear",
                         &MaterialPropertyBlock_CUSTOM_Clear),
    };
    // The count is derived from the array, so adding or removing entries needs no change here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
