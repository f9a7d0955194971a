// Shapes, static actors and dynamic actors.
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The collision shape of an actor without shapes: a point that collides with nothing.
btEmptyShape& KitEmptyShape()
{
    // A function-local static, built on first use and shared by every actor without shapes, so no
    // actor may delete or alter it.
    static btEmptyShape s_Empty;
    return s_Empty;
}

// Finds a shape by address. A shape that is not on the actor gives shapes.size(), one past the
// last index: UpdateChild and RemoveChild ignore such an index, and detachShape reports it as an
// error.
size_t KitShapeIndex(const KitActorCore& actor, const PxShape& shape)
{
    for (size_t i = 0; i < actor.shapes.size(); ++i)
    {
        if (actor.shapes[i] == &shape)
            return i;
    }
    return actor.shapes.size();
}

// Per-step damping v *= 1 / (1 + dt d) as Bullet's v *= (1 - b)^dt.
btScalar KitBulletDamping(PxReal damping, PxReal dt)
{
    // Also keeps a zero step out of the division below.
    if (damping <= 0.0f || dt <= 0.0f)
        return 0.0f;
    // Setting (1 - b)^dt equal to 1 / (1 + dt d) and solving for b gives this line. With dt = 0.02
    // and d = 0.5 the base is 1.01 and the exponent -50, so b is about 0.392; Bullet's 0.608^0.02
    // is then about 0.990, which is 1 / 1.01. The work is done in double because a base this close
    // to 1 raised to a large power magnifies rounding.
    const double b = 1.0 - std::pow(1.0 + static_cast<double>(dt) * damping, -1.0 / dt);
    return static_cast<btScalar>(b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b));
}

// World inertia tensor times a vector: R diag(I) R^T v.
btVector3 KitWorldInertiaTimes(const btRigidBody& body, const PxVec3& inertia, const btVector3& v)
{
    // The tensor is diagonal only in the body's frame: the transpose (the inverse of a rotation)
    // takes v there, each axis is scaled, and the last product turns the result back to world
    // axes.
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    const btVector3 local = r.transpose() * v;
    return r * btVector3(local.x() * inertia.x, local.y() * inertia.y, local.z() * inertia.z);
}
}

// --- Shapes -------------------------------------------------------------------------------------

void AcquireGeometryReferences(const PxGeometryHolder& geometry)
{
    // Only these three types refer to mesh data that is counted; any other type, or a null mesh,
    // falls through and counts nothing. Each call must be matched by one to
    // ReleaseGeometryReferences with the same geometry.
    if (geometry.getType() == PxGeometryType::eCONVEXMESH && geometry.convexMesh().convexMesh != nullptr)
        static_cast<KitConvexMesh*>(geometry.convexMesh().convexMesh)->AcquireReference();
    else if (geometry.getType() == PxGeometryType::eTRIANGLEMESH && geometry.triangleMesh().triangleMesh != nullptr)
        static_cast<KitTriangleMesh*>(geometry.triangleMesh().triangleMesh)->AcquireReference();
    else if (geometry.getType() == PxGeometryType::eHEIGHTFIELD && geometry.heightField().heightField != nullptr)
        static_cast<KitHeightField*>(geometry.heightField().heightField)->AcquireReference();
}

// The mirror of AcquireGeometryReferences; the tests must stay the same in both or the counts
// drift apart.
void ReleaseGeometryReferences(const PxGeometryHolder& geometry)
{
    if (geometry.getType() == PxGeometryType::eCONVEXMESH && geometry.convexMesh().convexMesh != nullptr)
        static_cast<KitConvexMesh*>(geometry.convexMesh().convexMesh)->ReleaseReference();
    else if (geometry.getType() == PxGeometryType::eTRIANGLEMESH && geometry.triangleMesh().triangleMesh != nullptr)
        static_cast<KitTriangleMesh*>(geometry.triangleMesh().triangleMesh)->ReleaseReference();
    else if (geometry.getType() == PxGeometryType::eHEIGHTFIELD && geometry.heightField().heightField != nullptr)
        static_cast<KitHeightField*>(geometry.heightField().heightField)->ReleaseReference();
}

namespace
{
// Shape serials: the lowest free one first, so they stay dense.
class KitShapeSerials
{
public:
    // Example: with 0 to 3 handed out, giving back 3 and then 1 makes the next calls return 1, 3
    // and then 4.
    PxU32 Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mFree.empty())
            return mNext++;
        // Moves the smallest serial to the back, where it can be popped. The comparison must match
        // the one in Give, or the heap order breaks.
        std::pop_heap(mFree.begin(), mFree.end(), std::greater<PxU32>());
        const PxU32 serial = mFree.back();
        mFree.pop_back();
        return serial;
    }
    // A serial may be given back once per Take; a second time would let two shapes share it.
    void Give(PxU32 serial)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFree.push_back(serial);
        std::push_heap(mFree.begin(), mFree.end(), std::greater<PxU32>());
    }

private:
    // Guards the heap and the counter together, since Take chooses between them.
    std::mutex mMutex;
    std::vector<PxU32> mFree; // a min-heap
    // The lowest serial not handed out so far: every smaller one is either held by a shape or
    // waiting in mFree.
    PxU32 mNext = 0;
};

// Never destroyed: shapes may go during static destruction.
KitShapeSerials& ShapeSerials()
{
    static KitShapeSerials* serials = new KitShapeSerials;
    return *serials;
}
}

