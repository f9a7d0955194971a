/*
 * Fills the table of OpenGL ES entry points that callers reach through GL() and GLExt(), then lays
 * wrappers over the buffer and vertex attribute calls so that calls repeating known state can be
 * dropped. LoadGLFunctions does this in a fixed order: core functions, extension string, extension
 * entries, capabilities, and the wrappers last. The wrappers keep their view of GL in
 * s_GLCallFilter, which stays true only while such calls go through the table; once state has
 * changed behind it, ResetGLCallFilter must discard that view. Extension queries answer from the
 * string saved by RefreshGLExtensionString, not from GL.
 */
#include "Runtime/GfxDeviceGLES/GLFunctions.h"

#include <cstring>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"

namespace
{
GLFunctions s_GLFunctions;
GLExtensionFunctions s_GLExtensionFunctions;
GLCallFilterState s_GLCallFilter;
// Not owned; null when no one wants to hear about buffer binds.
uint32_t* s_FilterDirtyMask = nullptr;
EngineString* s_GLExtensionString = nullptr;
// Tells a string that GL returned from a failed read, after which QueryGLExtension answers false
// for every name.
bool s_GLExtensionStringValid = false;

// Maps a bind target to its index in boundBuffers. Slot 0 is the one FilteredVertexAttribPointer
// reads as the current array buffer.
int BufferTargetSlot(GLenum target)
{
    switch (target)
    {
        case GL_ELEMENT_ARRAY_BUFFER: return 1;
        case GL_UNIFORM_BUFFER: return 2;
        case GL_TRANSFORM_FEEDBACK_BUFFER: return 3;
        case GL_COPY_WRITE_BUFFER: return 4;
        default: return 0;
    }
}

// --- The call filter's wrappers ---------------------------------------------------------------

void GL_APIENTRY FilteredBindBuffer(GLenum target, GLuint buffer)
{
    // Drops a bind when the slot already holds the same nonzero name: binding buffer 7 twice to
    // GL_ELEMENT_ARRAY_BUFFER reaches GL once. A dropped bind leaves the dirty mask alone as well.
    GLCallFilterState& filter = s_GLCallFilter;
    const int slot = BufferTargetSlot(target);
    // Binding 0 always reaches GL.
    if (buffer != 0 && filter.boundBuffers[slot] == buffer)
        return;
    filter.boundBuffers[slot] = buffer;
    filter.realBindBuffer(target, buffer);
    // The built-in matrices are sent again before the next draw.
    if (s_FilterDirtyMask != nullptr)
        *s_FilterDirtyMask |= 1 | 2 | 4;
}

// Binding to an indexed point binds the target's generic point as well.
void GL_APIENTRY FilteredBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    GLCallFilterState& filter = s_GLCallFilter;
    // Always forwarded, since the filter keeps no record of the indexed points and could not tell
    // a repeat.
    filter.realBindBufferBase(target, index, buffer);
    const int slot = BufferTargetSlot(target);
    // Targets without a slot of their own must not overwrite the array buffer's record in slot 0.
    if (slot == 0)
        return;
    // After binding buffer 7 to an indexed uniform point, a plain bind of 7 to GL_UNIFORM_BUFFER
    // is a repeat and gets dropped, which matches GL's own state.
    filter.boundBuffers[slot] = buffer;
    if (s_FilterDirtyMask != nullptr)
        *s_FilterDirtyMask |= 1 | 2 | 4;
}

// Drops a call that repeats everything GL stored for the attribute. The bound array buffer is part
// of the comparison because GL captures it at this call: the same offset and stride with buffer 5
// bound and then buffer 6 are two different sources, and both calls must get through. Attributes
// at or above attributeCount have no record and are always forwarded.
void GL_APIENTRY FilteredVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                             const void* pointer)
{
    GLCallFilterState& filter = s_GLCallFilter;
    if (index < static_cast<GLuint>(filter.attributeCount))
    {
        GLCallFilterState::AttributeRecord& record = filter.attributes[index];
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const GLuint arrayBuffer = filter.boundBuffers[0];
        if (record.pointer == address && record.stride == stride && record.arrayBuffer == arrayBuffer &&
            record.size == size && record.type == type && record.normalized == normalized)
            return;
        record.pointer = address;
        record.stride = stride;
        record.arrayBuffer = arrayBuffer;
        record.size = size;
        record.type = type;
        record.normalized = normalized;
    }
    filter.realVertexAttribPointer(index, size, type, normalized, stride, pointer);
}

