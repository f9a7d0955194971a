/*
 * Fills a GpuCapabilities record from what the current OpenGL ES driver reports, and binds GL
 * entry points that ES 2.0 offers as extensions and ES 3.0 as core functions. InitGLESCaps resets
 * the record and detects the GPU family, so it has to run before the other steps, which read or
 * add to those fields. One of the two load functions fills the function table,
 * InitTextureFormatCaps settles the sampling and render target formats, and InitGLES20Caps or
 * InitGLES30Caps sets the remaining features. On ES 2.0 the format step must precede
 * InitGLES20Caps, which reads hasNativeDepthTexture. The queries need a current GL context.
 */
#include "Runtime/GfxDeviceGLES/GLESCaps.h"

#include <unistd.h>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

namespace
{
int GetGLInteger(GLenum name)
{
    // glGetIntegerv leaves its output untouched when it rejects a name, so the initial 0 is what
    // callers get for an unsupported limit.
    GLint value = 0;
    GL().glGetIntegerv(name, &value);
    return value;
}

EngineString GetGLStringOrUnknown(GLenum name)
{
    // glGetString returns null on an error or without a context. The placeholder gives the later
    // substring searches and the version split a real string to read.
    const GLubyte* text = GL().glGetString(name);
    return text != nullptr ? EngineString(reinterpret_cast<const char*>(text)) : EngineString("<unknown>");
}

int ClampInt(int value, int low, int high)
{
    // The low bound is tested first; callers pass low <= high.
    return value < low ? low : value > high ? high : value;
}

bool RendererContains(const GpuCapabilities& caps, const char* text)
{
    // The match is case-sensitive and works on rendererString, so that field must be set before
    // the first call. A renderer named "Mali-G78" matches "Mali"; the "<unknown>" placeholder
    // matches none of the GPU families.
    return strstr(caps.rendererString.c_str(), text) != nullptr;
}

// Splits the version text on blanks into at most four pieces, the fourth
// being the rest of the text; empty pieces are skipped.
int SplitVersionString(const EngineString& version, EngineString pieces[4])
{
    // For example, "OpenGL ES 3.2 build 7 x" gives "OpenGL", "ES", "3.2" and "build 7 x". An empty
    // or all-blank text gives 0, and the pieces not reached keep the value the caller passed in.
    int count = 0;
    size_t at = 0;
    while (at < version.size() && count < 4)
    {
        while (at < version.size() && version[at] == ' ')
            ++at;
        // Trailing blanks end here, so they don't add an empty piece.
        if (at >= version.size())
            break;
        if (count == 3)
        {
            // The fourth piece keeps its inner blanks, which lets the driver's free-form build
            // text survive in one string.
            pieces[count++] = version.substr(at);
            break;
        }
        // The last word has no blank after it; taking the text's size as its end also makes the
        // outer loop stop.
        size_t end = version.find(' ', at);
        if (end == EngineString::npos)
            end = version.size();
        pieces[count++] = version.substr(at, end - at);
        at = end;
    }
    return count;
}

bool AnyExtension(const char* a, const char* b, const char* c = nullptr)
{
    return QueryGLExtension(a) || QueryGLExtension(b) || (c != nullptr && QueryGLExtension(c));
}
}

int GetPhysicalMemoryMB()
{
    // Returns 0 when the system can't tell, since sysconf reports failure as -1. InitGLESCaps
    // copes with that 0.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in 64 bits because long has 32 bits on some devices: 1048576 pages of
    // 4096 bytes are 4 GiB, which would overflow there. The result for that case is 4096.
    return static_cast<int>((int64_t(pages) * pageSize) / (1024 * 1024));
}

