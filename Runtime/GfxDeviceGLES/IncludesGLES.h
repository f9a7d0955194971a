#pragma once
// The OpenGL ES 3 headers with the extension enums and entry-point types.
// The device's own sources and the shell's display buffers include them.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// Extension enums some header versions lack.
#ifndef GL_ALPHA_TEST
#define GL_ALPHA_TEST 0x0BC0
#endif
