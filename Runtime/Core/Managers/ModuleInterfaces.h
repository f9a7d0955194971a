#pragma once

// Slots of the optional modules. Each module stores its interface object
// with the setter when it starts and clears it when it cleans up; core code
// reaches a module only through the getter and treats null as an absent
// module. Written on the main thread during start-up and shutdown only.

class IAnimationStateNetworkProvider;
class IAnimation;
class IEnlighten;
class IPhysics2D;
class IPhysics;
namespace TextRendering { class ITextRendering; }
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
class IAudio;
class IUmbra;
class IParticleSystem;
class IFrameTimingOverride;

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAnimation* GetAnimationManagerModule();
void SetAnimationManagerModule(IAnimation* module);
IEnlighten* GetEnlightenModule();
void SetEnlightenModule(IEnlighten* module);
IPhysics2D* GetPhysics2DModule();
void SetPhysics2DModule(IPhysics2D* module);
IPhysics* GetPhysicsModule();
void SetPhysicsModule(IPhysics* module);
TextRendering::ITextRendering* GetTextRenderingModule();
void SetTextRenderingModule(TextRendering::ITextRendering* module);
IRaycast* GetRaycastModule();
void SetRaycastModule(IRaycast* module);
ITerrainManager* GetTerrainManagerModule();
void SetTerrainManagerModule(ITerrainManager* module);
ITerrainPhysics* GetTerrainPhysicsModule();
void SetTerrainPhysicsModule(ITerrainPhysics* module);
IAudio* GetAudioModule();
void SetAudioModule(IAudio* module);
IUmbra* GetUmbraModule();
void SetUmbraModule(IUmbra* module);
IParticleSystem* GetParticleSystemModule();
void SetParticleSystemModule(IParticleSystem* module);
// No module provides a frame-timing override: always null.
IFrameTimingOverride* GetFrameTimingOverride();
