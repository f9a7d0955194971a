#pragma once

struct OrvixDisplaySurfaceGLES;

// The OpenGL ES buffers of a display surface: the presented buffer
// (`systemFB` over `systemColorRB`), an off-screen target (`targetFB` over
// the texture `targetColorRT`) when the engine renders at another size or
// into a texture of the video texture cache (`useCVTextureCache`), a
// multisample buffer (`msaaFB` over `msaaColorRB`) and the shared depth
// buffer. Every operation runs on the thread whose context is current (the
// one context of this process); a GL error after any call is printed as
// "OpenGLES error 0x%04X in %s:%i\n" and the operation goes on.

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
// back buffer (the current target when that is the back buffer); false
// without such a device on this thread.
bool SetBackBufferGLES(unsigned framebuffer, unsigned width, unsigned height, int samples);

// The framebuffer the engine draws into: `msaaFB`, else `targetFB`, else `systemFB`.
unsigned EngineFramebufferGLES(const OrvixDisplaySurfaceGLES& surface);

// Resolves the multisample buffer into the target (or system) buffer,
// serves a pending screenshot from it when the surface allows, copies an
// off-screen target onto the system buffer scaled to the presented size,
// and discards what the present no longer needs. The system buffer is the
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
