/*
 * Holds a reflection probe's settings, loads and clamps them, and passes changes on to the shared
 * manager. The mode, refresh and texture setters call MarkForUpdate, which queues a render only
 * for a realtime probe registered with the manager; m_ManagerIndex is that link, and -1 means
 * unregistered. ScheduleRender hands out the current frame count as a render ID, which
 * IsFinishedRendering later compares with m_FinishedFrame. GetTexture picks what the probe shows
 * from its mode, and the two texture setters copy that choice into the manager's row at once.
 */
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
Object* ReflectionProbeFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ReflectionProbe>(label);
}

// Older files stored the intensity in linear space.
float LinearToGamma(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x <= 0.0031308f)
        return 12.92f * x;
    // Below 1 this is the sRGB curve: 0.5 becomes 1.055 * 0.5^(1/2.4) - 0.055, about 0.735.
    if (x < 1.0f)
        return 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    // Intensities from 1 up lie beyond the curve's range and take a plain power: 1 stays 1, and 2
    // becomes about 1.37.
    return std::pow(x, 1.0f / 2.2f);
}
}

// No render has finished yet, so m_FinishedFrame starts far below m_LastRenderID: -9999 >= -1 is
// false, and IsFinishedRendering denies even the initial ID. The box starts empty here; Reset
// gives it a size of 10.
ReflectionProbe::ReflectionProbe(MemLabelIdentifier label)
    : Behaviour(label), m_ManagerIndex(-1), m_RenderScheduled(false), m_FinishedFrame(-9999), m_LastRenderID(-1),
      m_RealtimeTexture(nullptr), m_HasRealtimeTexture(false), m_RenderData(nullptr), m_Type(0), m_Mode(0),
      m_RefreshMode(0), m_TimeSlicingMode(0), m_Resolution(128), m_UpdateFrequency(0), m_Importance(1),
      m_BoxSize(0, 0, 0), m_BoxOffset(0, 0, 0), m_NearClip(0.3f), m_FarClip(1000.0f), m_ShadowDistance(100.0f),
      m_ClearFlags(1), m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f),
      m_IntensityMultiplier(1.0f), m_HDR(true), m_BoxProjection(false), m_RenderDynamicObjects(false),
      m_UseOcclusionCulling(true)
{
}

ReflectionProbe::~ReflectionProbe()
{
    DestroyRealtimeTexture();
}

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    // Converts the value just read, so it has to follow that transfer: an old 0.5 ends up as about
    // 0.735.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_IntensityMultiplier = LinearToGamma(m_IntensityMultiplier);
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Align();
    transfer.TransferWithTypeString(m_CustomBakedTexture, "m_CustomBakedTexture", "PPtr<Texture>", 0);
    transfer.TransferWithTypeString(m_BakedTexture, "m_BakedTexture", "PPtr<Texture>", 0);
}

IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)
INSTANTIATE_OBJECT_TRANSFER(ReflectionProbe)

void ReflectionProbe::Reset()
{
    Behaviour::Reset();
    m_Type = 0;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = kReflectionProbeRefreshOnAwake;
    m_TimeSlicingMode = kReflectionProbeAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_CustomBakedTexture = PPtr<Object>();
    m_BakedTexture = PPtr<Object>();
    // Back to the value that means no render was asked for. The manager index, the scheduled flag
    // and the realtime texture stay untouched, since the manager keeps them.
    m_LastRenderID = -1;
}

// Larger cube textures than the device makes would only fail to allocate;
// without a device, 2048, the least the devices here support.
static int MaxProbeResolution()
{
    // A limit below 2 counts as unknown, which also keeps the upper bound in CheckConsistency from
    // falling under its lower bound of 2.
    const int deviceMax = IsGfxDevicePresent() ? GetGraphicsCaps().maxCubeMapSize : 0;
    return deviceMax >= 2 ? deviceMax : 2048;
}

void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Raised to 2 first, then capped: 0 becomes 2, and 5000 becomes 4096 on a device with that
    // limit.
    m_Resolution = std::min(std::max(m_Resolution, 2), MaxProbeResolution());
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = std::max(m_NearClip, 0.01f);
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Uses the near plane clamped above, so the order matters: near 0 and far 0 end as 0.01 and
    // 0.01001.
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
}

void ReflectionProbe::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    if (m_RefreshMode != kReflectionProbeRefreshViaScripting)
        MarkForUpdate();
    if (m_Mode == kReflectionProbeRealtime && m_HDR && IsGfxDevicePresent())
    {
        const int format = GetGfxDevice().GetDefaultHDRRTFormat();
        if (format < 0 || format >= kRTFormatCodeCount || !GetGraphicsCaps().supportsRenderTextureFormat[format])
        {
            WarningString("HDR Render Texture not supported, disabling HDR on reflection probe.");
            m_HDR = false;
        }
    }
}

void ReflectionProbe::AddToManager()
{
    GetReflectionProbes().AddProbe(*this);
}