// Forgets the deleted names before GL can reuse them. If buffer 5 were deleted and its name handed
// out again, an old attribute record for 5 would match the new buffer's pointer call and suppress
// it. A zeroed record has size 0, which no valid pointer call passes, so the next call for that
// attribute goes through.
void GL_APIENTRY FilteredDeleteBuffers(GLsizei count, const GLuint* buffers)
{
    GLCallFilterState& filter = s_GLCallFilter;
    for (GLsizei i = 0; i < count; ++i)
    {
        for (int a = 0; a < filter.attributeCount; ++a)
        {
            if (filter.attributes[a].arrayBuffer == buffers[i])
                memset(&filter.attributes[a], 0, sizeof(filter.attributes[a]));
        }
        // GL unbinds a deleted buffer and hands its name out again: a later
        // bind of the new buffer under that name must not be dropped.
        for (int slot = 0; slot < GLCallFilterState::kTargetSlots; ++slot)
        {
            if (filter.boundBuffers[slot] == buffers[i])
                filter.boundBuffers[slot] = 0;
        }
    }
    filter.realDeleteBuffers(count, buffers);
}

// The element buffer binding and the attribute pointers belong to the vertex array object, so what
// was recorded under the previous one says nothing about the new one. All records are dropped,
// even when the same array is bound again; the cost is a few repeated calls, not wrong state.
void GL_APIENTRY FilteredBindVertexArray(GLuint array)
{
    GLCallFilterState& filter = s_GLCallFilter;
    memset(filter.boundBuffers, 0, sizeof(filter.boundBuffers));
    memset(filter.attributes, 0, sizeof(filter.attributes));
    // Which attributes are on is state of the vertex array object too.
    memset(filter.enabled, GLCallFilterState::kAttributeUnknown, sizeof(filter.enabled));
    filter.realBindVertexArray(array);
}

// An attribute is on, off or unknown. Unknown equals neither of the states tested here and in the
// disable wrapper, so the first call of either kind after a reset reaches GL and settles the
// record.
void GL_APIENTRY FilteredEnableVertexAttribArray(GLuint index)
{
    GLCallFilterState& filter = s_GLCallFilter;
    if (index < static_cast<GLuint>(filter.attributeCount))
    {
        if (filter.enabled[index] == GLCallFilterState::kAttributeOn)
            return;
        filter.enabled[index] = GLCallFilterState::kAttributeOn;
    }
    filter.realEnableVertexAttribArray(index);
}

// Mirror of the enable wrapper; both write the same record, so alternating calls all pass and only
// repeats are dropped.
void GL_APIENTRY FilteredDisableVertexAttribArray(GLuint index)
{
    GLCallFilterState& filter = s_GLCallFilter;
    if (index < static_cast<GLuint>(filter.attributeCount))
    {
        if (filter.enabled[index] == GLCallFilterState::kAttributeOff)
            return;
        filter.enabled[index] = GLCallFilterState::kAttributeOff;
    }
    filter.realDisableVertexAttribArray(index);
}

// Saves the table's current entries as the real functions and replaces them with the wrappers. The
// table must hold unwrapped entries at this point: installing twice without reloading it would
// save a wrapper as its own real function, and the first forwarded call would recurse without end.
void InstallGLCallFilter(int maxAttributes)
{
    GLCallFilterState& filter = s_GLCallFilter;
    memset(&filter, 0, sizeof(filter));
    // The context may come from an earlier device.
    memset(filter.enabled, GLCallFilterState::kAttributeUnknown, sizeof(filter.enabled));
    // Capped by the size of the record arrays. A device with more attributes still works, with the
    // extra ones left unfiltered.
    filter.attributeCount = maxAttributes < GLCallFilterState::kMaxAttributes ? maxAttributes : int(GLCallFilterState::kMaxAttributes);
    GLFunctions& gl = s_GLFunctions;
    filter.realBindBuffer = gl.glBindBuffer;
    filter.realVertexAttribPointer = gl.glVertexAttribPointer;
    filter.realDeleteBuffers = gl.glDeleteBuffers;
    filter.realBindVertexArray = gl.glBindVertexArray;
    filter.realDisableVertexAttribArray = gl.glDisableVertexAttribArray;
    filter.realEnableVertexAttribArray = gl.glEnableVertexAttribArray;
    filter.realBindBufferBase = gl.glBindBufferBase;
    gl.glBindBuffer = &FilteredBindBuffer;
    gl.glVertexAttribPointer = &FilteredVertexAttribPointer;
    gl.glDeleteBuffers = &FilteredDeleteBuffers;
    // An empty entry (no vertex arrays on OpenGL ES 2.0) stays empty.
    gl.glBindVertexArray = gl.glBindVertexArray != nullptr ? &FilteredBindVertexArray : nullptr;
    gl.glDisableVertexAttribArray = &FilteredDisableVertexAttribArray;
    gl.glEnableVertexAttribArray = &FilteredEnableVertexAttribArray;
    // Indexed bindings exist from OpenGL ES 3.0.
    gl.glBindBufferBase = gl.glBindBufferBase != nullptr ? &FilteredBindBufferBase : nullptr;
}

