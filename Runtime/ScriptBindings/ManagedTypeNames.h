#pragma once

// The managed name of each C++ type an internal call takes or returns where
// that type stands for exactly one managed type: the engine's value structs
// and the classes a typed reference (ScriptingRef<T>) or array
// (ScriptingArrayOf<T>) names.

#include <type_traits>

// The managed type a C++ parameter or result type stands for, by the name the
// runtime prints for it. A bindings file's own record says it with a
// `static constexpr const char* kManagedName`; an engine type is named here.
// Types that stand for a family (ScriptingObjectPtr for any class, int for
// int or any enum over int) name the family's root; the typed wrappers in
// BindingVocabulary.h name one member of it.
template<class T, class = void>
struct ManagedTypeName
{
    static constexpr const char* value = nullptr;
};
template<class T>
struct ManagedTypeName<T, std::void_t<decltype(T::kManagedName)>>
{
    static constexpr const char* value = T::kManagedName;
};
#define ORVIX_MANAGED_TYPE_NAME(CppType, Name)         \
    template<>                                         \
    struct ManagedTypeName<CppType>                    \
    {                                                  \
        static constexpr const char* value = Name;     \
    };

// --- Value structs, laid out as their managed counterparts -----------------------------------
struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
struct ColorRGBA32;
struct Rectf;
struct Matrix4x4f;
ORVIX_MANAGED_TYPE_NAME(Vector2f, "OrvixEngine.Vector2")
ORVIX_MANAGED_TYPE_NAME(Vector3f, "OrvixEngine.Vector3")
ORVIX_MANAGED_TYPE_NAME(Vector4f, "OrvixEngine.Vector4")
ORVIX_MANAGED_TYPE_NAME(Quaternionf, "OrvixEngine.Quaternion")
ORVIX_MANAGED_TYPE_NAME(ColorRGBAf, "OrvixEngine.Color")
ORVIX_MANAGED_TYPE_NAME(ColorRGBA32, "OrvixEngine.Color32")
ORVIX_MANAGED_TYPE_NAME(Rectf, "OrvixEngine.Rect")
ORVIX_MANAGED_TYPE_NAME(Matrix4x4f, "OrvixEngine.Matrix4x4")

struct AABB;
struct Ray;
struct CameraRay;
struct Hash128;
struct SphericalHarmonicsL2;
template<class T>
struct KeyframeTpl;
ORVIX_MANAGED_TYPE_NAME(AABB, "OrvixEngine.Bounds")
ORVIX_MANAGED_TYPE_NAME(Ray, "OrvixEngine.Ray")
ORVIX_MANAGED_TYPE_NAME(CameraRay, "OrvixEngine.Ray")
ORVIX_MANAGED_TYPE_NAME(Hash128, "OrvixEngine.Hash128")
ORVIX_MANAGED_TYPE_NAME(SphericalHarmonicsL2, "OrvixEngine.Rendering.SphericalHarmonicsL2")
ORVIX_MANAGED_TYPE_NAME(KeyframeTpl<float>, "OrvixEngine.Keyframe")

struct AnimatorStateInfoRecord;
struct AnimatorTransitionInfoRecord;
struct AudioConfiguration;
struct AccelerationSample;
struct TouchRecord;
struct LocationRecord;
struct ScreenResolution;
struct RenderBufferHandle;
struct OffMeshLinkData;
struct NetworkViewID;
struct ParticleSystemParticle;
struct TreeInstance;
ORVIX_MANAGED_TYPE_NAME(AnimatorStateInfoRecord, "OrvixEngine.AnimatorStateInfo")
ORVIX_MANAGED_TYPE_NAME(AnimatorTransitionInfoRecord, "OrvixEngine.AnimatorTransitionInfo")
ORVIX_MANAGED_TYPE_NAME(AudioConfiguration, "OrvixEngine.AudioConfiguration")
ORVIX_MANAGED_TYPE_NAME(AccelerationSample, "OrvixEngine.AccelerationEvent")
ORVIX_MANAGED_TYPE_NAME(TouchRecord, "OrvixEngine.Touch")
ORVIX_MANAGED_TYPE_NAME(LocationRecord, "OrvixEngine.LocationInfo")
ORVIX_MANAGED_TYPE_NAME(ScreenResolution, "OrvixEngine.Resolution")
ORVIX_MANAGED_TYPE_NAME(RenderBufferHandle, "OrvixEngine.RenderBuffer")
ORVIX_MANAGED_TYPE_NAME(OffMeshLinkData, "OrvixEngine.OffMeshLinkData")
ORVIX_MANAGED_TYPE_NAME(NetworkViewID, "OrvixEngine.NetworkViewID")
ORVIX_MANAGED_TYPE_NAME(ParticleSystemParticle, "OrvixEngine.ParticleSystem.Particle")
ORVIX_MANAGED_TYPE_NAME(TreeInstance, "OrvixEngine.TreeInstance")

// Joint settings.
struct JointAngleLimits2D;
struct JointDrive;
struct JointLimits;
struct JointMotor;
struct JointMotor2D;
struct JointSpring;
struct JointSuspension2D;
struct JointTranslationLimits2D;
struct SoftJointLimit;
struct SoftJointLimitSpring;
struct WheelFrictionCurve;
ORVIX_MANAGED_TYPE_NAME(JointAngleLimits2D, "OrvixEngine.JointAngleLimits2D")
ORVIX_MANAGED_TYPE_NAME(JointDrive, "OrvixEngine.JointDrive")
ORVIX_MANAGED_TYPE_NAME(JointLimits, "OrvixEngine.JointLimits")
ORVIX_MANAGED_TYPE_NAME(JointMotor, "OrvixEngine.JointMotor")
ORVIX_MANAGED_TYPE_NAME(JointMotor2D, "OrvixEngine.JointMotor2D")
ORVIX_MANAGED_TYPE_NAME(JointSpring, "OrvixEngine.JointSpring")
ORVIX_MANAGED_TYPE_NAME(JointSuspension2D, "OrvixEngine.JointSuspension2D")
ORVIX_MANAGED_TYPE_NAME(JointTranslationLimits2D, "OrvixEngine.JointTranslationLimits2D")
ORVIX_MANAGED_TYPE_NAME(SoftJointLimit, "OrvixEngine.SoftJointLimit")
ORVIX_MANAGED_TYPE_NAME(SoftJointLimitSpring, "OrvixEngine.SoftJointLimitSpring")
ORVIX_MANAGED_TYPE_NAME(WheelFrictionCurve, "OrvixEngine.WheelFrictionCurve")

// --- Engine classes ---------------------------------------------------------------------------
class Transform;
ORVIX_MANAGED_TYPE_NAME(Transform, "OrvixEngine.Transform")
