using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A behaviour run in the fixed-step pass, before the 2D step.
    public class PhysicsUpdateBehaviour2D : Behaviour
    {
    }

    // Pushes the Rigidbody2D of its game object every fixed step; the torque is in degree units.
    public sealed class ConstantForce2D : PhysicsUpdateBehaviour2D
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_force(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_force(ref Vector2 value);

        public Vector2 force
        {
            get
            {
                Vector2 value;
                INTERNAL_get_force(out value);
                return value;
            }
            set { INTERNAL_set_force(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeForce(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeForce(ref Vector2 value);

        public Vector2 relativeForce
        {
            get
            {
                Vector2 value;
                INTERNAL_get_relativeForce(out value);
                return value;
            }
            set { INTERNAL_set_relativeForce(ref value); }
        }

        public extern float torque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