namespace
{
// A Bullet shape built in its kit shape's block ends there; one made later
// (a new geometry) was made alone.
void EndBulletShape(btCollisionShape* shape, const btCollisionShape* blockShape)
{
    // Inside the block only the destructor runs, because the memory belongs to the kit shape's
    // allocation and is freed with it.
    if (shape != nullptr && shape == blockShape)
        shape->~btCollisionShape();
    else
        DestroyBulletShape(shape);
}

// The kit shape's block: the shape, then its Bullet shape, so the step reads
// both from one place.
const size_t kKitShapeBlockOffset = (sizeof(KitShape) + 15) & ~size_t(15);
}

// Takes over the Bullet shape, which must not be null, and takes its own references on the
// material and the geometry's mesh. With inBlock set, blockShape remembers that the Bullet shape
// lives in this object's allocation, which decides later how it is ended.
KitShape::KitShape(KitActorCore& owner, const PxGeometryHolder& g, KitMaterial& m, PxShapeFlags f, btCollisionShape* shape,
                   bool inBlock)
    : actor(&owner), geometry(g), material(&m), flags(f), contactOffset(0.02f), restOffset(0.0f), bulletShape(shape),
      blockShape(inBlock ? shape : nullptr), serial(ShapeSerials().Take())
{
    material->AcquireReference();
    AcquireGeometryReferences(geometry);
    // Leads from the Bullet shape back to this one. Both user values belong to the Bullet shape,
    // so setGeometry has to set them again on a replacement.
    bulletShape->setUserPointer(this);
    bulletShape->setUserIndex(static_cast<int>(serial)); // the scene entry's index
}

// The Bullet shape ends before the geometry references are dropped, so mesh data it may be built
// on outlives it. The actor's compound must have let go of the shape by now: detachShape and the
// actor's release both call RemoveChild first.
KitShape::~KitShape()
{
    ShapeSerials().Give(serial);
    EndBulletShape(bulletShape, blockShape);
    ReleaseGeometryReferences(geometry);
    material->ReleaseReference();
}

// The owner detaches and deletes the shape, so this object is gone when the call returns.
void KitShape::release()
{
    actor->owner.detachShape(*this, true);
}

PxRigidActor* KitShape::getActor() const
{
    return &actor->owner;
}

// Built on the actor's pose, not on the Bullet body's transform, which sits at the centre of mass.
PxTransform KitShape::GetWorldPose() const
{
    return actor->pose * localPose;
}

namespace
{
// Copies the stored geometry when the shape holds that type.
template<class Geometry>
bool KitCopyGeometry(const PxGeometryHolder& holder, PxGeometryType::Enum type, const Geometry& stored, Geometry& out)
{
    // On another type the caller's geometry keeps its old contents.
    if (holder.getType() != type)
        return false;
    out = stored;
    return true;
}
}

bool KitShape::getBoxGeometry(PxBoxGeometry& g) const
{
    return KitCopyGeometry(geometry, PxGeometryType::eBOX, geometry.box(), g);
}

bool KitShape::getSphereGeometry(PxSphereGeometry& g) const
{
    return KitCopyGeometry(geometry, PxGeometryType::eSPHERE, geometry.sphere(), g);
}

bool KitShape::getCapsuleGeometry(PxCapsuleGeometry& g) const
{
    return KitCopyGeometry(geometry, PxGeometryType::eCAPSULE, geometry.capsule(), g);
}

bool KitShape::getConvexMeshGeometry(PxConvexMeshGeometry& g) const
{
    return KitCopyGeometry(geometry, PxGeometryType::eCONVEXMESH, geometry.convexMesh(), g);
}

bool KitShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& g) const
{
    return KitCopyGeometry(geometry, PxGeometryType::eTRIANGLEMESH, geometry.triangleMesh(), g);
}

// Swaps the Bullet shape for one made from the new geometry. The replacement is made before
// anything is changed, so a rejected geometry leaves the shape as it was.
void KitShape::setGeometry(const PxGeometry& g)
{
    if (g.getType() != geometry.getType())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: the geometry type of a shape cannot change");
        return;
    }
    PxGeometryHolder holder(g);
    btCollisionShape* shape = CreateBulletShape(holder);
    if (shape == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: the geometry is invalid");
        return;
    }
    // Acquired before the old ones are released: both geometries may use the same mesh, whose last
    // reference would otherwise go in between.
    AcquireGeometryReferences(holder);
    ReleaseGeometryReferences(geometry);
    geometry = holder;
    // The old Bullet shape has to live until UpdateChild has pointed the compound, and the
    // collision object if it used the shape directly, at the new one.
    btCollisionShape* old = bulletShape;
    bulletShape = shape;
    bulletShape->setUserPointer(this);
    bulletShape->setUserIndex(static_cast<int>(serial));
    actor->UpdateChild(KitShapeIndex(*actor, *this));
    // Runs while blockShape still has its old value, which tells whether the old shape is only
    // destructed or also freed.
    EndBulletShape(old, blockShape);
    if (old == blockShape)
        blockShape = nullptr; // its storage stays unused until the block goes
}

// Stores the pose with a unit rotation and passes it on to the compound. Moving an actor's single
// shape away from the body's frame also makes AttachCollisionShape switch from the bare shape to
// the compound, and back again when it returns.
void KitShape::setLocalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setLocalPose: the pose is not finite");
        return;
    }
    localPose = PxTransform(pose.p, pose.q.getNormalized());
    actor->UpdateChild(KitShapeIndex(*actor, *this));
}

// A shape holds one material: the first entry is taken and the rest are ignored.
void KitShape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    if (materials == nullptr || count == 0 || materials[0] == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: a shape needs one material");
        return;
    }
    KitMaterial* next = static_cast<KitMaterial*>(materials[0]);
    // Taken before the old reference is released, so passing the current material again cannot
    // drop its count to zero in between.
    next->AcquireReference();
    material->ReleaseReference();
    material = next;
    ShapeStepInputsChanged(*this);
}

