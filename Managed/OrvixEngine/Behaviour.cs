using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A component that can be switched on and off; its state lives natively.
    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Enabled, on a game object active in the hierarchy, and added to its managers.
        public extern bool isActiveAndEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
