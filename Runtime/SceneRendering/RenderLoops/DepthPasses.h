#pragma once
#include <cstdint>

struct CameraCullingResults;
struct RunNodeRecord;
struct NodeDrawInfo;
struct VisibleRenderNode;
class Shader;
namespace Orvix { class Material; }

// The two simple ways a camera draws its visible objects besides the render
// loops: their depth with the shadow-caster passes, and every object with
// the subshader of a replacement shader that a shader tag picks. Both sort
// their entries on one packed key and draw into the current target with the
// current camera's view.

// The packed sort key: bits 27-31 subshader, 19-26 the static batch's low
// byte, 9-18 the sign, exponent and top mantissa bit of the view depth,
// 4-8 bits 1-5 of the material's instance ID.
uint32_t DepthPassSortKey(int subShader, int staticBatchIndex, float viewZ, int materialInstanceID);

// The replacement's subshader for a material's shader: without a
// replacement the material's own choice; with tag ID -1 the first; else the
// first whose tag has the material shader's value, -1 for none (not drawn).
int GetReplacementSubshaderIndex(Orvix::Material& material, Shader* replacement, int tagID);

// Depth of every visible node but shadows-only renderers; materials at
// queue 2501 and later write none. With `records` (one per node, as
// GetViewRunRecords gives them) the pass reads them where it can instead
// of the renderers, and with `meshes` (GetViewRunMeshes) the nodes' meshes.
void RenderDepthPass(const VisibleRenderNode* nodes, int count, Shader* replacement, const char* tag,
                     const RunNodeRecord* records = nullptr, const NodeDrawInfo* meshes = nullptr);
// Every node with the replacement shader's subshader its tag picks.
void RenderReplacementPass(const VisibleRenderNode* nodes, int count, Shader& replacement, const char* tag);

// Every node's view normals and depth with the camera depth-normals shader;
// nothing without that shader.
void RenderDepthNormalsPass(const VisibleRenderNode* nodes, int count);

// The camera's depth-texture callbacks: the visible nodes of its cull.
void RenderCameraDepth(CameraCullingResults& results);
void RenderCameraDepthNormals(CameraCullingResults& results);
bool CameraDepthNormalsShaderSupported();
