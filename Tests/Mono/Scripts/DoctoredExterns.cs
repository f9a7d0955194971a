using System.Runtime.CompilerServices;
using OrvixEngine;

namespace TestScripts
{
    // Engine externs as a careless edit would leave them: each keeps its
    // name and changes one type to another of the same shape or size. Never
    // called; the signature test holds the engine's registered bodies
    // against them. An instance extern's receiver is given here as a first
    // parameter of its own class, the way the runtime passes it, so that only
    // the changed type differs.
    public class DoctoredExterns
    {
        // Transform::SetParent with its Transform parameter widened to object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetParent(OrvixEngine.Transform self, object parent, bool worldPositionStays);

        // Light::INTERNAL_set_color with a Vector4 for its Color (both 16 bytes).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void INTERNAL_set_color(Light self, ref Vector4 value);

        // Transform::INTERNAL_set_position with a Resolution for its Vector3 (both 12 bytes).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void INTERNAL_set_position(OrvixEngine.Transform self, ref Resolution value);

        // TouchScreenKeyboard::get_area answering a Vector4 for its Rect (both 16 bytes).
        public static extern Vector4 area
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // ParticleSystem::get_startDelay declared on a class that is no
        // particle system: the body would look this receiver up as one.
        public extern float startDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
