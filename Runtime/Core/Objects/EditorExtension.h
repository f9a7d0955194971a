#pragma once
#include "Runtime/Core/Objects/Object.h"

// Class 18: the base of game objects, components and named objects. Adds nothing.
class EditorExtension : public Object
{
public:
    explicit EditorExtension(MemLabelIdentifier label) : Object(label) {}
    ORVIX_DECLARE_CLASS_ID(EditorExtension)
};

void RegisterClass_EditorExtension();
