#pragma once
#include "Runtime/Scene/Component.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/SerializeMacros.h"

// Class 193: sits on a tree model's game object and, each time a camera is
// about to draw the object's renderer, puts the scene's current wind into
// the renderer's own material properties as "_Wind".
class Tree : public Orvix::Component
{
public:
    explicit Tree(MemLabelIdentifier label);
    ~Tree() override;

    ORVIX_DECLARE_CLASS_ID(Tree)
    DECLARE_OBJECT_SERIALIZE()
    // Asks the renderer to deliver "OnWillRenderObject".
    uint32_t GetMessageBits() const override { return 16; }

    // The "OnWillRenderObject" handler.
    void UpdateWind();

    PPtr<Object> m_SpeedTreeWindAsset;

private:
    float m_LastWindTime;
    float m_WindState[11];
};

void RegisterClass_Tree();
void InitializeClass_Tree();
