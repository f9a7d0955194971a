using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum ParticleSystemSimulationSpace
    {
        Local = 0,
        World = 1
    }

    // A particle effect. Every setting and particle lives in the native
    // system; the with-children forms act on the systems found below this one.
    public sealed class ParticleSystem : Component
    {
        // One particle as the native system reads and writes whole arrays of
        // them: 84 bytes, the field order is the layout.
        [StructLayout(LayoutKind.Sequential)]
        public struct Particle
        {
            Vector3 m_Position;
            Vector3 m_Velocity;
            Vector3 m_AnimatedVelocity; // kept by the native system; no accessor
            Vector3 m_AxisOfRotation;
            float m_Rotation;           // radians
            float m_AngularVelocity;    // radians per second
            float m_Size;
            Color32 m_Color;
            uint m_RandomSeed;
            float m_Lifetime;
            float m_StartLifetime;
            float m_EmitAccumulator0;   // kept by the native system; no accessor
            float m_EmitAccumulator1;

            const float kRad2Deg = 57.29578f;
            const float kDeg2Rad = 0.017453292f;

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public Vector3 rotationAxis { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
            public float rotation { get { return m_Rotation * kRad2Deg; } set { m_Rotation = value * kDeg2Rad; } }
            public float angularVelocity { get { return m_AngularVelocity * kRad2Deg; } set { m_AngularVelocity = value * kDeg2Rad; } }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }

            // The same four bytes as randomSeed, bits copied unchanged.
            public float randomSeedAsFloat
            {
                get { return BitConverter.ToSingle(BitConverter.GetBytes(m_RandomSeed), 0); }
                set { m_RandomSeed = BitConverter.ToUInt32(BitConverter.GetBytes(value), 0); }
            }

            public uint randomSeed { get { return m_RandomSeed; } set { m_RandomSeed = value; } }
        }

        public extern float startDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isStopped
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isPaused
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool playOnAwake
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float duration
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float playbackSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int particleCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int safeCollisionEventSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool enableEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float emissionRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float startSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float startSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_startColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_startColor(ref Color value);

        public Color startColor
        {
            get
            {
                Color value;
                INTERNAL_get_startColor(out value);
                return value;
            }
            set { INTERNAL_set_startColor(ref value); }
        }

        public extern float startRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float startLifetime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float gravityModifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int maxParticles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ParticleSystemSimulationSpace simulationSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern uint randomSeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Both read and write the script's own array in place.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParticles(Particle[] particles, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Simulate(float t, bool restart);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Play();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Stop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Pause();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Clear();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsAlive();

        public void Simulate(float t, bool withChildren)
        {
            Simulate(t, withChildren, true);
        }

        public void Simulate(float t)
        {
            Simulate(t, true, true);
        }

        public void Simulate(float t, bool withChildren, bool restart)
        {
            if (!withChildren)
            {
                Internal_Simulate(t, restart);
                return;
            }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
                systems[i].Internal_Simulate(t, restart);
        }

        public void Play()
        {
            Play(true);
        }

        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play();
                return;
            }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
                systems[i].Internal_Play();
        }

        public void Stop()
        {
            Stop(true);
        }

        public void Stop(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Stop();
                return;
            }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
                systems[i].Internal_Stop();
        }

        public void Pause()
        {
            Pause(true);
        }

        public void Pause(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Pause();
                return;
            }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
                systems[i].Internal_Pause();
        }

        public void Clear()
        {
            Clear(true);
        }

        public void Clear(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Clear();
                return;
            }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
                systems[i].Internal_Clear();
        }

        public bool IsAlive()
        {
            return IsAlive(true);
        }

        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive();
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; ++i)
            {
                if (systems[i].Internal_IsAlive())
                    return true;
            }
            return false;
        }

        public void Emit(int count)
        {
            INTERNAL_CALL_Emit(this, count);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);

        public void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
        {
            Particle particle = new Particle();
            particle.position = position;
            particle.velocity = velocity;
            particle.size = size;
            particle.lifetime = lifetime;
            particle.startLifetime = lifetime;
            particle.color = color;
            particle.rotation = 0f;
            particle.angularVelocity = 0f;
            particle.randomSeed = 5;
            Internal_Emit(ref particle);
        }

        // The native side may lower the copy's lifetime; the caller's record stays.
        public void Emit(Particle particle)
        {
            Particle copy = particle;
            Internal_Emit(ref copy);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Emit(ref Particle particle);

        // The root first, then a depth-first walk of the children that have
        // a system; null when the root is gone.
        internal static ParticleSystem[] GetParticleSystems(ParticleSystem root)
        {
            if (!root)
                return null;
            List<ParticleSystem> systems = new List<ParticleSystem>();
            systems.Add(root);
            CollectChildParticleSystems(root.transform, systems);
            return systems.ToArray();
        }

        // A child without a system hides everything below it.
        static void CollectChildParticleSystems(Transform parent, List<ParticleSystem> systems)
        {
            foreach (Transform child in parent)
            {
                ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                if (system != null)
                {
                    systems.Add(system);
                    CollectChildParticleSystems(child, systems);
                }
            }
        }
    }
}
