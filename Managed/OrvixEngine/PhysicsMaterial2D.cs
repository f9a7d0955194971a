using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a 2D collider's surface rubs and bounces. The values live in the
    // native material; colliders take them when they next build their shapes.
    public sealed class PhysicsMaterial2D : Object
    {
        public PhysicsMaterial2D()
        {
            Internal_Create(this, null);
        }

        public PhysicsMaterial2D(string name)
        {
            Internal_Create(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(PhysicsMaterial2D mat, string name);

        // Kept in [0, 100000].
        public extern float friction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Kept in [0, 100000].
        public extern float bounciness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