// Writes at most one entry and takes no reference for the caller.
PxU32 KitShape::getMaterials(PxMaterial** buffer, PxU32 bufferSize) const
{
    if (bufferSize == 0)
        return 0;
    buffer[0] = material;
    return 1;
}

namespace
{
// Pairs keep their filter answers: a shape's filter inputs changing drops them.
void ShapeFilterInputsChanged(const KitShape& shape)
{
    if (shape.actor->scene != nullptr)
        shape.actor->scene->FilterInputsChanged();
}
}

// Tells the scene that a material, the flags or the contact offset changed. An actor outside a
// scene has nobody to tell; AddChild reports shapes added while in one.
void ShapeStepInputsChanged(const KitShape& shape)
{
    if (shape.actor->scene != nullptr)
        shape.actor->scene->ShapeStepChanged(shape);
}

// Filter data bears on the pairs' filter answers alone, so unlike the flags it does not report
// changed step inputs.
void KitShape::setSimulationFilterData(const PxFilterData& data)
{
    simulationFilter = data;
    ShapeFilterInputsChanged(*this);
}

// Flags count both as filter inputs and as step inputs, so both notices go out.
void KitShape::setFlags(PxShapeFlags f)
{
    flags = f;
    ShapeFilterInputsChanged(*this);
    ShapeStepInputsChanged(*this);
}

void KitShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    flags = value ? static_cast<PxShapeFlags>(flags | flag) : static_cast<PxShapeFlags>(flags & ~flag);
    ShapeFilterInputsChanged(*this);
    ShapeStepInputsChanged(*this);
}

void KitShape::setContactOffset(PxReal offset)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too; isfinite then catches infinity.
    if (!(offset >= 0.0f) || !std::isfinite(offset))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxShape::setContactOffset: the offset must be finite and not negative");
        return;
    }
    contactOffset = offset;
    ShapeStepInputsChanged(*this);
}

// --- Actor core ------------------------------------------------------------------------------------

KitActorCore::KitActorCore(PxRigidActor& o, PxActorType::Enum t, const PxTransform& p, void* objectStorage,
                           void* compoundStorage)
    : scene(nullptr), compound(nullptr), sceneIndex(0), pose(p.p, p.q.getNormalized()), owner(o), object(nullptr), type(t),
      actorFlags(PxActorFlag::eVISUALIZATION), awakeInStep(false), movedInStep(false)
{
    // Built in storage the owner provides, which must be large and aligned enough. The compound
    // exists for every actor, even while the object uses a bare shape or the empty one.
    compound = new (compoundStorage) btCompoundShape(true, 0);
    if (type == PxActorType::eRIGID_DYNAMIC)
    {
        // Mass and inertia of 1 hold only until the constructor of KitRigidDynamic calls
        // ApplyMassToBody. The null argument is the motion state: poses are written straight to
        // the body's transforms.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &KitEmptyShape(), btVector3(1.0f, 1.0f, 1.0f));
        object = new (objectStorage) btRigidBody(info);
    }
    else
    {
        object = new (objectStorage) btCollisionObject();
        object->setCollisionShape(&KitEmptyShape());
    }
    object->setUserPointer(this);
    // Bullet calls its contact-added callback only when at least one object of the pair has this
    // flag.
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const btTransform t0 = ActorToBody(pose);
    object->setWorldTransform(t0);
    // Set along with the world transform so that Bullet does not take the first placement for a
    // motion.
    object->setInterpolationWorldTransform(t0);
}

// The destructor is virtual, so the one call ends a rigid body as well as a plain collision
// object. The object goes before the compound because its collision shape may be that compound.
KitActorCore::~KitActorCore()
{
    // Built in the owner's storage: ended here, freed with the owner.
    object->~btCollisionObject();
    compound->~btCompoundShape();
}

// Bullet places a body by its centre of mass. An unrotated actor at (10, 0, 0) with its centre at
// local (0, 1, 0) gives a body at (10, 1, 0); BodyToActor leads back to (10, 0, 0).
btTransform KitActorCore::ActorToBody(const PxTransform& actorPose) const
{
    return ToBt(actorPose * cmassLocalPose);
}

PxTransform KitActorCore::BodyToActor(const btTransform& bodyTransform) const
{
    const PxTransform body = ToPx(bodyTransform);
    // Most bodies keep their centre of mass at the actor's origin.
    if (cmassLocalPose.q.isIdentity() && cmassLocalPose.p == PxVec3(0.0f, 0.0f, 0.0f))
        return body;
    // Undoes ActorToBody, where the local pose was multiplied on the right.
    return body * cmassLocalPose.getInverse();
}

// Children are placed relative to the centre of mass, not the actor's origin: a shape at local
// height 3 with the centre at height 1 becomes a child at height 2. The geometry's own offset is
// applied in the shape's frame, hence on the right. The result goes stale when the local pose, the
// centre of mass or the geometry changes.
btTransform KitActorCore::ShapeToChild(const KitShape& shape) const
{
    return ToBt(cmassLocalPose.transformInv(shape.localPose)) * GeometryChildOffset(shape.geometry);
}

namespace
{
// Exact comparison, without a tolerance: a pose that is off by rounding just keeps the compound.
bool KitIsIdentity(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    return t.getOrigin() == btVector3(0.0f, 0.0f, 0.0f) && b.getRow(0) == btVector3(1.0f, 0.0f, 0.0f) &&
           b.getRow(1) == btVector3(0.0f, 1.0f, 0.0f) && b.getRow(2) == btVector3(0.0f, 0.0f, 1.0f);
}
}

