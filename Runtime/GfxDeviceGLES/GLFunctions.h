#pragma once
#include <cstdint>
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

struct GpuCapabilities;

// Every OpenGL ES call of the device goes through this process-wide table,
// filled once when the device is created for the context's level. Entries
// 0-93 are the OpenGL ES 2.0 core; 94-129 are the OpenGL ES 3.0 core
// functions on a 3.0 context or the matching extension functions on 2.0,
// and may be empty. Six entries are wrapped by the call filter below.
struct GLFunctions
{
#define ORVIX_GL_CORE(name) decltype(&::name) name;
    // 0-9
    ORVIX_GL_CORE(glActiveTexture) ORVIX_GL_CORE(glAttachShader) ORVIX_GL_CORE(glBindAttribLocation)
    ORVIX_GL_CORE(glBindBuffer) ORVIX_GL_CORE(glBindFramebuffer) ORVIX_GL_CORE(glBindRenderbuffer)
    ORVIX_GL_CORE(glBindTexture) ORVIX_GL_CORE(glBlendEquationSeparate) ORVIX_GL_CORE(glBlendFuncSeparate)
    ORVIX_GL_CORE(glBufferData)
    // 10-19
    ORVIX_GL_CORE(glBufferSubData) ORVIX_GL_CORE(glCheckFramebufferStatus) ORVIX_GL_CORE(glClear)
    ORVIX_GL_CORE(glClearColor) ORVIX_GL_CORE(glClearDepthf) ORVIX_GL_CORE(glClearStencil) ORVIX_GL_CORE(glColorMask)
    ORVIX_GL_CORE(glCompileShader) ORVIX_GL_CORE(glCompressedTexImage2D) ORVIX_GL_CORE(glCompressedTexSubImage2D)
    // 20-29
    ORVIX_GL_CORE(glCopyTexSubImage2D) ORVIX_GL_CORE(glCreateProgram) ORVIX_GL_CORE(glCreateShader)
    ORVIX_GL_CORE(glCullFace) ORVIX_GL_CORE(glDeleteBuffers) ORVIX_GL_CORE(glDeleteFramebuffers)
    ORVIX_GL_CORE(glDeleteProgram) ORVIX_GL_CORE(glDeleteRenderbuffers) ORVIX_GL_CORE(glDeleteShader)
    ORVIX_GL_CORE(glDeleteTextures)
    // 30-39
    ORVIX_GL_CORE(glDepthFunc) ORVIX_GL_CORE(glDepthMask) ORVIX_GL_CORE(glDisable)
    ORVIX_GL_CORE(glDisableVertexAttribArray) ORVIX_GL_CORE(glDrawArrays) ORVIX_GL_CORE(glDrawElements)
    ORVIX_GL_CORE(glEnable) ORVIX_GL_CORE(glEnableVertexAttribArray) ORVIX_GL_CORE(glFinish) ORVIX_GL_CORE(glFlush)
    // 40-49
    ORVIX_GL_CORE(glFramebufferRenderbuffer) ORVIX_GL_CORE(glFramebufferTexture2D) ORVIX_GL_CORE(glFrontFace)
    ORVIX_GL_CORE(glGenBuffers) ORVIX_GL_CORE(glGenerateMipmap) ORVIX_GL_CORE(glGenFramebuffers)
    ORVIX_GL_CORE(glGenRenderbuffers) ORVIX_GL_CORE(glGenTextures) ORVIX_GL_CORE(glGetActiveAttrib)
    ORVIX_GL_CORE(glGetActiveUniform)
    // 50-59
    ORVIX_GL_CORE(glGetAttribLocation) ORVIX_GL_CORE(glGetError) ORVIX_GL_CORE(glGetFramebufferAttachmentParameteriv)
    ORVIX_GL_CORE(glGetIntegerv) ORVIX_GL_CORE(glGetProgramiv) ORVIX_GL_CORE(glGetProgramInfoLog)
    ORVIX_GL_CORE(glGetShaderiv) ORVIX_GL_CORE(glGetShaderInfoLog) ORVIX_GL_CORE(glGetString)
    ORVIX_GL_CORE(glGetTexParameteriv)
    // 60-69
    ORVIX_GL_CORE(glGetUniformLocation) ORVIX_GL_CORE(glGetVertexAttribfv) ORVIX_GL_CORE(glGetVertexAttribiv)
    ORVIX_GL_CORE(glGetVertexAttribPointerv) ORVIX_GL_CORE(glLinkProgram) ORVIX_GL_CORE(glPixelStorei)
    ORVIX_GL_CORE(glPolygonOffset) ORVIX_GL_CORE(glReadPixels) ORVIX_GL_CORE(glRenderbufferStorage)
    ORVIX_GL_CORE(glScissor)
    // 70-79
    ORVIX_GL_CORE(glShaderSource) ORVIX_GL_CORE(glStencilFunc) ORVIX_GL_CORE(glStencilFuncSeparate)
    ORVIX_GL_CORE(glStencilMask) ORVIX_GL_CORE(glStencilOp) ORVIX_GL_CORE(glStencilOpSeparate)
    ORVIX_GL_CORE(glTexImage2D) ORVIX_GL_CORE(glTexParameteri) ORVIX_GL_CORE(glTexSubImage2D)
    ORVIX_GL_CORE(glUniform1fv)
    // 80-89
    ORVIX_GL_CORE(glUniform1i) ORVIX_GL_CORE(glUniform1iv) ORVIX_GL_CORE(glUniform2fv) ORVIX_GL_CORE(glUniform2iv)
    ORVIX_GL_CORE(glUniform3fv) ORVIX_GL_CORE(glUniform3iv) ORVIX_GL_CORE(glUniform4fv) ORVIX_GL_CORE(glUniform4iv)
    ORVIX_GL_CORE(glUniformMatrix3fv) ORVIX_GL_CORE(glUniformMatrix4fv)
    // 90-93
    ORVIX_GL_CORE(glUseProgram) ORVIX_GL_CORE(glVertexAttrib4f) ORVIX_GL_CORE(glVertexAttribPointer)
    ORVIX_GL_CORE(glViewport)
    // 94-129: level-specific, possibly empty.
    PFNGLMAPBUFFEROESPROC glMapBuffer;
    ORVIX_GL_CORE(glReadBuffer) ORVIX_GL_CORE(glTexImage3D) ORVIX_GL_CORE(glTexSubImage3D)
    ORVIX_GL_CORE(glGenQueries) ORVIX_GL_CORE(glDeleteQueries) ORVIX_GL_CORE(glBeginQuery) ORVIX_GL_CORE(glEndQuery)
    ORVIX_GL_CORE(glGetQueryObjectuiv) ORVIX_GL_CORE(glUnmapBuffer) ORVIX_GL_CORE(glDrawBuffers)
    ORVIX_GL_CORE(glBlitFramebuffer) ORVIX_GL_CORE(glRenderbufferStorageMultisample) ORVIX_GL_CORE(glMapBufferRange)
    ORVIX_GL_CORE(glFlushMappedBufferRange) ORVIX_GL_CORE(glBindVertexArray) ORVIX_GL_CORE(glDeleteVertexArrays)
    ORVIX_GL_CORE(glGenVertexArrays) ORVIX_GL_CORE(glBeginTransformFeedback) ORVIX_GL_CORE(glEndTransformFeedback)
    ORVIX_GL_CORE(glBindBufferBase) ORVIX_GL_CORE(glTransformFeedbackVaryings) ORVIX_GL_CORE(glVertexAttribIPointer)
    ORVIX_GL_CORE(glGetActiveUniformsiv) ORVIX_GL_CORE(glGetUniformBlockIndex) ORVIX_GL_CORE(glGetActiveUniformBlockiv)
    ORVIX_GL_CORE(glGetActiveUniformBlockName) ORVIX_GL_CORE(glUniformBlockBinding) ORVIX_GL_CORE(glBindTransformFeedback)
    ORVIX_GL_CORE(glDeleteTransformFeedbacks) ORVIX_GL_CORE(glGenTransformFeedbacks) ORVIX_GL_CORE(glGetProgramBinary)
    ORVIX_GL_CORE(glProgramBinary)
    // glInvalidateFramebuffer, or glDiscardFramebufferEXT on OpenGL ES 2.0 (same arguments).
    ORVIX_GL_CORE(glInvalidateFramebuffer)
    ORVIX_GL_CORE(glTexStorage2D) ORVIX_GL_CORE(glTexStorage3D)
#undef ORVIX_GL_CORE
};
static_assert(sizeof(GLFunctions) == 130 * sizeof(void*), "130 entry points");

