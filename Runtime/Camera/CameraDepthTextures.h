#pragma once
#include "Runtime/Core/Startup/EngineService.h"

struct CameraCullingResults;

// What the camera's depth textures need from the area that owns the
// renderer scene and the shaders; installed by that area's module. Without
// them (or with a member null) the textures are not made. The hook holds
// the whole set, so one area installs all of it or none.
struct CameraDepthTextureFunctions
{
    // Draws the visible objects' depth with their shadow-caster passes into
    // the current target.
    void (*renderDepth)(CameraCullingResults& results);
    // Whether the depth-normals shader is there and the device can run it.
    bool (*depthNormalsShaderSupported)();
    // Draws the visible objects with the depth-normals shader's subshader
    // chosen by their "RenderType".
    void (*renderDepthNormals)(CameraCullingResults& results);
    // Whether the current quality level has soft particles on.
    bool (*softParticlesEnabled)();
    // Whether the forward loop will collect a sun's shadows into the screen
    // from the camera's depth texture (the device collects them, shadows
    // are on and the cull found a shadowed sun).
    bool (*collectsScreenSpaceShadows)(CameraCullingResults& results);
};

EngineHookSlot<const CameraDepthTextureFunctions*>& GetCameraDepthTexturesHook();

// Bits of Camera.depthTextureMode.
enum DepthTextureModeBits
{
    kDepthTextureModeDepth = 1,
    kDepthTextureModeDepthNormals = 2
};
