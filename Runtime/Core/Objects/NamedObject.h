#pragma once
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"

// Class 130 (abstract): an object with a name (assets).
class NamedObject : public EditorExtension
{
public:
    explicit NamedObject(MemLabelIdentifier label) : EditorExtension(label) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Keeps the current text (and its storage) when the new one is equal.
    void SetName(const char* name) override;
    ORVIX_DECLARE_CLASS_ID(NamedObject)

    // m_Name as a "string" (meta flag 0x1). Defined and instantiated for the
    // transfer classes in the serialization library; concrete classes call it
    // from their own Transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SharedNameString m_Name; // empty at construction
};

void RegisterClass_NamedObject();
