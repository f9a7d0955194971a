// Internal calls of OrvixEngine.Rendering.CommandBuffer: the handle's first
// field holds the native buffer and one reference to it.

#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

// Backs the managed command buffer object with a reference-counted native buffer, and forwards
// script calls to it. A handle gets its buffer either from InitBuffer, which makes a new one, or
// from CreateCommandBufferObject, which wraps an existing one. The accessors fetch the buffer
// through RecordOrRaise and do nothing more when it returns null. Release empties the handle first
// and then drops the reference on the main thread, whichever thread asked. The table at the end
// ties the managed method names to these functions.
ScriptingClassPtr GetCommandBufferClass()
{
    return GetScriptingRuntime().GetCommonClass(kCommon_commandBuffer);
}

ScriptingObjectPtr CreateCommandBufferObject(RenderingCommandBuffer* buffer)
{
    // A null buffer still yields a handle, one whose record is left unset.
    ScriptingObjectPtr handle = InstantiateCommonScriptingClass(kCommon_commandBuffer);
    if (handle == nullptr || buffer == nullptr)
        return handle;
    // The handle takes its own reference, so the caller keeps the one it already had and must
    // still release it.
    buffer->AddRef();
    SetNativeHandleRecord(handle, buffer);
    return handle;
}

void CommandBuffer_CUSTOM_InitBuffer(ScriptingRef<ManagedClass::CommandBuffer> handle)
{
    if (handle == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    // No AddRef here, unlike CreateCommandBufferObject: the handle takes over the new object's
    // initial reference.
    SetNativeHandleRecord(handle, new RenderingCommandBuffer());
}

namespace
{
// Matches the void* callback that QueueMainThreadRelease takes; the pointer must be the one queued
// below.
void ReleaseCommandBufferOnMainThread(void* buffer)
{
    static_cast<RenderingCommandBuffer*>(buffer)->Release();
}
}

void ReleaseCommandBufferFromAnyThread(RenderingCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Off the main thread the reference stays held until the queued callback runs, so the buffer
    // outlives this call.
    if (CurrentThreadIsMainThread())
        buffer->Release();
    else
        QueueMainThreadRelease(&ReleaseCommandBufferOnMainThread, buffer);
}

// Also the finalizer's step, on the runtime's finalizer thread.
void CommandBuffer_CUSTOM_ReleaseBuffer(ScriptingCommandBuffer self)
{
    RenderingCommandBuffer* buffer = static_cast<RenderingCommandBuffer*>(GetNativeHandleRecord(self));
    // Cleared before the release, so a second call reads null and releases nothing, and the handle
    // never keeps a pointer to a freed buffer.
    SetNativeHandleRecord(self, nullptr);
    ReleaseCommandBufferFromAnyThread(buffer);
}

ScriptingStringPtr CommandBuffer_Get_Custom_PropName(ScriptingCommandBuffer self)
{
    // Without a buffer the script gets the raised error, and null is merely the return value.
    RenderingCommandBuffer* buffer = self.RecordOrRaise();
    return buffer != nullptr ? ScriptingStringNew(buffer->GetName().c_str()) : nullptr;
}

void CommandBuffer_Set_Custom_PropName(ScriptingCommandBuffer self, ScriptingStringPtr value)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->SetName(ScriptingStringToUtf8(value).c_str());
}

int CommandBuffer_Get_Custom_PropSizeInBytes(ScriptingCommandBuffer self)
{
    RenderingCommandBuffer* buffer = self.RecordOrRaise();
    return buffer != nullptr ? static_cast<int>(buffer->GetSizeInBytes()) : 0;
}

void CommandBuffer_CUSTOM_Clear(ScriptingCommandBuffer self)
{
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->Clear();
}

void CommandBuffer_CUSTOM_INTERNAL_CALL_ClearRenderTarget(ScriptingCommandBuffer self, bool clearDepth, bool clearColor,
                                                         const ColorRGBAf& color, float depth)
{
    // Both flags travel with the colour and depth, so nothing is filtered here when a flag is
    // false.
    if (RenderingCommandBuffer* buffer = self.RecordOrRaise())
        buffer->ClearRenderTarget(clearDepth, clearColor, color.GetPtr(), depth);
}

void RegisterInternalCalls_OrvixEngineCommandBuffer()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::InitBuffer", &CommandBuffer_CUSTOM_InitBuffer),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::ReleaseBuffer", &CommandBuffer_CUSTOM_ReleaseBuffer),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::get_name", &CommandBuffer_Get_Custom_PropName),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::set_name", &CommandBuffer_Set_Custom_PropName),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::get_sizeInBytes",
                         &CommandBuffer_Get_Custom_PropSizeInBytes),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::Clear", &CommandBuffer_CUSTOM_Clear),
        BindInternalCall("OrvixEngine.Rendering.CommandBuffer::INTERNAL_CALL_ClearRenderTarget",
                         &CommandBuffer_CUSTOM_INTERNAL_CALL_ClearRenderTarget),
    };
    // The count comes from the array itself, so a new entry needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
