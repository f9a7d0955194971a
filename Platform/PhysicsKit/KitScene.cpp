// The scene: actors in a Bullet world, the step as a task, per-pair
// filtering, and the touch reports of each step.
#include <algorithm>
#include <thread>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btPoolAllocator.h>

#include "Platform/PhysicsKit/KitSlotPool.h"
#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
// Bullet's world with a look at the contacts between the narrow phase and
// the solver.
class KitDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
    KitDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* configuration, KitScene& scene)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Scene(scene) {}

    // Bullet's own sequence, with the touches read pair by pair in the near
    // callback while each pair's manifolds are still in cache.
    void performDiscreteCollisionDetection() override
    {
        updateAabbs();
        computeOverlappingPairs();
        m_Scene.BeginCollectingTouches();
        if (btDispatcher* dispatcher = getDispatcher())
            dispatcher->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(), getDispatchInfo(), m_dispatcher1);
        m_Scene.EndCollectingTouches();
        m_Scene.SettleStaticTreeAfterStep();
    }

    // Static actors move only through their pose or shapes, which refresh
    // their bounds at once. Refreshing them every step as well would pull
    // each one out of the broadphase's fixed tree into the dynamic one and
    // back by one-at-a-time insertion, and queries over a large static scene
    // would walk a far worse tree.
    void updateAabbs() override
    {
        if (!m_Scene.HasDynamicActors())
            return;
        for (int i = 0; i < m_collisionObjects.size(); ++i)
        {
            btCollisionObject* object = m_collisionObjects[i];
            if (btRigidBody::upcast(object) != nullptr && (m_forceUpdateAllAabbs || object->isActive()))
                updateSingleAabb(object);
        }
    }

    // The islands, the solver and the kinematic save walk every collision
    // object, static ones included. With no body that moves and no joint
    // (a scene of static colliders) they find nothing to do, and each step
    // of a large static level spent most of its time in them.
    void saveKinematicState(btScalar timeStep) override
    {
        if (HasBodiesToSolve())
            btDiscreteDynamicsWorld::saveKinematicState(timeStep);
    }
    void calculateSimulationIslands() override
    {
        if (HasBodiesToSolve())
            btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    void solveConstraints(btContactSolverInfo& solverInfo) override
    {
        if (HasBodiesToSolve())
            btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    }

    // Bullet's own rule compares each step's speeds with two limits, and a
    // body whose resting contacts jitter never passes it. The bodies' sleep
    // filters decide instead; the islands then sleep as Bullet makes them:
    // together, once every body of one may sleep.
    void updateActivationState(btScalar timeStep) override
    {
        const PxReal reset = m_Scene.GetWakeCounterResetValue();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const int state = body->getActivationState();
            KitActorCore* core = static_cast<KitActorCore*>(body->getUserPointer());
            KitRigidDynamic* dynamic = core != nullptr ? core->AsDynamic() : nullptr;
            if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION || dynamic == nullptr)
                continue;
            if (dynamic->UpdateSleepFilter(timeStep, reset, state == ISLAND_SLEEPING))
            {
                if (state == ACTIVE_TAG)
                    body->setActivationState(WANTS_DEACTIVATION);
                if (state == ISLAND_SLEEPING)
                {
                    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
                    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
                }
            }
            else
            {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }

private:
    bool HasBodiesToSolve() const { return m_nonStaticRigidBodies.size() != 0 || m_constraints.size() != 0; }

    KitScene& m_Scene;
};

namespace
{
KitActorCore* SceneCoreOf(const btCollisionObject* object)
{
    return object != nullptr ? static_cast<KitActorCore*>(object->getUserPointer()) : nullptr;
}

bool SceneStaticOrKinematic(const KitActorCore& core)
{
    return core.type == PxActorType::eRIGID_STATIC || core.IsKinematic();
}

// An actor's proxy carries its kind in group bits beside Bullet's default
// group, so the broadphase filter, asked for every overlap it meets each
// step, reads the two proxies alone instead of each side's object and actor.
const int kKitProxyGroup = 1 << 14;
const int kKitStillProxyGroup = 1 << 15; // static or kinematic
const int kKitProxyGroups = kKitProxyGroup | kKitStillProxyGroup;

int KitProxyGroupOf(const KitActorCore& core)
{
    return btBroadphaseProxy::DefaultFilter | kKitProxyGroup | (SceneStaticOrKinematic(core) ? kKitStillProxyGroup : 0);
}

// Pairs of two static or kinematic actors are never made.
struct KitBroadphaseFilter : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const int group0 = proxy0->m_collisionFilterGroup;
        const int group1 = proxy1->m_collisionFilterGroup;
        if ((group0 & group1 & kKitProxyGroup) != 0)
            return (group0 & group1 & kKitStillProxyGroup) == 0;
        return ((group0 & ~kKitProxyGroups) & proxy1->m_collisionFilterMask) != 0 &&
               ((group1 & ~kKitProxyGroups) & proxy0->m_collisionFilterMask) != 0;
    }
};

KitShape* SceneShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<KitShape*>(shape->getUserPointer()) : nullptr;
}

bool KitShapesAllowed(const KitShape* a, const KitShape* b)
{
    if (a == nullptr || b == nullptr || a->actor->scene == nullptr)
        return true;
    PxPairFlags flags = 0;
    return a->actor->scene->FilterPair(*a, *b, flags);
}

// Bullet asks for each pair of compound children whose boxes meet.
bool KitChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    return KitShapesAllowed(SceneShapeOf(shape0), SceneShapeOf(shape1));
}

// The two objects of the pair the near callback runs, for the compound
// callback below.
thread_local const btCollisionObject* t_PairObjects[2] = {nullptr, nullptr};

// Bullet asks for each child of a compound whose box meets an object without
// a compound, naming the child and the other object's shape (or, should it
// name the compound itself, the other object is the pair's other one).
bool KitChildWithShapeAllowed(const btCollisionShape* shape, const btCollisionShape* child)
{
    if (!shape->isCompound())
        return KitShapesAllowed(SceneShapeOf(child), SceneShapeOf(shape));
    const btCollisionObject* other = t_PairObjects[0] != nullptr && t_PairObjects[0]->getCollisionShape() == shape ? t_PairObjects[1]
                                                                                                                   : t_PairObjects[0];
    if (other == nullptr || other->getCollisionShape()->isCompound())
        return true;
    return KitShapesAllowed(SceneShapeOf(child), SceneShapeOf(other->getCollisionShape()));
}

