// The foundation, the kit's allocation and error reporting, and the small
// value types with code: geometry holder, tasks, scene description, pairs.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// Holds the two callbacks by reference, so both must outlive it. Allocation and error reporting
// reach them through s_KitFoundation, and the error level is a bit mask that KitReportError tests.
class KitFoundation : public PxFoundation
{
public:
    KitFoundation(PxAllocatorCallback& allocator, PxErrorCallback& error)
        : mAllocator(allocator), mError(error), mErrorLevel(PxErrorCode::eMASK_ALL) {}

    void release() override;
    PxErrorCallback& getErrorCallback() override { return mError; }
    PxAllocatorCallback& getAllocatorCallback() override { return mAllocator; }
    void setErrorLevel(PxErrorCode::Enum mask) override { mErrorLevel = mask; }
    PxErrorCode::Enum getErrorLevel() const override { return mErrorLevel; }

private:
    PxAllocatorCallback& mAllocator;
    PxErrorCallback& mError;
    PxErrorCode::Enum mErrorLevel;
};

// The one foundation at a time; null before creation and after release.
KitFoundation* s_KitFoundation = nullptr;

void KitFoundation::release()
{
    // Cleared before the delete so that PxGetFoundationPtr never hands out the dead object.
    if (s_KitFoundation == this)
        s_KitFoundation = nullptr;
    // Made with plain new: the allocator may not outlive this object.
    delete this;
}
}

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& error)
{
    if (version != PX_PHYSICS_VERSION)
    {
        // Goes straight to the caller's callback, since KitReportError stays silent while no
        // foundation exists.
        error.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreateFoundation: the version is not the kit's", __FILE__,
                          __LINE__);
        return nullptr;
    }
    if (s_KitFoundation != nullptr)
    {
        // The new caller's callback gets the report; the existing foundation and its callbacks
        // stay as they are.
        error.reportError(PxErrorCode::eINVALID_OPERATION, "PxCreateFoundation: a foundation exists already", __FILE__,
                          __LINE__);
        return nullptr;
    }
    s_KitFoundation = new KitFoundation(allocator, error);
    return s_KitFoundation;
}

PxFoundation* PxGetFoundationPtr()
{
    return s_KitFoundation;
}

// Uses the foundation's allocator if there is one, otherwise the C heap with 16-byte alignment.
// The heap path returns null on failure.
void* KitAllocate(size_t size, const char* typeName)
{
    if (s_KitFoundation != nullptr)
        return s_KitFoundation->getAllocatorCallback().allocate(size, typeName, __FILE__, __LINE__);
    void* block = nullptr;
    return posix_memalign(&block, 16, size) == 0 ? block : nullptr;
}

void KitFree(void* block)
{
    if (block == nullptr)
        return;
    // The choice is made afresh here, not remembered per block, so a block has to be freed under
    // the same foundation state in which it was allocated.
    if (s_KitFoundation != nullptr)
        s_KitFoundation->getAllocatorCallback().deallocate(block);
    else
        free(block);
}

void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    // A code passes if it shares a bit with the level: with a level of 10, code 8 is reported and
    // code 4 is dropped.
    if (s_KitFoundation == nullptr || (static_cast<int>(s_KitFoundation->getErrorLevel()) & static_cast<int>(code)) == 0)
        return;
    char message[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 511 characters plus the terminator.
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    s_KitFoundation->getErrorCallback().reportError(code, message, file, line);
}

// --- Geometry holder ---------------------------------------------------------------------------

const PxGeometry& PxGeometryHolder::any() const
{
    switch (mType)
    {
        case PxGeometryType::eSPHERE: return mStorage.sphere;
        case PxGeometryType::eCAPSULE: return mStorage.capsule;
        case PxGeometryType::eCONVEXMESH: return mStorage.convex;
        case PxGeometryType::eTRIANGLEMESH: return mStorage.mesh;
        case PxGeometryType::eHEIGHTFIELD: return mStorage.heightField;
        // Serves boxes and any type without a case of its own.
        default: return mStorage.box;
    }
}

