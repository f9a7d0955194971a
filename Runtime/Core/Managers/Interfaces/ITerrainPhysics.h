#pragma once

// Interface of terrain collision. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetTerrainPhysicsModule() and treats null as an absent module.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}
};
