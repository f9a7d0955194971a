using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // What the animation system can play: an animation clip or another
    // motion. Read-only facts, answered by the native motion.
    public class Motion : Object
    {
        public Motion()
        {
        }

        public extern float averageDuration
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float averageAngularSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Vector3 averageSpeed
        {
            get { Vector3 value; INTERNAL_get_averageSpeed(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_averageSpeed(out Vector3 value);

        public extern float apparentSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isLooping
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool legacy
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isHumanMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // No motion can be retargeted in this build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool ValidateIfRetargetable(bool showWarning);

        public extern bool isAnimatorMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
