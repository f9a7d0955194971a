/*
 * Maps a C++ type to the managed type name it stands for, entirely at compile time. A lookup reads
 * ManagedTypeName<T>::value: a line written with ORVIX_MANAGED_TYPE_NAME is an exact match and
 * wins, next comes a type that carries its own kManagedName member, and anything else yields null.
 * The types are merely declared here, so including this header pulls in no engine header. Types
 * without a C++ class of their own are given empty tags in the ManagedClass namespace, so that
 * they can be looked up the same way. Nothing here runs or holds state.
 */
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
    // Null means that no name is known, which is not a compile error, so code that wants a string
    // must test for null first. With the declarations in this header alone,
    // ManagedTypeName<int>::value is null, because int has no members and no line below.
    static constexpr const char* value = nullptr;
};
// Chosen when the expression T::kManagedName is valid; otherwise the substitution fails quietly
// and the primary template above is used. T must be a complete type at its first lookup: a record
// that is still just declared has no visible member, so it would resolve to null, and the
// instantiated answer is not worked out again later.
template<class T>
struct ManagedTypeName<T, std::void_t<decltype(T::kManagedName)>>
{
    // Ordinary member lookup applies, so a record derived from another one inherits the base's
    // name unless it declares its own kManagedName.
    static constexpr const char* value = T::kManagedName;
};
// Writes a full specialization for one exact type, which beats both templates above. Use it at
// global scope, outside any namespace, and before the type's first lookup. A second line for the
// same type is a redefinition error. The expansion ends in its own semicolon, so uses are written
// without one. CppType must contain no top-level comma, since the preprocessor would split it into
// two arguments; KeyframeTpl<float> has none and passes. The match ignores inheritance and const:
// const Vector3f does not find the line for Vector3f.
#define ORVIX_MANAGED_TYPE_NAME(CppType, Name)         \
    template<>                                         \
    struct ManagedTypeName<CppType>                    \
    {                                                  \
        static constexpr const char* value = Name;     \
    };

// --- Value structs, laid out as their managed counterparts -----------------------------------
struct Vector2f;
// A declaration is enough, because a specialization names the type without needing its size or
// members. Keep struct or class the same as in the real definition, since some ABIs encode that
// keyword in mangled names.
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
struct ColorRGBA32;
struct Rectf;
struct Matrix4x4f;
// The C++ suffixes are dropped or translated, so a managed name can't be derived from the C++ one
// by rule: Vector2f becomes Vector2, ColorRGBAf becomes Color and ColorRGBA32 becomes Color32.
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
// A second native type for the managed Ray, next to Ray itself.
struct CameraRay;
struct Hash128;
struct SphericalHarmonicsL2;
// Declared as a template because the managed keyframe matches one instantiation of it,
// KeyframeTpl<float>. Other instantiations get no name from this header.
template<class T>
struct KeyframeTpl;
// Two C++ types may share one managed name, as Ray and CameraRay do here, so the mapping works
// from C++ to managed and can't be reversed. Two names for one C++ type are impossible, as each
// type has a single specialization.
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
// Several records differ from their managed names in more than a suffix: AccelerationSample is
// AccelerationEvent, TouchRecord is Touch and LocationRecord is LocationInfo. A type nested in a
// managed class is written with a dot after its owner, as in OrvixEngine.ParticleSystem.Particle.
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
// The joint types have the same name on both sides, so a new one needs just its declaration above
// and a line here with the OrvixEngine prefix.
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

