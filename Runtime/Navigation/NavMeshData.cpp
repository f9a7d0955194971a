/*
 * Stores and loads the baked navigation data of a scene: tiles as raw bytes, bake settings, height
 * data and generated off-mesh links. Tile bytes get special care, since a byte-swapped stream must
 * carry swapped tiles while the block in memory stays native. The navigation manager attaches
 * those bytes in place, so the asset has to withdraw itself from the manager before its arrays are
 * freed. Baked links are turned into mesh parameters here, at the moment the manager adds a
 * surface.
 */
#include "Runtime/Navigation/NavMeshData.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* NavMeshDataFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NavMeshData>(label);
}

// A tile's byte block: "vector" > "Array" of UInt8, aligned to 4 after the bytes.
struct NavMeshTileBytesField
{
    dynamic_array<uint8_t>* bytes;
};
}

template<>
struct SerializeTraits<NavMeshTileBytesField>
{
    static const char* GetTypeString() { return CommonString(vector); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(NavMeshTileBytesField& data, TransferFunction& transfer)
    {
        // The byte count need not be a multiple of four, so the alignment after the array puts the
        // next field back on a 4-byte boundary. A 10-byte tile, for example, is followed by two
        // bytes of padding when the count before it is aligned.
        transfer.TransferSTLStyleArray(*data.bytes, kNoTransferMetaFlags);
        transfer.Align();
    }
};

template<>
struct SerializeTraits<NavMeshParams>
{
    static const char* GetTypeString() { return "NavMeshParams"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(NavMeshParams& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.tileSize, "tileSize");
        transfer.Transfer(data.walkableHeight, "walkableHeight");
        transfer.Transfer(data.walkableRadius, "walkableRadius");
        transfer.Transfer(data.walkableClimb, "walkableClimb");
        transfer.Transfer(data.cellSize, "cellSize");
    }
};

namespace
{
// A tile read from a big-endian file is brought to native byte order: header
// first, then the rest. A tile that does not convert stays as it is; the
// loader refuses it later as wrong format.
void ConvertTileFromOtherByteOrder(dynamic_array<uint8_t>& data)
{
    // The caller has checked that the block is not empty and that its size fits an int; both the
    // cast and the access to element 0 depend on that.
    const int size = static_cast<int>(data.size());
    if (!dtNavMeshHeaderSwapEndian(&data[0], size))
        ErrorString("!dtNavMeshHeaderSwapEndian (&data[0])");
    if (!dtNavMeshDataSwapEndian(&data[0], size))
        ErrorString("!dtNavMeshDataSwapEndian (&data[0], data.size ())");
}
}

template<class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    // A big-endian file carries its tiles in big-endian order too: the writer
    // converts a copy (data, then header), so the reader's conversion gives
    // the native tile back. A tile that is not native is written unchanged.
    if (transfer.IsWriting() && transfer.ConvertEndianess() && !m_MeshData.empty() && m_MeshData.size() < 0x7FFFFFFFu)
    {
        // The swap works on a copy because a loaded mesh may be using the member's bytes at this
        // very moment.
        dynamic_array<uint8_t> swapped(m_MeshData);
        const int size = static_cast<int>(swapped.size());
        // The data goes first here because its swap relies on the counts in a header that is still
        // native. If either step fails, the whole copy is taken again, since the first step may
        // already have changed part of it.
        if (!dtNavMeshDataSwapEndian(&swapped[0], size) || !dtNavMeshHeaderSwapEndian(&swapped[0], size))
            swapped = m_MeshData;
        NavMeshTileBytesField field = {&swapped};
        transfer.Transfer(field, "m_MeshData");
        return;
    }
    // Reads come through here, and so do writes without byte swapping and writes of empty or
    // oversized blocks.
    NavMeshTileBytesField field = {&m_MeshData};
    transfer.Transfer(field, "m_MeshData");
    if (transfer.IsReading() && transfer.ConvertEndianess() && !m_MeshData.empty() && m_MeshData.size() < 0x7FFFFFFFu)
        ConvertTileFromOtherByteOrder(m_MeshData);
}

template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kMetaFlagVectorValue);
    transfer.Transfer(terrainData, "terrainData");
}

template<class TransferFunction>
void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kMetaFlagVectorValue);
    transfer.Transfer(max, "max", kMetaFlagVectorValue);
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}

template<class TransferFunction>
void HeightMeshData::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order in the stream, where the bounds come before the nodes,
    // unlike in the struct. Rearranging them would break sequential reading of stored data.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Indices, "m_Indices");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}

template<class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start", kMetaFlagVectorValue);
    transfer.Transfer(m_End, "m_End", kMetaFlagVectorValue);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

NavMeshData::NavMeshData(MemLabelIdentifier label)
    : NamedObject(label), m_Heightmaps(kMemAI), m_OffMeshLinks(kMemAI)
{
    // The settings have no default constructor values to rely on here, so a fresh asset starts
    // with zeros until a transfer or SetNavMeshParams fills them.
    m_NavMeshParams.tileSize = 0.0f;
    m_NavMeshParams.walkableHeight = 0.0f;
    m_NavMeshParams.walkableRadius = 0.0f;
    m_NavMeshParams.walkableClimb = 0.0f;
    m_NavMeshParams.cellSize = 0.0f;
}

// Members are destroyed after this body has run, so the tile arrays still exist while the manager
// detaches them.
NavMeshData::~NavMeshData()
{
    // The mesh uses the tile bytes in place.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadData(*this);
}

template<class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshParams, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)
INSTANTIATE_OBJECT_TRANSFER(NavMeshData)

OffMeshLinkParams NavMeshData::MakeOffMeshLinkParams(const AutoOffMeshLinkData& link)
{
    OffMeshLinkParams params;
    params.start = link.m_Start;
    params.end = link.m_End;
    params.radius = link.m_Radius;
    // The manager passes the same value for links made by components in AddOffMeshConnection.
    params.costModifier = -1.0f;
    params.linkDirection = link.m_LinkDirection;
    // An area beyond the table gives no flag bit: the link then fails every filter.
    params.flags = link.m_Area < kNavMeshAreaCount ? (1u << link.m_Area) : 0u;
    // Area 2 gives the flag word 1 << 2 = 4. The area number itself is passed on even when it
    // yields no flag.
    params.area = link.m_Area;
    params.linkType = link.m_LinkType;
    // Zero marks a link without a component behind it; the manager's Update skips such links when
    // it moves agents over to remade ones.
    params.userId = 0;
    return params;
}

void RegisterClass_NavMeshData()
{
    // The parent's record must exist before a class that names it is registered.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_NavMeshData, ClassID_NamedObject, "NavMeshData", sizeof(NavMeshData), &NavMeshDataFactory,
                          false, false);
}
