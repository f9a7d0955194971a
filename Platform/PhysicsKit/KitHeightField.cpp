// Height fields: the kit owns the samples (heights only; the material
// indices and the tessellation flag are not kept) and every shape reads
// them in place through a btHeightfieldTerrainShape. Quads are split along
// the diagonal from (row, column) to (row + 1, column + 1). The description's
// thickness is ignored.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <new>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The Bullet shape spans every height a sample can hold, so that changed
// samples never leave its bounds.
const PxReal kLowestSample = -32768.0f;
const PxReal kHighestSample = 32767.0f;
// Grids larger than this are refused (Bullet indexes them with int).
const PxU32 kMaxHeightFieldSamples = 1u << 28;

const PxHeightFieldSample& SampleAt(const PxHeightFieldDesc& desc, PxU32 index)
{
    const unsigned char* base = static_cast<const unsigned char*>(desc.samples.data);
    return *reinterpret_cast<const PxHeightFieldSample*>(base + static_cast<size_t>(index) * desc.samples.stride);
}
}

bool PxHeightFieldDesc::isValid() const
{
    if (nbRows < 2 || nbColumns < 2 || format != PxHeightFieldFormat::eS16_TM || samples.data == nullptr)
        return false;
    if (samples.stride < sizeof(PxHeightFieldSample))
        return false;
    return static_cast<uint64_t>(nbRows) * nbColumns <= kMaxHeightFieldSamples;
}

KitHeightField::KitHeightField(PxU32 rows, PxU32 columns)
    : mRows(rows), mColumns(columns), mHeights(static_cast<size_t>(rows) * columns, 0), mRefCount(1)
{
}

void KitHeightField::ReleaseReference()
{
    if (mRefCount.fetch_sub(1) == 1)
        KitDelete(this);
}

void KitHeightField::CopySamples(PxU32 startRow, PxU32 startCol, const PxHeightFieldDesc& desc)
{
    for (PxU32 r = 0; r < desc.nbRows; ++r)
    {
        for (PxU32 c = 0; c < desc.nbColumns; ++c)
            mHeights[static_cast<size_t>(startCol + c) * mRows + (startRow + r)] = SampleAt(desc, r * desc.nbColumns + c).height;
    }
}

bool KitHeightField::modifySamples(PxI32 startCol, PxI32 startRow, const PxHeightFieldDesc& desc, bool)
{
    // A block of one row or column is a valid change here.
    const bool samplesOk = desc.samples.data != nullptr && desc.samples.stride >= sizeof(PxHeightFieldSample) &&
                           desc.format == PxHeightFieldFormat::eS16_TM && desc.nbRows != 0 && desc.nbColumns != 0;
    if (!samplesOk || startCol < 0 || startRow < 0 || static_cast<uint64_t>(startRow) + desc.nbRows > mRows ||
        static_cast<uint64_t>(startCol) + desc.nbColumns > mColumns)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxHeightField::modifySamples: the block does not fit the height field");
        return false;
    }
    CopySamples(static_cast<PxU32>(startRow), static_cast<PxU32>(startCol), desc);
    return true;
}

PxI16 KitHeightField::getSampleHeight(PxU32 row, PxU32 column) const
{
    if (row >= mRows || column >= mColumns)
        return 0;
    return mHeights[static_cast<size_t>(column) * mRows + row];
}

PxHeightField* KitPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createHeightField: the description is invalid");
        return nullptr;
    }
    KitHeightField* field = KitNew<KitHeightField>(desc.nbRows, desc.nbColumns);
    if (field != nullptr)
        field->CopySamples(0, 0, desc);
    return field;
}

btHeightfieldTerrainShape* CreateHeightFieldShape(const PxHeightFieldGeometry& g, void* storage)
{
    if (!g.isValid())
        return nullptr;
    const KitHeightField& field = *static_cast<const KitHeightField*>(g.heightField);
    const int rows = static_cast<int>(field.getNbRows());
    const int columns = static_cast<int>(field.getNbColumns());
    const short* heights = field.Heights();
    const btScalar low = kLowestSample * g.heightScale;
    const btScalar high = kHighestSample * g.heightScale;
    // Bullet's width runs along x (rows), its length along z (columns).
    btHeightfieldTerrainShape* shape =
        storage != nullptr ? new (storage) btHeightfieldTerrainShape(rows, columns, heights, g.heightScale, low, high, 1, true)
                           : new btHeightfieldTerrainShape(rows, columns, heights, g.heightScale, low, high, 1, true);
    shape->setLocalScaling(btVector3(g.rowScale, 1.0f, g.columnScale));
    return shape;
}

PxBounds3 HeightFieldLocalBounds(const PxHeightFieldGeometry& g)
{
    const PxReal xMax = static_cast<PxReal>(g.heightField->getNbRows() - 1) * g.rowScale;
    const PxReal zMax = static_cast<PxReal>(g.heightField->getNbColumns() - 1) * g.columnScale;
    return PxBounds3(PxVec3(0.0f, kLowestSample * g.heightScale, 0.0f), PxVec3(xMax, kHighestSample * g.heightScale, zMax));
}

btTransform GeometryChildOffset(const PxGeometryHolder& geometry)
{
    if (geometry.getType() != PxGeometryType::eHEIGHTFIELD || !geometry.heightField().isValid())
        return btTransform::getIdentity();
    return btTransform(btQuaternion::getIdentity(), ToBt(HeightFieldLocalBounds(geometry.heightField()).getCenter()));
}
}