// Reads the transform stored in the compound, so the children must be up to date before this is
// asked.
btCollisionShape* KitActorCore::ChooseCollisionShape() const
{
    if (shapes.empty())
        return &KitEmptyShape();
    // One shape in the body's own frame needs no compound around it.
    if (shapes.size() == 1 && KitIsIdentity(compound->getChildTransform(0)))
        return shapes[0]->bulletShape;
    return compound;
}

// The last step of every change to the children: picks the shape again and gives it to the object
// if it differs.
void KitActorCore::AttachCollisionShape()
{
    btCollisionShape* chosen = ChooseCollisionShape();
    if (object->getCollisionShape() != chosen)
    {
        object->setCollisionShape(chosen);
        // The pairs' algorithms were made for the old shape.
        if (scene != nullptr)
            scene->ForgetPairs(*object);
    }
    // Needed even when the same shape stays in use, since its bounds may have changed.
    CollisionShapeChanged();
}

// Keeps the rule the other child methods rely on: shapes[i] is child i of the compound.
void KitActorCore::AddChild(KitShape& shape)
{
    compound->addChildShape(ShapeToChild(shape), shape.bulletShape);
    shapes.push_back(&shape);
    if (scene != nullptr)
        scene->ShapeStepChanged(shape);
    AttachCollisionShape();
}

// Takes the shape out of the compound and the list without deleting it; the caller does that
// afterwards. Removing index 0 from A, B, C leaves C, B in both. The closing AttachCollisionShape
// makes the object drop the shape too if it was using it directly, so the caller may then delete
// it.
void KitActorCore::RemoveChild(size_t index)
{
    if (index >= shapes.size())
        return;
    // Bullet moves the last child into the freed place; the list follows.
    compound->removeChildShapeByIndex(static_cast<int>(index));
    shapes[index] = shapes.back();
    shapes.pop_back();
    AttachCollisionShape();
}

void KitActorCore::UpdateChild(size_t index)
{
    if (index >= shapes.size())
        return;
    btCompoundShapeChild& child = compound->getChildList()[static_cast<int>(index)];
    // Bullet's child entry caches the type and margin next to the pointer; after setGeometry all
    // three have to follow the new shape.
    child.m_childShape = shapes[index]->bulletShape;
    child.m_childShapeType = child.m_childShape->getShapeType();
    child.m_childMargin = child.m_childShape->getMargin();
    compound->updateChildTransform(static_cast<int>(index), ShapeToChild(*shapes[index]), true);
    AttachCollisionShape();
}

// For a new centre of mass, which shifts every child. The false argument puts off the compound's
// bounds so that they are computed once after the loop instead of once per child.
void KitActorCore::RebuildChildTransforms()
{
    for (size_t i = 0; i < shapes.size(); ++i)
        compound->updateChildTransform(static_cast<int>(i), ShapeToChild(*shapes[i]), false);
    compound->recalculateLocalAabb();
    AttachCollisionShape();
}

// Outside a scene there is no broadphase entry to refresh.
void KitActorCore::CollisionShapeChanged()
{
    if (scene != nullptr)
        scene->RefreshBroadphase(*object);
}

void KitActorCore::SetPose(const PxTransform& p, bool resetInterpolation)
{
    pose = PxTransform(p.p, p.q.getNormalized());
    movedInStep = false;
    const btTransform t = ActorToBody(pose);
    object->setWorldTransform(t);
    // With the interpolation transform moved as well, the jump does not count as motion.
    if (resetInterpolation)
        object->setInterpolationWorldTransform(t);
    // The world inertia tensor depends on the rotation just set. Static actors hold a plain
    // collision object, for which the cast would be wrong.
    if (type == PxActorType::eRIGID_DYNAMIC)
        static_cast<btRigidBody*>(object)->updateInertiaTensor();
    if (scene != nullptr)
        scene->RefreshBroadphase(*object);
}

// A static actor has no dynamic part and counts as not kinematic.
bool KitActorCore::IsKinematic() const
{
    const KitRigidDynamic* dynamic = AsDynamic();
    return dynamic != nullptr && (dynamic->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
}

// Relies on there being two kinds of actor here: whatever is not dynamic is cast to the static
// class.
KitActorCore& CoreOf(PxActor& actor)
{
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        return static_cast<KitRigidDynamic&>(actor).core;
    return static_cast<KitRigidStatic&>(actor).core;
}

const KitActorCore& CoreOf(const PxActor& actor)
{
    // Casting const away is only for reusing the lookup above; the result is handed out as const
    // again.
    return CoreOf(const_cast<PxActor&>(actor));
}

// --- The rigid-actor part ------------------------------------------------------------------------------

template<class Base>
void KitRigidActorImpl<Base>::release()
{
    // Leaves the scene first, while the body and its shapes are still whole; then the joints are
    // told, then the shapes go, and the actor itself last.
    if (core.scene != nullptr)
        core.scene->removeActor(*this, true);
    KitJointsActorLeaving(*this, true);
    // Works from the back, so no child has to move into a freed place. Each shape leaves the
    // compound before it is deleted.
    while (!core.shapes.empty())
    {
        KitShape* shape = core.shapes.back();
        core.RemoveChild(core.shapes.size() - 1);
        KitDelete(shape);
    }
    KitDelete(this);
}

template<class Base>
PxScene* KitRigidActorImpl<Base>::getScene() const
{
    return core.scene;
}

// Changes no body state: PrepareStep reads eDISABLE_GRAVITY at each step, so that flag takes
// effect with the next one.
template<class Base>
void KitRigidActorImpl<Base>::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    core.actorFlags = value ? static_cast<PxActorFlags>(core.actorFlags | flag) : static_cast<PxActorFlags>(core.actorFlags & ~flag);
}

