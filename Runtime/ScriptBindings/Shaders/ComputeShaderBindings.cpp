// Internal calls of OrvixEngine.ComputeShader and OrvixEngine.ComputeBuffer.
// A compute buffer is no engine object: the managed object's first field
// holds the native buffer.

#include <cstring>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Shaders/ScriptingPropertyNames.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Textures/Texture/Texture.h"

using ScriptingComputeBuffer = ScriptingRecordRef<ManagedClass::ComputeBuffer, ComputeBuffer>;

namespace
{
// The bytes a managed array offers: the element size the script passed,
// never more than the array holds.
size_t ArrayBytes(ScriptingArrayPtr data, int elementSize)
{
    // A null array or a size of zero or less counts as no bytes, which MoveArrayData takes as
    // nothing to do. The check also keeps a negative size from turning into a huge size_t below.
    if (data == nullptr || elementSize <= 0)
        return 0;
    // The element size comes from the array's own class, so the script's figure can lower the byte
    // count but not raise it.
    const int actual = ScriptingArrayElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(data)));
    // With 10 floats (4 bytes each) and a passed size of 16, min(16, 4) gives 4 and the result is
    // 40 bytes, not 160. A passed size of 2 would give 20. If the class reports no positive size,
    // the passed one is used as it is.
    const size_t size = static_cast<size_t>(std::min(elementSize, actual > 0 ? actual : elementSize));
    return size * GetScriptingArrayLength(data);
}

// Array to buffer, or back; raises "GetRef" for a released buffer.
void MoveArrayData(ScriptingComputeBuffer self, ScriptingArrayPtr data, int elementSize, bool toBuffer)
{
    // The buffer is resolved before the array is looked at, so a released buffer raises even when
    // the array is null or empty.
    ComputeBuffer* buffer = self.RecordOrRaise();
    const size_t bytes = ArrayBytes(data, elementSize);
    if (buffer == nullptr || bytes == 0)
        return;
    // Index 0 is the start of the array's data whatever the element size, so 1 serves here; the
    // real length travels in bytes.
    void* elements = GetScriptingArrayElementPtr(data, 0, 1);
    if (toBuffer)
        buffer->SetData(elements, bytes);
    else
        buffer->GetData(elements, bytes);
}

// Shared by the float and int array setters. Both element types are 4 bytes wide, so the values go
// over as raw bytes and the shader parameter receives no type information from here.
void SetParamFromArray(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, ScriptingArrayPtr values)
{
    const int id = ScriptingStringToPropertyID(name);
    ComputeShader* shader = self.NativeOrRaise();
    if (shader == nullptr)
        return;
    const size_t length = GetScriptingArrayLength(values);
    // Three values give 12 bytes. An empty array passes size 0 with a null pointer, because it has
    // no element 0 to point at.
    shader->SetParam(id, 4 * length, length > 0 ? GetScriptingArrayElementPtr(values, 0, 4) : nullptr);
}
}

// Returns the kernel index that SetTexture, SetBuffer and Dispatch take as their kernel argument,
// or -1 when the native shader is missing.
int ComputeShader_CUSTOM_FindKernel(ScriptingRef<ComputeShader> self, ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    if (ComputeShader* shader = self.NativeOrRaise())
        return shader->FindKernel(id);
    ORVIX_ICALL_GUARD_END
    return -1;
}

void ComputeShader_CUSTOM_SetFloat(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, float value)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    // The name is already a property ID here; the shader looks kernels up by that ID, not by the
    // string.
    if (ComputeShader* shader = self.NativeOrRaise())
        shader->SetParam(id, sizeof(value), &value);
    ORVIX_ICALL_GUARD_END
}

// Same path as SetFloat: the four bytes of the int go over unconverted, so an int sent to a float
// parameter is not turned into a float here.
void ComputeShader_CUSTOM_SetInt(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, int value)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    if (ComputeShader* shader = self.NativeOrRaise())
        shader->SetParam(id, sizeof(value), &value);
    ORVIX_ICALL_GUARD_END
}

// The vector arrives by pointer, unlike the scalar setters' values, and is passed straight on as
// one block of sizeof(Vector4f) bytes.
void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, const Vector4f* value)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    if (ComputeShader* shader = NativeOrRaise<ComputeShader>(self))
        shader->SetParam(id, sizeof(Vector4f), value);
    ORVIX_ICALL_GUARD_END
}

