using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The rig description an Animator binds its curves through.
    public class Avatar : Object
    {
        public Avatar()
        {
        }

        public extern bool isValid
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isHuman
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