template<class Base>
PxBounds3 KitRigidActorImpl<Base>::getWorldBounds(PxReal inflation) const
{
    PxBounds3 bounds = PxBounds3::empty();
    // Each box is taken without inflation; the factor is applied once to the union.
    for (const KitShape* shape : core.shapes)
        bounds.include(GeometryWorldBounds(shape->geometry, shape->GetWorldPose(), 1.0f));
    // Without shapes the empty bounds go back as they are, since they have no meaningful centre or
    // extents to scale.
    if (bounds.isEmpty())
        return bounds;
    // The factor scales the half sizes about the centre: extents of (1, 2, 3) with 1.5 become
    // (1.5, 3, 4.5).
    return PxBounds3::centerExtents(bounds.getCenter(), bounds.getExtents() * inflation);
}

// Teleports the actor: the interpolation transform is reset too, so the jump yields no velocity. A
// non-finite pose changes nothing.
template<class Base>
void KitRigidActorImpl<Base>::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::setGlobalPose: the pose is not finite");
        return;
    }
    core.SetPose(pose, true);
    // Outside a scene nothing is woken, and wakeUp itself passes over kinematic bodies.
    if (autowake && core.scene != nullptr && core.type == PxActorType::eRIGID_DYNAMIC)
        core.AsDynamic()->wakeUp();
}

template<class Base>
PxShape* KitRigidActorImpl<Base>::createShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags)
{
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::createShape: the geometry is invalid");
        return nullptr;
    }
    // One allocation for both parts: the kit shape at the start, its Bullet shape at the aligned
    // offset behind it.
    void* block = KitAllocate(kKitShapeBlockOffset + BulletShapeSize(holder), "kit shape");
    if (block == nullptr)
        return nullptr;
    btCollisionShape* shape = CreateBulletShapeIn(holder, static_cast<char*>(block) + kKitShapeBlockOffset);
    if (shape == nullptr)
    {
        // Nothing has been built in the block yet, so giving back the memory is enough.
        KitFree(block);
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::createShape: the geometry is invalid");
        return nullptr;
    }
    // Constness is cast away because the shape counts references on the material. The actor owns
    // the result, which lives until detachShape or the actor's release.
    KitShape* created = new (block) KitShape(core, holder, const_cast<KitMaterial&>(static_cast<const KitMaterial&>(material)),
                                             flags, shape, true);
    core.AddChild(*created);
    return created;
}

// Detaching also destroys the shape, so the caller's reference is dead after a successful call.
template<class Base>
void KitRigidActorImpl<Base>::detachShape(PxShape& shape, bool wakeOnLostTouch)
{
    const size_t index = KitShapeIndex(core, shape);
    if (index == core.shapes.size())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::detachShape: the shape is not on this actor");
        return;
    }
    KitShape& kitShape = static_cast<KitShape&>(shape);
    // The scene is told while the shape is still attached and whole; after RemoveChild it would no
    // longer be found on the actor.
    if (core.scene != nullptr)
        core.scene->ShapeLeaving(kitShape, wakeOnLostTouch);
    core.RemoveChild(index);
    KitDelete(&kitShape);
}

// Copies a window of the list and returns how many entries were written. With 5 shapes, a start of
// 4 and room for 2, it writes 1; a start at or past the end writes none.
template<class Base>
PxU32 KitRigidActorImpl<Base>::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 written = 0;
    for (size_t i = startIndex; i < core.shapes.size() && written < bufferSize; ++i)
        buffer[written++] = core.shapes[i];
    return written;
}

// The template's member bodies stand in this .cpp, so both uses are instantiated here for other
// sources to link against.
template class KitRigidActorImpl<PxRigidStatic>;
template class KitRigidActorImpl<PxRigidDynamic>;

KitRigidStatic::KitRigidStatic(const PxTransform& pose) : KitRigidActorImpl<PxRigidStatic>(PxActorType::eRIGID_STATIC, pose) {}

// --- Dynamic actors ----------------------------------------------------------------------------------

KitRigidDynamic::KitRigidDynamic(const PxTransform& pose)
    : KitRigidActorImpl<PxRigidDynamic>(PxActorType::eRIGID_DYNAMIC, pose), mBodyFlags(0), mHasKinematicTarget(false),
      mForcesPending(false), mSleepFilterAsleep(false), mSleepFilterRestart(true), mPositionIterations(4),
      mLinearDamping(0.0f), mAngularDamping(0.05f), mMaxAngularVelocity(7.0f), mSleepThreshold(0.005f),
      mWakeCounter(0.0f), mSleepWindowTime(0.0f), mSleepLinearSum(0.0f), mSleepAngularSum(0.0f), mMass(1.0f),
      mInertia(1.0f), mMaxDepenetrationVelocity(1e32f), mVelocityIterations(1), mPreSolverLinearVelocity(0.0f)
{
    // Keeps Bullet's world from putting its own gravity on the body; PrepareStep sets gravity for
    // each step.
    Body().setFlags(Body().getFlags() | BT_DISABLE_WORLD_GRAVITY);
    ApplyMassToBody();
}