// The dispatcher knows its scene, so the near callback finds it without
// touching the pair's actors. Its manifolds and pair algorithms come from
// pools that hand out the lowest free slot: the step walks them all, and
// with Bullet's free lists a scene whose pairs came and went (bodies
// removed and added again) walked them strewn over the pool in the order
// they were last freed. Blocks the pools cannot give come from Bullet's
// allocator, as Bullet's own pools do when full.
class KitCollisionDispatcher : public btCollisionDispatcher
{
public:
    KitCollisionDispatcher(btCollisionConfiguration* configuration, KitScene& scene)
        : btCollisionDispatcher(configuration), m_Scene(scene),
          m_Manifolds(sizeof(btPersistentManifold), kSlotsPerChunk, "kit contact manifolds"),
          m_Algorithms(static_cast<size_t>(configuration->getCollisionAlgorithmPool()->getElementSize()), kSlotsPerChunk,
                       "kit pair algorithms")
    {
    }
    KitScene& Scene() const { return m_Scene; }

    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        // Bullet's thresholds for a new manifold.
        const btScalar breaking = (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0
                                      ? btMin(body0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                              body1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
                                      : gContactBreakingThreshold;
        const btScalar processing = btMin(body0->getContactProcessingThreshold(), body1->getContactProcessingThreshold());
        void* block = m_Manifolds.Allocate();
        if (block == nullptr)
            block = btAlignedAlloc(sizeof(btPersistentManifold), 16);
        btPersistentManifold* manifold = new (block) btPersistentManifold(body0, body1, 0, breaking, processing);
        manifold->m_index1a = m_manifoldsPtr.size();
        m_manifoldsPtr.push_back(manifold);
        return manifold;
    }

    void releaseManifold(btPersistentManifold* manifold) override
    {
        clearManifold(manifold);
        const int index = manifold->m_index1a;
        m_manifoldsPtr.swap(index, m_manifoldsPtr.size() - 1);
        m_manifoldsPtr[index]->m_index1a = index;
        m_manifoldsPtr.pop_back();
        manifold->~btPersistentManifold();
        if (!m_Manifolds.Free(manifold))
            btAlignedFree(manifold);
    }

    void* allocateCollisionAlgorithm(int size) override
    {
        void* block = static_cast<size_t>(size) <= m_Algorithms.SlotSize() ? m_Algorithms.Allocate() : nullptr;
        return block != nullptr ? block : btAlignedAlloc(static_cast<size_t>(size), 16);
    }

    void freeCollisionAlgorithm(void* block) override
    {
        if (!m_Algorithms.Free(block))
            btAlignedFree(block);
    }

private:
    static const size_t kSlotsPerChunk = 1024;
    KitScene& m_Scene;
    KitSlotPool m_Manifolds;
    KitSlotPool m_Algorithms;
};

// What a dynamic actor's awakeInStep reads, from its Bullet object.
bool ObjectAwake(const btCollisionObject& object)
{
    return btRigidBody::upcast(&object) != nullptr && object.isActive();
}

// Pairs of objects that collide with their one shape directly are filtered
// here, before Bullet makes any contact for them; the answer is kept on the
// pair until a filter input changes. The pair's touches are read right after
// its narrow phase.
void KitNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    KitScene& scene = static_cast<KitCollisionDispatcher&>(dispatcher).Scene();
    const btCollisionObject* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionShape* shape0 = object0->getCollisionShape();
    const btCollisionShape* shape1 = object1->getCollisionShape();
    KitPairFilter filter = {nullptr, nullptr, object0, object1, true, 0};
    if (!shape0->isCompound() && !shape1->isCompound())
    {
        KitShape* s0 = SceneShapeOf(shape0);
        KitShape* s1 = SceneShapeOf(shape1);
        if (s0 != nullptr && s1 != nullptr)
        {
            filter.shape0 = s0;
            filter.shape1 = s1;
            filter.allowed = scene.FilterPairCached(pair, *s0, *s1, filter.flags);
        }
    }
    if (filter.allowed)
    {
        t_PairObjects[0] = object0;
        t_PairObjects[1] = object1;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        t_PairObjects[0] = t_PairObjects[1] = nullptr;
    }
    // Pairs without an awake side keep last step's touches.
    if (scene.CollectingTouches() && object0->getUserPointer() != nullptr && object1->getUserPointer() != nullptr &&
        (ObjectAwake(*object0) || ObjectAwake(*object1)))
        scene.CollectPairTouches(pair, filter);
}

// The kit shape a wrapper's contact belongs to: the compound child below the
// object's wrapper, or the object's own shape (a triangle's wrapper sits
// below its mesh's); index is its place in the actor's shapes.
const btCollisionShape* KitChildOf(const btCollisionObjectWrapper* wrapper, int& index)
{
    const btCollisionObjectWrapper* below = nullptr;
    while (wrapper->m_parent != nullptr)
    {
        below = wrapper;
        wrapper = wrapper->m_parent;
    }
    if (!wrapper->getCollisionShape()->isCompound())
    {
        index = 0;
        return wrapper->getCollisionShape();
    }
    if (below == nullptr)
    {
        index = -1;
        return nullptr;
    }
    index = below->m_index;
    return below->getCollisionShape();
}

// The last two materials combined, in order, and what they gave. Bodies
// that share their materials combine the same two for nearly every point,
// each step again.
struct KitCombinedMaterials
{
    const KitMaterial* a;
    const KitMaterial* b;
    uint64_t stamp;
    PxReal friction;
    PxReal restitution;
};
thread_local KitCombinedMaterials t_LastCombined = {nullptr, nullptr, 0, 0.0f, 0.0f};

// The scene whose narrow phase runs on this thread, null outside one.
thread_local const KitScene* t_CollectingScene = nullptr;

// A kit shape's material, from its scene entry during a step.
const KitMaterial* KitMaterialOf(const btCollisionShape& bulletShape, const KitShape& shape)
{
    const KitShapeStep* step = t_CollectingScene != nullptr ? t_CollectingScene->ShapeStepAt(bulletShape.getUserIndex()) : nullptr;
    return step != nullptr ? step->material : shape.material;
}

