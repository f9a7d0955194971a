/*
 * Builds the OpenGL ES objects of a display surface and carries each frame from the engine's
 * framebuffer to the window. InitRenderingGLES sets the shared capability flags and has to run
 * first; then come the system surface, the rendering surface, the depth buffer and the engine's
 * surface records, in that order, because each step reads names or formats the earlier ones
 * stored. PreparePresentGLES resolves and scales the frame into the system buffer, and PresentGLES
 * copies that buffer to framebuffer 0. GL names of 0 in the surface mean "not there" and choose
 * the path.
 */
#include "Classes/Orvix/GlesHelper.h"

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Platform/Media/VideoTextureCache.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/RenderSurfacesMetal.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/Textures/Blitting/BlitHelpers.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"

namespace
{
// The flags hold for all surfaces and stay false until InitRenderingGLES runs. A surface built
// before that gets no multisample buffer and no stencil.
bool s_DiscardSupported = false;
bool s_MultisampleSupported = false;
bool s_PackedDepthStencilSupported = false;

const GLenum kDiscardAll[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
// Points one entry into the table, past the colour attachment, so a count of 2 names depth and
// stencil. A count of 3 belongs with kDiscardAll; with this pointer it would read past the end.
const GLenum* const kDiscardDepthStencil = kDiscardAll + 1;

// A discard tells the driver that the contents need not be kept. Leaving it out costs memory
// traffic but does not change the picture, so a missing entry point is simply passed over.
void Discard(GLenum target, GLsizei count, const GLenum* attachments)
{
    // On OpenGL ES 2 the table's entry is the discard extension's call (same arguments).
    if (GL().glInvalidateFramebuffer != nullptr)
        ORVIX_GLES_CHK(GL().glInvalidateFramebuffer(target, count, attachments));
}

void StoreMultisample(int samples, GLenum format, unsigned width, unsigned height)
{
    // OpenGL ES 3's call, or on 2.0 the multisample extension's (the device's
    // capability loader puts it in the same entry); the storage depends on
    // the multisample extension alone, never on the discard one.
    if (GL().glRenderbufferStorageMultisample != nullptr)
        ORVIX_GLES_CHK(GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
}

// Takes the name by reference and zeroes it, so the destroy functions can run twice in a row and
// later tests against 0 see that the buffer is gone. The surface's context must be current, which
// the callers' GLESContextScope sees to.
void DeleteRenderbuffer(unsigned& name)
{
    if (name == 0)
        return;
    ORVIX_GLES_CHK(GL().glDeleteRenderbuffers(1, &name));
    name = 0;
}

// Zeroing matters more here than for a renderbuffer: msaaFB and targetFB being 0 is what steers
// EngineFramebufferGLES and the present to another path. Framebuffer objects are not shared
// between contexts, so the name has to be deleted in the context that made it.
void DeleteFramebuffer(unsigned& name)
{
    if (name == 0)
        return;
    ORVIX_GLES_CHK(GL().glDeleteFramebuffers(1, &name));
    name = 0;
}

// The off-screen target as a texture of the video texture cache, over a
// pixel buffer the surface keeps (one reference, in cvPixelBuffer). Without
// a cache, or when the texture cannot be made, nothing is set and the target
// becomes an ordinary texture.
void CreateTargetFromTextureCache(OrvixDisplaySurfaceGLES& surface)
{
    VideoTextureCache* cache = CreateCVTextureCache();
    // Stored before anything can fail, so ReleaseTextureCacheTargetGLES gets the cache back even
    // when no texture could be made from it.
    surface.cvTextureCache = cache;
    if (cache == nullptr)
        return;
    VideoImageBuffer pixelBuffer;
    VideoCacheTexture* texture = CreateReadableRTFromCVTextureCache(cache, surface.targetW, surface.targetH, &pixelBuffer);
    if (texture == nullptr)
        return;
    // These three fields are set together. A non-null cvTextureCacheTexture then tells the rest of
    // the code that targetColorRT is borrowed from the cache and must not be passed to
    // glDeleteTextures.
    surface.cvTextureCacheTexture = texture;
    surface.cvPixelBuffer = new VideoImageBuffer(pixelBuffer);
    surface.targetColorRT = GetGLTextureFromCVTextureCache(texture);
}

// A texture that is copied from with linear filtering, left bound: made
// (`name` generated, RGBA storage of the size) when `allocate`, else one the
// caller already has.
void PrepareCopyTexture(unsigned& name, bool allocate, unsigned width, unsigned height)
{
    GLFunctions& gl = GL();
    if (allocate)
        ORVIX_GLES_CHK(gl.glGenTextures(1, &name));
    ORVIX_GLES_CHK(gl.glBindTexture(GL_TEXTURE_2D, name));
    // The texture has one level, and the default minification filter expects mipmaps, so without
    // this setting it would count as incomplete and sample as black. Clamping is needed as well:
    // OpenGL ES 2 requires it for sizes that are not powers of two.
    ORVIX_GLES_CHK(gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    ORVIX_GLES_CHK(gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ORVIX_GLES_CHK(gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ORVIX_GLES_CHK(gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    // A null pointer reserves storage with undefined contents; rendering or glCopyTexSubImage2D
    // fills it before it is read.
    if (allocate)
        ORVIX_GLES_CHK(gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
}

// Copies without a framebuffer blit: the texture drawn over the whole
// framebuffer with linear filtering (what OpenGL ES 2 allows). The program
// is made once per surface and goes with its system buffer.
const char* const kCopyVertexShader =
    "attribute vec2 p;\nvarying vec2 uv;\n"
    "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
const char* const kCopyFragmentShader =
    "precision mediump float;\nvarying vec2 uv;\nuniform sampler2D source;\n"
    "void main() { gl_FragColor = texture2D(source, uv); }\n";

// Builds the program from the two texts above and returns 0 on failure. Compile results are not
// looked at one by one: a shader that did not compile makes the link fail, and that is checked.
// The context that will draw must be current.
GLuint MakeCopyProgram()
{
    GLFunctions& gl = GL();
    const GLuint program = gl.glCreateProgram();
    const char* const texts[2] = {kCopyVertexShader, kCopyFragmentShader};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i)
    {
        const GLuint shader = gl.glCreateShader(kinds[i]);
        ORVIX_GLES_CHK(gl.glShaderSource(shader, 1, &texts[i], nullptr));
        ORVIX_GLES_CHK(gl.glCompileShader(shader));
        ORVIX_GLES_CHK(gl.glAttachShader(program, shader));
        ORVIX_GLES_CHK(gl.glDeleteShader(shader)); // freed with the program
    }
    // A location binding takes effect at the next link, so it has to come before glLinkProgram.
    // DrawTextureOver feeds the corners to location 0.
    ORVIX_GLES_CHK(gl.glBindAttribLocation(program, 0, "p"));
    ORVIX_GLES_CHK(gl.glLinkProgram(program));
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        ErrorString("The display's copy program could not be linked");
        // Deleting the program also frees the attached shaders, which were already marked for
        // deletion. The 0 leaves copyProgram empty, so the next draw tries to build it again.
        gl.glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Draws the texture over the given framebuffer, filling width by height pixels. It leaves that
// framebuffer bound and depth test, stencil test, blending and culling off, so code after it must
// not count on earlier GL state. The scissor test and colour mask are not touched here;
// PreparePresentGLES opens both before its own copy.
void DrawTextureOver(OrvixDisplaySurfaceGLES& surface, GLuint texture, GLuint framebuffer, unsigned width, unsigned height)
{
    GLFunctions& gl = GL();
    if (surface.copyProgram == 0)
        surface.copyProgram = MakeCopyProgram();
    if (surface.copyProgram == 0)
        return;
    // Four corners of clip space, drawn as a strip of two triangles. The vertex shader turns them
    // into texture coordinates with p * 0.5 + 0.5: (-1, -1) becomes (0, 0) and (1, 1) becomes (1,
    // 1), so the whole texture covers the whole viewport without a flip.
    static const float kCorners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    ORVIX_GLES_CHK(gl.glViewport(0, 0, width, height));
    ORVIX_GLES_CHK(gl.glDisable(GL_DEPTH_TEST));
    ORVIX_GLES_CHK(gl.glDisable(GL_STENCIL_TEST));
    ORVIX_GLES_CHK(gl.glDisable(GL_BLEND));
    ORVIX_GLES_CHK(gl.glDisable(GL_CULL_FACE));
    ORVIX_GLES_CHK(gl.glUseProgram(surface.copyProgram));
    // Uniforms go to the program in use, so this follows glUseProgram. The value 0 is the texture
    // unit made active on the next line.
    ORVIX_GLES_CHK(gl.glUniform1i(gl.glGetUniformLocation(surface.copyProgram, "source"), 0));
    ORVIX_GLES_CHK(gl.glActiveTexture(GL_TEXTURE0));
    ORVIX_GLES_CHK(gl.glBindTexture(GL_TEXTURE_2D, texture));
    // Client-side corners: no vertex array object and no array buffer bound.
    if (gl.glBindVertexArray != nullptr)
        ORVIX_GLES_CHK(gl.glBindVertexArray(0));
    ORVIX_GLES_CHK(gl.glBindBuffer(GL_ARRAY_BUFFER, 0));
    // With no array buffer bound the last argument is a real memory address; with one bound it
    // would be taken as an offset into that buffer. Stride 0 means the pairs of floats lie back to
    // back.
    ORVIX_GLES_CHK(gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners));
    ORVIX_GLES_CHK(gl.glEnableVertexAttribArray(0));
    ORVIX_GLES_CHK(gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    ORVIX_GLES_CHK(gl.glDisableVertexAttribArray(0));
    ORVIX_GLES_CHK(gl.glBindTexture(GL_TEXTURE_2D, 0));
    ORVIX_GLES_CHK(gl.glUseProgram(0));
}

// The framebuffer the resolved or rendered frame is in before the copy to the system buffer.
unsigned FrameFramebuffer(const OrvixDisplaySurfaceGLES& surface)
{
    // With a 1280x720 target on a 1920x1080 system buffer this is targetFB. With equal sizes and
    // no texture cache there is no target, and the frame is already in systemFB.
    return surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
}

// The presented buffer becomes the back buffer, for the frame's read-back:
// the system pair, or the engine's when the engine draws straight into it.
void MakePresentedPairTheBackBuffer(const OrvixDisplaySurfaceGLES& surface)
{
    // With multisampling the engine's pair describes the multisample buffer even when no separate
    // target exists, so the presented pixels are in the system pair in that case too.
    const bool offScreen = surface.targetFB != 0 || surface.msaaFB != 0;
    if (!offScreen)
    {
        if (surface.engineColorBuffer != nullptr)
            SetBackBufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
        return;
    }
    if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
    {
        ErrorString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        return;
    }
    SetBackBufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer);
}
}

namespace
{
// The OpenGL ES device the display's surfaces belong to; null without one
// (reported: a display surface needs it).
GfxDeviceGLES* DisplayDevice()
{
    GfxDeviceGLES* device = GetUnderlyingGLESDevice();
    if (device == nullptr)
        ErrorString("A display surface needs the OpenGL ES device");
    return device;
}

SurfaceDescriptionGLES DeviceDescription(const DisplaySurfaceDesc& desc)
{
    SurfaceDescriptionGLES description = {static_cast<int>(desc.width), static_cast<int>(desc.height), desc.samples,
                                          desc.backBuffer != 0};
    return description;
}

void DestroyAndClear(int api, RenderSurfaceBase*& surface)
{
    // The caller's pointer is cleared because CreateEngineRenderBuffersGLES passes the old record
    // back in to be refilled; a stale pointer would be reused after its memory was freed.
    DestroySurface(api, surface);
    surface = nullptr;
}
}

RenderSurfaceBase* CreateColorOrDepthSurfaceGLES(RenderSurfaceBase* existing, bool color, unsigned texture,
                                                 unsigned renderbuffer, unsigned internalFormat, const DisplaySurfaceDesc& desc)
{
    // Without a device the old record is handed back. Callers assign the result over their own
    // pointer, so returning null here would lose a record that still has to be destroyed.
    GfxDeviceGLES* device = DisplayDevice();
    if (device == nullptr)
        return existing;
    return CreateExternalSurfaceGLES(*device, existing, color, texture, renderbuffer, internalFormat, DeviceDescription(desc));
}

// Gives a record for a buffer that has no storage of its own, such as depth when the display has
// none, so that colour and depth can still be handed on as a pair. OpenGL ES leaves the work to
// its device, Metal makes or refills a record here, and another API gets null.
RenderSurfaceBase* CreateDummySurface(int api, RenderSurfaceBase* existing, bool color, const DisplaySurfaceDesc& desc)
{
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
    {
        GfxDeviceGLES* device = DisplayDevice();
        return device != nullptr ? CreatePlaceholderSurfaceGLES(*device, existing, color, DeviceDescription(desc)) : existing;
    }
    if (api != apiMetal)
        return nullptr;
    RenderSurfaceBase* surface = existing;
    if (surface == nullptr)
    {
        // A record of the Metal device's kind: the display points it at textures later.
        GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
        if (device == nullptr)
            return nullptr;
        const int w = static_cast<int>(desc.width);
        const int h = static_cast<int>(desc.height);
        surface = color ? device->CreateRenderColorSurface(TextureID(), w, h, 1, 1, kTexDim2D, kRTFormatARGB32, kSurfaceCreateNeverUsed)
                        : device->CreateRenderDepthSurface(TextureID(), w, h, 1, kTexDim2D, kDepthFormatNone, kSurfaceCreateNeverUsed);
        if (surface == nullptr)
            return nullptr;
    }
    // The Metal records derive from the shared one: only its fields are refilled.
    InitRenderSurface(*surface);
    surface->width = static_cast<int32_t>(desc.width);
    surface->height = static_cast<int32_t>(desc.height);
    surface->depth = 1;
    // The Metal record is described as one sample, whatever desc.samples says.
    surface->samples = 1;
    surface->colorSurface = color;
    surface->backBuffer = desc.backBuffer != 0;
    surface->flags = kSurfaceCreateNeverUsed;
    return surface;
}

void DestroySurface(int api, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The api must be the one the record was made with: it decides which device lets go of the
    // record and, without a Metal device, which concrete type is deleted.
    if (api == apiMetal)
    {
        // Its back-buffer byte keeps the device from freeing it: cleared
        // first. Without the device (it went first) the record goes alone.
        surface->backBuffer = false;
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
        {
            // The texture ID bound to the surface's texture goes with it.
            if (surface->textureID.m_ID != 0)
                device->UnregisterNativeTexture(surface->textureID);
            device->DestroyRenderSurface(surface);
        }
        else
            delete static_cast<RenderSurfaceMetal*>(surface);
        return;
    }
    // Without a device its context and framebuffer cache are gone already.
    ReleaseExternalSurfaceGLES(GetUnderlyingGLESDevice(), surface);
}

// Ties a pair of records to a GL framebuffer that already exists. The tie holds a name, so it has
// to be made again after the framebuffers are rebuilt, as CreateEngineRenderBuffersGLES does each
// time it runs.
void BindSurfacesToFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    if (DisplayDevice() != nullptr)
        GetGLESRenderTargets()->RegisterDisplayFramebuffer(color, depth, framebuffer);
}

void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (DisplayDevice() != nullptr)
        GetGLESRenderTargets()->SetBackBufferSurfaces(color, depth);
}

void SetRenderTargetGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (DisplayDevice() != nullptr)
        GetUnderlyingGfxDevice().SetRenderTargets(MakeSurfacePairSetup(color, depth));
}

namespace
{
// The engine's shaders here carry OpenGL ES 3 programs only: on the level-two
// device the copy material binds but draws nothing, so the display copies by
// itself there.
bool EngineBlitDrawsOnThisDevice()
{
    return GetGraphicsCaps().gles.featureLevel >= 300;
}

void ProxyStandsForGLTexture(Texture& proxy, void* texture)
{
    // The pointer is not an address: CopyTextureToBackBufferGLES packs the GL name into it, and it
    // is turned back into a number here without being dereferenced.
    SetGLTextureName(proxy.GetTextureID(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture)));
}
}

// Draws a source texture over the back buffer with the engine's own copy material. The engine's
// blit wants a Texture, so a proxy is given the source's size and standFor ties it to the native
// texture, which keeps this function free of any one graphics API. It returns false before
// changing anything when the engine is not ready or a source size is not positive, so the caller
// can copy in another way. The back buffer must already be the current target.
bool CopyTextureToBackBufferThroughEngineBlit(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                                              bool rowsFromTop, void (*standFor)(Texture& proxy, void* source),
                                              void* source)
{
    CameraManager* cameras = GetCameraManagerPtr();
    if (cameras == nullptr || !IsGfxDevicePresent() || sourceWidth <= 0 || sourceHeight <= 0 ||
        GetShaderServices().GetBlitCopyMaterial() == nullptr)
        return false;
    LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture();
    if (proxy == nullptr)
        return false;
    // The back buffer's viewport follows the window rectangle while no camera renders.
    const Rectf savedWindow = cameras->GetWindowRect();
    // Both rectangles are saved because the two calls below replace them for the copy; they are
    // put back at the end so that the cameras go on with the game's own window.
    const RectInt savedPixels = cameras->GetCurrentPixelRect();
    const Rectf window(0.0f, 0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    cameras->SetWindowRect(window);
    cameras->SetCurrentPixelRect(RoundRectToPixels(window));

    proxy->SetSize(sourceWidth, sourceHeight);
    // A negative texel height makes the blit read the source's rows top first.
    const float texelHeight = 1.0f / static_cast<float>(sourceHeight);
    // A source 200 rows high gives 1 / 200 = 0.005, or -0.005 when its rows start at the top. The
    // size check above keeps both divisions away from zero.
    proxy->SetTexelSize(1.0f / static_cast<float>(sourceWidth), rowsFromTop ? -texelHeight : texelHeight);
    standFor(*proxy, source);

    GfxDevice& device = GetGfxDevice();
    device.DisableScissor(); // the clear and the blit cover the whole target
    const float transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearColor, transparentBlack, 1.0f, 0);
    const GfxDepthState noDepth = {};
    device.SetDepthState(device.CreateDepthState(noDepth));
    BlitWithMaterial(proxy, nullptr);

    cameras->SetWindowRect(savedWindow);
    cameras->SetCurrentPixelRect(savedPixels);
    return true;
}

bool CopyTextureToBackBufferGLES(unsigned texture, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    // False sends PreparePresentGLES on to its plain GL copy. Without this test the blit would
    // report success on a level-two device and leave the buffer merely cleared.
    if (!EngineBlitDrawsOnThisDevice())
        return false;
    return CopyTextureToBackBufferThroughEngineBlit(sourceWidth, sourceHeight, targetWidth, targetHeight, false,
                                                    &ProxyStandsForGLTexture,
                                                    reinterpret_cast<void*>(static_cast<uintptr_t>(texture)));
}

// Describes the surface's GL buffers to the engine as records, refilling the ones it already has.
// The engine's colour is the multisample renderbuffer if there is one, else the target texture,
// else the system renderbuffer. Run it after the GL objects are made, since it copies their names
// and formats.
void CreateEngineRenderBuffersGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    // The last two fields are the sample count and the back-buffer mark. The system buffer is
    // described with one sample, because multisampled colour is resolved before it gets there.
    const DisplaySurfaceDesc target = {surface.targetW, surface.targetH, surface.msaaSamples, 1};
    const DisplaySurfaceDesc system = {surface.systemW, surface.systemH, 1, 1};
    unsigned texture = 0;
    unsigned renderbuffer = surface.systemColorRB;
    if (surface.msaaFB != 0)
        renderbuffer = surface.msaaColorRB;
    else if (surface.targetFB != 0)
    {
        texture = surface.targetColorRT;
        renderbuffer = 0;
    }
    surface.engineColorBuffer =
        CreateColorOrDepthSurfaceGLES(surface.engineColorBuffer, true, texture, renderbuffer, surface.colorFormat, target);
    // No depth renderbuffer exists when depth and stencil are disabled. A placeholder keeps the
    // pair complete.
    if (surface.depthRB != 0)
        surface.engineDepthBuffer =
            CreateColorOrDepthSurfaceGLES(surface.engineDepthBuffer, false, 0, surface.depthRB, surface.depthFormat, target);
    else
        surface.engineDepthBuffer = CreateDummySurface(surface.api, surface.engineDepthBuffer, false, target);
    BindSurfacesToFramebufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer, EngineFramebufferGLES(surface));