// --- Engine classes, by their C++ names (ScriptingRef<T>::Native() looks them up) -------------
class Animation;
// These stay incomplete here. A bindings file that calls methods on one of them must include that
// class's own header.
class AnimationClip;
class Animator;
class AnimatorOverrideController;
class AssetBundle;
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
class AudioSource;
class Avatar;
class BillboardAsset;
class Camera;
class CharacterController;
class Cloth;
class Collider;
class Collider2D;
class ComputeShader;
class Cubemap;
class Flare;
class LightProbes;
class LineRenderer;
class Mesh;
class NavMeshAgent;
class NetworkView;
class Object;
class OffMeshLink;
class ParticleEmitter;
class ParticleSystem;
class PhysicMaterial;
class PhysicsMaterial2D;
class PolygonCollider2D;
class ProceduralMaterial;
class ProceduralTexture;
class RenderTexture;
class Renderer;
class Rigidbody;
class Rigidbody2D;
class RuntimeAnimatorController;
class Shader;
class ShaderVariantCollection;
class SparseTexture;
class Sprite;
class Terrain;
class TerrainData;
class Texture;
class Texture2D;
class Texture3D;
class Transform;
class WebCamTexture;
namespace Orvix
{
// The namespace is part of the type's identity: a global class Component would be a different
// type, and the line for Orvix::Component would not match it.
class Component;
class GameObject;
class Material;
}
namespace TextRenderingPrivate
{
class Font;
class GUIElement;
class GUILayer;
class GUIText;
}
namespace UI
{
class Canvas;
class CanvasRenderer;
class RectTransform;
}
// C++ namespaces don't carry over to the managed side: Orvix::Material, TextRenderingPrivate::Font
// and UI::Canvas all land directly in OrvixEngine, while the global AudioMixer goes into
// OrvixEngine.Audio. A derived class needs its own line even if its base has one, which is why
// Texture, Texture2D and RenderTexture are each listed.
ORVIX_MANAGED_TYPE_NAME(Animation, "OrvixEngine.Animation")
ORVIX_MANAGED_TYPE_NAME(AnimationClip, "OrvixEngine.AnimationClip")
ORVIX_MANAGED_TYPE_NAME(Animator, "OrvixEngine.Animator")
ORVIX_MANAGED_TYPE_NAME(AnimatorOverrideController, "OrvixEngine.AnimatorOverrideController")
ORVIX_MANAGED_TYPE_NAME(AssetBundle, "OrvixEngine.AssetBundle")
ORVIX_MANAGED_TYPE_NAME(AudioClip, "OrvixEngine.AudioClip")
ORVIX_MANAGED_TYPE_NAME(AudioMixer, "OrvixEngine.Audio.AudioMixer")
ORVIX_MANAGED_TYPE_NAME(AudioMixerGroup, "OrvixEngine.Audio.AudioMixerGroup")
ORVIX_MANAGED_TYPE_NAME(AudioMixerSnapshot, "OrvixEngine.Audio.AudioMixerSnapshot")
ORVIX_MANAGED_TYPE_NAME(AudioSource, "OrvixEngine.AudioSource")
ORVIX_MANAGED_TYPE_NAME(Avatar, "OrvixEngine.Avatar")
ORVIX_MANAGED_TYPE_NAME(BillboardAsset, "OrvixEngine.BillboardAsset")
ORVIX_MANAGED_TYPE_NAME(Camera, "OrvixEngine.Camera")
ORVIX_MANAGED_TYPE_NAME(CharacterController, "OrvixEngine.CharacterController")
ORVIX_MANAGED_TYPE_NAME(Cloth, "OrvixEngine.Cloth")
ORVIX_MANAGED_TYPE_NAME(Collider, "OrvixEngine.Collider")
ORVIX_MANAGED_TYPE_NAME(Collider2D, "OrvixEngine.Collider2D")
ORVIX_MANAGED_TYPE_NAME(ComputeShader, "OrvixEngine.ComputeShader")
ORVIX_MANAGED_TYPE_NAME(Cubemap, "OrvixEngine.Cubemap")
ORVIX_MANAGED_TYPE_NAME(Flare, "OrvixEngine.Flare")
ORVIX_MANAGED_TYPE_NAME(LightProbes, "OrvixEngine.LightProbes")
ORVIX_MANAGED_TYPE_NAME(LineRenderer, "OrvixEngine.LineRenderer")
ORVIX_MANAGED_TYPE_NAME(Mesh, "OrvixEngine.Mesh")
ORVIX_MANAGED_TYPE_NAME(NavMeshAgent, "OrvixEngine.NavMeshAgent")
ORVIX_MANAGED_TYPE_NAME(NetworkView, "OrvixEngine.NetworkView")
ORVIX_MANAGED_TYPE_NAME(Object, "OrvixEngine.Object")
ORVIX_MANAGED_TYPE_NAME(OffMeshLink, "OrvixEngine.OffMeshLink")
ORVIX_MANAGED_TYPE_NAME(Orvix::Component, "OrvixEngine.Component")
ORVIX_MANAGED_TYPE_NAME(Orvix::GameObject, "OrvixEngine.GameObject")
ORVIX_MANAGED_TYPE_NAME(Orvix::Material, "OrvixEngine.Material")
ORVIX_MANAGED_TYPE_NAME(ParticleEmitter, "OrvixEngine.ParticleEmitter")
ORVIX_MANAGED_TYPE_NAME(ParticleSystem, "OrvixEngine.ParticleSystem")
ORVIX_MANAGED_TYPE_NAME(PhysicMaterial, "OrvixEngine.PhysicMaterial")
ORVIX_MANAGED_TYPE_NAME(PhysicsMaterial2D, "OrvixEngine.PhysicsMaterial2D")
ORVIX_MANAGED_TYPE_NAME(PolygonCollider2D, "OrvixEngine.PolygonCollider2D")
ORVIX_MANAGED_TYPE_NAME(ProceduralMaterial, "OrvixEngine.ProceduralMaterial")
ORVIX_MANAGED_TYPE_NAME(ProceduralTexture, "OrvixEngine.ProceduralTexture")
ORVIX_MANAGED_TYPE_NAME(RenderTexture, "OrvixEngine.RenderTexture")
ORVIX_MANAGED_TYPE_NAME(Renderer, "OrvixEngine.Renderer")
ORVIX_MANAGED_TYPE_NAME(Rigidbody, "OrvixEngine.Rigidbody")
ORVIX_MANAGED_TYPE_NAME(Rigidbody2D, "OrvixEngine.Rigidbody2D")
ORVIX_MANAGED_TYPE_NAME(RuntimeAnimatorController, "OrvixEngine.RuntimeAnimatorController")
ORVIX_MANAGED_TYPE_NAME(Shader, "OrvixEngine.Shader")
ORVIX_MANAGED_TYPE_NAME(ShaderVariantCollection, "OrvixEngine.ShaderVariantCollection")
ORVIX_MANAGED_TYPE_NAME(SparseTexture, "OrvixEngine.SparseTexture")
ORVIX_MANAGED_TYPE_NAME(Sprite, "OrvixEngine.Sprite")
ORVIX_MANAGED_TYPE_NAME(Terrain, "OrvixEngine.Terrain")
ORVIX_MANAGED_TYPE_NAME(TerrainData, "OrvixEngine.TerrainData")
ORVIX_MANAGED_TYPE_NAME(TextRenderingPrivate::Font, "OrvixEngine.Font")
ORVIX_MANAGED_TYPE_NAME(TextRenderingPrivate::GUIElement, "OrvixEngine.GUIElement")
ORVIX_MANAGED_TYPE_NAME(TextRenderingPrivate::GUILayer, "OrvixEngine.GUILayer")
ORVIX_MANAGED_TYPE_NAME(TextRenderingPrivate::GUIText, "OrvixEngine.GUIText")
ORVIX_MANAGED_TYPE_NAME(Texture, "OrvixEngine.Texture")
ORVIX_MANAGED_TYPE_NAME(Texture2D, "OrvixEngine.Texture2D")
ORVIX_MANAGED_TYPE_NAME(Texture3D, "OrvixEngine.Texture3D")
ORVIX_MANAGED_TYPE_NAME(Transform, "OrvixEngine.Transform")
ORVIX_MANAGED_TYPE_NAME(UI::Canvas, "OrvixEngine.Canvas")
ORVIX_MANAGED_TYPE_NAME(UI::CanvasRenderer, "OrvixEngine.CanvasRenderer")
ORVIX_MANAGED_TYPE_NAME(UI::RectTransform, "OrvixEngine.RectTransform")
ORVIX_MANAGED_TYPE_NAME(WebCamTexture, "OrvixEngine.WebCamTexture")

