// The physics object, materials and mesh lifetimes.
#include <algorithm>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The one live physics object: PxCreatePhysics refuses to make another while this is set, and
// KitPhysics::release clears it.
KitPhysics* s_KitPhysics = nullptr;
const PxU32 kKitMaxMaterials = 65535;
}

// --- Materials -------------------------------------------------------------------------------

KitMaterial::KitMaterial(KitPhysics& physics, PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
    : mPhysics(physics), mStaticFriction(staticFriction), mDynamicFriction(dynamicFriction), mRestitution(restitution),
      mFrictionCombine(PxCombineMode::eAVERAGE), mRestitutionCombine(PxCombineMode::eAVERAGE), mRefCount(1)
{
    // A new material may sit where a destroyed one was.
    KitMaterialsChanged();
}

void KitMaterial::release()
{
    ReleaseReference();
}

void KitMaterial::ReleaseReference()
{
    // fetch_sub returns the count from before the subtraction, so only the caller that sees 1 goes
    // on to destroy. With two holders, the first sees 2 and returns.
    if (mRefCount.fetch_sub(1) != 1)
        return;
    // Must precede the delete: otherwise mMaterials would keep a dangling pointer for getMaterials
    // to hand out and ~KitPhysics to delete again.
    mPhysics.MaterialDestroyed(*this);
    KitDelete(this);
}

std::atomic<uint64_t> g_KitMaterialStamp(1);

PxReal CombineMaterialValues(PxReal a, PxReal b, PxCombineMode::Enum modeA, PxCombineMode::Enum modeB)
{
    // The larger enum value of the two modes wins, so swapping the materials changes nothing. With
    // 0.2 under eMIN and 0.8 under eMAX, eMAX applies and gives 0.8; under two eAVERAGE modes the
    // same pair gives 0.5.
    switch (modeA > modeB ? modeA : modeB)
    {
        case PxCombineMode::eMIN: return a < b ? a : b;
        case PxCombineMode::eMULTIPLY: return a * b;
        case PxCombineMode::eMAX: return a > b ? a : b;
        default: return (a + b) * 0.5f;
    }
}

// --- Meshes ------------------------------------------------------------------------------------

KitTriangleMesh::KitTriangleMesh() : bulletArray(nullptr), bulletShape(nullptr), mRefCount(1) {}

KitTriangleMesh::~KitTriangleMesh()
{
    // The shape goes first because it refers to the array. Both are still null if Finish built
    // nothing, and deleting null has no effect.
    delete bulletShape;
    delete bulletArray;
}

// Needs vertices, indices and remap filled in beforehand. Run it once per mesh, since a second run
// would overwrite the two owned pointers.
bool KitTriangleMesh::Finish()
{
    bounds = PxBounds3::empty();
    for (const PxVec3& v : vertices)
        bounds.include(v);
    // remap has one entry per triangle, while indices has three. Without triangles no Bullet shape
    // is made, though bounds has been set by then.
    if (remap.empty())
        return false;
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(remap.size());
    // Bullet keeps these pointers instead of copying the data, so indices and vertices must not be
    // resized or freed while bulletShape is in use.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    part.m_triangleIndexStride = 3 * sizeof(PxU32);
    part.m_numVertices = static_cast<int>(vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    part.m_vertexStride = sizeof(PxVec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    bulletArray = new btTriangleIndexVertexArray();
    bulletArray->addIndexedMesh(part, PHY_INTEGER);
    bulletShape = new btBvhTriangleMeshShape(bulletArray, true, true);
    return true;
}

void KitTriangleMesh::ReleaseReference()
{
    if (mRefCount.fetch_sub(1) == 1)
        KitDelete(this);
}

KitConvexMesh::KitConvexMesh() : mRefCount(1) {}

KitConvexMesh::~KitConvexMesh() {}

void KitConvexMesh::ReleaseReference()
{
    if (mRefCount.fetch_sub(1) == 1)
        KitDelete(this);
}

void KitConvexMesh::getMassInformation(PxReal& mass, PxReal localInertia[9], PxVec3& localCenterOfMass) const
{
    KitMassProperties properties;
    PxGeometryHolder geometry(PxConvexMeshGeometry(const_cast<KitConvexMesh*>(this)));
    if (!ComputeGeometryMass(geometry, properties))
    {
        // On failure the outputs are zeroed, so the caller never reads unset values; there is no
        // other sign of the failure.
        mass = 0.0f;
        for (int i = 0; i < 9; ++i)
            localInertia[i] = 0.0f;
        localCenterOfMass = PxVec3(0.0f);
        return;
    }
    mass = properties.mass;
    for (int i = 0; i < 9; ++i)
        localInertia[i] = properties.inertia[i];
    localCenterOfMass = properties.centerOfMass;
}

// --- Physics -----------------------------------------------------------------------------------

KitPhysics::KitPhysics(const PxTolerancesScale& scale) : mScale(scale) {}

KitPhysics::~KitPhysics()
{
    // Whatever the caller left is freed with the physics.
    while (!mScenes.empty())
        mScenes.back()->release();
    // Scenes go first, while the materials still exist. The list is then swapped out, so nothing
    // that runs during the deletes can change the vector being walked. KitDelete is called
    // directly, which frees a material whatever its reference count.
    std::vector<KitMaterial*> materials;
    materials.swap(mMaterials);
    for (KitMaterial* material : materials)
        KitDelete(material);
}

void KitPhysics::release()
{
    // Cleared before the delete, so the pointer never refers to a half-destroyed object and a
    // later PxCreatePhysics can succeed.
    if (s_KitPhysics == this)
        s_KitPhysics = nullptr;
    KitDelete(this);
}

PxScene* KitPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createScene: the scene description is invalid");
        return nullptr;
    }
    KitScene* scene = KitNew<KitScene>(*this, desc);
    if (scene != nullptr)
        mScenes.push_back(scene);
    return scene;
}

// Takes the scene off the list only; it does not free it. The loop in ~KitPhysics relies on this
// to shrink mScenes and come to an end.
void KitPhysics::SceneDestroyed(KitScene& scene)
{
    mScenes.erase(std::remove(mScenes.begin(), mScenes.end(), &scene), mScenes.end());
}

PxRigidStatic* KitPhysics::createRigidStatic(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createRigidStatic: the pose is not finite");
        return nullptr;
    }
    return KitNew<KitRigidStatic>(pose);
}