// Each new contact point learns which children made it and gets their materials.
bool KitContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                     const btCollisionObjectWrapper* wrapper1, int, int)
{
    int index0, index1;
    const btCollisionShape* child0 = KitChildOf(wrapper0, index0);
    const btCollisionShape* child1 = KitChildOf(wrapper1, index1);
    const KitShape* a = SceneShapeOf(child0);
    const KitShape* b = SceneShapeOf(child1);
    point.m_index0 = index0;
    point.m_index1 = index1;
    if (a != nullptr && b != nullptr)
    {
        const KitMaterial* ma = KitMaterialOf(*child0, *a);
        const KitMaterial* mb = KitMaterialOf(*child1, *b);
        KitCombinedMaterials& last = t_LastCombined;
        const uint64_t stamp = g_KitMaterialStamp.load(std::memory_order_relaxed);
        if (ma != last.a || mb != last.b || stamp != last.stamp)
        {
            last.a = ma;
            last.b = mb;
            last.stamp = stamp;
            last.friction = CombineMaterialValues(ma->getDynamicFriction(), mb->getDynamicFriction(), ma->getFrictionCombineMode(),
                                                  mb->getFrictionCombineMode());
            last.restitution = CombineMaterialValues(ma->getRestitution(), mb->getRestitution(), ma->getRestitutionCombineMode(),
                                                     mb->getRestitutionCombineMode());
        }
        point.m_combinedFriction = last.friction;
        point.m_combinedRestitution = last.restitution;
    }
    return true;
}

KitShape* KitShapeAt(const KitActorCore& core, int index)
{
    return index >= 0 && static_cast<size_t>(index) < core.shapes.size() ? core.shapes[static_cast<size_t>(index)] : nullptr;
}

PxFilterObjectAttributes KitAttributesOf(const KitShape& shape)
{
    PxFilterObjectAttributes attributes = shape.actor->type == PxActorType::eRIGID_DYNAMIC ? PxFilterObjectType::eRIGID_DYNAMIC
                                                                                            : PxFilterObjectType::eRIGID_STATIC;
    if (shape.actor->IsKinematic())
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    if (shape.flags & PxShapeFlag::eTRIGGER_SHAPE)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

bool KitTouchSameKey(const KitTouch& a, const KitTouch& b)
{
    return a.key == b.key;
}

PxU32 KitTouchSerial(const KitTouch& t, int side)
{
    return static_cast<PxU32>(side == 0 ? t.key >> 32 : t.key);
}

// Serials are unique among live shapes, and every touch kept between steps
// is of two shapes in the scene.
bool KitTouchInvolves(const KitTouch& t, const KitShape& shape)
{
    return KitTouchSerial(t, 0) == shape.serial || KitTouchSerial(t, 1) == shape.serial;
}
}

KitScene::KitScene(KitPhysics& physics, const PxSceneDesc& desc)
    : mPhysics(physics), mFilterShader(desc.filterShader), mCallback(desc.simulationEventCallback),
      mTaskManager(desc.cpuDispatcher), mFlags(desc.flags), mGravity(desc.gravity), mWakeCounterResetValue(desc.wakeCounterResetValue), mBounceThreshold(desc.bounceThresholdVelocity),
      mStaticTreeChanges(0), mStepsSinceStaticChange(0), mStaticTreeSettledForQueries(true), mFilterGeneration(1), mCollectingTouches(false), mStepTask(*this), mSimulating(false), mStepDone(false), mStepTime(0.0f), mCompletionTask(nullptr)
{
    mConfiguration = new btDefaultCollisionConfiguration();
    mDispatcher = new KitCollisionDispatcher(mConfiguration, *this);
    mBroadphase = new btDbvtBroadphase();
    mSolver = new btSequentialImpulseConstraintSolver();
    mWorld = new KitDynamicsWorld(mDispatcher, mBroadphase, mSolver, mConfiguration, *this);
    mWorld->setGravity(btVector3(0.0f, 0.0f, 0.0f)); // every body gets its gravity before each step
    mBroadphaseFilter = new KitBroadphaseFilter();
    mWorld->getPairCache()->setOverlapFilterCallback(mBroadphaseFilter);
    mWorld->getSolverInfo().m_restitutionVelocityThreshold = mBounceThreshold;
    // Process-wide hooks of Bullet; they touch only the kit's own objects.
    gCompoundCompoundChildShapePairCallback = &KitChildPairAllowed;
    gCompoundChildShapePairCallback = &KitChildWithShapeAllowed;
    mDispatcher->setNearCallback(&KitNearCallback);
    gContactAddedCallback = &KitContactAdded;
}

KitScene::~KitScene()
{
    while (!mActors.empty())
        removeActor(mActors.back()->owner, false);
    delete mWorld;
    delete mBroadphaseFilter;
    delete mSolver;
    delete mBroadphase;
    delete mDispatcher;
    delete mConfiguration;
    mPhysics.SceneDestroyed(*this);
}

void KitScene::release()
{
    if (mSimulating)
        fetchResults(true, nullptr);
    KitDelete(this);
}

void KitScene::addActor(PxActor& actor)
{
    KitActorCore& core = CoreOf(actor);
    if (core.scene != nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the actor is in a scene already");
        return;
    }
    core.scene = this;
    core.sceneIndex = mActors.size();
    mActors.push_back(&core);
    for (const KitShape* shape : core.shapes)
        ShapeStepChanged(*shape);
    if (core.type == PxActorType::eRIGID_DYNAMIC)
    {
        ++mDynamicActorCount;
        mWorld->addRigidBody(static_cast<btRigidBody*>(core.object), KitProxyGroupOf(core), btBroadphaseProxy::AllFilter);
    }
    else
        mWorld->addCollisionObject(core.object, KitProxyGroupOf(core), btBroadphaseProxy::AllFilter);
    NoteStaticTreeChange(*core.object);
}

