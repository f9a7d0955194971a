#pragma once
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/UI/CanvasBatching.h"

namespace UI
{
struct CanvasRenderData;

// A renderer's link to its element in a canvas's element list.
struct CanvasRendererSlot
{
    CanvasRenderData* container; // null while detached
    int elementIndex;            // -1 while detached
    int slotIndex;               // position in the container's slot list; -1
    int absoluteDepth;           // -1

    CanvasRendererSlot() : container(nullptr), elementIndex(-1), slotIndex(-1), absoluteDepth(-1) {}
    bool IsAttached() const { return container != nullptr; }
    void Reset() { *this = CanvasRendererSlot(); }
};

// What one canvas draws: the element list with its renderer slots, the two
// dirty flags that drive all rebuilding, and the batched meshes.
struct CanvasRenderData
{
    Matrix4x4f matrix; // world-to-local of the root canvas
    dynamic_array<CanvasRendererSlot*> slots;
    dynamic_array<UIRenderElement> elements;
    bool batchesDirty;
    bool elementsDirty;
    CanvasBatchedMeshMap batchedMeshes;

    CanvasRenderData() : batchesDirty(true), elementsDirty(true) {}

    // A new default element linked to the slot; both flags set.
    UIRenderElement& AppendElement(CanvasRendererSlot& slot);
    // A placeholder-sized element with no slot.
    UIRenderElement& AppendUnlinkedElement();
    // The slot's entry becomes null, the slot detached; both flags set.
    void Detach(CanvasRendererSlot& slot);
    // Every slot still pointing here detached; both lists emptied.
    void Clear();
    void SetDirty() { batchesDirty = elementsDirty = true; }
};
}
