#pragma once

namespace TextRendering
{
// Interface of text rendering. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetTextRenderingModule() and treats null as an absent module.
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
};
}