void KitScene::removeActor(PxActor& actor, bool wakeOnLostTouch)
{
    KitActorCore& core = CoreOf(actor);
    if (core.scene != this)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxScene::removeActor: the actor is not in this scene");
        return;
    }
    for (KitShape* shape : core.shapes)
        ShapeLeaving(*shape, wakeOnLostTouch);
    KitJointsActorLeaving(core.owner, false);
    NoteStaticTreeChange(*core.object);
    if (core.type == PxActorType::eRIGID_DYNAMIC)
    {
        --mDynamicActorCount;
        mWorld->removeRigidBody(static_cast<btRigidBody*>(core.object));
    }
    else
        mWorld->removeCollisionObject(core.object);
    mActors[core.sceneIndex] = mActors.back();
    mActors[core.sceneIndex]->sceneIndex = core.sceneIndex;
    mActors.pop_back();
    core.scene = nullptr;
    // A step whose results are still to be fetched moved it: it keeps the pose it had.
    core.movedInStep = false;
}

PxU32 KitScene::getNbActors(PxActorTypeSelectionFlags types) const
{
    PxU32 count = 0;
    for (const KitActorCore* core : mActors)
    {
        const PxU16 bit = core->type == PxActorType::eRIGID_DYNAMIC ? PxActorTypeSelectionFlag::eRIGID_DYNAMIC
                                                                    : PxActorTypeSelectionFlag::eRIGID_STATIC;
        count += (types & bit) ? 1 : 0;
    }
    return count;
}

PxU32 KitScene::getActors(PxActorTypeSelectionFlags types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (const KitActorCore* core : mActors)
    {
        const PxU16 bit = core->type == PxActorType::eRIGID_DYNAMIC ? PxActorTypeSelectionFlag::eRIGID_DYNAMIC
                                                                    : PxActorTypeSelectionFlag::eRIGID_STATIC;
        if (!(types & bit))
            continue;
        if (seen++ < startIndex)
            continue;
        if (written == bufferSize)
            break;
        buffer[written++] = &core->owner;
    }
    return written;
}

void KitScene::setBounceThresholdVelocity(PxReal velocity)
{
    mBounceThreshold = velocity;
    mWorld->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void KitScene::resetFiltering(PxActor& actor)
{
    // Dropping the pairs' algorithms and filter answers makes contacts of
    // pairs suppressed now vanish at once.
    KitActorCore& core = CoreOf(actor);
    if (core.scene != this)
        return;
    ForgetPairs(*core.object);
    for (KitShape* shape : core.shapes)
        RefilterTouches(*shape);
}

void KitScene::RefreshBroadphase(btCollisionObject& object)
{
    if (object.getBroadphaseHandle() == nullptr)
        return;
    mWorld->updateSingleAabb(&object);
    NoteStaticTreeChange(object);
}

// Bullet's tree grows by inserting one proxy at a time, and its fixed set is
// refilled the same way when new or moved proxies leave the dynamic set a
// couple of steps later: after a level's static colliders are made, a ray
// walks several times the nodes a balanced tree needs. A top-down rebuild of
// 10,000 proxies costs a few milliseconds, so it runs only after many changes
// (at least 64 and an eighth of the proxies), before the next query and again
// once the changed proxies have settled in the fixed set. Rebuilding the
// tree every step, or never, were the rejected ends.
namespace
{
bool StaticTreeNeedsRebuild(PxU32 changes, const btDbvtBroadphase& broadphase)
{
    const PxU32 proxies = static_cast<PxU32>(broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves);
    return changes >= 64 && changes >= proxies / 8;
}
}

void KitScene::NoteStaticTreeChange(const btCollisionObject& object)
{
    if (btRigidBody::upcast(&object) != nullptr)
        return;
    ++mStaticTreeChanges;
    mStepsSinceStaticChange = 0;
    mStaticTreeSettledForQueries = false;
}

void KitScene::SettleStaticTreeForQueries() const
{
    if (mStaticTreeSettledForQueries)
        return;
    mStaticTreeSettledForQueries = true;
    if (StaticTreeNeedsRebuild(mStaticTreeChanges, *mBroadphase))
        mBroadphase->optimize();
}

void KitScene::SettleStaticTreeAfterStep()
{
    if (mStaticTreeChanges == 0 || ++mStepsSinceStaticChange <= btDbvtBroadphase::STAGECOUNT)
        return;
    if (StaticTreeNeedsRebuild(mStaticTreeChanges, *mBroadphase))
        mBroadphase->optimize();
    mStaticTreeChanges = 0;
    mStaticTreeSettledForQueries = true;
}

void KitScene::ForgetPairs(btCollisionObject& object)
{
    // The pairs stay in the cache with their filter answers: drop those too.
    FilterInputsChanged();
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (proxy == nullptr)
        return;
    // A body turned kinematic or back: the broadphase filter reads its kind here.
    if (const KitActorCore* core = SceneCoreOf(&object))
        proxy->m_collisionFilterGroup = KitProxyGroupOf(*core);
    mBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, mDispatcher);
}

bool KitScene::FilterPair(const KitShape& s0, const KitShape& s1, PxPairFlags& pairFlags) const
{
    const PxShapeFlags takesPart = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE;
    if (!(s0.flags & takesPart) || !(s1.flags & takesPart) || s0.actor == s1.actor)
        return false;
    if (SceneStaticOrKinematic(*s0.actor) && SceneStaticOrKinematic(*s1.actor))
        return false;
    pairFlags = 0;
    const PxFilterFlags result = mFilterShader(KitAttributesOf(s0), s0.simulationFilter, KitAttributesOf(s1),
                                               s1.simulationFilter, pairFlags, nullptr, 0);
    return (result & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) == 0;
}

// --- The step ---------------------------------------------------------------------------------------

void KitScene::StepTask::release()
{
    // The completion task learns first; the scene's own flag is the last thing the step touches.
    if (PxLightCpuTask* completion = dynamic_cast<PxLightCpuTask*>(mScene.mCompletionTask))
        completion->removeReference();
    mScene.mStepDone.store(true, std::memory_order_release);
}

void KitScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    if (mSimulating)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxScene::simulate: the previous step has not been fetched");
        return;
    }
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::simulate: the elapsed time must be positive");
        return;
    }
    mSimulating = true;
    mStepDone.store(false, std::memory_order_relaxed);
    mStepTime = elapsedTime;
    mCompletionTask = completionTask;
    if (PxLightCpuTask* completion = dynamic_cast<PxLightCpuTask*>(completionTask))
        completion->addReference();
    if (PxCpuDispatcher* dispatcher = mTaskManager.getCpuDispatcher())
    {
        dispatcher->submitTask(mStepTask);
    }
    else
    {
        mStepTask.run();
        mStepTask.release();
    }
}

