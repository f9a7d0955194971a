#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"

class Collider;
class Rigidbody;
struct MessageData;

// What one fixed step reports, recorded while the kit fetches its results
// and turned into script messages once the poses are written back.

enum
{
    kMaxContactsPerCollision = 16
};

// Bits of a game object's supported-message mask the physics reads: the
// components that handle these messages report them (a script component
// for the script methods of the same names).
enum PhysicsMessageBits
{
    kSupportsCollisionStay = 1,     // OnCollisionStay
    kSupportsCollisionEnterExit = 2, // OnCollisionEnter or OnCollisionExit
    kSupportsVelocityChange = 32     // OnDidVelocityChange
};

// The kit's pair events as the records keep them.
enum CollisionEventBits
{
    kCollisionTouchFound = 4,
    kCollisionTouchPersists = 8,
    kCollisionTouchLost = 16
};

// One trigger pair that started (4) or stopped (16) touching.
struct TriggerEvent
{
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

namespace physx
{
class PxShape;
}

// A trigger pair inside each other, with the shapes it was entered with, and
// whether some component would take its Stay: derived again when the bodies
// of the colliders differ or the renderer node inputs' version moved (a
// component list, owner, script or message table changed).
struct TriggerStay
{
    bool isNew;
    Collider* trigger;
    Collider* other;
    const physx::PxShape* triggerShape;
    const physx::PxShape* otherShape;
    bool takersKnown = false;
    bool hasTakers = false;
    uint32_t takersVersion = 0;
    Rigidbody* triggerBody = nullptr;
    Rigidbody* otherBody = nullptr;
};

struct CollisionContactNode
{
    Collider* collider0;
    Collider* collider1;
    Vector3f point;
    Vector3f normal; // as the kit reports it: from side 1 towards side 0
};

// One touching pair of colliders. A message of parameter type 100004
// carries a pointer to it with `side` naming the receiver.
struct CollisionRecord
{
    uint32_t events; // CollisionEventBits
    uint8_t side;    // 0 or 1 while the message is sent
    Rigidbody* body0; // null for a static collider
    Rigidbody* body1;
    Collider* collider0;
    Collider* collider1;
    Vector3f relativeVelocity; // velocity of side 0 minus side 1
    int contactCount;
    CollisionContactNode contacts[kMaxContactsPerCollision];
};

struct JointBreakEvent
{
    float linearForce;
    float angularForce;
    int jointInstanceID;
};

// The managed ContactPoint, 32 bytes, in its field order.
struct ContactPoint
{
    Vector3f point;
    Vector3f normal;
    int thisColliderInstanceID;
    int otherColliderInstanceID;
};
static_assert(sizeof(ContactPoint) == 32, "ContactPoint is 32 bytes");

// What the receiving side's Collision object holds: the other side's body
// and collider, the velocity of the other side relative to the receiver,
// and the contacts seen from the receiver. The scripting side turns the
// pointers into managed objects.
struct CollisionView
{
    Vector3f relativeVelocity;
    Rigidbody* rigidbody;
    Collider* collider;
    int contactCount;
    ContactPoint contacts[kMaxContactsPerCollision];
};

// The view of a record for the side it is being sent to.
void BuildCollisionView(const CollisionRecord& record, CollisionView& out);
// The record a collision message carries; null for another argument.
const CollisionRecord* GetCollisionRecord(const MessageData& data);