// Optional extension entry points, looked up by name and gated on their extension.
struct GLExtensionFunctions
{
    PFNGLPUSHGROUPMARKEREXTPROC glPushGroupMarkerEXT;
    PFNGLPOPGROUPMARKEREXTPROC glPopGroupMarkerEXT;
    PFNGLLABELOBJECTEXTPROC glLabelObjectEXT;
    PFNGLGETOBJECTLABELEXTPROC glGetObjectLabelEXT;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC glFramebufferTexture2DMultisample;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC glResolveMultisampleFramebufferAPPLE;
    PFNGLALPHAFUNCQCOMPROC glAlphaFuncQCOM;
    PFNGLDEBUGMESSAGECONTROLKHRPROC glDebugMessageControl;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC glDebugMessageCallback;
    PFNGLQUERYCOUNTEREXTPROC glQueryCounter;
    PFNGLGETQUERYOBJECTUI64VEXTPROC glGetQueryObjectui64v;
};
static_assert(sizeof(GLExtensionFunctions) == 11 * sizeof(void*), "11 extension entry points");

GLFunctions& GL();
GLExtensionFunctions& GLExt();

// The state of the call filter: what it last passed on, per vertex attribute
// and per buffer target.
struct GLCallFilterState
{
    // One record per vertex attribute. The pointer is a full pointer (the
    // offset into the bound buffer), never a 32-bit value.
    struct AttributeRecord
    {
        uintptr_t pointer;
        GLsizei stride;
        GLuint arrayBuffer; // GL_ARRAY_BUFFER binding when the pointer was set
        GLint size;
        GLenum type;
        GLboolean normalized;
    };
    enum { kMaxAttributes = 32, kTargetSlots = 5 };
    // An attribute whose state is unknown (after a reset: GL keeps what it
    // had) lets both its next enable and its next disable through.
    enum { kAttributeOff = 0, kAttributeOn = 1, kAttributeUnknown = 2 };