// Collects what is common to ES 2.0 and ES 3.0: identification strings, basic limits, GPU family
// flags and debug extensions. It wipes the record first, so anything stored in caps before this
// call is lost. The entries in GLExt() must already be loaded, as several flags below depend on
// them.
void InitGLESCaps(int renderer, GpuCapabilities& caps)
{
    (void)renderer;
    caps.Reset();
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.rendererString = GetGLStringOrUnknown(GL_RENDERER);
    caps.vendorString = GetGLStringOrUnknown(GL_VENDOR);
    caps.driverVersionString = GetGLStringOrUnknown(GL_VERSION);
    caps.fixedFunctionVersionString = caps.driverVersionString;
    // Program-less passes draw through generated programs (FixedFunctionGLSL),
    // so shaders keep them instead of stripping them.
    caps.hasFixedFunction = true;
    // Stays in place unless the version text has a fourth piece with driver details.
    caps.driverDetailString = "n/a";
    EngineString pieces[4];
    const int pieceCount = SplitVersionString(caps.driverVersionString, pieces);
    // ES drivers start GL_VERSION with "OpenGL ES". With any other form, majorVersion keeps the
    // value Reset gave it, and the ES 2.0 family test further down depends on it.
    if (pieceCount >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        // atoi stops at the dot, so "3.2" gives 3.
        caps.gles.majorVersion = atoi(pieces[2].c_str());
        if (pieceCount == 4)
            caps.driverDetailString = pieces[3];
    }

    caps.gles.maxAttributes = GetGLInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.gles.maxVaryings = GetGLInteger(GL_MAX_VARYING_VECTORS);
    caps.gles.maxVertexTextureUnits = GetGLInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetGLInteger(GL_MAX_RENDERBUFFER_SIZE);
    // The upper bound holds the unit count at 32 even when the driver offers more: 96 becomes 32.
    // The lower bound turns a failed query, which reads as 0, into 1.
    const int units = ClampInt(GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32);
    caps.maxTexImageUnits = units;
    caps.maxTexUnits = units;
    caps.maxTexCoords = units;

    // A level of 1 means no anisotropic filtering. The limit may be queried only when the
    // extension exists, because its enum is unknown to GL otherwise.
    caps.maxAnisoLevel = 1;
    caps.hasAnisoFilter = AnyExtension("GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic");
    if (caps.hasAnisoFilter)
        caps.maxAnisoLevel = GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps.requiredChannelMask = 1 << kShaderChannelColor;
    caps.shaderLevel = 30;
    caps.maxLights = 8;

    // The family flags come from the renderer name alone. The load and init functions that run
    // later choose uniform buffers, fragment precision and formats by them.
    caps.gles.isMali = RendererContains(caps, "Mali");
    caps.gles.isAdreno = RendererContains(caps, "Adreno");
    caps.gles.isTegra = RendererContains(caps, "Tegra");
    caps.gles.isIntel = RendererContains(caps, "Intel");
    // Needs majorVersion from the version text above: a Mali whose driver reports 3 sets isMali
    // but not this flag.
    caps.gles.isGLES2PowerVROrMali = caps.gles.majorVersion == 2 &&
                                     (RendererContains(caps, "PowerVR") || RendererContains(caps, "Mali"));
    // Every device takes the PowerVR path: contents not needed are cleared or discarded.
    caps.gles.isPowerVR = true;
    caps.discardUnneededContents = true;
    caps.gles.adrenoSwitch = caps.gles.isAdreno;
    // True for each device, because isPowerVR has just been set unconditionally.
    caps.gles.powerVROrMaliSwitch = caps.gles.isPowerVR || caps.gles.isMali;
    caps.gles.dropTrivialAlphaTest = true;

    const GLExtensionFunctions& ext = GLExt();
    // An extension counts only if the driver lists it and its entry points were found. Testing
    // both keeps later code from calling through a null pointer when a driver advertises more than
    // it exports.
    caps.gles.hasDebugMarker = QueryGLExtension("GL_EXT_debug_marker") && ext.glPushGroupMarkerEXT != nullptr &&
                               ext.glPopGroupMarkerEXT != nullptr;
    caps.gles.hasDebugLabel = QueryGLExtension("GL_EXT_debug_label") && ext.glLabelObjectEXT != nullptr &&
                              ext.glGetObjectLabelEXT != nullptr;
    caps.gles.hasAlphaTestQCOM = QueryGLExtension("GL_QCOM_alpha_test") && ext.glAlphaFuncQCOM != nullptr;
    caps.gles.hasKHRDebug = QueryGLExtension("GL_KHR_debug") && ext.glDebugMessageControl != nullptr &&
                            ext.glDebugMessageCallback != nullptr;
    caps.gles.hasNVDepthNonlinear = QueryGLExtension("GL_NV_depth_nonlinear");
    caps.gles.hasNVCoverageSample = QueryGLExtension("GL_NV_coverage_sample");
    caps.gles.targetSwitch = true;

    // Rounds the memory up to a power of two, because the system reports less than what is fitted,
    // then takes a quarter as the video memory estimate. With 3700 MB the loop stops at 4096 and
    // the result is 1024; exactly 4096 also stays 4096. An unknown size of 0 leaves memory at 1
    // and gives 0.25.
    int memory = 1;
    while (memory < GetPhysicalMemoryMB())
        memory <<= 1;
    caps.videoMemoryMB = memory / 4.0f;

    PrintConsoleLog("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsoleLog("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsoleLog("Version:  %s\n", caps.driverVersionString.c_str());
    PrintConsoleLog("GLES:     %d\n", caps.gles.majorVersion);
    // The driver's list runs to thousands of characters: one line, and only
    // when asked for.
    if (GL().glGetString(GL_EXTENSIONS) != nullptr)
    {
        if (IsVerboseLogging())
            PrintConsoleLog("GL extensions: %s\n", GetGLExtensionString());
    }
    else
        PrintConsoleLog("glGetString(GL_EXTENSIONS) - failure\n");
}

// Puts extension entry points into the slots named after the ES 3.0 functions, so callers use one
// table for both versions, and derives the matching flags. InitGLESCaps must have run: the
// multisampling part builds on a freshly reset record and the precision choice reads the family
// flags.
void LoadGLES20Extensions(GpuCapabilities& caps, GLFunctions& gl, GLExtensionFunctions& ext)
{
    GpuCapabilitiesGLES& gles = caps.gles;
    TakeGLExtensionEntry(gl.glGenQueries, "glGenQueriesEXT", "GL_EXT_occlusion_query_boolean");
    TakeGLExtensionEntry(gl.glDeleteQueries, "glDeleteQueriesEXT", "GL_EXT_occlusion_query_boolean");
    TakeGLExtensionEntry(gl.glBeginQuery, "glBeginQueryEXT", "GL_EXT_occlusion_query_boolean");
    TakeGLExtensionEntry(gl.glEndQuery, "glEndQueryEXT", "GL_EXT_occlusion_query_boolean");
    TakeGLExtensionEntry(gl.glGetQueryObjectuiv, "glGetQueryObjectuivEXT", "GL_EXT_occlusion_query_boolean");
    TakeGLExtensionEntry(gl.glGetProgramBinary, "glGetProgramBinaryOES", "GL_OES_get_program_binary");
    TakeGLExtensionEntry(gl.glProgramBinary, "glProgramBinaryOES", "GL_OES_get_program_binary");
    TakeGLExtensionEntry(gl.glMapBuffer, "glMapBufferOES", "GL_OES_mapbuffer");
    TakeGLExtensionEntry(gl.glMapBufferRange, "glMapBufferRangeEXT", "GL_EXT_map_buffer_range");
    TakeGLExtensionEntry(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range");
    TakeGLExtensionEntry(gl.glUnmapBuffer, "glUnmapBufferOES", "GL_OES_mapbuffer");
    TakeGLExtensionEntry(gl.glDrawBuffers, "glDrawBuffersNV", "GL_NV_draw_buffers");
    // The second extension is tried only if the first gave no entry, so it can't replace a working
    // one.
    if (gl.glDrawBuffers == nullptr)
        TakeGLExtensionEntry(gl.glDrawBuffers, "glDrawBuffers", "WEBGL_draw_buffers");
    TakeGLExtensionEntry(gl.glReadBuffer, "glReadBufferNV", "GL_NV_read_buffer");
    // The older discard call takes the same target, count and attachment list as
    // glInvalidateFramebuffer, which is why it can fill that slot.
    TakeGLExtensionEntry(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer");
    TakeGLExtensionEntry(gl.glBlitFramebuffer, "glBlitFramebufferNV", "GL_NV_framebuffer_blit");
    TakeGLExtensionEntry(gl.glTexStorage2D, "glTexStorage2DEXT", "GL_EXT_texture_storage");
    TakeGLExtensionEntry(gl.glTexStorage3D, "glTexStorage3DEXT", "GL_EXT_texture_storage");
    TakeGLExtensionEntry(gl.glTexImage3D, "glTexImage3DOES", "GL_OES_texture_3D");
    TakeGLExtensionEntry(gl.glTexSubImage3D, "glTexSubImage3DOES", "GL_OES_texture_3D");

    // Multisampling: each later path overrides the entry of an earlier one.
    if (QueryGLExtension("GL_APPLE_framebuffer_multisample"))
    {
        TakeGLExtensionEntry(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample");
        TakeGLExtensionEntry(ext.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample");
        // This path needs both calls: one allocates the multisampled storage, the other resolves
        // it. If either is missing, both are cleared so that half a pair can't be mistaken for
        // support.
        if (gl.glRenderbufferStorageMultisample != nullptr && ext.glResolveMultisampleFramebufferAPPLE != nullptr)
        {
            gles.hasAppleMSAA = true;
            gles.samplesQuery = GL_MAX_SAMPLES;
        }
        else
        {
            gl.glRenderbufferStorageMultisample = nullptr;
            ext.glResolveMultisampleFramebufferAPPLE = nullptr;
        }
    }
    // Multisampled buffers of this extension are resolved by a framebuffer blit, so it is of use
    // only together with the blit extension.
    if (QueryGLExtension("GL_NV_framebuffer_multisample") && QueryGLExtension("GL_NV_framebuffer_blit"))
    {
        // Loading into a local first keeps an entry from the path above intact if this lookup
        // fails.
        decltype(gl.glRenderbufferStorageMultisample) storage = nullptr;
        TakeGLExtensionEntry(storage, "glRenderbufferStorageMultisampleNV", "GL_NV_framebuffer_multisample");
        if (storage != nullptr)
        {
            gl.glRenderbufferStorageMultisample = storage;
            gles.hasNVMSAA = true;
            gles.samplesQuery = GL_MAX_SAMPLES;
        }
    }
    const bool img = QueryGLExtension("GL_IMG_multisampled_render_to_texture");
    const bool extMSAA = QueryGLExtension("GL_EXT_multisampled_render_to_texture");
    if (img || extMSAA)
    {
        // When both extensions are listed, the IMG one wins, and both names are then taken from it
        // so that storage and attachment calls match.
        const char* extension = img ? "GL_IMG_multisampled_render_to_texture" : "GL_EXT_multisampled_render_to_texture";
        decltype(gl.glRenderbufferStorageMultisample) storage = nullptr;
        decltype(ext.glFramebufferTexture2DMultisample) texture = nullptr;
        TakeGLExtensionEntry(storage, img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT", extension);
        TakeGLExtensionEntry(texture, img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT", extension);
        // The two entries are committed together or not at all. On success the storage slot now
        // belongs to this path, while flags set by an earlier path stay set.
        if (storage != nullptr && texture != nullptr)
        {
            gl.glRenderbufferStorageMultisample = storage;
            ext.glFramebufferTexture2DMultisample = texture;
            gles.hasMSAAToTexture = true;
            // The IMG extension has its own enum for the sample limit, with a value different from
            // GL_MAX_SAMPLES, so the name to query is stored along with the path.
            gles.samplesQuery = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES;
        }
    }
    // With render-to-texture multisampling the driver resolves the samples itself, so no explicit
    // resolve call is needed. The other two paths have to resolve by hand.
    caps.hasMultiSampleAutoResolve = gles.hasMSAAToTexture;
    caps.hasMultiSample = gles.hasAppleMSAA || gles.hasNVMSAA || gles.hasMSAAToTexture;
    caps.has3DTexture = QueryGLExtension("GL_OES_texture_3D");
    // Queried only when a path was accepted, since plain ES 2.0 doesn't know the enum. This must
    // follow the three paths, because the last successful one decides samplesQuery.
    if (caps.hasMultiSample)
        gles.maxSamples = GetGLInteger(gles.samplesQuery);
    // The ES 2.0 extension uses another value for the half float type than ES 3.0's GL_HALF_FLOAT,
    // so uploads can't use a fixed constant for both versions.
    gles.halfFloatType = GL_HALF_FLOAT_OES;
    // These are the unsized formats: ES 2.0 wants the internal format of glTexImage2D to equal its
    // format argument. ES 3.0 stores the sized forms in the same fields.
    gles.sRGBAlphaFormat = GL_SRGB_ALPHA_EXT;
    gles.sRGBFormat = GL_SRGB_EXT;
    gles.etc1Format = GL_ETC1_RGB8_OES;
    // Gives the field a usable enum when no multisampling path was taken.
    if (gles.samplesQuery == 0)
        gles.samplesQuery = GL_MAX_SAMPLES;
    gles.hasSRGB = QueryGLExtension("GL_EXT_sRGB");
    // The short circuit matters: the program binary cache is switched on only if the extension is
    // listed.
    gles.hasBinaryShaders = QueryGLExtension("GL_OES_get_program_binary") && EnableProgramBinaryCache();
    gles.hasUniformBuffers = false;
    gles.useUniformBuffers = false;
    gles.hasBlitFramebuffer = QueryGLExtension("GL_NV_framebuffer_blit");
    gles.hasDiscardFramebuffer = QueryGLExtension("GL_EXT_discard_framebuffer");
    gles.hasDrawBuffers = AnyExtension("GL_NV_draw_buffers", "WEBGL_draw_buffers");
    gles.gles30DrawSwitch = false;
    gles.hasReadBuffer = QueryGLExtension("GL_NV_read_buffer");
    gles.hasDepth24 = QueryGLExtension("GL_OES_depth24");
    gles.hasTexStorage = QueryGLExtension("GL_EXT_texture_storage");
    // Texture storage accepts only sized formats, and the storage extension supplies the sized
    // luminance-alpha ones, so the two flags go together.
    gles.useSizedLuminanceAlpha = gles.hasTexStorage;
    gles.useSizedInternalFormats = false;
    gles.hasMapbuffer = QueryGLExtension("GL_OES_mapbuffer");
    gles.hasMapbufferRange = QueryGLExtension("GL_EXT_map_buffer_range");
    gles.hasHalfLinearFilter = QueryGLExtension("GL_OES_texture_half_float_linear");
    caps.maxMRTs = 1;
    // The draw buffer extension alone does not add colour attachment points; the NV route needs a
    // second extension for them, while the WebGL one brings both. Without either, one target
    // remains. The clamp keeps a driver value of 16 at 8 and a failed query at 1.
    if ((gles.hasDrawBuffers && QueryGLExtension("GL_NV_fbo_color_attachments")) || QueryGLExtension("WEBGL_draw_buffers"))
        caps.maxMRTs = ClampInt(GetGLInteger(GL_MAX_DRAW_BUFFERS), 1, 8);
    // High precision in fragment shaders is optional in ES 2.0; here the GPU family decides.
    gles.useHighpInFragment = gles.isTegra || gles.isAdreno;
}

// Points the table at the ES 3.0 core functions and sets the flags and enums that go with them.
// The addresses come from the linked library, so they are not null even if the context is older:
// call this only with an ES 3.0 context. It expects the limits and family flags from InitGLESCaps.
void LoadGLES30Functions(GpuCapabilities& caps, GLFunctions& gl)
{
// The leading :: selects the global GL function, since the table member has the same name. A
// function added here must exist under that exact name in the table and in the ES 3.0 headers.
#define ORVIX_GL_TAKE_CORE(name) gl.name = &::name;
    ORVIX_GL_TAKE_CORE(glReadBuffer) ORVIX_GL_TAKE_CORE(glTexImage3D) ORVIX_GL_TAKE_CORE(glTexSubImage3D)
    ORVIX_GL_TAKE_CORE(glGenQueries) ORVIX_GL_TAKE_CORE(glDeleteQueries) ORVIX_GL_TAKE_CORE(glBeginQuery)
    ORVIX_GL_TAKE_CORE(glEndQuery) ORVIX_GL_TAKE_CORE(glGetQueryObjectuiv) ORVIX_GL_TAKE_CORE(glUnmapBuffer)
    ORVIX_GL_TAKE_CORE(glDrawBuffers) ORVIX_GL_TAKE_CORE(glBlitFramebuffer) ORVIX_GL_TAKE_CORE(glRenderbufferStorageMultisample)
    ORVIX_GL_TAKE_CORE(glMapBufferRange) ORVIX_GL_TAKE_CORE(glFlushMappedBufferRange) ORVIX_GL_TAKE_CORE(glBindVertexArray)
    ORVIX_GL_TAKE_CORE(glDeleteVertexArrays) ORVIX_GL_TAKE_CORE(glGenVertexArrays) ORVIX_GL_TAKE_CORE(glBeginTransformFeedback)
    ORVIX_GL_TAKE_CORE(glEndTransformFeedback) ORVIX_GL_TAKE_CORE(glBindBufferBase) ORVIX_GL_TAKE_CORE(glTransformFeedbackVaryings)
    ORVIX_GL_TAKE_CORE(glVertexAttribIPointer) ORVIX_GL_TAKE_CORE(glGetActiveUniformsiv) ORVIX_GL_TAKE_CORE(glGetUniformBlockIndex)
    ORVIX_GL_TAKE_CORE(glGetActiveUniformBlockiv) ORVIX_GL_TAKE_CORE(glGetActiveUniformBlockName)
    ORVIX_GL_TAKE_CORE(glUniformBlockBinding) ORVIX_GL_TAKE_CORE(glBindTransformFeedback)
    ORVIX_GL_TAKE_CORE(glDeleteTransformFeedbacks) ORVIX_GL_TAKE_CORE(glGenTransformFeedbacks)
    ORVIX_GL_TAKE_CORE(glGetProgramBinary) ORVIX_GL_TAKE_CORE(glProgramBinary) ORVIX_GL_TAKE_CORE(glInvalidateFramebuffer)
    ORVIX_GL_TAKE_CORE(glTexStorage2D) ORVIX_GL_TAKE_CORE(glTexStorage3D)
#undef ORVIX_GL_TAKE_CORE

    GpuCapabilitiesGLES& gles = caps.gles;
    gles.maxSamples = GetGLInteger(GL_MAX_SAMPLES);
    // Limits the attribute count whatever the driver offers: 16 becomes 11, while a lower value is
    // kept.
    if (gles.maxAttributes > 11)
        gles.maxAttributes = 11;
    caps.maxMRTs = ClampInt(GetGLInteger(GL_MAX_DRAW_BUFFERS), 1, 8);
    gles.samplesQuery = GL_MAX_SAMPLES;
    gles.halfFloatType = GL_HALF_FLOAT;
    gles.sRGBAlphaFormat = GL_SRGB8_ALPHA8;
    gles.sRGBFormat = GL_SRGB8;
    // ETC2 decoders read ETC1 data unchanged, so ETC1 textures can be uploaded under the ETC2
    // format, without the ETC1 extension.
    gles.etc1Format = GL_COMPRESSED_RGB8_ETC2;
    gles.hasSRGB = true;
    gles.hasBinaryShaders = EnableProgramBinaryCache();
    gles.hasUniformBuffers = true;
    // Adreno has the feature recorded in hasUniformBuffers but doesn't use it. InitGLES30Caps
    // applies the same rule again, so a change has to be made in both places.
    gles.useUniformBuffers = !gles.isAdreno;
    gles.hasBlitFramebuffer = true;
    gles.hasDiscardFramebuffer = true;
    gles.hasDrawBuffers = true;
    gles.gles30DrawSwitch = true;
    gles.hasReadBuffer = true;
    gles.hasDepth24 = true;
    gles.hasTexStorage = true;
    // ES 3.0 core has no sized luminance-alpha format, so this stays off although other formats
    // are sized.
    gles.useSizedLuminanceAlpha = false;
    gles.useSizedInternalFormats = true;
    // ES 3.0 core offers glMapBufferRange but not glMapBuffer, which is also absent from the list
    // above.
    gles.hasMapbuffer = false;
    gles.hasMapbufferRange = true;
    gles.useHighpInFragment = true;
    gles.hasHalfLinearFilter = true;
}

// Decides which formats can be sampled and which can be rendered to. It reads isIntel, so
// InitGLESCaps comes first, and it creates and deletes GL objects through TestRenderTextureFormat,
// which resets the framebuffer and 2D texture bindings.
void InitTextureFormatCaps(int renderer, GpuCapabilities& caps)
{
    const bool gles3 = renderer == kGfxRendererOpenGLES30;
    const bool rg = gles3 || QueryGLExtension("GL_EXT_texture_rg");
    const bool floats = gles3 || QueryGLExtension("GL_OES_texture_float");
    const bool halfs = gles3 || QueryGLExtension("GL_OES_texture_half_float");
    const bool intel = caps.gles.isIntel;
    bool* formats = caps.supportsTextureFormat;

    // One extension covers all three formats and sets hasS3TCCompression. Otherwise each format is
    // looked up separately, and that flag isn't set even if all three turn up.
    if (AnyExtension("GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"))
    {
        formats[Orvix::kTexFormatDXT1] = formats[Orvix::kTexFormatDXT3] = formats[Orvix::kTexFormatDXT5] = true;
        caps.hasS3TCCompression = true;
    }
    else
    {
        formats[Orvix::kTexFormatDXT1] = AnyExtension("GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1");
        formats[Orvix::kTexFormatDXT3] = AnyExtension("GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3");
        formats[Orvix::kTexFormatDXT5] = AnyExtension("GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5");
    }
    formats[Orvix::kTexFormatBGRA32] = AnyExtension("GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                                             "GL_IMG_texture_format_BGRA8888");
    // One and two channel formats need the red-green support as well as the number type. Intel is
    // left out for half floats but not for full floats: on an Intel ES 3.0 device RFloat and
    // RGBAFloat are on, RHalf and RGBAHalf off.
    formats[Orvix::kTexFormatRHalf] = formats[Orvix::kTexFormatRGHalf] = rg && halfs && !intel;
    formats[Orvix::kTexFormatRGBAHalf] = halfs && !intel;
    formats[Orvix::kTexFormatRFloat] = formats[Orvix::kTexFormatRGFloat] = rg && floats;
    formats[Orvix::kTexFormatRGBAFloat] = floats;
    const bool pvrtc = AnyExtension("GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc");
    // This loop and the similar ones below rely on the codes of a family being consecutive. A new
    // format code placed inside such a range would silently get that family's answer.
    for (int code = Orvix::kTexFormatPVRTC_RGB_2BPP; code <= Orvix::kTexFormatPVRTC_RGBA_4BPP; ++code)
        formats[code] = pvrtc;
    // Any ES 3.0 device qualifies because its ETC2 decoder handles ETC1 data.
    formats[Orvix::kTexFormatETC1_RGB] = gles3 || AnyExtension("GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1");
    formats[Orvix::kTexFormatATC_RGB] = formats[Orvix::kTexFormatATC_RGBA] =
        AnyExtension("GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc");
    // ETC2 and EAC are mandatory in ES 3.0; on ES 2.0 they are reported as unsupported without
    // looking for an extension.
    for (int code = Orvix::kTexFormatEAC_R11; code <= Orvix::kTexFormatETC2_RGBA8; ++code)
        formats[code] = gles3;
    const bool astc = QueryGLExtension("GL_KHR_texture_compression_astc_ldr");
    for (int code = Orvix::kTexFormatASTC_4x4_RGB; code <= Orvix::kTexFormatASTC_12x12_RGBA; ++code)
        formats[code] = astc;
    // Converted on upload, never taken as they are.
    formats[Orvix::kTexFormatARGB4444] = formats[Orvix::kTexFormatARGB32] = formats[Orvix::kTexFormatARGBFloat] = false;
    formats[Orvix::kTexFormatBGR24] = formats[Orvix::kTexFormatLuminanceAlpha16] = false;
    caps.gles.hasNVsRGBFormats = QueryGLExtension("GL_NV_sRGB_formats");
    caps.gles.hasPVRTCsRGB = QueryGLExtension("GL_EXT_pvrtc_sRGB");

    bool shadowSamplers = false;
    if (gles3)
    {
        caps.hasNativeDepthTexture = true;
        shadowSamplers = true;
    }
    else
    {
        // InitGLES20Caps uses this result to work out hasDepthStencilTexture.
        caps.hasNativeDepthTexture = AnyExtension("GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture") ||
                                     QueryGLExtension("GL_WEBGL_depth_texture");
        shadowSamplers = QueryGLExtension("GL_EXT_shadow_samplers");
    }
    caps.hasNativeShadowMap = shadowSamplers;
    caps.hasShadowSamplers = shadowSamplers;

    bool* targets = caps.supportsRenderTextureFormat;
    // Being able to sample a float format doesn't mean it can be rendered to. ES 3.0 leaves that
    // to extensions too, so gles3 is no shortcut here.
    const bool colorHalf = QueryGLExtension("GL_EXT_color_buffer_half_float");
    const bool colorFloat = QueryGLExtension("GL_EXT_color_buffer_float");
    targets[kRTFormatARGB32] = true;
    targets[kRTFormatDepth] = caps.hasNativeDepthTexture;
    // The cheap flags stand before the trial framebuffer, so the driver isn't asked to create a
    // texture in a format it doesn't claim. The same order is used for the other tested formats.
    targets[kRTFormatARGBHalf] = halfs && colorHalf && TestRenderTextureFormat(kRTFormatARGBHalf);
    targets[kRTFormatShadowMap] = shadowSamplers;
    targets[kRTFormatRGB565] = TestRenderTextureFormat(kRTFormatRGB565);
    targets[kRTFormatARGB4444] = TestRenderTextureFormat(kRTFormatARGB4444);
    targets[kRTFormatARGB1555] = TestRenderTextureFormat(kRTFormatARGB1555);
    targets[kRTFormatA2R10G10B10] = (gles3 || QueryGLExtension("GL_EXT_texture_type_2_10_10_10_REV")) &&
                                    TestRenderTextureFormat(kRTFormatA2R10G10B10);
    targets[kRTFormatARGB64] = false;
    targets[kRTFormatARGBFloat] = floats && colorFloat && TestRenderTextureFormat(kRTFormatARGBFloat);
    targets[kRTFormatRGFloat] = floats && rg && colorFloat && TestRenderTextureFormat(kRTFormatRGFloat);
    targets[kRTFormatRFloat] = floats && rg && colorFloat && TestRenderTextureFormat(kRTFormatRFloat);
    targets[kRTFormatRGHalf] = halfs && rg && colorHalf && TestRenderTextureFormat(kRTFormatRGHalf);
    targets[kRTFormatRHalf] = halfs && rg && colorHalf && TestRenderTextureFormat(kRTFormatRHalf);
    // Red-green support includes rendering to the format, so no trial is made.
    targets[kRTFormatR8] = rg;
    // Integer targets exist only from ES 3.0 on; the trial is skipped on ES 2.0. The codes between
    // the two bounds must stay consecutive.
    for (int code = kRTFormatARGBInt; code <= kRTFormatRInt; ++code)
        targets[code] = gles3 && TestRenderTextureFormat(code);
}

// Completes the record for an ES 2.0 context, mostly from extensions. Run it after InitGLESCaps
// and InitTextureFormatCaps, whose isAdreno and hasNativeDepthTexture it combines.
void InitGLES20Caps(GpuCapabilities& caps)
{
    // ES 2.0 counts four-component vectors, while the field holds single components as in
    // InitGLES30Caps: 128 vectors become 512.
    caps.gles.maxVertexUniforms = 4 * GetGLInteger(GL_MAX_VERTEX_UNIFORM_VECTORS);
    caps.gles.maxUniformBlockSize = 0;
    caps.gles.featureLevel = 200;
    caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
    caps.hasBlendSquare = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
    caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
    caps.hasRenderTextureMips = true;
    caps.gles20Switch = true;
    // Level 2 is full support for sizes that are not powers of two. Level 1 is what ES 2.0 itself
    // grants: such textures work with clamped addressing and without mipmaps.
    caps.npot = caps.npotRT = AnyExtension("GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.hasSRGBExtensions = QueryGLExtension("GL_EXT_sRGB") && QueryGLExtension("GL_NV_sRGB_formats");
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasStencil = QueryGLExtension("GL_OES_packed_depth_stencil");
    // Adreno must list one more extension before packed depth-stencil is accepted; hasStencil
    // itself is not affected by this.
    caps.hasPackedDepthStencil = caps.hasStencil && (!caps.gles.isAdreno || QueryGLExtension("GL_OES_depth_texture_cube_map"));
    caps.hasDepthStencilTexture = caps.hasPackedDepthStencil && caps.hasNativeDepthTexture;
    caps.renderLoopSwitchA = false;
    caps.hasTwoSidedStencil = caps.hasStencil;
    caps.renderLoopSwitchB = false;
    // Skinning on the device relies on transform feedback, which ES 2.0 lacks.
    caps.hasGPUSkinning = false;
    caps.has16BitFloatVertex = QueryGLExtension("GL_OES_vertex_half_float");
    caps.hasSignedByteVertex = true;
    caps.meshSwitch = false;
    caps.noShadowCascades = true;
    caps.immediateUsesDynamicVBO = false;
}

// Completes the record for an ES 3.0 context, where most features are core and need no query.
// InitGLESCaps must have run first, because its reset would wipe these values and isAdreno is read
// here.
void InitGLES30Caps(GpuCapabilities& caps)
{
    caps.gles.maxUniformBlockSize = GetGLInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    // Already counted in components, so the factor of 4 used for ES 2.0 must not be applied.
    caps.gles.maxVertexUniforms = GetGLInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    caps.gles.featureLevel = 300;
    caps.gles.useUniformBuffers = !caps.gles.isAdreno;
    caps.hasMixedBitDepthMRT = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    // Multisampled renderbuffers are core, so this doesn't depend on the extension paths in
    // LoadGLES20Extensions.
    caps.hasMultiSample = true;
    caps.hasBlendSquare = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
    caps.hasBlendMinMax = true;
    caps.hasRenderTextureMips = true;
    caps.has3DTexture = true;
    caps.npot = caps.npotRT = 2;
    // This flag stands for the pair of extensions tested in InitGLES20Caps. Core sRGB support is
    // recorded in gles.hasSRGB instead.
    caps.hasSRGBExtensions = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasStencil = true;
    caps.hasPackedDepthStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasDepthStencilTexture = true;
    caps.hasNativeShadowMap = true;
    caps.renderLoopSwitchA = false;
    caps.hasTwoSidedStencil = true;
    caps.renderLoopSwitchB = false;
    // Transform feedback is core in OpenGL ES 3.0: skinning runs on the device.
    caps.hasGPUSkinning = true;
    caps.has16BitFloatVertex = true;
    caps.meshSwitch = false;
    caps.noShadowCascades = false;
    caps.immediateUsesDynamicVBO = false;
}

// Asks the driver directly whether a format can be rendered to: it attaches a small texture of
// that format to a temporary framebuffer and checks completeness. Both bindings are left at 0
// rather than restored, so call it when no caller depends on the bound framebuffer or 2D texture.
bool TestRenderTextureFormat(int format)
{
    GLFunctions& gl = GL();
    const GLenum internalFormat = GetRenderTextureInternalFormat(format);
    // 0 means there is no GL format for this code. Leaving before any object is created means
    // there is nothing to delete.
    if (internalFormat == 0)
        return false;
    GLenum uploadFormat = 0;
    GLenum uploadType = 0;
    GetUploadFormatAndType(internalFormat, uploadFormat, uploadType);
    GLuint framebuffer = 0;
    GLuint texture = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minification filter expects mipmaps, but only level 0 is created here. Nearest
    // filtering also avoids asking for linear filtering, which float formats may not support.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer allocates storage without uploading pixels. If the driver rejects the
    // format, the texture has no image, the framebuffer is incomplete and the answer is false.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GetTexImageInternalArgument(internalFormat)), 16, 16, 0,
                    uploadFormat, uploadType, nullptr);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The status must be read while the texture is still attached and the framebuffer bound; the
    // cleanup below runs for success and failure alike.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteTextures(1, &texture);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return status == GL_FRAMEBUFFER_COMPLETE;
}
