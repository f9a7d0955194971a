#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class GfxDevice;
class Object;
struct Quaternionf;

// Small drawing cores: one mesh, one submesh or vertex-less procedural
// geometry with the pass that is set.

// The device world matrix with the transform type; a mirrored type flips the winding.
void SetDeviceWorldMatrix(const Matrix4x4f& matrix, int transformType);

// Saves the device's world, view and projection matrices and restores them on destruction.
class SavedDeviceMatrices
{
public:
    SavedDeviceMatrices();
    ~SavedDeviceMatrices();

private:
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Whether the device viewport is exactly the whole of the active colour target.
bool ViewportCoversActiveTarget(const GfxDevice& device);
// A device clear of the viewport alone: the scissor limits it and is as before
// afterwards, so the pixels outside keep their contents.
void ClearInsideViewport(GfxDevice& device, uint32_t clearFlags, const float color[4], float depth, int stencil);

// Draws one submesh (clamped to the last) from the mesh's buffers.
void DrawSubmesh(const MeshDrawBuffers& buffers, Object& mesh, const VertexInputBindings& bindings, int submesh);
// False when the mesh gives no draw buffers for the pass's channels.
bool DrawMeshSubmesh(const VertexInputBindings& bindings, Object& mesh, int submesh, Object* additionalStreams);
// The mesh's first submesh; a device without a real device behind it (renderer
// type 0) copies the mesh through the dynamic VBO instead.
void DrawMeshThroughDynamicVBO(const VertexInputBindings& bindings, Object& mesh, uint32_t channelMask);
// Draws with the matrix, every submesh for -1; the device's view and world
// matrices are as before afterwards.
void DrawMeshNow(const VertexInputBindings& bindings, Object& mesh, const Matrix4x4f& matrix, int submesh, int transformType);
void DrawMeshNowPositionRotation(const VertexInputBindings& bindings, Object& mesh, const Vector3f& position,
                                 const Quaternionf& rotation, int submesh);
// The pass a script's SetPass set last; null, after reporting "DrawMesh
// requires material.SetPass before!", when none is.
const VertexInputBindings* GetPassForScriptDraw();
// The script calls: "DrawMesh requires material.SetPass before!" without a pass.
void ScriptDrawMeshNow(Object& mesh, const Matrix4x4f& matrix, int submesh);
void ScriptDrawMeshNowPositionRotation(Object& mesh, const Vector3f& position, const Quaternionf& rotation, int submesh);

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// argsBuffer: the compute buffer's device handle, 0 for a missing buffer.
void DrawProceduralIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset);