void ReflectionProbe::RemoveFromManager()
{
    // The pointer form does not create a manager, so a probe that goes away after the manager does
    // not bring up a new one. The index is then reset here, because there is no RemoveProbe call
    // to do it.
    if (ReflectionProbeManager* manager = GetReflectionProbesPtr())
        manager->RemoveProbe(*this);
    else
        m_ManagerIndex = -1;
}

AABB ReflectionProbe::GetGlobalAABB() const
{
    const Transform* t = GetTransformPtr();
    const Vector3f position = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
    // A negative size counts as its absolute value, so the half size is never below 0: a size of
    // (-4, 2, 6) gives (2, 1, 3).
    const Vector3f half(std::fabs(m_BoxSize.x) * 0.5f, std::fabs(m_BoxSize.y) * 0.5f, std::fabs(m_BoxSize.z) * 0.5f);
    return AABB(position + m_BoxOffset, half);
}

Object* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
        case kReflectionProbeBaked: return m_BakedTexture.Dereference();
        case kReflectionProbeCustom: return m_CustomBakedTexture.Dereference();
        case kReflectionProbeRealtime:
            // Both must hold, since the texture can exist before its first render has finished;
            // until then the probe shows black.
            if (m_RealtimeTexture != nullptr && m_HasRealtimeTexture)
                return m_RealtimeTexture;
            return BuiltinTextures::GetBlackCubeTexture();
        default:
            ErrorString(Format("Unknown probe mode: %d", m_Mode).c_str());
            return nullptr;
    }
}

void ReflectionProbe::MarkForUpdate()
{
    if (m_Mode == kReflectionProbeRealtime && m_ManagerIndex != -1)
        GetReflectionProbes().QueueImmediate(*this);
}

int ReflectionProbe::RenderProbe(int targetTextureInstanceID)
{
    return ScheduleRender(m_TimeSlicingMode, targetTextureInstanceID);
}

int ReflectionProbe::ScheduleRender(int timeSlicing, int targetTextureInstanceID)
{
    // A pending render keeps its target and its ID, so repeated calls do not fill the queue, and
    // the caller waits for the render already on its way.
    if (m_RenderScheduled)
        return m_LastRenderID;
    m_RenderScheduled = false;
    m_TargetTexture.SetInstanceID(targetTextureInstanceID);
    // Without time slicing the probe takes the immediate queue, which an update runs in full. The
    // other modes, kReflectionProbeAllFacesAtOnce included, use the queue that gives up one
    // request per update.
    if (timeSlicing == kReflectionProbeNoTimeSlicing)
        MarkForUpdate();
    else if (m_ManagerIndex != -1)
        GetReflectionProbes().QueueTimeSliced(*this, timeSlicing);
    const TimeManager* time = GetTimeManagerPtr();
    // A render scheduled in frame 120 returns 120, and IsFinishedRendering(120) turns true once
    // m_FinishedFrame is 120 or more. Without a time manager the ID is 0.
    m_LastRenderID = time != nullptr ? time->GetFrameCount() : 0;
    return m_LastRenderID;
}

void ReflectionProbe::SetMode(int value)
{
    if (value == m_Mode)
        return;
    // Stored before MarkForUpdate, which tests the new mode: switching to realtime can queue a
    // render, switching away does not.
    m_Mode = value;
    MarkForUpdate();
}

void ReflectionProbe::SetRefreshMode(int value)
{
    if (value == m_RefreshMode)
        return;
    m_RefreshMode = value;
    MarkForUpdate();
}

void ReflectionProbe::SetBakedTexture(int instanceID)
{
    if (instanceID == m_BakedTexture.GetInstanceID())
        return;
    m_BakedTexture.SetInstanceID(instanceID);
    MarkForUpdate();
    // Rewrites the probe's row now instead of at the next rebuild. GetTexture goes by the mode, so
    // in custom mode the row keeps the custom texture.
    if (m_ManagerIndex != -1)
        GetReflectionProbes().SetProbeEntryTexture(*this, GetTexture());
}

void ReflectionProbe::SetCustomBakedTexture(int instanceID)
{
    if (instanceID == m_CustomBakedTexture.GetInstanceID())
        return;
    m_CustomBakedTexture.SetInstanceID(instanceID);
    MarkForUpdate();
    if (m_ManagerIndex != -1)
        GetReflectionProbes().SetProbeEntryTexture(*this, GetTexture());
}

void ReflectionProbe::DestroyRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
        DestroySingleObject(m_RealtimeTexture);
    // Cleared so that a second call, from RemoveProbe and then from the destructor, finds nothing
    // left to destroy.
    m_RealtimeTexture = nullptr;
    m_HasRealtimeTexture = false;
}

void RegisterClass_ReflectionProbe()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_ReflectionProbe, ClassID_Behaviour, "ReflectionProbe", sizeof(ReflectionProbe),
                          &ReflectionProbeFactory, false, true);
}
