#pragma once

// Interface of occlusion culling. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetUmbraModule() and treats null as an absent module.
class IUmbra
{
public:
    virtual ~IUmbra() {}
};
