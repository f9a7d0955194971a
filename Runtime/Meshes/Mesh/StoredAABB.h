/*
 * Lets a serializer transfer an existing AABB in its stored form. The wrapper holds a reference,
 * so reading writes straight into that box, which must outlive the wrapper.
 */
#pragma once
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Meshes/Mesh/StoredArray.h"

// Bounds as stored: m_Center, then m_Extent, under the type "AABB".
struct StoredAABB
{
    AABB& box;
    uint32_t vectorFlags = kNoTransferMetaFlags;

    static const char* GetTypeString() { return CommonString(AABB); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", vectorFlags);
        transfer.Transfer(box.m_Extent, "m_Extent", vectorFlags);
    }
};
