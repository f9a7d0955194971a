#pragma once
// Shared by the 2D effector suites: zones whose colliders an effector uses,
// and weightless crates that touch them.
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace Effector2DTest
{
class Effector2DFixture : public Physics2DTest::Physics2DFixture
{
protected:
    // A box collider (a trigger unless `solid`) used by an effector of class `classID`.
    template<class T>
    T* MakeZone(int classID, const char* name, const Vector3f& position, const Vector2f& size, BoxCollider2D** zoneCollider = nullptr,
                bool withBody = false, bool solid = false)
    {
        Physics2DTest::GameObject* go = Make(name, position);
        if (withBody)
            AddBody(*go)->SetGravityScale(0.0f);
        BoxCollider2D* box = AddBox(*go, size);
        box->SetIsTrigger(!solid);
        box->SetUsedByEffector(true);
        if (zoneCollider != nullptr)
            *zoneCollider = box;
        return Add<T>(*go, classID);
    }

    // A weightless dynamic 1 x 1 crate of mass 1.
    Rigidbody2D* MakeCrate(const char* name, const Vector3f& position, const Vector2f& offset = Vector2f(0.0f, 0.0f))
    {
        Physics2DTest::GameObject* go = Make(name, position);
        Rigidbody2D* body = AddBody(*go);
        body->SetGravityScale(0.0f);
        body->SetAngularDrag(0.0f);
        AddBox(*go)->SetOffset(offset);
        return body;
    }
};
}
