#pragma once
// Conversions of the rendering handles scripts pass around: command buffers
// and render buffers. Shared by the bindings of the classes that take them.
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

class RenderingCommandBuffer;
struct RenderBufferHandle;
struct RenderSurfaceBase;

// An OrvixEngine.Rendering.CommandBuffer: RecordOrRaise() is its native
// buffer, raising the null-reference exception "GetRef" and answering null
// for a null or released handle.
using ScriptingCommandBuffer = ScriptingRecordRef<ManagedClass::CommandBuffer, RenderingCommandBuffer>;
// A new managed handle (no constructor runs) that holds one more reference
// to the buffer; null when the class is missing.
ScriptingObjectPtr CreateCommandBufferObject(RenderingCommandBuffer* buffer);
ScriptingClassPtr GetCommandBufferClass();
// Drops a handle's reference; off the main thread (the handle's finalizer)
// the release is queued for the main thread, where buffers are used.
void ReleaseCommandBufferFromAnyThread(RenderingCommandBuffer* buffer);

// A script's render buffer checked against its owner: the screen's buffers
// (instance ID 0: no surface or one of the back buffer's) or a surface of
// the live render texture it names. False for anything else, so a stale or
// made-up surface address is never followed.
bool IsKnownRenderBuffer(const RenderBufferHandle& buffer);
