/*
 * Moves blend-shape records between memory and serialized data: BlendShapeData hands over its four
 * arrays, and the element types list their own fields in the same way. The field names and the
 * order of the calls define the stored layout, so changing either changes what is read and
 * written.
 */
#include "Runtime/Meshes/BlendShapeData.h"

#include "Runtime/Serialization/TransferFunctions.h"

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    // Without the alignment the next record's firstVertex would start at byte 10 instead of 12.
    transfer.Transfer(hasTangents, "hasTangents", kMetaFlagAlignBytes);
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The name's length varies, so the alignment puts nameHash back on a boundary.
    transfer.Transfer(name, "name", kMetaFlagAlignBytes);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

// The template bodies are in this source file, so other files can link only to the instantiations
// listed here.
INSTANTIATE_OBJECT_TRANSFER(BlendShapeVertex)
INSTANTIATE_OBJECT_TRANSFER(MeshBlendShape)
INSTANTIATE_OBJECT_TRANSFER(MeshBlendShapeChannel)
INSTANTIATE_OBJECT_TRANSFER(BlendShapeData)
