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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateEnvironment();
    }
}
