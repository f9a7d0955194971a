#pragma once
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"

// The particles' answers to IParticleSystem, which the module installs at start.
IParticleSystem& GetParticlesModuleServices();
