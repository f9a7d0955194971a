/*
 * Keeps one flat array of level-of-detail records and turns a camera into a level mask and a fade
 * for each of them. UpdateLODGroupParameters converts a group's screen-height thresholds into
 * distances up front, so CalculateLODMasks only has to scale the camera distance and compare.
 * CalculateLODFade then combines the two arrays that call filled with one renderer's own level
 * mask. Indices start at 1 and change on removal, so masks and fades fit the records only until
 * the next add or remove.
 */
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"

#include <cmath>
#include <algorithm>

#include "Runtime/SceneRendering/Culling/LODGroup.h"

namespace
{
LODGroupManager* s_GlobalManager = nullptr;

// A cross-fade band narrower than this is no band.
const float kMinimumFadeTransitionWidth = 0.00001f;

LODGroupData ZeroRecord()
{
    LODGroupData record = LODGroupData();
    record.worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    return record;
}

// Clearing the lowest set bit leaves zero only for a single bit: 0b0100 passes, 0b0110 leaves
// 0b0100 and fails. Zero is ruled out first.
bool IsSingleBit(uint32_t mask)
{
    return mask != 0 && (mask & (mask - 1)) == 0;
}

// Keeps the fade within 0 to 0.999 and off exactly 0.5, which becomes 0.499.
float ClampFade(float v)
{
    if (v == 0.5f)
        return 0.499f;
    if (v < 0.0f)
        return 0.0f;
    return std::min(v, 0.999f);
}

// Percentage fade between the previous level's distance and this one's; a
// level whose band has no width (level 0 with threshold 1) fades by nothing.
float PercentageFade(float s, float previous, float distance)
{
    const float width = distance - previous;
    return width > 0.0f ? (s - previous) / width : 0.0f;
}

// The chosen level's mask and fade, from the measure s (squared: q).
void SelectLevel(const LODGroupData& record, int startLevel, uint32_t startMask, float q, float s, float levelZeroPrevious,
                 uint8_t& mask, float& fade)
{
    // Shifted in step with i, so it stays 1 << i as long as startMask is 1 << startLevel.
    uint32_t bit = startMask;
    int level = -1;
    for (int i = startLevel; i < record.lodCount; ++i, bit <<= 1)
    {
        // The first level that reaches past the measure wins. With distances 2 and 5 and s = 3, 9
        // < 4 fails and 9 < 25 picks level 1.
        if (q < record.lodDistances[i] * record.lodDistances[i])
        {
            level = i;
            break;
        }
    }
    // Past the last level, mask and fade keep what the caller put there, which is 0 for both.
    if (level < 0)
        return;
    const float f = record.lodFades[level];
    if (f < 0.0f)
    {
        mask = static_cast<uint8_t>(bit);
        const float previous = level == 0 ? levelZeroPrevious : record.lodDistances[level - 1];
        fade = PercentageFade(s, previous, record.lodDistances[level]);
    }
    else if (f > 0.0f)
    {
        // The distance left before this level ends. With distance 20, band 4 and s = 19, t is 1:
        // this level and the next both show, with fade 0.25.
        const float t = record.lodDistances[level] - s;
        if (t < f)
        {
            mask = static_cast<uint8_t>(bit | (bit << 1));
            fade = t / f;
        }
        else
            mask = static_cast<uint8_t>(bit);
    }
    else
        mask = static_cast<uint8_t>(bit);
}
}

LODGroupManager::LODGroupManager() : m_LODBias(1.0f), m_MaximumLODLevel(0)
{
    // Takes index 0, so the first group added gets 1.
    m_Records.push_back(ZeroRecord());
}

void LODGroupManager::Clear()
{
    m_Records.resize_uninitialized(1);
    m_Records[0] = ZeroRecord();
}

int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = static_cast<int>(m_Records.size());
    // The record has to exist before UpdateLODGroupParameters writes to it by index.
    m_Records.push_back(ZeroRecord());
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    m_Records[index].forceLODMask = 0;
    return index;
}

// Leaves forceLODMask alone, so a forced level survives a change of size, position or levels.
void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    LODGroupData& record = m_Records[index];
    record.worldReferencePoint = worldReferencePoint;
    record.lodGroup = &group;
    record.lodCount = std::min(group.GetLODCount(), static_cast<int>(kMaximumLODLevels));
    float largest = 0.0f;
    for (int i = 0; i < record.lodCount; ++i)
    {
        const LOD& lod = group.GetLOD(i);
        const float h = lod.screenRelativeHeight;
        // Size 2 with threshold 0.5 gives 4. A smaller threshold reaches further, and a threshold
        // of 0 with a positive size gives infinity, so that level has no far end.
        record.lodDistances[i] = worldSize / h;
        float fade = 0.0f;
        if (lod.fadeMode == kLODFadeCrossFade && lod.fadeTransitionWidth > kMinimumFadeTransitionWidth)
        {
            // The band starts at a height between this threshold and the one before, level 0
            // counting from 1. With size 2, thresholds 0.5 then 0.25 and width 0.5, the level ends
            // at 8 and its band starts at 2 / 0.375 = 5.33, so fade is 2.67.
            const float previous = i == 0 ? 1.0f : group.GetLOD(i - 1).screenRelativeHeight;
            fade = record.lodDistances[i] - worldSize / (h + lod.fadeTransitionWidth * (previous - h));
        }
        else if (lod.fadeMode == kLODFadePercentage)
            fade = -1.0f;
        record.lodFades[i] = fade;
        largest = std::max(largest, record.lodDistances[i]);
    }
    // The group may have had more levels at the last update; their old values must not linger.
    for (int i = record.lodCount; i < kMaximumLODLevels; ++i)
        record.lodDistances[i] = record.lodFades[i] = 0.0f;
    record.maxDistanceSqr = largest * largest;
}