// Takes the addresses of functions linked into the program, so no lookup by name is needed.
// glBindVertexArray and glBindBufferBase are not among them and stay null until a later loader
// supplies them.
void LoadCoreGLES20Functions(GLFunctions& gl)
{
// The leading :: selects the global GL function, as opposed to the table member of the same name.
#define ORVIX_GL_TAKE(name) gl.name = &::name;
    ORVIX_GL_TAKE(glActiveTexture) ORVIX_GL_TAKE(glAttachShader) ORVIX_GL_TAKE(glBindAttribLocation)
    ORVIX_GL_TAKE(glBindBuffer) ORVIX_GL_TAKE(glBindFramebuffer) ORVIX_GL_TAKE(glBindRenderbuffer)
    ORVIX_GL_TAKE(glBindTexture) ORVIX_GL_TAKE(glBlendEquationSeparate) ORVIX_GL_TAKE(glBlendFuncSeparate)
    ORVIX_GL_TAKE(glBufferData) ORVIX_GL_TAKE(glBufferSubData) ORVIX_GL_TAKE(glCheckFramebufferStatus)
    ORVIX_GL_TAKE(glClear) ORVIX_GL_TAKE(glClearColor) ORVIX_GL_TAKE(glClearDepthf) ORVIX_GL_TAKE(glClearStencil)
    ORVIX_GL_TAKE(glColorMask) ORVIX_GL_TAKE(glCompileShader) ORVIX_GL_TAKE(glCompressedTexImage2D)
    ORVIX_GL_TAKE(glCompressedTexSubImage2D) ORVIX_GL_TAKE(glCopyTexSubImage2D) ORVIX_GL_TAKE(glCreateProgram)
    ORVIX_GL_TAKE(glCreateShader) ORVIX_GL_TAKE(glCullFace) ORVIX_GL_TAKE(glDeleteBuffers)
    ORVIX_GL_TAKE(glDeleteFramebuffers) ORVIX_GL_TAKE(glDeleteProgram) ORVIX_GL_TAKE(glDeleteRenderbuffers)
    ORVIX_GL_TAKE(glDeleteShader) ORVIX_GL_TAKE(glDeleteTextures) ORVIX_GL_TAKE(glDepthFunc) ORVIX_GL_TAKE(glDepthMask)
    ORVIX_GL_TAKE(glDisable) ORVIX_GL_TAKE(glDisableVertexAttribArray) ORVIX_GL_TAKE(glDrawArrays)
    ORVIX_GL_TAKE(glDrawElements) ORVIX_GL_TAKE(glEnable) ORVIX_GL_TAKE(glEnableVertexAttribArray)
    ORVIX_GL_TAKE(glFinish) ORVIX_GL_TAKE(glFlush) ORVIX_GL_TAKE(glFramebufferRenderbuffer)
    ORVIX_GL_TAKE(glFramebufferTexture2D) ORVIX_GL_TAKE(glFrontFace) ORVIX_GL_TAKE(glGenBuffers)
    ORVIX_GL_TAKE(glGenerateMipmap) ORVIX_GL_TAKE(glGenFramebuffers) ORVIX_GL_TAKE(glGenRenderbuffers)
    ORVIX_GL_TAKE(glGenTextures) ORVIX_GL_TAKE(glGetActiveAttrib) ORVIX_GL_TAKE(glGetActiveUniform)
    ORVIX_GL_TAKE(glGetAttribLocation) ORVIX_GL_TAKE(glGetError) ORVIX_GL_TAKE(glGetFramebufferAttachmentParameteriv)
    ORVIX_GL_TAKE(glGetIntegerv) ORVIX_GL_TAKE(glGetProgramiv) ORVIX_GL_TAKE(glGetProgramInfoLog)
    ORVIX_GL_TAKE(glGetShaderiv) ORVIX_GL_TAKE(glGetShaderInfoLog) ORVIX_GL_TAKE(glGetString)
    ORVIX_GL_TAKE(glGetTexParameteriv) ORVIX_GL_TAKE(glGetUniformLocation) ORVIX_GL_TAKE(glGetVertexAttribfv)
    ORVIX_GL_TAKE(glGetVertexAttribiv) ORVIX_GL_TAKE(glGetVertexAttribPointerv) ORVIX_GL_TAKE(glLinkProgram)
    ORVIX_GL_TAKE(glPixelStorei) ORVIX_GL_TAKE(glPolygonOffset) ORVIX_GL_TAKE(glReadPixels)
    ORVIX_GL_TAKE(glRenderbufferStorage) ORVIX_GL_TAKE(glScissor) ORVIX_GL_TAKE(glShaderSource)
    ORVIX_GL_TAKE(glStencilFunc) ORVIX_GL_TAKE(glStencilFuncSeparate) ORVIX_GL_TAKE(glStencilMask)
    ORVIX_GL_TAKE(glStencilOp) ORVIX_GL_TAKE(glStencilOpSeparate) ORVIX_GL_TAKE(glTexImage2D)
    ORVIX_GL_TAKE(glTexParameteri) ORVIX_GL_TAKE(glTexSubImage2D) ORVIX_GL_TAKE(glUniform1fv) ORVIX_GL_TAKE(glUniform1i)
    ORVIX_GL_TAKE(glUniform1iv) ORVIX_GL_TAKE(glUniform2fv) ORVIX_GL_TAKE(glUniform2iv) ORVIX_GL_TAKE(glUniform3fv)
    ORVIX_GL_TAKE(glUniform3iv) ORVIX_GL_TAKE(glUniform4fv) ORVIX_GL_TAKE(glUniform4iv)
    ORVIX_GL_TAKE(glUniformMatrix3fv) ORVIX_GL_TAKE(glUniformMatrix4fv) ORVIX_GL_TAKE(glUseProgram)
    ORVIX_GL_TAKE(glVertexAttrib4f) ORVIX_GL_TAKE(glVertexAttribPointer) ORVIX_GL_TAKE(glViewport)
#undef ORVIX_GL_TAKE
}