void ComputeShader_CUSTOM_Internal_SetFloats(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, ScriptingArrayOf<float> values)
{
    ORVIX_ICALL_GUARD_BEGIN
    SetParamFromArray(self, name, values);
    ORVIX_ICALL_GUARD_END
}

void ComputeShader_CUSTOM_Internal_SetInts(ScriptingRef<ComputeShader> self, ScriptingStringPtr name, ScriptingArrayOf<int> values)
{
    ORVIX_ICALL_GUARD_BEGIN
    SetParamFromArray(self, name, values);
    ORVIX_ICALL_GUARD_END
}

// The texture is resolved before the shader, so if both are missing the exception raised is the
// texture's. A null texture is an error here and does not clear the slot.
void ComputeShader_CUSTOM_SetTexture(ScriptingRef<ComputeShader> self, int kernel, ScriptingStringPtr name, ScriptingRef<Texture> texture)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    Texture* native = NativeOrRaise<Texture>(texture);
    if (native == nullptr)
        return;
    // The shader is given the texture's ID, not the object.
    if (ComputeShader* shader = self.NativeOrRaise())
        shader->SetTexture(kernel, id, native->GetTextureID().m_ID);
    ORVIX_ICALL_GUARD_END
}

void ComputeShader_CUSTOM_SetBuffer(ScriptingRef<ComputeShader> self, int kernel, ScriptingStringPtr name, ScriptingComputeBuffer buffer)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int id = ScriptingStringToPropertyID(name);
    // Here the shader comes first, the reverse of SetTexture; the buffer is looked at only once
    // the shader is known to exist.
    ComputeShader* shader = self.NativeOrRaise();
    if (shader == nullptr)
        return;
    // A released buffer raises and leaves the kernel's binding as it was. Otherwise the shader
    // receives the buffer's handle, not a pointer to the native object.
    if (ComputeBuffer* native = buffer.RecordOrRaise())
        shader->SetBuffer(kernel, id, native->GetHandle());
    ORVIX_ICALL_GUARD_END
}

// The kernel index and the three group counts are handed on unchanged; any range check is up to
// ComputeShader::Dispatch.
void ComputeShader_CUSTOM_Dispatch(ScriptingRef<ComputeShader> self, int kernel, int x, int y, int z)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (ComputeShader* shader = self.NativeOrRaise())
        shader->Dispatch(kernel, x, y, z);
    ORVIX_ICALL_GUARD_END
}

// Creates the native buffer and stores it in the managed object, which then holds the pointer that
// the other calls read. DestroyBuffer is the matching release.
void ComputeBuffer_CUSTOM_InitBuffer(ScriptingComputeBuffer self, int count, int stride, ScriptingEnum<ManagedEnum::ComputeBufferType> type)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (self == nullptr)
    {
        // Without a managed object there is no field to hold the record, so this must return
        // before the buffer is allocated.
        RaiseNullException("(null)");
        return;
    }
    SetNativeHandleRecord(self, new ComputeBuffer(count, stride, type));
    ORVIX_ICALL_GUARD_END
}

namespace
{
// Matches the callback form of QueueMainThreadRelease, which carries an untyped pointer. The cast
// back is needed so that the delete runs ComputeBuffer's destructor.
void DeleteComputeBufferOnMainThread(void* buffer)
{
    delete static_cast<ComputeBuffer*>(buffer);
}
}

// The managed side clears its field after this call. Also the finalizer's
// step, on the runtime's finalizer thread: the live-buffer list and the device
// are the main thread's, so there the delete waits for the main thread.
void ComputeBuffer_CUSTOM_DestroyBuffer(ScriptingComputeBuffer self)
{
    ORVIX_ICALL_GUARD_BEGIN
    ComputeBuffer* buffer = self.NativeRecord();
    // An empty record takes neither branch, so destroying again after the managed field has been
    // cleared does nothing. On the main thread the buffer is gone when the call returns; elsewhere
    // only its release has been queued.
    if (buffer != nullptr && CurrentThreadIsMainThread())
        delete buffer;
    else if (buffer != nullptr)
        QueueMainThreadRelease(&DeleteComputeBufferOnMainThread, buffer);
    ORVIX_ICALL_GUARD_END
}

