/*
 * Walks a camera's settings in one fixed order, base class first, through a template shared by the
 * transfer types the macros at the end instantiate it for.
 */
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kSceneValueMetaFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kSceneValueMetaFlags);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kSceneValueMetaFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    // A flag can leave the stream off alignment, so padding comes before the size that follows.
    // Order, names and padding together form the stored layout: moving a field or dropping an
    // Align shifts whatever a sequential format stores after it.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    // One Align serves both flags, which are stored back to back.
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)
INSTANTIATE_OBJECT_TRANSFER(Camera)