// Brings the Bullet body in line with the stored mass, inertia and kinematic flag. mMass and
// mInertia keep their values while the body is kinematic, so clearing the flag restores them.
void KitRigidDynamic::ApplyMassToBody()
{
    btRigidBody& body = Body();
    if (mBodyFlags & PxRigidBodyFlag::eKINEMATIC)
    {
        // Zero inverse mass and inertia: contacts never move a kinematic body.
        body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // Bullet marks a body with zero mass as static; that mark is cleared so the body counts as
        // kinematic alone.
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    else
    {
        // Bullet would make a body of mass 0 static, so a tiny mass stands in for it. mMass itself
        // stays 0.
        body.setMassProps(mMass > 0.0f ? mMass : 1e-7f, ToBt(mInertia));
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    body.updateInertiaTensor();
}

// Runs when the kinematic flag has flipped, in either direction. The body starts its new role at
// rest.
void KitRigidDynamic::ApplyKinematicState()
{
    btRigidBody& body = Body();
    ApplyMassToBody();
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    if (mBodyFlags & PxRigidBodyFlag::eKINEMATIC)
    {
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        // A target set while kinematic must not outlive that state.
        mHasKinematicTarget = false;
        // Forced, because Bullet's setActivationState does not leave DISABLE_DEACTIVATION.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
        mSleepFilterRestart = true;
    }
    // Pairs of kinematic and static actors are not kept: filter them again.
    if (core.scene != nullptr)
        core.scene->ForgetPairs(body);
}

void KitRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidBody::setCMassLocalPose: the pose is not finite");
        return;
    }
    core.cmassLocalPose = PxTransform(pose.p, pose.q.getNormalized());
    // The children are placed relative to the centre of mass, so they are rebuilt from the new
    // value before the body is moved.
    core.RebuildChildTransforms();
    // The actor stays where it is; the body moves to the new centre.
    core.SetPose(core.pose, true);
}

void KitRigidDynamic::setMass(PxReal mass)
{
    if (!(mass >= 0.0f) || !std::isfinite(mass))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidBody::setMass: the mass must be finite and not negative");
        return;
    }
    mMass = mass;
    ApplyMassToBody();
}

// The components are moments about the axes of the centre-of-mass frame. Bullet turns a component
// of 0 into an inverse of 0, so torques do not spin the body about that axis.
void KitRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& m)
{
    if (!m.isFinite() || m.x < 0.0f || m.y < 0.0f || m.z < 0.0f)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidBody::setMassSpaceInertiaTensor: the tensor must be finite and not negative");
        return;
    }
    mInertia = m;
    ApplyMassToBody();
}

// The velocity of the centre of mass, where the Bullet body has its origin.
PxVec3 KitRigidDynamic::getLinearVelocity() const
{
    return ToPx(Body().getLinearVelocity());
}

// A non-finite value is dropped without an error. A zero velocity is stored but does not wake the
// body.
void KitRigidDynamic::setLinearVelocity(const PxVec3& v, bool autowake)
{
    if (!v.isFinite())
        return;
    Body().setLinearVelocity(ToBt(v));
    if (autowake && !v.isZero())
        wakeUp();
}

PxVec3 KitRigidDynamic::getAngularVelocity() const
{
    return ToPx(Body().getAngularVelocity());
}

void KitRigidDynamic::setAngularVelocity(const PxVec3& v, bool autowake)
{
    if (!v.isFinite())
        return;
    Body().setAngularVelocity(ToBt(v));
    if (autowake && !v.isZero())
        wakeUp();
}

namespace
{
// Sums the values per mode until the next step, since each mode enters PrepareStep's formulas
// differently. Any mode not named here counts as a plain force.
void KitAccumulate(KitForceAccumulator& accumulator, const PxVec3& value, PxForceMode::Enum mode)
{
    switch (mode)
    {
        case PxForceMode::eIMPULSE: accumulator.impulse += value; break;
        case PxForceMode::eVELOCITY_CHANGE: accumulator.velocityChange += value; break;
        case PxForceMode::eACCELERATION: accumulator.acceleration += value; break;
        default: accumulator.force += value; break;
    }
}

void KitClearMode(KitForceAccumulator& accumulator, PxForceMode::Enum mode)
{
    switch (mode)
    {
        case PxForceMode::eIMPULSE: accumulator.impulse = PxVec3(0.0f); break;
        case PxForceMode::eVELOCITY_CHANGE: accumulator.velocityChange = PxVec3(0.0f); break;
        case PxForceMode::eACCELERATION: accumulator.acceleration = PxVec3(0.0f); break;
        default: accumulator.force = PxVec3(0.0f); break;
    }
}
}

// Records the force for PrepareStep; the velocity does not change yet. Kinematic bodies and
// non-finite values are passed over without an error, while an actor outside a scene reports one.
void KitRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    if (core.scene == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxRigidBody::addForce: the actor is not in a scene");
        return;
    }
    if ((mBodyFlags & PxRigidBodyFlag::eKINEMATIC) || !force.isFinite())
        return;
    KitAccumulate(mLinear, force, mode);
    // PrepareStep and ClearForces both skip the sums unless this is set.
    mForcesPending = true;
    if (autowake)
        wakeUp();
}

void KitRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (core.scene == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxRigidBody::addTorque: the actor is not in a scene");
        return;
    }
    if ((mBodyFlags & PxRigidBodyFlag::eKINEMATIC) || !torque.isFinite())
        return;
    KitAccumulate(mAngular, torque, mode);
    mForcesPending = true;
    if (autowake)
        wakeUp();
}

// Clears the sum of one mode. mForcesPending stays set, since other sums may still hold something;
// if none does, the step adds zeros.
void KitRigidDynamic::clearForce(PxForceMode::Enum mode)
{
    KitClearMode(mLinear, mode);
}

void KitRigidDynamic::clearTorque(PxForceMode::Enum mode)
{
    KitClearMode(mAngular, mode);
}

void KitRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    const PxRigidBodyFlags old = mBodyFlags;
    mBodyFlags = value ? static_cast<PxRigidBodyFlags>(mBodyFlags | flag) : static_cast<PxRigidBodyFlags>(mBodyFlags & ~flag);
    // The exclusive or leaves the bits that changed, so setting the kinematic flag to the value it
    // has does not reset velocities.
    if ((old ^ mBodyFlags) & PxRigidBodyFlag::eKINEMATIC)
        ApplyKinematicState();
}

// Stores the target; PrepareStep makes the move. A second call before the step replaces the first.
void KitRigidDynamic::setKinematicTarget(const PxTransform& destination)
{
    if (!(mBodyFlags & PxRigidBodyFlag::eKINEMATIC) || !destination.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxRigidDynamic::setKinematicTarget: the body is not kinematic or the pose is not finite");
        return;
    }
    mHasKinematicTarget = true;
    mKinematicTarget = PxTransform(destination.p, destination.q.getNormalized());
}

// FinishStep clears the target, so this succeeds only between setting one and the end of the step;
// otherwise the argument is left alone.
bool KitRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!mHasKinematicTarget)
        return false;
    target = mKinematicTarget;
    return true;
}

// A kinematic body never counts as sleeping, whatever its activation state.
bool KitRigidDynamic::isSleeping() const
{
    return !(mBodyFlags & PxRigidBodyFlag::eKINEMATIC) && !Body().isActive();
}

// A negative value becomes 0, which UpdateSleepFilter takes as never sleeping.
void KitRigidDynamic::setSleepThreshold(PxReal threshold)
{
    mSleepThreshold = threshold < 0.0f ? 0.0f : threshold;
}

void KitRigidDynamic::wakeUp()
{
    if (mBodyFlags & PxRigidBodyFlag::eKINEMATIC)
        return;
    Body().activate(true);
    // Makes the next UpdateSleepFilter start from a full counter and an empty window.
    mSleepFilterRestart = true;
}

// Returns whether the body is ready to sleep. The counter falls by dt per call and is refilled
// when a window, half of resetValue long, shows too much energy. With resetValue 0.4 and dt 0.02 a
// window takes about 10 steps, and a quiet body is ready after about 20.
bool KitRigidDynamic::UpdateSleepFilter(PxReal dt, PxReal resetValue, bool asleep)
{
    if (asleep)
    {
        // Remembered so that the first call that finds the body awake restarts the count.
        mSleepFilterAsleep = true;
        return true;
    }
    // Woken, by a call or by an awake body its island met: a full count again.
    if (mSleepFilterAsleep || mSleepFilterRestart)
    {
        mSleepFilterAsleep = false;
        mSleepFilterRestart = false;
        mWakeCounter = resetValue;
        mSleepWindowTime = 0.0f;
        mSleepLinearSum = PxVec3(0.0f);
        mSleepAngularSum = PxVec3(0.0f);
    }
    // Threshold 0 (or no reset time): never sleeps.
    if (!(mSleepThreshold > 0.0f) || !(resetValue > 0.0f))
    {
        mWakeCounter = resetValue;
        return false;
    }
    const btRigidBody& body = Body();
    // Summing velocity times dt and dividing by the window's length gives the mean. Jitter back
    // and forth cancels out in it, so a trembling body can still come to rest.
    mSleepLinearSum += ToPx(body.getLinearVelocity()) * dt;
    mSleepAngularSum += ToPx(body.getAngularVelocity()) * dt;
    mSleepWindowTime += dt;
    if (mSleepWindowTime >= resetValue * 0.5f)
    {
        // Mass-normalised kinetic energy of the window's mean motion, the
        // spin taken about the body's principal axes (its Bullet frame).
        const PxVec3 v = mSleepLinearSum * (1.0f / mSleepWindowTime);
        const PxVec3 w = ToPx(body.getWorldTransform().getBasis().transpose() * ToBt(mSleepAngularSum)) * (1.0f / mSleepWindowTime);
        // A mass of 0 takes 1 instead, which avoids the division by zero.
        const PxReal inverseMass = mMass > 0.0f ? 1.0f / mMass : 1.0f;
        const PxReal spin = (w.x * w.x * mInertia.x + w.y * w.y * mInertia.y + w.z * w.z * mInertia.z) * inverseMass;
        // Without spin, a mean speed of 0.2 gives 0.02, above the initial threshold of 0.005, and
        // refills the counter; 0.05 gives 0.00125 and lets it run on.
        const PxReal energy = 0.5f * (v.magnitudeSquared() + spin);
        // A new window begins whichever way the comparison goes.
        mSleepWindowTime = 0.0f;
        mSleepLinearSum = PxVec3(0.0f);
        mSleepAngularSum = PxVec3(0.0f);
        if (energy >= mSleepThreshold)
        {
            mWakeCounter = resetValue;
            return false;
        }
    }
    mWakeCounter = mWakeCounter > dt ? mWakeCounter - dt : 0.0f;
    return mWakeCounter <= 0.0f;
}

// Velocities and collected forces are dropped along with the activation, so nothing from before
// carries over to a later wake-up. Kinematic bodies are left alone.
void KitRigidDynamic::putToSleep()
{
    if (mBodyFlags & PxRigidBodyFlag::eKINEMATIC)
        return;
    btRigidBody& body = Body();
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    ClearForces();
    body.setActivationState(ISLAND_SLEEPING);
}

