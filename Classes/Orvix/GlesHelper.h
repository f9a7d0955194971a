#pragma once

struct OrvixDisplaySurfaceGLES;
struct RenderSurfaceBase;

// The OpenGL ES buffers of a display surface: the presented buffer
// (`systemFB` over `systemColorRB`), an off-screen target (`targetFB` over
// the texture `targetColorRT`) when the engine renders at another size or
// into a texture of the video texture cache (`useCVTextureCache`), a
// multisample buffer (`msaaFB` over `msaaColorRB`) and the shared depth
// buffer. Every operation below that touches GL runs in the surface's
// context scope (GLESContextScope); a GL error after any call is printed as
// "OpenGLES error 0x%04X in %s:%i\n" and the operation goes on.

// --- Contexts -----------------------------------------------------------------------------
// Every display draws with the main context (the one the OpenGL ES device
// renders with); further contexts share its objects, for work on threads of
// their own. Contexts are opaque pointers.
void* GetMainDisplayContextGLES();
// A new context with the API and share group of `other`; null when refused.
void* CreateContextGLES(void* other);
// Makes the context current on the calling thread.
void SetCurrentContextGLES(void* context);

// Makes the surface's context current for the scope when another is (or
// none), and the previous one current again at its end; nothing when the
// surface has no context or its context is current already.
class GLESContextScope
{
public:
    explicit GLESContextScope(const OrvixDisplaySurfaceGLES& surface);
    explicit GLESContextScope(void* context);
    ~GLESContextScope();

private:
    GLESContextScope(const GLESContextScope&) = delete;
    GLESContextScope& operator=(const GLESContextScope&) = delete;
    void Enter(void* context);
    void* m_Previous;
    bool m_Switched;
};

// The per-display frame hooks: nothing to do for OpenGL ES.
void StartFrameRenderingGLES(OrvixDisplaySurfaceGLES& surface);
void EndFrameRenderingGLES(OrvixDisplaySurfaceGLES& surface);

// Once, when the graphics device is up: the capability flags below, from
// the context's API and extensions.
void InitRenderingGLES();
bool GLESDiscardSupported();
bool GLESMultisampleSupported();
bool GLESPackedDepthStencilSupported();

void CreateSystemRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface);
void DestroySystemRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface);
void CreateRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface);
void DestroyRenderingSurfaceGLES(OrvixDisplaySurfaceGLES& surface);
// The texture-cache objects of the off-screen target (texture, pixel buffer,
// cache, in that order); GL objects only while a context is current.
void ReleaseTextureCacheTargetGLES(OrvixDisplaySurfaceGLES& surface);
void CreateSharedDepthbufferGLES(OrvixDisplaySurfaceGLES& surface);
void DestroySharedDepthbufferGLES(OrvixDisplaySurfaceGLES& surface);

// Makes a framebuffer of this size and sample count the OpenGL ES device's
// back buffer (the current target when that is the back buffer), with plain
// back-buffer records: for framebuffers no surface pair names (the context's
// own, a resolved target read for a screenshot); false without such a device
// on this thread.
bool SetBackBufferGLES(unsigned framebuffer, unsigned width, unsigned height, int samples);

// --- Device surfaces over the display's buffers ---------------------------------------------
// The display owns the GL objects; the device surfaces only name them, so
// freeing a surface never deletes one. Each create call refills `existing`
// in place when given (the engine keeps its pointers across rebuilds).
struct DisplaySurfaceDesc
{
    unsigned width;
    unsigned height;
    int samples;
    int backBuffer; // 1 here: the surface is the platform's, never destroyed by the engine
};

// A 2D surface over a GL texture (`texture` != 0) or renderbuffer.
RenderSurfaceBase* CreateColorOrDepthSurfaceGLES(RenderSurfaceBase* existing, bool color, unsigned texture,
                                                 unsigned renderbuffer, unsigned internalFormat, const DisplaySurfaceDesc& desc);
// A surface without a GL object; null for an API that is neither OpenGL ES nor Metal.
RenderSurfaceBase* CreateDummySurface(int api, RenderSurfaceBase* existing, bool color, const DisplaySurfaceDesc& desc);
void DestroySurface(int api, RenderSurfaceBase* surface);
// The pair renders into that framebuffer (the device's framebuffer cache).
void BindSurfacesToFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
// The pair becomes the device's back buffer (its records take the pair's
// fields; the back buffer draws into the pair's framebuffer).
void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The pair becomes the current target: one colour surface, mip 0, all faces.
void SetRenderTargetGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The copy both APIs share: `standFor` makes the screen manager's proxy
// texture (already given the source's size and texel size, its height
// negative with `rowsFromTop`) stand for the source; then the current
// target is cleared to transparent black, depth is off, and the proxy is
// blitted onto the whole target, with the render manager's window and pixel
// rectangles the target's only meanwhile. False, with nothing drawn, without
// a render manager, copy material or proxy.
class Texture;
bool CopyTextureToBackBufferThroughEngineBlit(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                                              bool rowsFromTop, void (*standFor)(Texture& proxy, void* source),
                                              void* source);

// Copies the GL texture (`sourceWidth` x `sourceHeight`) onto the whole
// current target (`targetWidth` x `targetHeight`) through the engine's blit:
// the screen manager's proxy texture stands for the texture, the target is
// cleared to transparent black first, depth is off, and the render
// manager's window and pixel rectangles are the target's only meanwhile.
// The caller made the presented buffer the back buffer and the current
// target. False, with nothing drawn, where the engine cannot blit (no
// render manager or copy material yet, as before the built-in data loads;
// the OpenGL ES 2 device, for which the engine's shaders have no programs).
bool CopyTextureToBackBufferGLES(unsigned texture, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// The engine's device surfaces over the buffers made above (in place when
// they exist), bound to their framebuffers; the system pair only with an
// off-screen target or multisample buffer.
void CreateEngineRenderBuffersGLES(OrvixDisplaySurfaceGLES& surface);
void DestroyEngineRenderBuffersGLES(OrvixDisplaySurfaceGLES& surface);

// The framebuffer the engine draws into: `msaaFB`, else `targetFB`, else `systemFB`.
unsigned EngineFramebufferGLES(const OrvixDisplaySurfaceGLES& surface);

// Resolves the multisample buffer into the target (or system) buffer,
// serves a pending screenshot from it when the surface allows, copies an
// off-screen target onto the system buffer scaled to the presented size,
// and discards what the present no longer needs. The pair over the system
// buffer (the engine's, when the engine draws straight into it) is the
// device's back buffer afterwards, for the frame's read-back.
void PreparePresentGLES(OrvixDisplaySurfaceGLES& surface);
// Shows the system buffer on the context's own surface (the pbuffer or the
// window; the caller swaps it).
void PresentGLES(OrvixDisplaySurfaceGLES& surface);

// Reads the GL error after a call: non-zero is printed with the call's place.
void CheckGLESError(const char* file, int line);
#define ORVIX_GLES_CHK(call)                     \
    do                                           \
    {                                            \
        call;                                    \
        CheckGLESError(__FILE__, __LINE__);      \
    } while (0)