// Yields 0 for a released buffer, in addition to the exception that RecordOrRaise raises.
int ComputeBuffer_Get_Custom_PropCount(ScriptingComputeBuffer self)
{
    ComputeBuffer* buffer = self.RecordOrRaise();
    return buffer != nullptr ? buffer->GetCount() : 0;
}

int ComputeBuffer_Get_Custom_PropStride(ScriptingComputeBuffer self)
{
    ComputeBuffer* buffer = self.RecordOrRaise();
    return buffer != nullptr ? buffer->GetStride() : 0;
}

// Copies from the script's array into the buffer; the flag passed to MoveArrayData is the only
// difference from InternalGetData.
void ComputeBuffer_CUSTOM_InternalSetData(ScriptingComputeBuffer self, ScriptingArrayPtr data, int elementSize)
{
    ORVIX_ICALL_GUARD_BEGIN
    MoveArrayData(self, data, elementSize, true);
    ORVIX_ICALL_GUARD_END
}

// The copy goes into the managed array in place, so the script must size it beforehand; its length
// limits how many bytes are requested.
void ComputeBuffer_CUSTOM_InternalGetData(ScriptingComputeBuffer self, ScriptingArrayPtr data, int elementSize)
{
    ORVIX_ICALL_GUARD_BEGIN
    MoveArrayData(self, data, elementSize, false);
    ORVIX_ICALL_GUARD_END
}

// Uses the plain records instead of the raising lookup, so a released buffer reaches
// ComputeBuffer::CopyCount as a null pointer and is dealt with there.
void ComputeBuffer_CUSTOM_CopyCount(ScriptingComputeBuffer source, ScriptingComputeBuffer destination, int offset)
{
    ORVIX_ICALL_GUARD_BEGIN
    ComputeBuffer::CopyCount(source.NativeRecord(), destination.NativeRecord(), static_cast<uint32_t>(offset));
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineComputeShader()
{
    // Each name joins the managed type and method with "::", and property getters are spelled out
    // as get_ names. One table serves both managed classes.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ComputeShader::FindKernel", &ComputeShader_CUSTOM_FindKernel),
        BindInternalCall("OrvixEngine.ComputeShader::SetFloat", &ComputeShader_CUSTOM_SetFloat),
        BindInternalCall("OrvixEngine.ComputeShader::SetInt", &ComputeShader_CUSTOM_SetInt),
        BindInternalCall("OrvixEngine.ComputeShader::INTERNAL_CALL_SetVector", &ComputeShader_CUSTOM_INTERNAL_CALL_SetVector),
        BindInternalCall("OrvixEngine.ComputeShader::Internal_SetFloats", &ComputeShader_CUSTOM_Internal_SetFloats),
        BindInternalCall("OrvixEngine.ComputeShader::Internal_SetInts", &ComputeShader_CUSTOM_Internal_SetInts),
        BindInternalCall("OrvixEngine.ComputeShader::SetTexture", &ComputeShader_CUSTOM_SetTexture),
        BindInternalCall("OrvixEngine.ComputeShader::SetBuffer", &ComputeShader_CUSTOM_SetBuffer),
        BindInternalCall("OrvixEngine.ComputeShader::Dispatch", &ComputeShader_CUSTOM_Dispatch),
        BindInternalCall("OrvixEngine.ComputeBuffer::InitBuffer", &ComputeBuffer_CUSTOM_InitBuffer),
        BindInternalCall("OrvixEngine.ComputeBuffer::DestroyBuffer", &ComputeBuffer_CUSTOM_DestroyBuffer),
        BindInternalCall("OrvixEngine.ComputeBuffer::get_count", &ComputeBuffer_Get_Custom_PropCount),
        BindInternalCall("OrvixEngine.ComputeBuffer::get_stride", &ComputeBuffer_Get_Custom_PropStride),
        BindInternalCall("OrvixEngine.ComputeBuffer::InternalSetData", &ComputeBuffer_CUSTOM_InternalSetData),
        BindInternalCall("OrvixEngine.ComputeBuffer::InternalGetData", &ComputeBuffer_CUSTOM_InternalGetData),
        BindInternalCall("OrvixEngine.ComputeBuffer::CopyCount", &ComputeBuffer_CUSTOM_CopyCount),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
