#pragma once
// Shared by the 2D joint suites: a fixture that makes bodies with joints and
// reads the world's joints.
#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <cmath>

#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"
#include "Runtime/Physics2D/Joints/WheelJoint2D.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace Joint2DTest
{
const float kJointTestPi = 3.14159265f;

inline Quaternionf RotationZDegrees(float degrees)
{
    return Physics2DRotationZ(degrees * kJointTestPi / 180.0f);
}

inline float Distance2D(const Vector2f& a, const Vector2f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

class Joint2DFixture : public Physics2DTest::Physics2DFixture
{
protected:
    // A game object with a rigidbody (box collider 1 x 1 unless `collider` is false) at `position`.
    Physics2DTest::GameObject* MakeBody(const char* name, const Vector3f& position, Rigidbody2D** body, bool collider = true)
    {
        Physics2DTest::GameObject* go = Make(name, position);
        *body = AddBody(*go);
        if (collider)
            AddBox(*go);
        return go;
    }

    template<class T>
    T* AddJoint(Physics2DTest::GameObject& go, int classID)
    {
        return Add<T>(go, classID);
    }

    int WorldJointCount() const { return GetPhysics2DWorld()->GetJointCount(); }
};
}