PxRigidDynamic* KitPhysics::createRigidDynamic(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createRigidDynamic: the pose is not finite");
        return nullptr;
    }
    return KitNew<KitRigidDynamic>(pose);
}

PxMaterial* KitPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    // The limit is on live materials, since MaterialDestroyed takes entries out again.
    if (mMaterials.size() >= kKitMaxMaterials)
    {
        PX_KIT_ERROR(PxErrorCode::eOUT_OF_MEMORY, "PxPhysics::createMaterial: no more than %u materials", kKitMaxMaterials);
        return nullptr;
    }
    KitMaterial* material = KitNew<KitMaterial>(*this, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        mMaterials.push_back(material);
    return material;
}

PxU32 KitPhysics::getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 written = 0;
    // A start index past the end writes nothing and returns 0. With 5 materials, a start of 4 and
    // room for 2, one pointer is written.
    for (size_t i = startIndex; i < mMaterials.size() && written < bufferSize; ++i)
        buffer[written++] = mMaterials[i];
    return written;
}

void KitPhysics::MaterialDestroyed(KitMaterial& material)
{
    mMaterials.erase(std::remove(mMaterials.begin(), mMaterials.end(), &material), mMaterials.end());
}

PxTriangleMesh* KitPhysics::createTriangleMesh(PxInputStream& stream)
{
    return ReadCookedTriangleMesh(stream);
}

PxConvexMesh* KitPhysics::createConvexMesh(PxInputStream& stream)
{
    return ReadCookedConvexMesh(stream);
}

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, PxProfileZoneManager*)
{
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundationPtr())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreatePhysics: wrong version or foundation");
        return nullptr;
    }
    if (s_KitPhysics != nullptr || !scale.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxCreatePhysics: a physics object exists or the scale is invalid");
        return nullptr;
    }
    // If the allocation yields null, the pointer stays null and creation can be tried again.
    s_KitPhysics = KitNew<KitPhysics>(scale);
    return s_KitPhysics;
}

bool PxInitExtensions(PxPhysics& physics)
{
    // There is nothing to set up here: the call just confirms that the caller holds the current
    // physics object.
    return &physics == s_KitPhysics;
}

void PxCloseExtensions() {}
}
