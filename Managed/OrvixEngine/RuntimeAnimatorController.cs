using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // What an Animator plays: a controller asset or an override controller.
    public class RuntimeAnimatorController : Object
    {
        public RuntimeAnimatorController()
        {
        }

        // Every clip the controller plays, in its list's order.
        public extern AnimationClip[] animationClips
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