void KitScene::RunStep()
{
    const bool ccd = (mFlags & PxSceneFlag::eENABLE_CCD) != 0;
    PxU32 iterations = 1;
    for (size_t i = 0; HasDynamicActors() && i < mActors.size(); ++i)
    {
        KitActorCore* core = mActors[i];
        KitRigidDynamic* dynamic = core->AsDynamic();
        if (dynamic == nullptr)
            continue;
        dynamic->PrepareStep(mStepTime, mGravity, ccd);
        if (core->IsDynamicAwake() && dynamic->GetPositionIterations() > iterations)
            iterations = dynamic->GetPositionIterations();
    }
    // Bullet solves all bodies with one iteration count: the largest asked for.
    mWorld->getSolverInfo().m_numIterations = static_cast<int>(iterations);
    mStepTouches.clear();
    mStepPoints.clear();
    KitJointsBeforeStep(*this, *mWorld, mStepTime);
    mWorld->stepSimulation(mStepTime, 0, mStepTime);
    KitJointsAfterStep(*this, mBrokenJoints);
    for (size_t i = 0; HasDynamicActors() && i < mActors.size(); ++i)
    {
        KitActorCore* core = mActors[i];
        KitRigidDynamic* dynamic = core->AsDynamic();
        if (dynamic == nullptr)
            continue;
        dynamic->FinishStep();
        core->movedInStep = core->object->isActive();
    }
}

void KitScene::BeginCollectingTouches()
{
    // A static actor's flag is never set: only dynamic ones need the walk.
    for (size_t i = 0; HasDynamicActors() && i < mActors.size(); ++i)
        mActors[i]->awakeInStep = mActors[i]->IsDynamicAwake();
    mCollectingTouches = true;
    t_CollectingScene = this;
}

void KitScene::EndCollectingTouches()
{
    mCollectingTouches = false;
    t_CollectingScene = nullptr;
}

KitShapeStep KitShapeStepOf(const KitShape& shape)
{
    KitShapeStep step = {};
    step.owner = &shape.actor->owner;
    step.material = shape.material;
    step.contactOffset = shape.contactOffset;
    step.serial = shape.serial;
    step.flags = shape.flags;
    return step;
}

void KitScene::ShapeStepChanged(const KitShape& shape)
{
    const size_t index = shape.serial;
    if (index >= mShapeSteps.size())
    {
        mShapeSteps.resize(index + 1);
        mSceneShapes.resize(index + 1);
    }
    mShapeSteps[index] = KitShapeStepOf(shape);
    mSceneShapes[index] = const_cast<KitShape*>(&shape);
}

KitTouchSides KitScene::TouchSides(const KitTouch& touch) const
{
    KitTouchSides sides;
    for (int side = 0; side < 2; ++side)
    {
        const PxU32 serial = KitTouchSerial(touch, side);
        sides.shapes[side] = mSceneShapes[serial];
        sides.actors[side] = mShapeSteps[serial].owner;
    }
    return sides;
}

bool KitScene::FilterPairCached(btBroadphasePair& pair, const KitShape& s0, const KitShape& s1, PxPairFlags& pairFlags) const
{
    // The pair's word: generation << 17 | allowed << 16 | pair flags; new pairs hold 0.
    const uintptr_t cached = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
    if ((cached >> 17) == mFilterGeneration)
    {
        pairFlags = static_cast<PxPairFlags>(cached & 0xFFFFu);
        return (cached & (uintptr_t(1) << 16)) != 0;
    }
    pairFlags = 0;
    const bool allowed = FilterPair(s0, s1, pairFlags);
    pair.m_internalInfo1 = reinterpret_cast<void*>((mFilterGeneration << 17) | (allowed ? uintptr_t(1) << 16 : 0) | pairFlags);
    return allowed;
}

void KitScene::FilterInputsChanged()
{
    ++mFilterGeneration;
}

void KitScene::refilterPairs()
{
    FilterInputsChanged();
}

void KitScene::CollectPairTouches(btBroadphasePair& pair, const KitPairFilter& filter)
{
    if (pair.m_algorithm == nullptr)
        return;
    mPairManifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(mPairManifolds);
    for (int i = 0; i < mPairManifolds.size(); ++i)
        CollectManifold(*mPairManifolds[i], filter);
}