bool PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    // The type picks the cast, so getType must match the object's real class.
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX: mStorage.box = static_cast<const PxBoxGeometry&>(geometry); break;
        case PxGeometryType::eSPHERE: mStorage.sphere = static_cast<const PxSphereGeometry&>(geometry); break;
        case PxGeometryType::eCAPSULE: mStorage.capsule = static_cast<const PxCapsuleGeometry&>(geometry); break;
        case PxGeometryType::eCONVEXMESH: mStorage.convex = static_cast<const PxConvexMeshGeometry&>(geometry); break;
        case PxGeometryType::eTRIANGLEMESH: mStorage.mesh = static_cast<const PxTriangleMeshGeometry&>(geometry); break;
        case PxGeometryType::eHEIGHTFIELD: mStorage.heightField = static_cast<const PxHeightFieldGeometry&>(geometry); break;
        // Leaves before mType is set, so the holder keeps its previous geometry.
        default: return false;
    }
    mType = geometry.getType();
    return true;
}

// --- Tasks ---------------------------------------------------------------------------------------

PxLightCpuTask::PxLightCpuTask() : mCont(nullptr), mRefCount(0) {}

// Gives the task one reference, held by whoever sets it up, and adds one to the continuation.
// Dropping the first reference starts the task.
void PxLightCpuTask::setContinuation(PxTaskManager& taskManager, PxBaseTask* continuation)
{
    mTm = &taskManager;
    mCont = continuation;
    if (PxLightCpuTask* light = dynamic_cast<PxLightCpuTask*>(continuation))
        light->addReference();
    // Overwrites the count, so a task must have its own continuation set before others name it as
    // theirs, or their references are lost.
    mRefCount.store(1, std::memory_order_release);
}

void PxLightCpuTask::addReference()
{
    mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void PxLightCpuTask::removeReference()
{
    // fetch_sub returns the old value, so 1 marks the last reference. A continuation with its own
    // reference and two predecessors starts at 3 and is launched by whichever drop comes last.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    PxCpuDispatcher* dispatcher = mTm != nullptr ? mTm->getCpuDispatcher() : nullptr;
    if (dispatcher != nullptr)
    {
        // Running and then releasing the task is now up to the dispatcher.
        dispatcher->submitTask(*this);
    }
    else
    {
        // Without a dispatcher the task runs on the calling thread, and release may run its
        // continuation before this call returns.
        run();
        release();
    }
}

PxI32 PxLightCpuTask::getReference() const
{
    return mRefCount.load(std::memory_order_acquire);
}

// Drops the reference taken in setContinuation, so it must be called once, after run.
void PxLightCpuTask::release()
{
    if (PxLightCpuTask* light = dynamic_cast<PxLightCpuTask*>(mCont))
        light->removeReference();
}

// --- Scene description and pairs ---------------------------------------------------------------------

PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
    : gravity(0.0f), simulationEventCallback(nullptr), filterShader(nullptr), cpuDispatcher(nullptr), flags(0),
      meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
      frictionOffsetThreshold(0.04f * scale.length), bounceThresholdVelocity(0.2f * scale.speed),
      dynamicTreeRebuildRateHint(100), solverBatchSize(128), contactReportStreamBufferSize(8192), ccdMaxPasses(1),
      wakeCounterResetValue(0.4f)
{
}

PxU32 PxContactPair::extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const
{
    // With 20 contacts and room for 16, the first 16 are copied and 16 is returned.
    const PxU32 count = contactCount < bufferSize ? contactCount : bufferSize;
    // With a count of zero userBuffer is not touched.
    if (count != 0 && contactPoints != nullptr)
        memcpy(userBuffer, contactPoints, count * sizeof(PxContactPairPoint));
    return contactPoints != nullptr ? count : 0;
}
}
