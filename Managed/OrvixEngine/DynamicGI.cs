using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Realtime global illumination as scripts steer it: the indirect-light
    // scale, the update threshold, material and environment refreshes and
    // the synchronous-update switch.
    public sealed class DynamicGI
    {
        public static extern float indirectScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float updateThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // False, and not kept, without realtime GI.
        public static extern bool synchronousMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The renderer's emissive colour for realtime GI; a null renderer is
        // ignored.
        public static void SetEmissive(Renderer renderer, Color color)
        {
            INTERNAL_CALL_SetEmissive(renderer, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetEmissive(Renderer renderer, ref Color color);

        public static void UpdateMaterials(Renderer renderer)
        {
            UpdateMaterialsForRenderer(renderer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateMaterialsForRenderer(Renderer renderer);

        // The whole terrain.
        public static void UpdateMaterials(Terrain terrain)
        {
            CheckTerrain(terrain);
            UpdateMaterialsForTerrain(terrain, new Rect(0, 0, 1, 1));
        }

        // A rectangle of the terrain's alphamap, in texels.
        public static void UpdateMaterials(Terrain terrain, int x, int y, int width, int height)
        {
            CheckTerrain(terrain);
            float w = terrain.terrainData.alphamapWidth;
            float h = terrain.terrainData.alphamapHeight;
            UpdateMaterialsForTerrain(terrain, new Rect((float)((double)(float)x / w), (float)((double)(float)y / h),
                                                        (float)((double)(float)width / w), (float)((double)(float)height / h)));
        }

        static void CheckTerrain(Terrain terrain)
        {
            if (terrain == null)
                throw new ArgumentNullException("terrain");
            if (terrain.terrainData == null)
                throw new ArgumentException("Invalid terrainData.");
        }

        internal static void UpdateMaterialsForTerrain(Terrain terrain, Rect uvBounds)
        {
            INTERNAL_CALL_UpdateMaterialsForTerrain(terrain, ref uvBounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_UpdateMaterialsForTerrain(Terrain terrain, ref Rect uvBounds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateEnvironment();
    }
}
