#pragma once
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 193: sits on a tree model's game object and, each time a camera is
// about to draw the object's renderer, puts the current wind into the
// renderer's own material properties: the running tree wind of its wind
// asset, computed once per frame for the renderers of its LOD group, or
// else the scene's wind-zone force as "_Wind".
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
    // The game object is going: its mesh renderer drops the wind it was given.
    void WillDestroyComponent() override;

    PPtr<Object> m_SpeedTreeWindAsset;

private:
    class Renderer* FirstRenderer() const;
    bool UpdateTreeWind(class Renderer& renderer, class SpeedTreeWindAsset& asset);

    float m_LastWindTime;
    SpeedTreeWindCache m_WindState;
};

void RegisterClass_Tree();
void InitializeClass_Tree();
