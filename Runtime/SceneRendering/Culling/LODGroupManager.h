#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

class LODGroup;

enum { kMaximumLODLevels = 8 };

// One group's record: what the per-camera selection reads. Record 0 is
// reserved; groups own 1 and up.
struct LODGroupData
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr;            // beyond it no level shows
    int32_t lodCount;                // at most 8
    float lodDistances[kMaximumLODLevels]; // world size / screen-relative height
    float lodFades[kMaximumLODLevels];     // < 0 percentage, > 0 cross-fade band, 0 none
    LODGroup* lodGroup;              // the owner; null for record 0
    uint32_t forceLODMask;           // 0: automatic selection
};

// What the selection takes from a camera.
struct LODParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition;
    float fieldOfView = 60.0f; // vertical, degrees
    float orthoSize = 5.0f;    // half the view height
};

// The records of every level-of-detail group, kept in one flat array:
// removal moves the last record into the hole, so indices are not stable.
class LODGroupManager
{
public:
    LODGroupManager();

    void Reserve(int count) { m_Records.reserve(count); }
    // Keeps only the reserved record 0.
    void Clear();
    int AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void RemoveLODGroup(int index);

    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
    LODGroupData& GetRecord(int index) { return m_Records[index]; }
    const LODGroupData& GetRecord(int index) const { return m_Records[index]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

    // Fills masks[0..count-1] and fades[0..count-1]. The reserved record's
    // mask is 0, so the renderers of a disabled group (index 0) never show.
    void CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades) const;

private:
    dynamic_array<LODGroupData> m_Records;
    float m_LODBias;
    int m_MaximumLODLevel;
};

// The one manager every LODGroup registers with; null outside the runtime.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
void CreateGlobalLODGroupManager();
void DestroyGlobalLODGroupManager();

// The signed fade one renderer draws with: > 0 cross-fade, < 0 percentage, 0 none.
float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);