    // The engine draws straight into the system framebuffer, so its own pair already describes the
    // presented buffer. The second pair is dropped, and MakePresentedPairTheBackBuffer uses the
    // engine's.
    if (surface.msaaFB == 0 && surface.targetFB == 0)
    {
        DestroyAndClear(surface.api, surface.systemColorBuffer);
        DestroyAndClear(surface.api, surface.systemDepthBuffer);
        return;
    }
    surface.systemColorBuffer =
        CreateColorOrDepthSurfaceGLES(surface.systemColorBuffer, true, 0, surface.systemColorRB, surface.colorFormat, system);
    // Only colour is copied into the system buffer, so its depth is a placeholder.
    surface.systemDepthBuffer = CreateDummySurface(surface.api, surface.systemDepthBuffer, false, system);
    BindSurfacesToFramebufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer, surface.systemFB);
}

// Frees the records alone. The renderbuffers, textures and framebuffers they describe stay with
// the surface until its own destroy functions run.
void DestroyEngineRenderBuffersGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    DestroyAndClear(surface.api, surface.engineColorBuffer);
    DestroyAndClear(surface.api, surface.engineDepthBuffer);
    DestroyAndClear(surface.api, surface.systemColorBuffer);
    DestroyAndClear(surface.api, surface.systemDepthBuffer);
}