// Extension entries 0-3 and 6-10, with their fallbacks.
void LoadCommonExtensionEntries(GLExtensionFunctions& ext)
{
    TakeGLExtensionEntry(ext.glPushGroupMarkerEXT, "glPushGroupMarkerEXT", "GL_EXT_debug_marker");
    TakeGLExtensionEntry(ext.glPopGroupMarkerEXT, "glPopGroupMarkerEXT", "GL_EXT_debug_marker");
    TakeGLExtensionEntry(ext.glLabelObjectEXT, "glLabelObjectEXT", "GL_EXT_debug_label");
    TakeGLExtensionEntry(ext.glGetObjectLabelEXT, "glGetObjectLabelEXT", "GL_EXT_debug_label");
    TakeGLExtensionEntry(ext.glAlphaFuncQCOM, "glAlphaFuncQCOM", "GL_QCOM_alpha_test");
    TakeGLExtensionEntry(ext.glDebugMessageControl, "glDebugMessageControlKHR", "GL_KHR_debug");
    TakeGLExtensionEntry(ext.glDebugMessageCallback, "glDebugMessageCallbackKHR", "GL_KHR_debug");
    // The unsuffixed names only when both suffixed ones are missing, and then both.
    if (ext.glDebugMessageControl == nullptr && ext.glDebugMessageCallback == nullptr)
    {
        TakeGLExtensionEntry(ext.glDebugMessageControl, "glDebugMessageControl", "GL_KHR_debug");
        TakeGLExtensionEntry(ext.glDebugMessageCallback, "glDebugMessageCallback", "GL_KHR_debug");
    }
    // Each timer entry falls back to its NV name by itself, unlike the debug pair above, which is
    // replaced only as a whole.
    TakeGLExtensionEntry(ext.glQueryCounter, "glQueryCounterEXT", "GL_EXT_disjoint_timer_query");
    if (ext.glQueryCounter == nullptr)
        TakeGLExtensionEntry(ext.glQueryCounter, "glQueryCounterNV", "GL_NV_timer_query");
    TakeGLExtensionEntry(ext.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query");
    if (ext.glGetQueryObjectui64v == nullptr)
        TakeGLExtensionEntry(ext.glGetQueryObjectui64v, "glGetQueryObjectui64vNV", "GL_NV_timer_query");
}
}

