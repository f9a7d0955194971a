#pragma once

// Interface of the particle system. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetParticleSystemModule() and treats null as an absent module.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Waits for the frame's particle update jobs and finishes them (before
    // anything reads the particles, such as the renderers).
    virtual void SyncJobs() {}
};