void* CreateContextGLES(void* other)
{
    return CreateSharedGLESContext(other);
}

void SetCurrentContextGLES(void* context)
{
    (void)MakeGLESContextCurrent(context); // EGL's refusal is reported there
}

GLESContextScope::GLESContextScope(const OrvixDisplaySurfaceGLES& surface) : m_Previous(nullptr), m_Switched(false)
{
    Enter(surface.context);
}

GLESContextScope::GLESContextScope(void* context) : m_Previous(nullptr), m_Switched(false)
{
    Enter(context);
}

// Makes the context current and remembers the one before it. Scopes nest cheaply: when
// CreateSystemRenderingSurfaceGLES calls the destroy function, the inner scope finds the context
// already current, switches nothing and restores nothing.
void GLESContextScope::Enter(void* context)
{
    if (context == nullptr)
        return;
    m_Previous = GetCurrentGLESContext();
    // A context of a replaced main context is gone: the current one stays.
    if (context == m_Previous || !IsGLESContextAlive(context))
        return;
    m_Switched = MakeGLESContextCurrent(context);
}

GLESContextScope::~GLESContextScope()
{
    // Restores only after a real switch, so a null, dead, refused or already current context
    // leaves things as they were.
    if (m_Switched)
        (void)MakeGLESContextCurrent(m_Previous); // EGL's refusal is reported there
}