// --- Managed-only classes: tags that name them for ScriptingRef<T> ------------------------------
namespace ManagedClass
{
// The tags are declared and not defined here, and serve as template arguments. Their own namespace
// keeps them apart from native classes of the same name: ManagedClass::MaterialPropertyBlock is
// the managed class, whereas the global MaterialPropertyBlock is the native one, and the billboard
// bindings use both in one function.
struct AnimationCurve;
struct AnimationState;
struct AssetBundleCreateRequest;
struct AssetBundleRequest;
struct AsyncOperation;
struct BitStream;
struct CommandBuffer;
struct ComputeBuffer;
struct Coroutine;
struct Event;
struct GUIContent;
struct GUISkin;
struct GUIStyle;
struct IDictionary;
struct IEnumerator;
struct LocalNotification;
struct MaterialPropertyBlock;
struct NavMeshPath;
struct RectOffset;
struct RemoteNotification;
struct ResourceRequest;
struct ScriptableObject;
struct TextGenerator;
struct Type;
struct WWW;
struct WindowFunction;
} // namespace ManagedClass
// Not each tag lives in OrvixEngine: Type, IDictionary and IEnumerator belong to the System
// namespaces, CommandBuffer to OrvixEngine.Rendering, the two notification classes to
// OrvixEngine.iOS, and WindowFunction is written as a member of OrvixEngine.GUI. Adding a tag
// takes both a declaration above and a line here; without the line its lookup gives null.
ORVIX_MANAGED_TYPE_NAME(ManagedClass::AnimationCurve, "OrvixEngine.AnimationCurve")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::AnimationState, "OrvixEngine.AnimationState")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::AssetBundleCreateRequest, "OrvixEngine.AssetBundleCreateRequest")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::AssetBundleRequest, "OrvixEngine.AssetBundleRequest")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::AsyncOperation, "OrvixEngine.AsyncOperation")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::BitStream, "OrvixEngine.BitStream")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::CommandBuffer, "OrvixEngine.Rendering.CommandBuffer")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::ComputeBuffer, "OrvixEngine.ComputeBuffer")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::Coroutine, "OrvixEngine.Coroutine")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::Event, "OrvixEngine.Event")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::GUIContent, "OrvixEngine.GUIContent")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::GUISkin, "OrvixEngine.GUISkin")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::GUIStyle, "OrvixEngine.GUIStyle")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::IDictionary, "System.Collections.IDictionary")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::IEnumerator, "System.Collections.IEnumerator")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::LocalNotification, "OrvixEngine.iOS.LocalNotification")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::MaterialPropertyBlock, "OrvixEngine.MaterialPropertyBlock")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::NavMeshPath, "OrvixEngine.NavMeshPath")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::RectOffset, "OrvixEngine.RectOffset")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::RemoteNotification, "OrvixEngine.iOS.RemoteNotification")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::ResourceRequest, "OrvixEngine.ResourceRequest")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::ScriptableObject, "OrvixEngine.ScriptableObject")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::TextGenerator, "OrvixEngine.TextGenerator")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::Type, "System.Type")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::WWW, "OrvixEngine.WWW")
ORVIX_MANAGED_TYPE_NAME(ManagedClass::WindowFunction, "OrvixEngine.GUI.WindowFunction")
