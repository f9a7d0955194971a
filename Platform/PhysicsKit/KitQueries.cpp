// Scene queries: candidates from Bullet's broadphase, then the filter and
// the exact test of KitGeometry.cpp for every query shape of each candidate.
#include <vector>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The filter every query applies before its callback: the query shape
// flag, static or dynamic, and the filter-data words when the query sets any.
PxQueryHitType::Enum QueryPreFilter(const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                    const KitShape& shape, PxHitFlags& hitFlags)
{
    // The cheap tests run first, so the user's callback is asked only about shapes that passed the
    // flags and the filter words.
    if (!(shape.flags & PxShapeFlag::eSCENE_QUERY_SHAPE))
        return PxQueryHitType::eNONE;
    const PxQueryFlags kind = shape.actor->type == PxActorType::eRIGID_DYNAMIC ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC;
    if (!(filterData.flags & kind))
        return PxQueryHitType::eNONE;
    const PxFilterData& q = filterData.data;
    if ((q.word0 | q.word1 | q.word2 | q.word3) != 0)
    {
        const PxFilterData& s = shape.queryFilter;
        // Words are compared pairwise, and one shared bit in any pair is enough. A query word0 of
        // 6 passes a shape word0 of 4, but the same bit in the shape's word1 does not count. A
        // query with four zero words skips this test.
        if (((q.word0 & s.word0) | (q.word1 & s.word1) | (q.word2 & s.word2) | (q.word3 & s.word3)) == 0)
            return PxQueryHitType::eNONE;
    }
    // The callback may rewrite hitFlags, which is why the visitor passes a fresh copy for each
    // shape.
    if ((filterData.flags & PxQueryFlag::ePREFILTER) && filterCall != nullptr)
        return filterCall->preFilter(q, &shape, &shape.actor->owner, hitFlags);
    return PxQueryHitType::eBLOCK;
}

// Overload resolution picks this one for raycast and sweep hits, which derive from PxLocationHit.
// Overlap hits have no distance and fall to the version below, so they tie at 0.
PxReal QueryHitDistance(const PxLocationHit& hit) { return hit.distance; }
PxReal QueryHitDistance(const PxQueryHit&) { return 0.0f; }