    AttributeRecord attributes[kMaxAttributes];
    uint8_t enabled[kMaxAttributes]; // kAttributeOff, kAttributeOn or kAttributeUnknown
    GLuint boundBuffers[kTargetSlots]; // array (and others), element, uniform, transform feedback, copy write
    int attributeCount;

    // The entries as they were before wrapping: the calls that reach GL.
    decltype(&::glBindBuffer) realBindBuffer;
    decltype(&::glVertexAttribPointer) realVertexAttribPointer;
    decltype(&::glDeleteBuffers) realDeleteBuffers;
    decltype(&::glBindVertexArray) realBindVertexArray;
    decltype(&::glDisableVertexAttribArray) realDisableVertexAttribArray;
    decltype(&::glEnableVertexAttribArray) realEnableVertexAttribArray;
    decltype(&::glBindBufferBase) realBindBufferBase;
};
GLCallFilterState& GetGLCallFilter();
// Forgets the bound buffers, every attribute record and whether each
// attribute is on.
void ResetGLCallFilter();
// The device's transform dirty mask, which a buffer bind marks (1, 2 and 4)
// so the built-in matrices are sent again; null for none.
void SetGLCallFilterDirtyMask(uint32_t* mask);

// Fills both tables for the renderer type (8 OpenGL ES 2.0, 11 OpenGL ES
// 3.0), runs the capability detection into `caps` and installs the filter.
void LoadGLFunctions(int renderer, GpuCapabilities& caps);

// Whether the extension string, fetched once per device creation, names the
// extension; false when it could not be fetched.
[[nodiscard]] bool QueryGLExtension(const char* name);
// The fetched string (empty when it could not be fetched); refetched by LoadGLFunctions.
const char* GetGLExtensionString();
void RefreshGLExtensionString();

// An extension's entry point: null unless the extension is present, so an
// absent function is never taken for a present one.
void* LookupGLExtensionEntry(const char* name, const char* extension);
template<class T>
void TakeGLExtensionEntry(T& entry, const char* name, const char* extension)
{
    entry = reinterpret_cast<T>(LookupGLExtensionEntry(name, extension));
}
