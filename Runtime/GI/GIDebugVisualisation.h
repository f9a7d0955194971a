#pragma once
#include <vector>
#include "Runtime/Core/Utilities/Hash128.h"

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
    // Forgets the texture content held (none is built yet).
    void ForgetTexture() { m_TextureKey = Hash128(); }

    // One entry per renderer of the scene's realtime-GI mapping with its
    // system's GUID; a terrain only at its first chunk's system.
    static void BuildCycleList(std::vector<CycleEntry>& out);

private:
    void Select(const CycleEntry& entry, int index);

    int m_Object = 0;
    int m_TextureKind = kDefaultTextureKind;
    Hash128 m_System;
    Hash128 m_TextureKey;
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
