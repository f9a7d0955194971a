/*
 * Puts a fixture pair through a chain of vetoes: body types, the colliders' enabled state, then
 * the effectors' rules or the layer matrix, and last the pairs the manager ignores. The first veto
 * ends the chain. Effector rules stand in for the layer matrix, so no pair is put to both.
 */
#include "Runtime/Physics2D/Contacts/ContactFilter2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
int LayerOfCollider2D(const Collider2D& collider)
{
    const Orvix::GameObject* go = collider.GetGameObjectPtr();
    // Layer 0 stands in when there is no game object, matching the fallback bit 1u in
    // Effector2D::Accepts.
    return go != nullptr ? static_cast<int>(go->GetLayer()) : 0;
}
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Without a dynamic body only a trigger may meet something.
    const bool anyDynamic = fixtureA->GetBody()->GetType() == b2_dynamicBody || fixtureB->GetBody()->GetType() == b2_dynamicBody;
    if (!anyDynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = Collider2D::FromFixture(fixtureA);
    Collider2D* b = Collider2D::FromFixture(fixtureB);
    // With no collider on one side there is nothing for the later tests to read, so the pair is
    // let through.
    if (a == nullptr || b == nullptr)
        return true;
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    if (a->GetUsedByEffector() || b->GetUsedByEffector())
    {
        if (!Effector2D::ShouldCollide(*a, *b))
            return false;
    }
    else if (const Physics2DSettings* settings = GetPhysics2DSettings())
    {
        if (settings->GetIgnoreLayerCollision(LayerOfCollider2D(*a), LayerOfCollider2D(*b)))
            return false;
    }
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}
