#include "Runtime/Physics2D/ContactFilter2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Without a dynamic body only a trigger may meet something.
    const bool anyDynamic = fixtureA->GetBody()->GetType() == b2_dynamicBody || fixtureB->GetBody()->GetType() == b2_dynamicBody;
    if (!anyDynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    return true;
}