// Both counts are held to 1 to 255: 0 becomes 1 and 300 becomes 255.
void KitRigidDynamic::setSolverIterationCounts(PxU32 position, PxU32 velocity)
{
    mPositionIterations = position < 1 ? 1 : (position > 255 ? 255 : position);
    mVelocityIterations = velocity < 1 ? 1 : (velocity > 255 ? 255 : velocity);
}

void KitRigidDynamic::getSolverIterationCounts(PxU32& position, PxU32& velocity) const
{
    position = mPositionIterations;
    velocity = mVelocityIterations;
}

// Hands the actor's state to Bullet before a step: the target for a kinematic body; gravity,
// damping, collected forces and sweep settings for an awake dynamic one. FinishStep must follow
// the step, or forces and target would be applied again.
void KitRigidDynamic::PrepareStep(PxReal dt, const PxVec3& gravity, bool sceneCcd)
{
    btRigidBody& body = Body();
    if (mBodyFlags & PxRigidBodyFlag::eKINEMATIC)
    {
        // Bullet takes the velocity of the move from the old and the new transform.
        if (mHasKinematicTarget)
        {
            // The interpolation transform stays at the old pose: moving it as well would make the
            // velocity come out as zero.
            body.setWorldTransform(core.ActorToBody(mKinematicTarget));
            core.pose = mKinematicTarget;
        }
        return;
    }
    if (!body.isActive())
    {
        // Forces added without waking a sleeping body are dropped here rather than saved up.
        ClearForces();
        mPreSolverLinearVelocity = ToPx(body.getLinearVelocity());
        return;
    }
    const bool gravityOn = (core.actorFlags & PxActorFlag::eDISABLE_GRAVITY) == 0;
    // Set anew each step. Bullet stores gravity as a force scaled by the mass, so this also picks
    // up a changed mass.
    body.setGravity(gravityOn ? ToBt(gravity) : btVector3(0.0f, 0.0f, 0.0f));
    // The factors change only with the damping or the step: pow is dear.
    if (mDamping.linear != mLinearDamping || mDamping.angular != mAngularDamping || mDamping.dt != dt)
    {
        // Inputs and results are stored together, so the comparison above shows whether the
        // factors still hold.
        mDamping = {mLinearDamping, mAngularDamping, dt, KitBulletDamping(mLinearDamping, dt),
                    KitBulletDamping(mAngularDamping, dt)};
    }
    body.setDamping(mDamping.linearFactor, mDamping.angularFactor);

    // Most bodies of a scene get no force between two steps. Their changes
    // are zero vectors then: added as such, they leave the same values
    // without the rotations the inertia terms make.
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    btVector3 v = body.getLinearVelocity() + zero;
    btVector3 w = body.getAngularVelocity() + zero;
    btVector3 force = zero;
    btVector3 torque = zero;
    if (mForcesPending)
    {
        // An impulse is divided by the mass, while a velocity change is added as it is.
        v = body.getLinearVelocity() + ToBt(mLinear.impulse * getInvMass() + mLinear.velocityChange);
        w = body.getAngularVelocity() + body.getInvInertiaTensorWorld() * ToBt(mAngular.impulse) + ToBt(mAngular.velocityChange);
        // Bullet divides forces by the mass, so an acceleration is multiplied by it first. With
        // mass 2, a force of 6 and an acceleration of 3 give 12.
        force = ToBt(mLinear.force + mLinear.acceleration * mMass);
        // The angular counterpart: an angular acceleration times the world inertia gives the
        // torque that causes it.
        torque = ToBt(mAngular.force) + KitWorldInertiaTimes(body, mInertia, ToBt(mAngular.acceleration));
    }
    const btScalar speed = w.length();
    // Shortens the vector and keeps its axis: at the initial limit of 7, a speed of 14 is halved.
    // The torque handed over below is not part of the limited value.
    if (speed > mMaxAngularVelocity && speed > 0.0f)
        w *= mMaxAngularVelocity / speed;
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
    // Taken before Bullet adds gravity, forces and contacts, for GetPreSolverLinearVelocity.
    mPreSolverLinearVelocity = ToPx(v);
    body.applyCentralForce(force);
    body.applyTorque(torque);

    if (sceneCcd && (mBodyFlags & PxRigidBodyFlag::eENABLE_CCD) && !core.shapes.empty())
    {
        btVector3 mn, mx;
        // The compound holds every shape even when the object uses a single one directly, so its
        // box in the body's frame covers the whole actor.
        core.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * 0.5f;
        const btScalar smallest = btMin(half.x(), btMin(half.y(), half.z()));
        // Bullet sweeps the body when it moves farther than the threshold in a step. Half sizes of
        // 0.5, 1 and 2 give a threshold of 0.25 and a swept sphere of radius 0.2, which fits
        // inside the thinnest direction.
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.4f);
    }
    else
    {
        // A threshold of 0 turns Bullet's sweep off, also for a body that had it on in an earlier
        // step.
        body.setCcdMotionThreshold(0.0f);
    }
}

void KitRigidDynamic::ClearForces()
{
    // Without the mark the sums are zero already, since addForce and addTorque set it whenever
    // they add something.
    if (!mForcesPending)
        return;
    mLinear.Clear();
    mAngular.Clear();
    mForcesPending = false;
}

// PrepareStep records no velocity for kinematic bodies, so theirs is read from the body.
PxVec3 KitRigidDynamic::GetPreSolverLinearVelocity() const
{
    return (mBodyFlags & PxRigidBodyFlag::eKINEMATIC) ? getLinearVelocity() : mPreSolverLinearVelocity;
}

// Forces and a kinematic target last for one step; a mover has to set its target again before each
// one.
void KitRigidDynamic::FinishStep()
{
    ClearForces();
    mHasKinematicTarget = false;
}
}
