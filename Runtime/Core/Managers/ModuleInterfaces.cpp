/*
 * Stores one plain pointer per optional module, each with a getter and a setter that do nothing
 * but read or write it. Every slot starts out null and stays so until a setter is called, so
 * callers have to test the result before using it. The slots do not own their objects: replacing
 * or clearing a pointer deletes nothing.
 */
#include "Runtime/Core/Managers/ModuleInterfaces.h"

namespace
{
// Only the pointers are kept here, so the forward declarations in the header are enough and no
// module's full interface has to be included.
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
IAnimation* s_AnimationManagerModule = nullptr;
IEnlighten* s_EnlightenModule = nullptr;
IPhysics2D* s_Physics2DModule = nullptr;
IPhysics* s_PhysicsModule = nullptr;
TextRendering::ITextRendering* s_TextRenderingModule = nullptr;
IRaycast* s_RaycastModule = nullptr;
ITerrainManager* s_TerrainManagerModule = nullptr;
ITerrainPhysics* s_TerrainPhysicsModule = nullptr;
IAudio* s_AudioModule = nullptr;
IUmbra* s_UmbraModule = nullptr;
IParticleSystem* s_ParticleSystemModule = nullptr;
}

// A setter overwrites without looking at the previous value, so the last call wins, and passing
// null marks the module as absent again. Access takes no lock.
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider() { return s_AnimationStateNetworkProvider; }
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module) { s_AnimationStateNetworkProvider = module; }
IAnimation* GetAnimationManagerModule() { return s_AnimationManagerModule; }
void SetAnimationManagerModule(IAnimation* module) { s_AnimationManagerModule = module; }
IEnlighten* GetEnlightenModule() { return s_EnlightenModule; }
void SetEnlightenModule(IEnlighten* module) { s_EnlightenModule = module; }
IPhysics2D* GetPhysics2DModule() { return s_Physics2DModule; }
void SetPhysics2DModule(IPhysics2D* module) { s_Physics2DModule = module; }
IPhysics* GetPhysicsModule() { return s_PhysicsModule; }
void SetPhysicsModule(IPhysics* module) { s_PhysicsModule = module; }
TextRendering::ITextRendering* GetTextRenderingModule() { return s_TextRenderingModule; }
void SetTextRenderingModule(TextRendering::ITextRendering* module) { s_TextRenderingModule = module; }
IRaycast* GetRaycastModule() { return s_RaycastModule; }
void SetRaycastModule(IRaycast* module) { s_RaycastModule = module; }
ITerrainManager* GetTerrainManagerModule() { return s_TerrainManagerModule; }
void SetTerrainManagerModule(ITerrainManager* module) { s_TerrainManagerModule = module; }
ITerrainPhysics* GetTerrainPhysicsModule() { return s_TerrainPhysicsModule; }
void SetTerrainPhysicsModule(ITerrainPhysics* module) { s_TerrainPhysicsModule = module; }
IAudio* GetAudioModule() { return s_AudioModule; }
void SetAudioModule(IAudio* module) { s_AudioModule = module; }
IUmbra* GetUmbraModule() { return s_UmbraModule; }
void SetUmbraModule(IUmbra* module) { s_UmbraModule = module; }
IParticleSystem* GetParticleSystemModule() { return s_ParticleSystemModule; }
void SetParticleSystemModule(IParticleSystem* module) { s_ParticleSystemModule = module; }
// Has no slot and no setter, unlike the others, so callers always take their path without an
// override.
IFrameTimingOverride* GetFrameTimingOverride() { return nullptr; }
