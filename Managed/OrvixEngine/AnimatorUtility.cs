using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Flattens an animated character's bone hierarchy into its Animator, or
    // rebuilds it.
    public class AnimatorUtility
    {
        public AnimatorUtility()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
