/*
 * Keeps the stored side of GI change detection up to date, by applying light diffs or clearing it,
 * and computes the scene's present environment hash.
 */
#include "Runtime/GI/GISceneManagerClient.h"

#include "Runtime/GI/GIHash.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"

void GISceneManagerClient::UpdateLights(const GILightDiff& diff, int /*qualifyingLightCount*/)
{
    for (const GILightRecord& removed : diff.removed)
    {
        for (size_t i = 0; i < m_Lights.size(); ++i)
        {
            if (m_Lights[i].guid == removed.guid)
            {
                m_Lights.RemoveAtUnordered(i);
                // One removed record takes out one stored light, so two lights with equal hashes
                // need two records.
                break;
            }
        }
    }
    for (const GILightRecord& added : diff.added)
        m_Lights.Add(added);
}

void GISceneManagerClient::Reset()
{
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
}

Hash128 GISceneManagerClient::GetEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? ComputeEnvironmentHash(*settings) : Hash128();
}
