#pragma once
#include <box2d/b2_world_callbacks.h>

// Decides whether a new pair of fixtures may touch.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