// The table is refilled in place, so this reference stays valid across reloads. A function pointer
// copied out of it does not follow a reload, and one copied before the filter is installed
// bypasses the filter.
GLFunctions& GL()
{
    return s_GLFunctions;
}

GLExtensionFunctions& GLExt()
{
    return s_GLExtensionFunctions;
}

GLCallFilterState& GetGLCallFilter()
{
    return s_GLCallFilter;
}

// For use after GL state has changed without the wrappers seeing it. It clears the records one by
// one because the same struct holds the real entry points and attributeCount, which must survive:
// zeroing all of it would leave the wrappers calling null.
void ResetGLCallFilter()
{
    GLCallFilterState& filter = s_GLCallFilter;
    memset(filter.attributes, 0, sizeof(filter.attributes));
    // GL keeps its attributes on: only the next enable or disable of each tells.
    memset(filter.enabled, GLCallFilterState::kAttributeUnknown, sizeof(filter.enabled));
    memset(filter.boundBuffers, 0, sizeof(filter.boundBuffers));
}

// The pointer is kept and written through by later binds, so the mask must outlive its use here or
// be replaced with null first.
void SetGLCallFilterDirtyMask(uint32_t* mask)
{
    s_FilterDirtyMask = mask;
}

// Needs glGetString in the table and a current context. The string object is created on first use
// and reused by later refreshes.
void RefreshGLExtensionString()
{
    if (s_GLExtensionString == nullptr)
        s_GLExtensionString = new EngineString();
    const GLubyte* extensions = s_GLFunctions.glGetString != nullptr ? s_GLFunctions.glGetString(GL_EXTENSIONS) : nullptr;
    s_GLExtensionStringValid = extensions != nullptr;
    *s_GLExtensionString = extensions != nullptr ? reinterpret_cast<const char*>(extensions) : "";
}

const char* GetGLExtensionString()
{
    return s_GLExtensionString != nullptr ? s_GLExtensionString->c_str() : "";
}

// Answers false until a refresh has succeeded, so extension checks made earlier find nothing.
bool QueryGLExtension(const char* name)
{
    if (!s_GLExtensionStringValid || s_GLExtensionString == nullptr || name == nullptr)
        return false;
    return ExtensionListContains(s_GLExtensionString->c_str(), name);
}

// The extension is tested before the symbol because a function can be present in the process while
// the current context does not support it.
void* LookupGLExtensionEntry(const char* name, const char* extension)
{
    if (!QueryGLExtension(extension))
        return nullptr;
    return LookupProcessSymbol(name);
}

// Rebuilds everything for a new device, with its context current. Any renderer other than
// kGfxRendererOpenGLES30 takes the OpenGL ES 2.0 path.
void LoadGLFunctions(int renderer, GpuCapabilities& caps)
{
    // Clearing both tables removes an earlier device's entries and wrappers, so optional functions
    // this context lacks read as null.
    memset(&s_GLFunctions, 0, sizeof(s_GLFunctions));
    memset(&s_GLExtensionFunctions, 0, sizeof(s_GLExtensionFunctions));
    LoadCoreGLES20Functions(s_GLFunctions);
    // Comes after the core functions, because it calls glGetString through the table, and before
    // the extension entries, which are taken by extension name.
    RefreshGLExtensionString();
    LoadCommonExtensionEntries(s_GLExtensionFunctions);
    InitGLESCaps(renderer, caps);
    if (renderer == kGfxRendererOpenGLES30)
        LoadGLES30Functions(caps, s_GLFunctions);
    else
        LoadGLES20Extensions(caps, s_GLFunctions, s_GLExtensionFunctions);
    InitTextureFormatCaps(renderer, caps);
    // Last, so that the entries added by the level's loader are wrapped too and the capabilities
    // hold the attribute limit. An entry written into the table after this would replace its
    // wrapper.
    InstallGLCallFilter(caps.gles.maxAttributes);
}
