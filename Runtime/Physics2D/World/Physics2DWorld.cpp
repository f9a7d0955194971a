/*
 * Holds the single Box2D world record, builds it and tears it down. Creation makes the world,
 * hooks in the filter and the listener, then adds the ground body. The pointer getters read that
 * same static record and give null once it is torn down, while the tuning values live through a
 * teardown.
 */
#include "Runtime/Physics2D/World/Physics2DWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Contacts/ContactFilter2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"

namespace
{
Physics2DWorld s_Physics2DWorld = {nullptr, nullptr, nullptr, nullptr, nullptr, {}};
}

Physics2DWorld& GetPhysics2DWorldRecord()
{
    return s_Physics2DWorld;
}

b2World* GetPhysics2DWorld()
{
    return s_Physics2DWorld.world;
}

b2Body* GetPhysics2DGroundBody()
{
    return s_Physics2DWorld.groundBody;
}

Physics2DManager* GetPhysics2DManager()
{
    return s_Physics2DWorld.manager;
}

const Physics2DSolverTuning& GetPhysics2DSolverTuning()
{
    return s_Physics2DWorld.tuning;
}

void CreatePhysics2DWorld()
{
    Physics2DWorld& record = s_Physics2DWorld;
    // Set before the early return, so a repeated call still picks up the current manager instance.
    record.manager = GetPhysics2DManagerInstance();
    if (record.world != nullptr)
        return;
    record.world = new b2World(b2Vec2(0.0f, -9.81f));
    if (record.filter == nullptr)
        record.filter = new ContactFilter2D();
    record.world->SetContactFilter(record.filter);
    if (record.listener == nullptr)
        record.listener = new CollisionListener2D();
    record.world->SetContactListener(record.listener);
    b2BodyDef groundDef;
    record.groundBody = record.world->CreateBody(&groundDef);
}

void DestroyPhysics2DWorld()
{
    Physics2DWorld& record = s_Physics2DWorld;
    // Deleted before the filter and the listener, which the world holds by plain pointer.
    delete record.world;
    record.world = nullptr;
    record.groundBody = nullptr;
    record.manager = nullptr;
    delete record.filter;
    record.filter = nullptr;
    // Its records named colliders of the world that went.
    delete record.listener;
    record.listener = nullptr;
}
