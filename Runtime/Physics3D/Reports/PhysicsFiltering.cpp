// Which pairs collide, which only report and which are ignored: the layer
// matrix, the colliders' ignore sets and the filter shader that reads both.
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Collision/LayerCollisionMatrix.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"

namespace
{
// Settles how each shape pair is handled and lets the rules change while a scene exists. The
// filter shader reads the filter words of two shapes together with the manager's live layer matrix
// and the colliders' ignore sets, then either suppresses the pair or builds its pair flags. The
// manager's methods edit the matrix or the sets and ask the scene to filter the affected actors
// again. The rule has to change before that request, since the shader sees whatever is stored when
// it runs.
const int kHighestLayer = kPhysicsLayerCount - 1;
// Pair flags added when one shape sweeps against the other's actor kind.
const physx::PxU32 kContinuousPairMask = 0x3FF3;

bool LayersInRange(int layer1, int layer2)
{
    if (layer1 >= 0 && layer1 <= kHighestLayer && layer2 >= 0 && layer2 <= kHighestLayer)
        return true;
    ErrorString(Format("layer numbers must be between 0 and %d", kHighestLayer).c_str());
    return false;
}

// Whether the shape sits on one of the layers.
bool ShapeOnLayers(const physx::PxShape& shape, int layer1, int layer2)
{
    // The layer is the low byte of word0; the bits above it hold report requests and must be
    // masked off before comparing.
    const int layer = static_cast<int>(shape.getSimulationFilterData().word0 & kFilterLayerMask);
    return layer == layer1 || layer == layer2;
}
}

physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The mask lets through values up to 255, so both layers are checked against the layer count
    // before one indexes the matrix. A larger value, or no manager, skips the matrix test and
    // leaves the other two tests to decide.
    const physx::PxU32 layer0 = filterData0.word0 & kFilterLayerMask;
    const physx::PxU32 layer1 = filterData1.word0 & kFilterLayerMask;
    const bool layerIgnored = manager != nullptr && layer0 < kPhysicsLayerCount && layer1 < kPhysicsLayerCount &&
                              (manager->GetLayerCollisionMatrix()[layer0] & (1u << layer1)) == 0;
    // Any one reason is enough, and a disabled bit on either shape counts for the pair. Only the
    // row of layer0 was read, so the result relies on both rows of a layer pair agreeing.
    if (((filterData0.word2 | filterData1.word2) & kFilterCollisionsDisabled) || layerIgnored ||
        IsCollisionIgnored(filterData0, filterData1))
        return physx::PxFilterFlag::eSUPPRESS;

    // The shift drops the layer byte and leaves the requested pair flags: 0x21C00 becomes 0x21C.
    // The words are joined first, so a report wanted by one collider is made for the pair.
    pairFlags = static_cast<physx::PxPairFlags>((filterData0.word0 | filterData1.word0) >> 8);
    // A pair with a trigger reports touches but gets no contact solving, so bodies pass through
    // it.
    if ((attributes0 | attributes1) & physx::PxFilterObjectFlag::eTRIGGER)
        pairFlags |= physx::PxPairFlag::eNOTIFY_TOUCH_FOUND | physx::PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        pairFlags |= physx::PxPairFlag::eSOLVE_CONTACT | physx::PxPairFlag::eDETECT_DISCRETE_CONTACT;
    const physx::PxU32 w0 = filterData0.word2;
    const physx::PxU32 w1 = filterData1.word2;
    // Shifting by 2 moves the continuous bits onto the static and dynamic bits. A shape with
    // kFilterContinuousStatic (4 >> 2 = 1) against one with kFilterStaticActor (1) gives 1, which
    // turns on continuous detection. The test runs both ways, so either shape can ask for it.
    if ((((w1 >> 2) & w0) | ((w0 >> 2) & w1)) & kContinuousPairMask)
        pairFlags |= physx::PxPairFlag::eSOLVE_CONTACT | physx::PxPairFlag::eDETECT_CCD_CONTACT;
    return physx::PxFilterFlag::eDEFAULT;
}

bool IsCollisionIgnored(const physx::PxFilterData& filterData1, const physx::PxFilterData& filterData2)
{
    // Only the first collider's set is asked. IgnoreCollision writes both sets, so the order in
    // which the kit hands over the shapes does not matter.
    const Collider* first = ColliderFromFilterWord(filterData1.word1);
    const Collider* second = ColliderFromFilterWord(filterData2.word1);
    return first != nullptr && second != nullptr && first->IsIgnoring(*second);
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!LayersInRange(layer1, layer2))
        return false;
    // A cleared bit means the pair is ignored. An out-of-range layer logs an error and answers
    // false, that is, not ignored.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    // An out-of-range layer gets a mask with every bit set and logs nothing, unlike
    // GetIgnoreLayerCollision.
    return layer >= 0 && layer < kPhysicsLayerCount ? m_LayerCollisionMatrix[layer] : 0xFFFFFFFFu;
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Setting the value already in force stops here, which spares the walk over the scene's actors
    // below.
    if (!LayersInRange(layer1, layer2) || GetIgnoreLayerCollision(layer1, layer2) == ignore)
        return;
    SetLayerPairCollides(m_LayerCollisionMatrix, layer1, layer2, !ignore);
    LayerCollisionMatrixChanged();
    // Dynamic actors with a shape on either layer are filtered again; their
    // pairs with static actors are among their own.
    physx::PxScene* scene = GetPhysicsScene();
    // Without a scene the matrix still keeps the new rule; there are just no pairs to filter
    // again.
    if (scene == nullptr)
        return;
    const physx::PxActorTypeSelectionFlags kinds = physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC;
    dynamic_array<physx::PxActor*> actors(kMemTempAlloc);
    actors.resize_uninitialized(scene->getNbActors(kinds));
    scene->getActors(kinds, actors.data(), static_cast<physx::PxU32>(actors.size()), 0);
    dynamic_array<physx::PxShape*> shapes(kMemTempAlloc);
    for (physx::PxActor* actor : actors)
    {
        // The cast holds because only rigid dynamic actors were asked for.
        physx::PxRigidActor& rigid = *static_cast<physx::PxRigidActor*>(actor);
        shapes.resize_uninitialized(rigid.getNbShapes());
        rigid.getShapes(shapes.data(), static_cast<physx::PxU32>(shapes.size()), 0);
        for (physx::PxShape* shape : shapes)
        {
            if (ShapeOnLayers(*shape, layer1, layer2))
            {
                // The reset covers the whole actor, so the first matching shape is enough and the
                // rest need no look.
                scene->resetFiltering(*actor);
                break;
            }
        }
    }
}

void PhysicsManager::LayerCollisionMatrixChanged()
{
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->refilterPairs();
}

void PhysicsManager::IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore)
{
    physx::PxShape* shape1 = collider1.GetShape();
    physx::PxShape* shape2 = collider2.GetShape();
    if (shape1 == nullptr || shape2 == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling IgnoreCollision");
        return;
    }
    // One set can answer for both, because the two are changed together below.
    if (collider1.IsIgnoring(collider2) == ignore)
        return;
    // The ignore sets change first: the kit filters the pairs' kept touches
    // again at once, and a sleeping pair is looked at nowhere else.
    collider1.SetIgnoreCollision(collider2, ignore);
    collider2.SetIgnoreCollision(collider1, ignore);
    if (physx::PxScene* scene = GetPhysicsScene())
    {
        scene->resetFiltering(*shape1->getActor());
        scene->resetFiltering(*shape2->getActor());
    }
}
