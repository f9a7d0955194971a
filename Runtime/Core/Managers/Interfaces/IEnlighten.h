#pragma once

// Interface of realtime global illumination. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetEnlightenModule() and treats null as an absent module.
class IEnlighten
{
public:
    virtual ~IEnlighten() {}
};
