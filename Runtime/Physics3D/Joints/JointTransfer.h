#pragma once
// The stored blocks every joint class shares; only the joint and wheel sources include this.
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Joints/Joint.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

// The editor-facing flag the joints' stored fields carry.
const uint32_t kJointFieldMetaFlag = 0x800;

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kJointFieldMetaFlag);
    transfer.Transfer(damper, "damper", kJointFieldMetaFlag);
    transfer.Transfer(targetPosition, "targetPosition", kJointFieldMetaFlag);
}

// Block A: connected body, then (unless a fixed joint) the anchors and axis.
template<class TransferFunction>
void Joint::TransferBlockA(TransferFunction& transfer, bool withAnchors, bool withAxis)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kJointFieldMetaFlag);
    if (!withAnchors)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kJointFieldMetaFlag);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", kJointFieldMetaFlag);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kJointFieldMetaFlag);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kJointFieldMetaFlag);
}

// Block B: break thresholds and the two switches (adjacent bytes).
template<class TransferFunction>
void Joint::TransferBlockB(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    transfer.Align();
}

#include "Runtime/Physics3D/Joints/CharacterJoint.h"

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kJointFieldMetaFlag);
    transfer.Transfer(bounciness, "bounciness", kJointFieldMetaFlag);
    transfer.Transfer(contactDistance, "contactDistance", kJointFieldMetaFlag);
}

template<class TransferFunction>
void SoftJointLimitSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kJointFieldMetaFlag);
    transfer.Transfer(damper, "damper", kJointFieldMetaFlag);
}

template<class TransferFunction>
void SoftJointLimitWithSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kJointFieldMetaFlag);
    transfer.Transfer(bounciness, "bounciness", kJointFieldMetaFlag);
    transfer.Transfer(spring, "spring", kJointFieldMetaFlag);
    transfer.Transfer(damper, "damper", kJointFieldMetaFlag);
}

// Reads two limits stored with springs (class version 1) into the two
// limits and their shared spring.
template<class TransferFunction>
void TransferOldJointLimitPair(TransferFunction& transfer, const char* nameA, const char* nameB, SoftJointLimit& a,
                               SoftJointLimit& b, SoftJointLimitSpring& spring)
{
    SoftJointLimitWithSpring oldA = {0.0f, 0.0f, 0.0f, 0.0f};
    SoftJointLimitWithSpring oldB = {0.0f, 0.0f, 0.0f, 0.0f};
    transfer.Transfer(oldA, nameA);
    transfer.Transfer(oldB, nameB);
    SplitOldJointLimits(oldA, oldB, a, b, spring);
}
