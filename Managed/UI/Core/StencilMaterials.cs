using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // One shared stencil-testing copy of a material per (material, stencil
    // number), counted per user; the last user's return destroys it.
    public static class StencilMaterials
    {
        const string kStencilProperty = "_Stencil";
        const string kStencilComparisonProperty = "_StencilComp";
        const int kCompareEqual = 3;
        const HideFlags kCopyHideFlags = (HideFlags)61;

        class StencilEntry
        {
            public Material baseMaterial;
            public Material customMaterial;
            public int users;
            public int stencilId;
        }

        static readonly List<StencilEntry> s_Entries = new List<StencilEntry>();

        public static Material Add(Material baseMaterial, int stencilId)
        {
            if (stencilId <= 0 || baseMaterial == null)
                return null;
            if (!baseMaterial.HasProperty(kStencilProperty))
            {
                Debug.LogWarning("Material " + baseMaterial.name + " has no " + kStencilProperty +
                                 " property; it cannot be used inside a mask.", baseMaterial);
                return null;
            }
            for (int i = 0; i < s_Entries.Count; ++i)
            {
                StencilEntry entry = s_Entries[i];
                if (entry.baseMaterial == baseMaterial && entry.stencilId == stencilId)
                {
                    entry.users++;
                    return entry.customMaterial;
                }
            }
            StencilEntry created = new StencilEntry();
            created.users = 1;
            created.baseMaterial = baseMaterial;
            created.customMaterial = new Material(baseMaterial);
            created.customMaterial.name = "Stencil " + stencilId + " copy of " + baseMaterial.name;
            created.customMaterial.hideFlags = kCopyHideFlags;
            created.stencilId = stencilId;
            if (created.customMaterial.HasProperty(kStencilComparisonProperty))
                created.customMaterial.SetInt(kStencilComparisonProperty, kCompareEqual);
            created.customMaterial.SetInt(kStencilProperty, stencilId);
            s_Entries.Add(created);
            return created.customMaterial;
        }

        public static void Remove(Material customMaterial)
        {
            if (customMaterial == null)
                return;
            for (int i = 0; i < s_Entries.Count; ++i)
            {
                StencilEntry entry = s_Entries[i];
                if (entry.customMaterial != customMaterial)
                    continue;
                if (--entry.users == 0)
                {
                    UiObjectUtility.DestroyForEditor(entry.customMaterial);
                    entry.baseMaterial = null;
                    s_Entries.RemoveAt(i);
                }
                return;
            }
        }
    }
}
