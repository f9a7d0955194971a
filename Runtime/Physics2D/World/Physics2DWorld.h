#pragma once

class b2Body;
class b2World;
class Physics2DManager;
class ContactFilter2D;
class CollisionListener2D;

// The solver's tuning values as the settings last gave them (radians for
// angles). The system's Box2D build keeps its own values as compile-time
// constants; the engine applies what it can itself: the polygon skin
// radius goes onto every polygon, edge and chain shape it builds, the
// velocity threshold onto every fixture and contact.
struct Physics2DSolverTuning
{
    float polygonRadius;
    float velocityThreshold;
    float maxLinearCorrection;
    float maxAngularCorrection;
    float maxTranslation;
    float maxTranslationSquared;
    float maxRotation;
    float maxRotationSquared;
    float baumgarte;
    float toiBaumgarte;
    float timeToSleep;
    float linearSleepTolerance;
    float angularSleepTolerance;
};

// The engine's one 2D world; main thread only.
struct Physics2DWorld
{
    Physics2DManager* manager;
    b2World* world;
    b2Body* groundBody; // static; colliders without a rigidbody put their fixtures on it
    ContactFilter2D* filter;
    CollisionListener2D* listener; // records contacts per collider pair
    Physics2DSolverTuning tuning;
};

Physics2DWorld& GetPhysics2DWorldRecord();
// Null before CreatePhysics2DWorld and after DestroyPhysics2DWorld.
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
Physics2DManager* GetPhysics2DManager();
const Physics2DSolverTuning& GetPhysics2DSolverTuning();

// The world with gravity (0, -9.81), its filter, listener and the ground body. A
// second call keeps the existing world.
void CreatePhysics2DWorld();
// Deletes the world and every body in it.
void DestroyPhysics2DWorld();
