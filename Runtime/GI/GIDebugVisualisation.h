#pragma once
#include <vector>
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

class Camera;
class EnlightenRuntimeManager;
class Texture2D;

// The GI debug view's choice of object and texture kind: scripts step
// through the scene's realtime-GI renderers by hand, by system, or on a
// timer. Main thread.
class GIDebugVisualisationState
{
public:
    // Kinds of debug texture (scripts' GITextureType).
    enum { kDefaultTextureKind = 3 };

    struct CycleEntry
    {
        int instanceID;
        Hash128 system;
    };

    // Turning the mode on or off clears the selection; on also sets the
    // timer and selects the entry at the index.
    void SetCycleMode(bool on);
    bool GetCycleMode() const { return m_CycleMode; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    int GetTextureKind() const { return m_TextureKind; }
    void SetTextureKind(int kind) { m_TextureKind = kind; }

    // Steps the index by n entries, wrapping.
    void CycleSkipInstances(int n);
    // Steps to the n-th next entry of another system (backwards for n < 0).
    void CycleSkipSystems(int n);

    int GetIndex() const { return m_Index; }
    int GetObject() const { return m_Object; }
    const Hash128& GetSystem() const { return m_System; }
    double GetNextStepTime() const { return m_NextStepTime; }
    // Destroys the texture held; the next draw builds it anew.
    void ForgetTexture();
    // The texture of the selected system and kind, rebuilt when its content
    // changed; null for a kind without one.
    Texture2D* RefreshTexture(EnlightenRuntimeManager& runtime);
    Texture2D* GetTexture() const;
    int GetFilterMode() const { return m_FilterMode; }
    void SetFilterMode(int mode) { m_FilterMode = mode; }
    // After a camera rendered, while the GI runtime exists: steps the timer,
    // then draws the selected object's bounds and its texture.
    void Draw(Camera& camera);

    // One entry per renderer of the scene's realtime-GI mapping with its
    // system's GUID; a terrain only at its first chunk's system.
    static void BuildCycleList(std::vector<CycleEntry>& out);

private:
    void Select(const CycleEntry& entry, int index);

    int m_Object = 0;
    int m_TextureKind = kDefaultTextureKind;
    Hash128 m_System;
    Hash128 m_TextureKey;
    int m_Texture = 0; // instance ID of the texture held
    int m_FilterMode = 0;
    bool m_CycleMode = false;
    bool m_Paused = false;
    int m_Index = 0;
    float m_Interval = 2.0f;
    double m_NextStepTime = 0.0;
};

bool HasGIDebugVisualisation();
GIDebugVisualisationState* GetGIDebugVisualisation();
void CreateGIDebugVisualisation();
void DestroyGIDebugVisualisation();
// The camera hook: draws the state over what the camera rendered.
void DrawGIDebugVisualisation(Camera& camera);