void LODGroupManager::RemoveLODGroup(int index)
{
    const int last = static_cast<int>(m_Records.size()) - 1;
    // Ignores the reserved record as well as -1, the index of an unregistered group.
    if (index < 1 || index > last)
        return;
    // The owner of the last record must learn its new index, or it would go on using one that is
    // about to vanish. Removing 2 of 0..5 moves record 5 to 2.
    if (index != last && m_Records[last].lodGroup != nullptr)
        m_Records[last].lodGroup->SetRendererGroupIndex(index);
    m_Records[index] = m_Records[last];
    m_Records.resize_uninitialized(last);
}

void LODGroupManager::CalculateLODMasks(const LODParameters& p, uint8_t* masks, float* fades) const
{
    const int count = static_cast<int>(m_Records.size());
    if (count == 0)
        return;
    masks[0] = 0;
    fades[0] = 0.0f;
    float scale;
    // An orthographic view has no distance falloff, so the view height itself is the measure for
    // every record.
    if (p.isOrthographic)
        scale = 2.0f * p.orthoSize;
    else
    {
        // Twice the tangent of the half angle is the view height at distance 1: 60 degrees gives
        // 1.155, so 11.55 at distance 10.
        const float halfAngle = p.fieldOfView / 360.0f * 2.0f * 3.1415927f * 0.5f;
        scale = static_cast<float>(2.0 * std::tan(static_cast<double>(halfAngle)));
    }
    // A bias of 2 halves the measure, so each level lasts twice as far.
    scale /= m_LODBias;
    const float scaleSqr = scale * scale;
    const int startLevel = m_MaximumLODLevel;
    // Shifting a 32-bit value by 32 or more is undefined, hence the guard.
    const uint32_t startMask = startLevel < 32 ? 1u << startLevel : 0u;
    for (int r = 1; r < count; ++r)
    {
        const LODGroupData& record = m_Records[r];
        uint8_t mask = 0;
        float fade = 0.0f;
        // A forced mask skips distance, bias and the maximum level, and gets no fade.
        if (record.forceLODMask != 0)
            mask = static_cast<uint8_t>(record.forceLODMask & 0xFFu);
        else if (record.lodCount > startLevel)
        {
            if (p.isOrthographic)
                SelectLevel(record, startLevel, startMask, scaleSqr, scale, 0.0f, mask, fade);
            else
            {
                const float q = SqrMagnitude(record.worldReferencePoint - p.cameraPosition) * scaleSqr;
                // Compared squared, so the root is taken only for records within reach.
                if (!(q > record.maxDistanceSqr))
                {
                    // The distance at which the height would be 1; level 0 measures its percentage
                    // fade from there.
                    const float worldSize = record.lodGroup != nullptr ? record.lodGroup->GetWorldSpaceSize() : 0.0f;
                    SelectLevel(record, startLevel, startMask, q, std::sqrt(q), worldSize, mask, fade);
                }
            }
        }
        masks[r] = mask;
        fades[r] = fade;
    }
}

float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t selected = masks[groupIndex];
    const bool single = IsSingleBit(selected);
    float v = fades[groupIndex];
    // The renderer belongs to every selected level. During a cross-fade it is in both, so it draws
    // without a fade.
    if ((selected & rendererMask) == selected)
        return single ? -ClampFade(v) : 0.0f;
    uint32_t current = selected;
    if (!single)
    {
        // Strips the low bits to find the further level; the one below it is fading out. 0b0110
        // gives highest 0b0100 and current 0b0010.
        uint32_t highest = selected;
        while ((highest & (highest - 1)) != 0)
            highest &= highest - 1;
        current = highest >> 1;
    }
    // The incoming level gets the complement: at fade 0.25 the outgoing renderer draws with 0.25
    // and the incoming one with 0.75.
    if ((rendererMask & current) == 0)
        v = 1.0f - v;
    v = ClampFade(v);
    return single ? -v : v;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_GlobalManager;
}

LODGroupManager& GetLODGroupManager()
{
    // Needs CreateGlobalLODGroupManager to have run; callers that can't be sure use the pointer
    // form.
    return *s_GlobalManager;
}

void CreateGlobalLODGroupManager()
{
    // A second call keeps the existing manager and its records.
    if (s_GlobalManager == nullptr)
        s_GlobalManager = new LODGroupManager();
}

void DestroyGlobalLODGroupManager()
{
    delete s_GlobalManager;
    s_GlobalManager = nullptr;
}
