#pragma once

// Interface of the particle system. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetParticleSystemModule() and treats null as an absent module.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
};
