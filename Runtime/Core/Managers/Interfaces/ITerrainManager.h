#pragma once

// Interface of terrain. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetTerrainManagerModule() and treats null as an absent module.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
};