// Gathers the hits of one query: the closest block and the touches, then
// hands them to the caller's callback the way PxHitCallback describes.
template<class HitType>
class QueryGather
{
public:
    QueryGather(PxHitCallback<HitType>& callback, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
        : mCallback(callback), mFilterData(filterData), mFilterCall(filterCall), mStopped(false)
    {
        // Resetting here lets one callback object serve several queries in a row, as the body
        // sweeps in PxRigidBodyExt do: a block left by the previous shape is not mistaken for a
        // new one.
        mCallback.hasBlock = false;
        mCallback.nbTouches = 0;
    }

    bool Stopped() const { return mStopped; }
    // The distance beyond which new hits no longer matter.
    PxReal Limit(PxReal maxDist) const
    {
        // With a block at 7 and maxDist 20, the next exact test searches only up to 7, so the
        // search shrinks as closer blocks turn up.
        return mCallback.hasBlock && QueryHitDistance(mCallback.block) < maxDist ? QueryHitDistance(mCallback.block) : maxDist;
    }

    // `type` from the pre-filter; the post-filter runs here.
    void Add(HitType& hit, PxQueryHitType::Enum type)
    {
        // The post-filter's answer replaces the pre-filter's type entirely, so it can turn a touch
        // into a block or drop the hit.
        if ((mFilterData.flags & PxQueryFlag::ePOSTFILTER) && mFilterCall != nullptr)
            type = mFilterCall->postFilter(mFilterData.data, hit);
        if (type == PxQueryHitType::eNONE)
            return;
        // Any surviving hit is stored as the block, even one typed as a touch, and ends the
        // search. It need not be the closest.
        if (mFilterData.flags & PxQueryFlag::eANY_HIT)
        {
            mCallback.block = hit;
            mCallback.hasBlock = true;
            mStopped = true;
            return;
        }
        // Touches wait in mTouches because the final block distance is not known until the walk
        // ends. With eNO_BLOCK a blocking hit is kept as a touch, so hasBlock stays false.
        if (type == PxQueryHitType::eTOUCH || (mFilterData.flags & PxQueryFlag::eNO_BLOCK))
        {
            mTouches.push_back(hit);
            return;
        }
        // The strict comparison keeps the first of two equally distant blocks.
        if (!mCallback.hasBlock || QueryHitDistance(hit) < QueryHitDistance(mCallback.block))
        {
            mCallback.block = hit;
            mCallback.hasBlock = true;
        }
    }

    // Touches beyond the block are dropped; the rest go through the buffer in found order.
    bool Finish()
    {
        for (const HitType& touch : mTouches)
        {
            // A touch at exactly the block's distance is kept. That matters for overlaps, where
            // both distances are 0.
            if (mCallback.hasBlock && QueryHitDistance(touch) > QueryHitDistance(mCallback.block))
                continue;
            if (mCallback.touches == nullptr || mCallback.maxNbTouches == 0)
                break;
            // The buffer is flushed only when another touch needs room. With room for 2 and 5
            // touches, processTouches gets two batches of 2, and the last one stays in the buffer
            // for finalizeQuery. A false return ends the delivery.
            if (mCallback.nbTouches == mCallback.maxNbTouches)
            {
                if (!mCallback.processTouches(mCallback.touches, mCallback.nbTouches))
                    break;
                mCallback.nbTouches = 0;
            }
            mCallback.touches[mCallback.nbTouches++] = touch;
        }
        // Reached on every path of the three queries, including rejected input, so the callback is
        // finalized exactly once per query.
        mCallback.finalizeQuery();
        return mCallback.hasAnyHits();
    }

    const PxQueryFilterData& FilterData() const { return mFilterData; }
    PxQueryFilterCallback* FilterCall() const { return mFilterCall; }

private:
    PxHitCallback<HitType>& mCallback;
    const PxQueryFilterData& mFilterData;
    PxQueryFilterCallback* mFilterCall;
    std::vector<HitType> mTouches;
    bool mStopped;
};

// Bullet's broadphase walk: along a ray (optionally swept by a box) once
// SetRay has run, or through a box (a ray callback is also a box callback).
template<class Visitor>
class QueryWalk : public btBroadphaseRayCallback
{
public:
    // Gives the ray fields defined values from the start; overlap never calls SetRay itself.
    explicit QueryWalk(Visitor& visitor) : mVisitor(visitor) { SetRay(PxVec3(1.0f, 0.0f, 0.0f), 0.0f); }
    void SetRay(const PxVec3& unitDir, PxReal length)
    {
        for (int i = 0; i < 3; ++i)
        {
            // A zero component gets a huge finite inverse instead of a division by zero. Bullet
            // uses the inverse and the sign, 1 for negative, to pick the near and far side of each
            // box.
            m_rayDirectionInverse[i] = unitDir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / unitDir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        // m_clientObject is a void pointer, so both casts hold only while each proxy belongs to a
        // btCollisionObject whose user pointer is a KitActorCore or null. Null ones are skipped.
        KitActorCore* core = static_cast<KitActorCore*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (core != nullptr)
            mVisitor.Visit(*core);
        return true;
    }

private:
    Visitor& mVisitor;
};

// Runs the pre-filter and `test` (shape, hit flags, distance limit, hit) on
// every shape of each candidate actor.
template<class HitType, class Test>
struct QueryShapeVisitor
{
    QueryGather<HitType>& gather;
    PxReal maxDist;
    PxHitFlags hitFlags;
    Test test;

