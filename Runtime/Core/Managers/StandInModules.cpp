// Registration of the optional modules that are not built yet
// (Core/Startup/EngineModules.def). Each announces only a class-registration
// callback that records its classes' stand-ins (StandInClasses.h), so the
// class registry stays whole. They announce no start or cleanup callback and
// fill no interface slot: the module is absent. A module that is built
// deletes its function here and defines its own in its folder.

#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"

namespace
{
void RecordClasses(const int* classIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RecordClassCallbacks(classIDs[i]);
}

#define ORVIX_STAND_IN_MODULE(Name)                                                      \
    void RegisterClasses_##Name(void*)                                                  \
    {                                                                                   \
        RecordClasses(kClasses_##Name, sizeof(kClasses_##Name) / sizeof(kClasses_##Name[0])); \
    }

const int kClasses_UI[] = {ClassID_CanvasRenderer, ClassID_CanvasGroup, ClassID_Canvas};
const int kClasses_Animation[] = {ClassID_Animation, ClassID_AnimationClip, ClassID_RuntimeAnimatorController, ClassID_AnimatorController, ClassID_Animator, ClassID_Avatar, ClassID_Motion, ClassID_AnimatorOverrideController};
const int kClasses_Particles[] = {ClassID_ParticleSystem, ClassID_ParticleSystemRenderer};
const int kClasses_LegacyParticles[] = {ClassID_ParticleAnimator, ClassID_EllipsoidParticleEmitter, ClassID_ParticleRenderer, ClassID_WorldParticleCollider, ClassID_MeshParticleEmitter, ClassID_ParticleEmitter};
const int kClasses_Terrain[] = {ClassID_TerrainData, ClassID_Terrain, ClassID_Tree};
const int kClasses_Navigation[] = {ClassID_NavMeshAreas, ClassID_NavMeshData, ClassID_NavMeshObsolete, ClassID_NavMeshAgent, ClassID_NavMeshSettings, ClassID_OffMeshLink, ClassID_NavMeshObstacle};
const int kClasses_TerrainPhysics[] = {ClassID_TerrainCollider};
const int kClasses_Physics[] = {ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_Joint, ClassID_HingeJoint, ClassID_MeshCollider, ClassID_BoxCollider, ClassID_ConstantForce, ClassID_PhysicMaterial, ClassID_SphereCollider, ClassID_CapsuleCollider, ClassID_FixedJoint, ClassID_CharacterController, ClassID_CharacterJoint, ClassID_SpringJoint, ClassID_WheelCollider, ClassID_ConfigurableJoint, ClassID_Cloth};
const int kClasses_Physics2D[] = {ClassID_Physics2DSettings, ClassID_Rigidbody2D, ClassID_PhysicsMaterial2D, ClassID_Collider2D, ClassID_CircleCollider2D, ClassID_PolygonCollider2D, ClassID_BoxCollider2D, ClassID_EdgeCollider2D, ClassID_Joint2D, ClassID_AnchoredJoint2D, ClassID_SpringJoint2D, ClassID_DistanceJoint2D, ClassID_HingeJoint2D, ClassID_SliderJoint2D, ClassID_WheelJoint2D, ClassID_PhysicsUpdateBehaviour2D, ClassID_ConstantForce2D, ClassID_Effector2D, ClassID_AreaEffector2D, ClassID_PointEffector2D, ClassID_PlatformEffector2D, ClassID_SurfaceEffector2D};
const int kClasses_Audio[] = {ClassID_AudioManager, ClassID_AudioListener, ClassID_AudioSource, ClassID_AudioClip, ClassID_AudioBehaviour, ClassID_SampleClip, ClassID_AudioReverbFilter, ClassID_AudioHighPassFilter, ClassID_AudioChorusFilter, ClassID_AudioReverbZone, ClassID_AudioEchoFilter, ClassID_AudioLowPassFilter, ClassID_AudioDistortionFilter, ClassID_AudioFilter, ClassID_AudioMixer, ClassID_AudioMixerGroup, ClassID_AudioMixerSnapshot, ClassID_BaseVideoTexture, ClassID_WebCamTexture};
const int kClasses_TextRendering[] = {ClassID_Font, ClassID_GUIText, ClassID_TextMesh};
const int kClasses_Umbra[] = {ClassID_SceneSettings};

ORVIX_STAND_IN_MODULE(UI)
ORVIX_STAND_IN_MODULE(Animation)
ORVIX_STAND_IN_MODULE(Particles)
ORVIX_STAND_IN_MODULE(LegacyParticles)
ORVIX_STAND_IN_MODULE(Terrain)
ORVIX_STAND_IN_MODULE(Navigation)
ORVIX_STAND_IN_MODULE(TerrainPhysics)
ORVIX_STAND_IN_MODULE(Physics)
ORVIX_STAND_IN_MODULE(Physics2D)
ORVIX_STAND_IN_MODULE(Audio)
ORVIX_STAND_IN_MODULE(TextRendering)
ORVIX_STAND_IN_MODULE(Umbra)
#undef ORVIX_STAND_IN_MODULE
}

void RegisterEngineModule_UI()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_UI);
}

// Weak: Runtime/Animation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Animation()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Animation);
}

// Weak: Runtime/Particles defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Particles()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Particles);
}

void RegisterEngineModule_LegacyParticles()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_LegacyParticles);
}

void RegisterEngineModule_Terrain()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Terrain);
}

// Weak: Runtime/Navigation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Navigation()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Navigation);
}

void RegisterEngineModule_TerrainPhysics()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_TerrainPhysics);
}

// Weak: Runtime/Physics3D defines the real registration; a program without
// the 3D physics library keeps this stand-in, so its classes stay known.
__attribute__((weak)) void RegisterEngineModule_Physics()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Physics);
}

// Weak: Runtime/Physics2D defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Physics2D()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Physics2D);
}

// Weak: Runtime/Audio defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Audio()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Audio);
}

void RegisterEngineModule_TextRendering()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_TextRendering);
}

void RegisterEngineModule_Umbra()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Umbra);
}
