#pragma once

struct GpuCapabilities;
struct GLFunctions;
struct GLExtensionFunctions;

// Capability detection of the OpenGL ES device, run in this order when the
// device is created (the context current): the common query, the level's
// entry points, the texture formats, then the level's remaining values.

// Strings, limits, vendor tests and debug extensions; prints the renderer,
// vendor, version and "GLES:     %d", and at verbose level the extension
// string on one line.
void InitGLESCaps(int renderer, GpuCapabilities& caps);
// OpenGL ES 2.0: the extension entry points by name and the multisample paths.
void LoadGLES20Extensions(GpuCapabilities& caps, GLFunctions& gl, GLExtensionFunctions& ext);
// OpenGL ES 3.0: the core entry points of entries 95-129 and the 3.0 section.
void LoadGLES30Functions(GpuCapabilities& caps, GLFunctions& gl);
// Which texture and render-texture formats the device takes.
void InitTextureFormatCaps(int renderer, GpuCapabilities& caps);
void InitGLES20Caps(GpuCapabilities& caps);
void InitGLES30Caps(GpuCapabilities& caps);
// Whether a 16 x 16 texture of the render-texture format makes a complete framebuffer.
bool TestRenderTextureFormat(int format);

// The device's physical memory in MB.
int GetPhysicalMemoryMB();