void StartFrameRenderingGLES(OrvixDisplaySurfaceGLES&)
{
}

void EndFrameRenderingGLES(OrvixDisplaySurfaceGLES&)
{
}

void CheckGLESError(const char* file, int line)
{
    // glGetError hands back one recorded error and clears it, so an error left by an earlier
    // unchecked call is reported at this position.
    const GLenum error = GL().glGetError();
    if (error != GL_NO_ERROR)
        PrintConsoleLog("OpenGLES error 0x%04X in %s:%i\n", static_cast<unsigned>(error), file, line);
}

// The overload for a bare framebuffer name, without surface records. PreparePresentGLES uses it to
// point a screenshot at the resolved frame.
bool SetBackBufferGLES(unsigned framebuffer, unsigned width, unsigned height, int samples)
{
    return SetGLESBackBufferFramebuffer(framebuffer, static_cast<int>(width), static_cast<int>(height), samples);
}

void InitRenderingGLES()
{
    const int api = OrvixSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        ErrorString("api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    if (api == apiOpenGLES3)
    {
        // OpenGL ES 3 has all three features in its core, so no extension is asked for. On OpenGL
        // ES 2 the extension list decides, and reading it needs a current context.
        s_DiscardSupported = s_MultisampleSupported = s_PackedDepthStencilSupported = true;
        return;
    }
    s_DiscardSupported = QueryGLExtension("GL_EXT_discard_framebuffer");
    s_MultisampleSupported = QueryGLExtension("GL_APPLE_framebuffer_multisample");
    s_PackedDepthStencilSupported = QueryGLExtension("GL_OES_packed_depth_stencil");
}

bool GLESDiscardSupported()
{
    return s_DiscardSupported;
}

bool GLESMultisampleSupported()
{
    return s_MultisampleSupported;
}

bool GLESPackedDepthStencilSupported()
{
    return s_PackedDepthStencilSupported;
}

void CreateSystemRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    // The old objects go first, so this can be called again after a size change. That call may
    // also delete the depth buffer, so the depth buffer has to be created again afterwards.
    DestroySystemRenderingSurfaceGLES(surface);
    GLFunctions& gl = GL();
    // Kept in the surface because the multisample storage and the engine's records are made with
    // this format later; this is why the system surface comes first.
    surface.colorFormat = GL_RGBA8;
    // The layer's storage: a renderbuffer of the presented size, shown by PresentGLES.
    ORVIX_GLES_CHK(gl.glGenRenderbuffers(1, &surface.systemColorRB));
    ORVIX_GLES_CHK(gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
    ORVIX_GLES_CHK(gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.colorFormat, surface.systemW, surface.systemH));
    ORVIX_GLES_CHK(gl.glGenFramebuffers(1, &surface.systemFB));
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB));
    // Colour alone is attached. CreateSharedDepthbufferGLES adds depth later, to whichever
    // framebuffer the engine draws into.
    ORVIX_GLES_CHK(gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRB));
}

void DestroySystemRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    GLFunctions& gl = GL();
    ORVIX_GLES_CHK(gl.glBindRenderbuffer(GL_RENDERBUFFER, 0));
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, 0));
    DeleteRenderbuffer(surface.systemColorRB);
    // Without a target or multisample buffer the depth buffer was attached to the system framebuffer.
    if (surface.targetFB == 0 && surface.msaaFB == 0)
        DeleteRenderbuffer(surface.depthRB);
    DeleteFramebuffer(surface.systemFB);
    if (surface.copyProgram != 0)
        ORVIX_GLES_CHK(gl.glDeleteProgram(surface.copyProgram));
    surface.copyProgram = 0;
    // This texture was allocated at systemW by systemH, so it cannot outlive the system buffer:
    // after a size change PresentGLES would copy into storage of the old size.
    if (surface.presentCopyRT != 0)
        ORVIX_GLES_CHK(gl.glDeleteTextures(1, &surface.presentCopyRT));
    surface.presentCopyRT = 0;
}

// Makes the buffers the engine draws into when the system buffer will not do. A 1280x720 target on
// a 1920x1080 screen gets a texture and targetFB; equal sizes without the texture cache leave
// targetFB at 0. The multisample buffer is decided separately, so a surface can have either, both
// or neither.
void CreateRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    DestroyRenderingSurfaceGLES(surface);
    GLFunctions& gl = GL();
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH || surface.useCVTextureCache)
    {
        if (surface.useCVTextureCache)
            CreateTargetFromTextureCache(surface);
        // A texture from the cache already has storage, so it just gets its filtering and clamping
        // set. When the cache gave nothing, a new name and new storage are made, so the
        // framebuffer below has a texture either way.
        PrepareCopyTexture(surface.targetColorRT, surface.cvTextureCacheTexture == nullptr, surface.targetW, surface.targetH);
        ORVIX_GLES_CHK(gl.glGenFramebuffers(1, &surface.targetFB));
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFB));
        ORVIX_GLES_CHK(gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorRT, 0));
        ORVIX_GLES_CHK(gl.glBindTexture(GL_TEXTURE_2D, 0));
    }
    if (s_MultisampleSupported && surface.msaaSamples > 1)
    {
        ORVIX_GLES_CHK(gl.glGenRenderbuffers(1, &surface.msaaColorRB));
        ORVIX_GLES_CHK(gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRB));
        ORVIX_GLES_CHK(gl.glGenFramebuffers(1, &surface.msaaFB));
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFB));
        // The storage call works on the renderbuffer bound above. Its size is the target's,
        // because the resolve copies the same rectangle without scaling.
        StoreMultisample(surface.msaaSamples, surface.colorFormat, surface.targetW, surface.targetH);
        ORVIX_GLES_CHK(gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRB));
    }
}

void DestroyRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    // A texture the cache made goes with the cache's texture.
    if (surface.targetColorRT != 0 && surface.cvTextureCacheTexture == nullptr)
        ORVIX_GLES_CHK(GL().glDeleteTextures(1, &surface.targetColorRT));
    // The test above reads cvTextureCacheTexture, which the next call clears. Releasing the cache
    // first would make a borrowed name look like the surface's own and delete it a second time.
    surface.targetColorRT = 0;
    ReleaseTextureCacheTargetGLES(surface);
    DeleteFramebuffer(surface.targetFB);
    DeleteRenderbuffer(surface.msaaColorRB);
    DeleteFramebuffer(surface.msaaFB);
}

// Lets go of the texture first, then the pixel buffer, then the cache they came from. It runs on
// each teardown of the rendering surface, also when no cache was used and the three pointers are
// null.
void ReleaseTextureCacheTargetGLES(OrvixDisplaySurfaceGLES& surface)
{
    ReleaseCVCacheTexture(static_cast<VideoCacheTexture*>(surface.cvTextureCacheTexture));
    surface.cvTextureCacheTexture = nullptr;
    delete static_cast<VideoImageBuffer*>(surface.cvPixelBuffer);
    surface.cvPixelBuffer = nullptr;
    ReleaseCVTextureCache(static_cast<VideoTextureCache*>(surface.cvTextureCache));
    surface.cvTextureCache = nullptr;
}

void CreateSharedDepthbufferGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    DestroySharedDepthbufferGLES(surface);
    // The destroy call above has already set depthRB to 0, and that 0 is what later makes the
    // engine's depth record a placeholder.
    if (surface.disableDepthAndStencil)
        return;
    GLFunctions& gl = GL();
    surface.depthFormat = s_PackedDepthStencilSupported ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    ORVIX_GLES_CHK(gl.glGenRenderbuffers(1, &surface.depthRB));
    ORVIX_GLES_CHK(gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRB));
    // This must be the same decision as in CreateRenderingSurfaceGLES. A framebuffer is complete
    // only when its attachments have equal sample counts, so 4-sample colour with single-sample
    // depth could not be drawn into.
    if (!s_MultisampleSupported || surface.msaaSamples <= 1)
        ORVIX_GLES_CHK(gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, surface.targetW, surface.targetH));
    else
        StoreMultisample(surface.msaaSamples, surface.depthFormat, surface.targetW, surface.targetH);
    // Depth goes on the framebuffer the engine renders into, so the system and rendering surfaces
    // must exist by now.
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebufferGLES(surface)));
    ORVIX_GLES_CHK(gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB));
    // One packed renderbuffer serves both attachment points; OpenGL ES 2 has no combined one, so
    // it is attached twice.
    if (s_PackedDepthStencilSupported)
        ORVIX_GLES_CHK(gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB));
}

void DestroySharedDepthbufferGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    DeleteRenderbuffer(surface.depthRB);
}

unsigned EngineFramebufferGLES(const OrvixDisplaySurfaceGLES& surface)
{
    // Multisampling wins over the target: the engine draws into the multisample buffer, and the
    // resolve moves the result to FrameFramebuffer.
    if (surface.msaaFB != 0)
        return surface.msaaFB;
    return FrameFramebuffer(surface);
}

namespace
{
// The off-screen target scaled onto the presented buffer, made the back
// buffer and the current target for it; false when the engine cannot blit
// yet, or without the system pair (reported when the pair is made the back
// buffer at the end of the present), and nothing was drawn.
bool CopyTargetThroughEngineBlit(OrvixDisplaySurfaceGLES& surface)
{
    if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
        return false;
    // The GL calls above changed bindings behind the device.
    GetGfxDevice().InvalidateState();
    // The blit draws into the current target and takes its viewport from the back buffer, so the
    // system pair is set as both.
    SetBackBufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer);
    SetRenderTargetGLES(surface.systemColorBuffer, surface.systemDepthBuffer);
    const bool copied = CopyTextureToBackBufferGLES(surface.targetColorRT, static_cast<int>(surface.targetW),
                                                    static_cast<int>(surface.targetH), static_cast<int>(surface.systemW),
                                                    static_cast<int>(surface.systemH));
    // The GL copy that may follow, and the discards, bind behind the device again.
    GetGfxDevice().InvalidateState();
    return copied;
}
}

