// Forces, velocities, pose writes and the two scripted moves of a 2D body.
#include <box2d/b2_body.h>
#include <cmath>

#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const float kMaxBodyPosition2D = 1000000.0f;
const float kMaxBodyAngleRadians2D = 17453.293f;
const float kMotionDegreesToRadians = 0.0174533f;
const float kMotionRadiansToDegrees = 57.29578f;

Vector2f MotionFromB2(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

b2Vec2 MotionToB2(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

float ClampPosition2D(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return value < -kMaxBodyPosition2D ? -kMaxBodyPosition2D : (value > kMaxBodyPosition2D ? kMaxBodyPosition2D : value);
}

float MotionFixedDeltaTime2D()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

bool IsDynamicMotionBody2D(const b2Body* body)
{
    return body != nullptr && body->GetType() == b2_dynamicBody;
}
}

Vector2f Rigidbody2D::GetPosition() const
{
    if (m_Body != nullptr)
        return MotionFromB2(m_Body->GetPosition());
    const Transform* transform = GetTransformPtr();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    return Vector2f(p.x, p.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(ClampPosition2D(position.x), ClampPosition2D(position.y)), m_Body->GetAngle());
    m_Body->SetAwake(true);
    ApplyPendingVelocity();
    m_Interpolation.previousPoseValid = false;
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kMotionRadiansToDegrees;
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? Physics2DAngleOfRotation(transform->GetRotation()) * kMotionRadiansToDegrees : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    float angle = degrees * kMotionDegreesToRadians;
    if (degrees < -kMaxBodyPosition2D)
        angle = -kMaxBodyAngleRadians2D;
    else if (degrees > kMaxBodyPosition2D)
        angle = kMaxBodyAngleRadians2D;
    m_Body->SetTransform(m_Body->GetPosition(), angle);
    m_Body->SetAwake(true);
    ApplyPendingAngularVelocity();
    m_Interpolation.previousPoseValid = false;
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    return m_Interpolation.movePositionPending ? m_Interpolation.savedVelocity : MotionFromB2(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr)
        return;
    if (m_Interpolation.movePositionPending)
    {
        m_Interpolation.savedVelocity = velocity;
        return;
    }
    if (m_Body->GetType() == b2_staticBody)
        return;
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetLinearVelocity(MotionToB2(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    const float w = m_Interpolation.moveRotationPending ? m_Interpolation.savedAngularVelocity : m_Body->GetAngularVelocity();
    return w * kMotionRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr)
        return;
    const float w = degreesPerSecond * kMotionDegreesToRadians;
    if (m_Interpolation.moveRotationPending)
    {
        m_Interpolation.savedAngularVelocity = w;
        return;
    }
    if (m_Body->GetType() == b2_staticBody)
        return;
    if (w != 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetAngularVelocity(w);
}

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (!IsDynamicMotionBody2D(m_Body))
        return;
    if (mode == kForceMode2DForce)
        m_Body->ApplyForceToCenter(MotionToB2(force), true);
    else
        m_Body->ApplyLinearImpulse(MotionToB2(force), m_Body->GetWorldCenter(), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (!IsDynamicMotionBody2D(m_Body))
        return;
    AddForce(MotionFromB2(m_Body->GetWorldVector(MotionToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (!IsDynamicMotionBody2D(m_Body))
        return;
    if (mode == kForceMode2DForce)
        m_Body->ApplyForce(MotionToB2(force), MotionToB2(position), true);
    else
        m_Body->ApplyLinearImpulse(MotionToB2(force), MotionToB2(position), true);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (!IsDynamicMotionBody2D(m_Body))
        return;
    if (mode == kForceMode2DForce)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

Vector2f Rigidbody2D::GetPoint(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetLocalPoint(MotionToB2(worldPoint))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetWorldPoint(MotionToB2(localPoint))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetVector(const Vector2f& worldVector) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetLocalVector(MotionToB2(worldVector))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& localVector) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetWorldVector(MotionToB2(localVector))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetLinearVelocityFromWorldPoint(MotionToB2(worldPoint))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? MotionFromB2(m_Body->GetLinearVelocityFromLocalPoint(MotionToB2(localPoint))) : Vector2f(0.0f, 0.0f);
}

void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body == nullptr)
        return;
    const float dt = MotionFixedDeltaTime2D();
    if (!m_Interpolation.movePositionPending)
        m_Interpolation.savedVelocity = MotionFromB2(m_Body->GetLinearVelocity());
    if (m_Body->GetType() != b2_staticBody && dt > 0.0f)
    {
        const b2Vec2 v = (1.0f / dt) * (MotionToB2(target) - m_Body->GetPosition());
        if (v.LengthSquared() > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(v);
    }
    // Nothing else may pull the body off the straight path during the step.
    m_Body->SetGravityScale(0.0f);
    m_Body->SetLinearDamping(0.0f);
    m_Interpolation.movePositionPending = true;
}

void Rigidbody2D::ApplyPendingVelocity()
{
    if (!m_Interpolation.movePositionPending)
        return;
    m_Interpolation.movePositionPending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        const Vector2f& v = m_Interpolation.savedVelocity;
        if (v.x != 0.0f || v.y != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(MotionToB2(v));
    }
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::MoveRotation(float targetRadians)
{
    if (m_Body == nullptr)
        return;
    const float turn = targetRadians - m_Body->GetAngle();
    const float delta = std::atan2(std::sin(turn), std::cos(turn));
    const float dt = MotionFixedDeltaTime2D();
    if (!m_Interpolation.moveRotationPending)
        m_Interpolation.savedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && dt > 0.0f)
    {
        const float w = delta / dt;
        if (w * w > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(w);
    }
    m_Body->SetAngularDamping(0.0f);
    m_Interpolation.moveRotationPending = true;
}

void Rigidbody2D::ApplyPendingAngularVelocity()
{
    if (!m_Interpolation.moveRotationPending)
        return;
    m_Interpolation.moveRotationPending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        const float w = m_Interpolation.savedAngularVelocity;
        if (w != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(w);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}