void KitScene::CollectManifold(btPersistentManifold& manifold, const KitPairFilter& filter)
{
    if (manifold.getNumContacts() == 0)
        return;
    // The near callback hands on only pairs of two kit objects, one of them
    // awake (pairs without an awake side keep last step's state).
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    KitShape* s0;
    KitShape* s1;
    const KitShapeStep* step0;
    const KitShapeStep* step1;
    KitShape* named0 = filter.shape0;
    KitShape* named1 = filter.shape1;
    // Two objects without a compound collide with the one shape each the
    // near callback named, whose scene entries their Bullet shapes lead to:
    // neither the kit shapes nor the actors are read.
    const bool inOrder = named0 != nullptr && body0 == filter.object0 && body1 == filter.object1;
    if (inOrder || (named0 != nullptr && body0 == filter.object1 && body1 == filter.object0))
    {
        s0 = inOrder ? named0 : named1;
        s1 = inOrder ? named1 : named0;
        step0 = ShapeStepAt(body0->getCollisionShape()->getUserIndex());
        step1 = ShapeStepAt(body1->getCollisionShape()->getUserIndex());
    }
    else
    {
        KitActorCore* a0 = SceneCoreOf(body0);
        KitActorCore* a1 = SceneCoreOf(body1);
        if (a0 == nullptr || a1 == nullptr)
            return;
        const btManifoldPoint& first = manifold.getContactPoint(0);
        s0 = KitShapeAt(*a0, first.m_index0);
        s1 = KitShapeAt(*a1, first.m_index1);
        step0 = step1 = nullptr;
    }
    PxPairFlags flags = 0;
    // The near callback's answer holds for the same two shapes in the same order.
    const bool known = s0 != nullptr && s0 == filter.shape0 && s1 == filter.shape1;
    if (s0 == nullptr || s1 == nullptr || !(known ? filter.allowed : FilterPair(*s0, *s1, flags)))
    {
        manifold.clearManifold();
        return;
    }
    if (known)
        flags = filter.flags;
    // A compound's children have their entries read from the shapes themselves.
    KitShapeStep own0, own1;
    if (step0 == nullptr)
        step0 = &(own0 = KitShapeStepOf(*s0));
    if (step1 == nullptr)
        step1 = &(own1 = KitShapeStepOf(*s1));
    const bool trigger = ((step0->flags | step1->flags) & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    const PxReal touchDistance = step0->contactOffset + step1->contactOffset;
    const PxU8 triggerSide = (step0->flags & PxShapeFlag::eTRIGGER_SHAPE) ? 0 : 1;
    KitTouch touch = {KitTouchKey(step0->serial, step1->serial), static_cast<PxU32>(mStepPoints.size()), flags, 0, trigger, triggerSide};
    // Only pairs whose reports carry points keep them; the others count them.
    const bool keepPoints = !trigger && (flags & PxPairFlag::eNOTIFY_CONTACT_POINTS);
    const int count = manifold.getNumContacts();
    if (!keepPoints)
    {
        // Counted over every slot without a branch: how many points a
        // manifold holds and how far apart they are follow no pattern, and
        // the loop's exit and test mispredicted about twice a manifold.
        // Slots past the count read the last point and are masked out.
        PxU32 counted = 0;
        for (int p = 0; p < MANIFOLD_CACHE_SIZE; ++p)
        {
            const int slot = p < count ? p : count - 1;
            const bool near = !(manifold.getContactPoint(slot).getDistance() > touchDistance);
            counted += static_cast<PxU32>(p < count) & static_cast<PxU32>(near);
        }
        touch.pointCount = static_cast<PxU8>(counted) & 0x3F;
    }
    for (int p = 0; keepPoints && p < count; ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (point.getDistance() > touchDistance)
            continue;
        ++touch.pointCount;
        PxContactPairPoint out;
        out.position = ToPx(point.getPositionWorldOnB());
        out.separation = point.getDistance();
        out.normal = ToPx(point.m_normalWorldOnB);
        out.internalFaceIndex0 = out.internalFaceIndex1 = 0xFFFFFFFFu;
        out.impulse = out.normal * point.getAppliedImpulse();
        mStepPoints.push_back(out);
    }
    if (touch.pointCount != 0)
        mStepTouches.push_back(touch);
    // Triggers report but never push.
    if (trigger)
        manifold.clearManifold();
}

bool KitScene::checkResults(bool block)
{
    if (!mSimulating)
        return false;
    while (block && !mStepDone.load(std::memory_order_acquire))
        std::this_thread::yield();
    return mStepDone.load(std::memory_order_acquire);
}

bool KitScene::fetchResults(bool block, PxU32* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    if (!checkResults(block))
        return false;
    // No list of the moved poses: at 5,000 bodies it would add a line for
    // every 1.6 bodies to each step's working set, while each body's own
    // lines read here are still in cache from the step.
    for (size_t i = 0; HasDynamicActors() && i < mActors.size(); ++i)
    {
        KitActorCore* core = mActors[i];
        if (!core->movedInStep)
            continue;
        core->pose = core->BodyToActor(core->object->getWorldTransform());
        core->movedInStep = false;
    }
    mSimulating = false;
    ReportEvents();
    return true;
}

// --- Reports ----------------------------------------------------------------------------------------

void KitScene::ShapeLeaving(KitShape& shape, bool wakeOnLostTouch)
{
    // Compacted in place, keeping the key order: removing many actors in a
    // row copies no list.
    size_t kept = 0;
    for (size_t i = 0; i < mPreviousTouches.size(); ++i)
    {
        const KitTouch touch = mPreviousTouches[i];
        if (!KitTouchInvolves(touch, shape))
        {
            mPreviousTouches[kept++] = touch;
            continue;
        }
        const KitTouchSides sides = TouchSides(touch);
        mRemovedTouches.push_back(KitLostTouch{touch, sides, 0});
        if (wakeOnLostTouch)
        {
            const PxRigidActor* other = sides.shapes[0] == &shape ? sides.actors[1] : sides.actors[0];
            if (other->getType() == PxActorType::eRIGID_DYNAMIC)
                const_cast<PxRigidDynamic*>(static_cast<const PxRigidDynamic*>(other))->wakeUp();
        }
    }
    mPreviousTouches.resize(kept);
    // A finished step whose results are still to be fetched saw the shape:
    // its touches there leave with it, or they would be reported found or
    // kept after their loss, by a shape no longer in the scene.
    if (mSimulating && mStepDone.load(std::memory_order_acquire))
        mStepTouches.erase(std::remove_if(mStepTouches.begin(), mStepTouches.end(),
                                          [&shape](const KitTouch& t) { return KitTouchInvolves(t, shape); }),
                           mStepTouches.end());
    // A queued removal names which of its shapes are gone.
    for (KitLostTouch& removed : mRemovedTouches)
    {
        if (removed.sides.shapes[0] == &shape)
            removed.removedFlags |= PxContactPairFlag::eREMOVED_SHAPE_0;
        if (removed.sides.shapes[1] == &shape)
            removed.removedFlags |= PxContactPairFlag::eREMOVED_SHAPE_1;
    }
}

void KitScene::RefilterTouches(KitShape& shape)
{
    size_t kept = 0;
    for (size_t i = 0; i < mPreviousTouches.size(); ++i)
    {
        KitTouch touch = mPreviousTouches[i];
        if (KitTouchInvolves(touch, shape))
        {
            const KitTouchSides sides = TouchSides(touch);
            const KitShape& s0 = *static_cast<KitShape*>(sides.shapes[0]);
            const KitShape& s1 = *static_cast<KitShape*>(sides.shapes[1]);
            PxPairFlags flags = 0;
            const bool trigger = ((s0.flags | s1.flags) & PxShapeFlag::eTRIGGER_SHAPE) != 0;
            if (!FilterPair(s0, s1, flags) || trigger != static_cast<bool>(touch.trigger))
            {
                mRemovedTouches.push_back(KitLostTouch{touch, sides, 0});
                // A sleeping body resting on what it no longer meets would hang in the air.
                for (PxRigidActor* actor : sides.actors)
                {
                    if (actor->getType() == PxActorType::eRIGID_DYNAMIC)
                        static_cast<PxRigidDynamic*>(actor)->wakeUp();
                }
                continue;
            }
            touch.pairFlags = flags;
        }
        mPreviousTouches[kept++] = touch;
    }
    mPreviousTouches.resize(kept);
}

namespace
{
int KitBitWidth(uint64_t value)
{
    return value == 0 ? 0 : 64 - __builtin_clzll(value);
}
}

void KitOrderTouches(const std::vector<KitTouch>& touches, std::vector<PxU32>& order, std::vector<uint64_t>& items,
                     std::vector<uint64_t>& itemsScratch)
{
    // Keys follow the touches in the order the pairs were met, which is no
    // order at all: a comparison sort mispredicts about every other compare.
    // A radix sort over the serials' used bits makes a few even passes
    // instead, and is stable. Only indexes move: the touches are read once
    // more, in order, by the merge with the last step's.
    const size_t count = touches.size();
    const int kIndexBits = 24;
    uint32_t highest0 = 0, highest1 = 0;
    for (const KitTouch& t : touches)
    {
        highest0 |= static_cast<uint32_t>(t.key >> 32);
        highest1 |= static_cast<uint32_t>(t.key);
    }
    const int bits1 = KitBitWidth(highest1);
    const int keyBits = KitBitWidth(highest0) + bits1;
    order.resize(count);
    const auto indexLess = [&touches](PxU32 a, PxU32 b) { return KitTouchLess(touches[a], touches[b]); };
    if (count < 64)
    {
        // A few touches: insertion, stable and without working space.
        for (size_t i = 0; i < count; ++i)
        {
            size_t j = i;
            for (; j > 0 && indexLess(static_cast<PxU32>(i), order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = static_cast<PxU32>(i);
        }
        return;
    }
    if (count >= (size_t(1) << kIndexBits) || keyBits + kIndexBits > 64)
    {
        for (size_t i = 0; i < count; ++i)
            order[i] = static_cast<PxU32>(i);
        std::stable_sort(order.begin(), order.end(), indexLess);
        return;
    }
    // Each item: the compact key (serial0, serial1) above the touch's index.
    items.resize(count);
    itemsScratch.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t compact = ((touches[i].key >> 32) << bits1) | (touches[i].key & 0xFFFFFFFFu);
        items[i] = (compact << kIndexBits) | i;
    }
    const int kDigitBits = 11;
    const size_t kBuckets = size_t(1) << kDigitBits;
    uint32_t counts[kBuckets];
    for (int shift = kIndexBits; shift < kIndexBits + keyBits; shift += kDigitBits)
    {
        std::fill(counts, counts + kBuckets, 0u);
        for (uint64_t item : items)
            ++counts[(item >> shift) & (kBuckets - 1)];
        uint32_t start = 0;
        for (uint32_t& c : counts)
        {
            const uint32_t n = c;
            c = start;
            start += n;
        }
        for (uint64_t item : items)
            itemsScratch[counts[(item >> shift) & (kBuckets - 1)]++] = item;
        items.swap(itemsScratch);
    }
    const uint64_t indexMask = (uint64_t(1) << kIndexBits) - 1;
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<PxU32>(items[i] & indexMask);
}

// A body that becomes a compound, or one shape in its own frame again,
// meets its pairs through the other kind of pair, whose manifolds name the
// two bodies in the other order: the touches of its shapes that stayed come
// back under the swapped key. They were kept, not lost and found again. Each
// is reported as kept, in the sides the step saw; the lost one says nothing.
void KitScene::KeepSwappedTouches()
{
    bool dropped = false;
    const PxPairFlags kDropped = 0;
    for (const KitChangedTouch& f : mFoundTouches)
    {
        const uint64_t swapped = (f.key << 32) | (f.key >> 32);
        const auto l = std::lower_bound(mLostTouches.begin(), mLostTouches.end(), swapped,
                                        [](const KitChangedTouch& t, uint64_t key) { return t.key < key; });
        if (l == mLostTouches.end() || l->key != swapped || l->trigger != f.trigger)
            continue;
        dropped = true;
        if (l->event != kKitNoEvent)
        {
            if (l->trigger)
                mTriggerPairs[l->event].status = PxPairFlag::Enum(0);
            else
                mContactEvents[l->event].events = kDropped;
        }
        const bool persists = !f.trigger && (f.pairFlags & PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
        if (f.event == kKitNoEvent)
        {
            if (persists)
            {
                const KitTouch& t = mCurrentTouches[f.current];
                mContactEvents.push_back(KitContactEvent{t, TouchSides(t), PxPairFlag::eNOTIFY_TOUCH_PERSISTS, 0});
            }
        }
        else if (f.trigger)
            mTriggerPairs[f.event].status = PxPairFlag::Enum(0);
        else
            mContactEvents[f.event].events = persists ? PxPairFlags(PxPairFlag::eNOTIFY_TOUCH_PERSISTS) : kDropped;
    }
    if (!dropped)
        return;
    mTriggerPairs.erase(std::remove_if(mTriggerPairs.begin(), mTriggerPairs.end(),
                                       [](const PxTriggerPair& t) { return t.status == PxPairFlag::Enum(0); }),
                        mTriggerPairs.end());
    mContactEvents.erase(std::remove_if(mContactEvents.begin(), mContactEvents.end(),
                                        [&](const KitContactEvent& e) { return e.events == kDropped; }),
                         mContactEvents.end());
}

void KitScene::ReportEvents()
{
    if (!mBrokenJoints.empty())
    {
        std::vector<PxConstraintInfo> broken;
        broken.swap(mBrokenJoints);
        if (mCallback != nullptr)
            mCallback->onConstraintBreak(broken.data(), static_cast<PxU32>(broken.size()));
    }

    KitOrderTouches(mStepTouches, mStepOrder, mSortItems, mSortItemsScratch);
    // One entry per pair: a pair met in several manifolds keeps its first.
    std::vector<PxU32>& order = mStepOrder;
    order.erase(std::unique(order.begin(), order.end(),
                            [this](PxU32 a, PxU32 b) { return KitTouchSameKey(mStepTouches[a], mStepTouches[b]); }),
                order.end());
    const auto stepTouch = [this, &order](size_t i) -> const KitTouch& { return mStepTouches[order[i]]; };

    // Kept between steps: a steady scene allocates nothing here.
    std::vector<KitTouch>& current = mCurrentTouches;
    std::vector<PxTriggerPair>& triggers = mTriggerPairs;
    std::vector<KitContactEvent>& contacts = mContactEvents;
    std::vector<KitChangedTouch>& found = mFoundTouches;
    std::vector<KitChangedTouch>& lost = mLostTouches;
    current.clear();
    triggers.clear();
    contacts.clear();
    found.clear();
    lost.clear();
    auto addTrigger = [&triggers](const KitTouch& t, const KitTouchSides& sides, PxPairFlag::Enum status, PxU16 removedFlags) {
        const int triggerSide = t.triggerSide;
        PxTriggerPair pair;
        pair.triggerShape = sides.shapes[triggerSide];
        pair.triggerActor = sides.actors[triggerSide];
        pair.otherShape = sides.shapes[1 - triggerSide];
        pair.otherActor = sides.actors[1 - triggerSide];
        const bool firstIsTrigger = triggerSide == 0;
        pair.status = status;
        pair.flags = 0;
        if (removedFlags & (firstIsTrigger ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1))
            pair.flags |= PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER;
        if (removedFlags & (firstIsTrigger ? PxContactPairFlag::eREMOVED_SHAPE_1 : PxContactPairFlag::eREMOVED_SHAPE_0))
            pair.flags |= PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
        triggers.push_back(pair);
    };
    // The sides are looked up only for a touch that reports. The answer is
    // the event's place in its list.
    auto touchEvent = [&](const KitTouch& t, PxPairFlag::Enum event) -> PxU32 {
        if (!(t.pairFlags & event))
            return kKitNoEvent;
        if (t.trigger)
        {
            if (event == PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
                return kKitNoEvent;
            addTrigger(t, TouchSides(t), event, 0);
            return static_cast<PxU32>(triggers.size() - 1);
        }
        contacts.push_back(KitContactEvent{t, TouchSides(t), static_cast<PxPairFlags>(event), 0});
        return static_cast<PxU32>(contacts.size() - 1);
    };

    // Shapes that left since the last report lose their touches first.
    for (const KitLostTouch& lost : mRemovedTouches)
    {
        const KitTouch& t = lost.touch;
        if (t.trigger)
            addTrigger(t, lost.sides, PxPairFlag::eNOTIFY_TOUCH_LOST, lost.removedFlags);
        else if (t.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST)
            contacts.push_back(KitContactEvent{t, lost.sides, PxPairFlag::eNOTIFY_TOUCH_LOST, lost.removedFlags});
    }
    mRemovedTouches.clear();

    size_t s = 0, p = 0;
    while (s < order.size() || p < mPreviousTouches.size())
    {
        const bool takeStep = p == mPreviousTouches.size() ||
                              (s < order.size() && !KitTouchLess(mPreviousTouches[p], stepTouch(s)));
        const bool takePrevious = s == order.size() ||
                                  (p < mPreviousTouches.size() && !KitTouchLess(stepTouch(s), mPreviousTouches[p]));
        if (takeStep && takePrevious)
        {
            current.push_back(stepTouch(s));
            touchEvent(stepTouch(s), PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
            ++s;
            ++p;
        }
        else if (takeStep)
        {
            const KitTouch& t = stepTouch(s);
            current.push_back(t);
            found.push_back(KitChangedTouch{t.key, touchEvent(t, PxPairFlag::eNOTIFY_TOUCH_FOUND),
                                            static_cast<PxU32>(current.size() - 1), t.pairFlags, t.trigger != 0});
            ++s;
        }
        else
        {
            const KitTouch& old = mPreviousTouches[p];
            const bool unseen = !CoreOf(*mShapeSteps[KitTouchSerial(old, 0)].owner).awakeInStep &&
                                !CoreOf(*mShapeSteps[KitTouchSerial(old, 1)].owner).awakeInStep;
            if (unseen)
            {
                // Neither side was awake: the narrow phase did not look, the touch stays.
                KitTouch kept = old;
                kept.pointCount = 0;
                current.push_back(kept);
            }
            else
            {
                lost.push_back(KitChangedTouch{old.key, touchEvent(old, PxPairFlag::eNOTIFY_TOUCH_LOST), 0, old.pairFlags,
                                               old.trigger != 0});
            }
            ++p;
        }
    }
    if (!found.empty() && !lost.empty())
        KeepSwappedTouches();
    mPreviousTouches.swap(current);

    if (mCallback == nullptr)
        return;
    if (!triggers.empty())
        mCallback->onTrigger(triggers.data(), static_cast<PxU32>(triggers.size()));
    for (const KitContactEvent& e : contacts)
    {
        PxContactPairHeader header;
        header.actors[0] = e.sides.actors[0];
        header.actors[1] = e.sides.actors[1];
        if (e.removed & PxContactPairFlag::eREMOVED_SHAPE_0)
            header.flags |= PxContactPairHeaderFlag::eREMOVED_ACTOR_0;
        if (e.removed & PxContactPairFlag::eREMOVED_SHAPE_1)
            header.flags |= PxContactPairHeaderFlag::eREMOVED_ACTOR_1;
        // Read from the actors only while both are still in the scene.
        for (int side = 0; side < 2 && e.removed == 0; ++side)
        {
            if (const KitRigidDynamic* dynamic = CoreOf(*e.sides.actors[side]).AsDynamic())
                header.preSolverVelocities[side] = dynamic->GetPreSolverLinearVelocity();
        }
        PxContactPair pair;
        pair.shapes[0] = e.sides.shapes[0];
        pair.shapes[1] = e.sides.shapes[1];
        pair.events = e.events;
        pair.flags = e.removed;
        const bool withPoints = e.removed == 0 && e.events != PxPairFlag::eNOTIFY_TOUCH_LOST &&
                                (e.touch.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) && e.touch.pointCount != 0;
        pair.contactPoints = withPoints ? &mStepPoints[e.touch.firstPoint] : nullptr;
        pair.contactCount = withPoints ? e.touch.pointCount : 0;
        mCallback->onContact(header, &pair, 1);
    }
}

PxBounds3 KitScene::getSceneBounds() const
{
    if (mActors.empty())
        return PxBounds3::empty();
    btVector3 mn, mx;
    mBroadphase->getBroadphaseAabb(mn, mx);
    return PxBounds3(ToPx(mn), ToPx(mx));
}
}