// Brings the finished frame into the system buffer. The order matters: resolve first, then the
// pixel buffer, the screenshot and the notification while the frame is still at target size, then
// the scaled copy, and the discards after the last read. PresentGLES follows.
void PreparePresentGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    GLFunctions& gl = GL();
    // Blits and clears below cover whole buffers.
    ORVIX_GLES_CHK(gl.glDisable(GL_SCISSOR_TEST));
    ORVIX_GLES_CHK(gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    if (s_MultisampleSupported && surface.msaaSamples >= 2 && surface.msaaFB != 0)
    {
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFB));
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FrameFramebuffer(surface)));
        // The resolve copies colour alone, so multisampled depth and stencil can be dropped before
        // it.
        Discard(GL_READ_FRAMEBUFFER, 2, kDiscardDepthStencil);
        // OpenGL ES 3 resolves a multisampled source only between equal rectangles, so this step
        // keeps the target's size and the scaling waits for the copy below.
        if (gl.glBlitFramebuffer != nullptr)
            ORVIX_GLES_CHK(gl.glBlitFramebuffer(0, 0, surface.targetW, surface.targetH, 0, 0, surface.targetW,
                                                surface.targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        else if (GLExt().glResolveMultisampleFramebufferAPPLE != nullptr)
            ORVIX_GLES_CHK(GLExt().glResolveMultisampleFramebufferAPPLE());
    }
    // A target of the texture cache: its pixel buffer holds the frame now rendered.
    if (surface.cvTextureCacheTexture != nullptr && surface.targetFB != 0)
        SyncPixelBufferFromCVCacheTexture(static_cast<VideoCacheTexture*>(surface.cvTextureCacheTexture), surface.targetFB);
    if (surface.allowScreenshot && IsScreenshotPending())
    {
        // One sample, as the frame has been resolved by now. This back buffer is temporary; the
        // call at the end sets the presented pair again.
        SetBackBufferGLES(FrameFramebuffer(surface), surface.targetW, surface.targetH, 1);
        CaptureScreenshot();
    }
    NotifyFrameResolved();
    // Without a target texture the frame is already in the system buffer and no copy is needed.
    if (surface.targetColorRT != 0 && !CopyTargetThroughEngineBlit(surface))
    {
        // Until the engine can blit: the frame scaled onto the whole presented buffer by GL, cleared first.
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB));
        ORVIX_GLES_CHK(gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f));
        ORVIX_GLES_CHK(gl.glClear(GL_COLOR_BUFFER_BIT));
        if (gl.glBlitFramebuffer != nullptr)
        {
            // GL_FRAMEBUFFER bound the system buffer for both reading and drawing above. Rebinding
            // just the read side leaves it as the destination, here for a 1280x720 frame stretched
            // to 1920x1080, for example.
            ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.targetFB));
            ORVIX_GLES_CHK(gl.glBlitFramebuffer(0, 0, surface.targetW, surface.targetH, 0, 0, surface.systemW,
                                                surface.systemH, GL_COLOR_BUFFER_BIT, GL_LINEAR));
        }
        else
            DrawTextureOver(surface, surface.targetColorRT, surface.systemFB, surface.systemW, surface.systemH);
    }
    // Comes after the copy, since a discarded buffer may hold anything. The multisample and target
    // buffers lose all three attachments, but the system buffer keeps its colour, which
    // PresentGLES still has to show.
    if (s_DiscardSupported)
    {
        if (surface.msaaFB != 0)
        {
            ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFB));
            Discard(GL_READ_FRAMEBUFFER, 3, kDiscardAll);
        }
        if (surface.targetFB != 0)
        {
            ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFB));
            Discard(GL_FRAMEBUFFER, 3, kDiscardAll);
        }
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB));
        Discard(GL_FRAMEBUFFER, 2, kDiscardDepthStencil);
    }
    MakePresentedPairTheBackBuffer(surface);
}

// Copies the system buffer to framebuffer 0, the window's, scaling linearly when the rendering
// resolution differs from the system size. PreparePresentGLES must have filled the buffer. Without
// a system buffer, or with a resolution that is not positive, nothing is drawn.
void PresentGLES(OrvixDisplaySurfaceGLES& surface)
{
    GLESContextScope scope(surface);
    if (surface.systemColorRB == 0)
        return;
    int width = 0;
    int height = 0;
    GetRenderingResolution(width, height);
    if (width <= 0 || height <= 0)
        return;
    GLFunctions& gl = GL();
    ORVIX_GLES_CHK(gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
    // Without a framebuffer blit the picture takes two steps: from the renderbuffer into a
    // texture, then drawn over the window.
    if (gl.glBlitFramebuffer == nullptr)
    {
        // A renderbuffer cannot be sampled: its pixels go into a texture first.
        ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB));
        // Allocated on the first present and reused until DestroySystemRenderingSurfaceGLES
        // deletes it.
        if (surface.presentCopyRT == 0)
            PrepareCopyTexture(surface.presentCopyRT, true, surface.systemW, surface.systemH);
        ORVIX_GLES_CHK(gl.glBindTexture(GL_TEXTURE_2D, surface.presentCopyRT));
        // Reads from the framebuffer bound above, so systemFB has to be bound before this call;
        // DrawTextureOver then binds framebuffer 0.
        ORVIX_GLES_CHK(gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, surface.systemW, surface.systemH));
        DrawTextureOver(surface, surface.presentCopyRT, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        return;
    }
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.systemFB));
    ORVIX_GLES_CHK(gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    ORVIX_GLES_CHK(gl.glBlitFramebuffer(0, 0, surface.systemW, surface.systemH, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                        GL_LINEAR));
}