    void Visit(KitActorCore& core)
    {
        for (KitShape* shape : core.shapes)
        {
            // The walk itself is not cut short, as process returns true each time. After an
            // eANY_HIT result this check makes the remaining candidates cost almost nothing.
            if (gather.Stopped())
                return;
            PxHitFlags flags = hitFlags;
            const PxQueryHitType::Enum type = QueryPreFilter(gather.FilterData(), gather.FilterCall(), *shape, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
            HitType hit;
            if (!test(*shape, flags, gather.Limit(maxDist), hit))
                continue;
            // Set before Add, because the post-filter and the stored copy both need the actor and
            // shape.
            hit.actor = &core.owner;
            hit.shape = shape;
            gather.Add(hit, type);
        }
    }
};

template<class HitType, class Test>
QueryShapeVisitor<HitType, Test> MakeQueryVisitor(QueryGather<HitType>& gather, PxReal maxDist, PxHitFlags hitFlags, Test test)
{
    return QueryShapeVisitor<HitType, Test>{gather, maxDist, hitFlags, test};
}

// The scene's box with room to spare: the broadphase takes a ray that ends
// exactly on a box for a miss.
PxBounds3 QueryReach(const PxBounds3& scene, const PxVec3& extra)
{
    // An empty box has inverted limits, from which no usable centre or extents can be taken.
    if (scene.isEmpty())
        return scene;
    const PxVec3 extents = scene.getExtents() + extra;
    // The margin grows with the scene, since float spacing does too. Largest extent 10 gives 0.001
    // + 0.0001 = 0.0011 on each side.
    return PxBounds3::centerExtents(scene.getCenter(), extents + PxVec3(1e-3f + 1e-5f * extents.maxElement()));
}

// The types that can be swept or overlapped as the query's own shape. Other types, such as
// triangle meshes, can still be the shapes tested against.
bool QueryConvexGeometry(const PxGeometryHolder& geometry)
{
    const PxGeometryType::Enum type = geometry.getType();
    return type == PxGeometryType::eBOX || type == PxGeometryType::eSPHERE || type == PxGeometryType::eCAPSULE ||
           type == PxGeometryType::eCONVEXMESH;
}
}

bool KitScene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                       PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    QueryGather<PxRaycastHit> gather(hitCall, filterData, filterCall);
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    // Infinity passes and is cut down below.
    if (!origin.isFinite() || !unitDir.isFinite() || !(distance >= 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::raycast: the origin, direction or distance is invalid");
        return gather.Finish();
    }
    // An infinite ray ends where the scene's box ends: Bullet never sees its length.
    PxReal tEnter, tExit;
    // A negative tExit means that the whole box lies behind the origin.
    if (!ClipRayToBounds(origin, unitDir, QueryReach(getSceneBounds(), PxVec3(0.0f)), tEnter, tExit) || tExit < 0.0f)
        return gather.Finish();
    // Only the broadphase gets the clipped length; the exact tests still use the caller's
    // distance. With distance 1000 and tExit 40, Bullet walks 40 units.
    const PxReal length = tExit < distance ? tExit : distance;
    auto visitor = MakeQueryVisitor(gather, distance, hitFlags,
                                    [&](const KitShape& shape, PxHitFlags flags, PxReal limit, PxRaycastHit& hit) {
                                        return RaycastGeometry(shape.geometry, shape.GetWorldPose(), origin, unitDir, limit, flags, hit);
                                    });
    QueryWalk<decltype(visitor)> walk(visitor);
    walk.SetRay(unitDir, length);
    SettleStaticTreeForQueries();
    mBroadphase->rayTest(ToBt(origin), ToBt(origin + unitDir * length), walk);
    return gather.Finish();
}

bool KitScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                     PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                     PxQueryFilterCallback* filterCall) const
{
    QueryGather<PxSweepHit> gather(hitCall, filterData, filterCall);
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry) || !QueryConvexGeometry(holder) || !pose.isFinite() || !unitDir.isFinite() ||
        !(distance >= 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::sweep: the geometry, pose, direction or distance is invalid");
        return gather.Finish();
    }
    const PxBounds3 shapeBounds = GeometryWorldBounds(holder, pose, 1.0f);
    // The clipped line is the path of pose.p, yet the shape's surface can meet the scene while
    // that point is still outside, hence the extra half extents.
    const PxBounds3 reach = QueryReach(getSceneBounds(), shapeBounds.getExtents());
    PxReal tEnter, tExit;
    if (!ClipRayToBounds(pose.p, unitDir, reach, tEnter, tExit) || tExit < 0.0f)
        return gather.Finish();
    const PxReal length = tExit < distance ? tExit : distance;
    auto visitor = MakeQueryVisitor(gather, distance, hitFlags,
                                    [&](const KitShape& shape, PxHitFlags, PxReal limit, PxSweepHit& hit) {
                                        return SweepGeometry(holder, pose, unitDir, limit, shape.geometry, shape.GetWorldPose(), hit);
                                    });
    QueryWalk<decltype(visitor)> walk(visitor);
    walk.SetRay(unitDir, length);
    SettleStaticTreeForQueries();
    // Bullet adds the two box corners to points on the ray, so they are passed relative to pose.p,
    // not in world space.
    mBroadphase->rayTest(ToBt(pose.p), ToBt(pose.p + unitDir * length), walk, ToBt(shapeBounds.minimum - pose.p),
                         ToBt(shapeBounds.maximum - pose.p));
    return gather.Finish();
}

bool KitScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                       const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    QueryGather<PxOverlapHit> gather(hitCall, filterData, filterCall);
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry) || !QueryConvexGeometry(holder) || !pose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::overlap: the geometry or pose is invalid");
        return gather.Finish();
    }
    const PxBounds3 bounds = GeometryWorldBounds(holder, pose, 1.0f);
    // An overlap has no range, so the largest float stands in as the limit and the test ignores
    // it.
    auto visitor = MakeQueryVisitor(gather, PX_MAX_F32, 0, [&](const KitShape& shape, PxHitFlags, PxReal, PxOverlapHit&) {
        return OverlapGeometry(holder, pose, shape.geometry, shape.GetWorldPose());
    });
    QueryWalk<decltype(visitor)> walk(visitor);
    SettleStaticTreeForQueries();
    mBroadphase->aabbTest(ToBt(bounds.minimum), ToBt(bounds.maximum), walk);
    return gather.Finish();
}
}
