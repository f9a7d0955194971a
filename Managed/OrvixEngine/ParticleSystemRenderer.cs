using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum ParticleSystemRenderMode
    {
        Billboard = 0,
        Stretch = 1,
        HorizontalBillboard = 2,
        VerticalBillboard = 3,
        Mesh = 4
    }

    // Draws the particles of the system on its game object.
    public sealed class ParticleSystemRenderer : Renderer
    {
        public extern ParticleSystemRenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float lengthScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float velocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float cameraVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxParticleSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Drawn for every particle in mesh mode; null: no mesh.
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // One recorded collision of a particle, in world space. 40 bytes; the
    // native side writes arrays of this layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleCollisionEvent
    {
        Vector3 m_Intersection;
        Vector3 m_Normal;
        Vector3 m_Velocity;
        int m_ColliderInstanceID;

        public Vector3 intersection { get { return m_Intersection; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 velocity { get { return m_Velocity; } }

        // Looked up again on every read; null for 0.
        public Collider collider { get { return InstanceIDToCollider(m_ColliderInstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider InstanceIDToCollider(int instanceID);
    }

    public class ParticleSystemExtensionsImpl
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetSafeCollisionEventSize(ParticleSystem ps);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetCollisionEvents(ParticleSystem ps, GameObject go, ParticleCollisionEvent[] collisionEvents);
    }

    public static class ParticleCollisionExtensions
    {
        public static int GetSafeCollisionEventSize(this ParticleSystem ps)
        {
            return ParticleSystemExtensionsImpl.GetSafeCollisionEventSize(ps);
        }

        // Fills collisionEvents from its start with the events that hit go in
        // the last step; returns how many it wrote.
        public static int GetCollisionEvents(this ParticleSystem ps, GameObject go, ParticleCollisionEvent[] collisionEvents)
        {
            return ParticleSystemExtensionsImpl.GetCollisionEvents(ps, go, collisionEvents);
        }
    }
}
