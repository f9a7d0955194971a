using System;
using System.Reflection;
using System.Runtime.InteropServices;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of particle systems, their renderers and collision events,
    // on game objects the checks make themselves.
    public static class ParticleChecks
    {
        static ParticleSystem MakeSystem(string name)
        {
            GameObject go = new GameObject(name, typeof(ParticleSystem));
            ParticleSystem system = go.GetComponent<ParticleSystem>();
            system.enableEmission = false; // only what the checks emit
            return system;
        }

        static ParticleSystem MakeChild(string name, OrvixEngine.Transform parent)
        {
            ParticleSystem system = MakeSystem(name);
            system.transform.parent = parent;
            return system;
        }

        static unsafe uint StoredBits(ParticleSystem.Particle particle, int offset)
        {
            byte* bytes = (byte*)&particle;
            return *(uint*)(bytes + offset);
        }

        // The records' layouts and the accessors' conversions.
        public static string Records()
        {
            Expect e = new Expect();
            e.Equal("particle size", 84, Marshal.SizeOf(typeof(ParticleSystem.Particle)));
            e.Equal("collision event size", 40, Marshal.SizeOf(typeof(ParticleCollisionEvent)));
            e.Equal("particle offset of the seed", 64, (int)Marshal.OffsetOf(typeof(ParticleSystem.Particle), "m_RandomSeed"));

            ParticleSystem.Particle p = new ParticleSystem.Particle();
            p.rotation = 90f;
            e.Equal("rotation stored in radians", 0x3FC90FDBu, StoredBits(p, 48));
            e.Exact("rotation reads back in degrees", 90f, p.rotation);
            p.angularVelocity = 180f;
            e.Equal("angular velocity stored in radians", 0x40490FDBu, StoredBits(p, 52));
            p.randomSeedAsFloat = 1.0f;
            e.Equal("seed takes the float's bits", 1065353216u, p.randomSeed);
            e.Equal("seed stored at 64", 1065353216u, StoredBits(p, 64));
            p.randomSeed = 0;
            e.Exact("float view of seed 0", 0f, p.randomSeedAsFloat);
            p.lifetime = 7f;
            e.Equal("lifetime at 68", 0x40E00000u, StoredBits(p, 68));

            ParticleCollisionEvent fresh = new ParticleCollisionEvent();
            e.True("a fresh event has no collider", fresh.collider == null);
            e.Exact("a fresh event's point", Vector3.zero, fresh.intersection);
            return e.Report();
        }

        // Emit overloads, SetParticles and GetParticles on the script's own arrays.
        public static string Particles()
        {
            Expect e = new Expect();
            ParticleSystem system = MakeSystem("Particles");
            system.Emit(new Vector3(1, 2, 3), new Vector3(0, 1, 0), 2f, 3f, new Color32(10, 20, 30, 40));
            e.Equal("one particle", 1, system.particleCount);
            ParticleSystem.Particle[] read = new ParticleSystem.Particle[4];
            e.Equal("one read", 1, system.GetParticles(read));
            e.Exact("size", 2f, read[0].size);
            e.Exact("lifetime", 3f, read[0].lifetime);
            e.Exact("start lifetime", 3f, read[0].startLifetime);
            e.Equal("seed", 5u, read[0].randomSeed);
            e.Exact("rotation", 0f, read[0].rotation);
            e.Exact("position", new Vector3(1, 2, 3), read[0].position);
            e.Equal("colour", 30, (int)read[0].color.b);

            // Emit(particle) hands over a copy: the caller's record keeps its lifetime.
            ParticleSystem.Particle mine = new ParticleSystem.Particle();
            mine.size = 1f;
            mine.lifetime = 9f;
            mine.startLifetime = 4f;
            system.Emit(mine);
            e.Exact("the caller's record is not lowered", 9f, mine.lifetime);
            e.Equal("two particles", 2, system.GetParticles(read));
            e.Exact("the emitted copy is lowered", 4f, read[1].lifetime);

            ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
            for (int i = 0; i < ten.Length; ++i)
            {
                ten[i].size = 1f;
                ten[i].lifetime = 8f;
                ten[i].startLifetime = 5f;
            }
            int[] sizes = { 20, -1, 3 };
            int[] kept = { 10, 10, 3 };
            for (int i = 0; i < sizes.Length; ++i)
            {
                system.SetParticles(ten, sizes[i]);
                e.Equal("SetParticles size " + sizes[i], kept[i], system.particleCount);
            }
            e.Exact("SetParticles lowers the script's own lifetime", 5f, ten[0].lifetime);
            system.SetParticles(null, 4);
            e.Equal("SetParticles of null empties", 0, system.particleCount);

            system.SetParticles(ten, 8);
            ParticleSystem.Particle[] five = new ParticleSystem.Particle[5];
            e.Equal("GetParticles into 5 on 8", 5, system.GetParticles(five));
            e.Exact("all five filled", 5f, five[4].lifetime);
            e.Equal("GetParticles into null", 0, system.GetParticles(null));

            system.Emit(-1);
            e.Equal("a negative count emits none", 8, system.particleCount);
            return e.Report();
        }

        // Settings as the native system stores them.
        public static string Settings()
        {
            Expect e = new Expect();
            ParticleSystem system = MakeSystem("Settings");
            system.startColor = new Color(0.5f, 1f, 0f, 0.25f);
            e.Exact("startColor channel is a byte", 128f / 255f, system.startColor.r);
            e.Exact("startColor alpha", 64f / 255f, system.startColor.a);
            system.simulationSpace = ParticleSystemSimulationSpace.World;
            e.Equal("simulation space", ParticleSystemSimulationSpace.World, system.simulationSpace);
            system.maxParticles = -5;
            e.Equal("a negative budget reads back", -5, system.maxParticles);
            system.Emit(3);
            e.Equal("a negative budget emits none", 0, system.particleCount);
            system.maxParticles = 100;
            system.startSpeed = 7f;
            system.startSize = 3f;
            system.startLifetime = 2.5f;
            system.randomSeed = 77u;
            system.playbackSpeed = 0.5f;
            e.Exact("start speed", 7f, system.startSpeed);
            e.Exact("start size", 3f, system.startSize);
            e.Exact("start lifetime", 2.5f, system.startLifetime);
            e.Equal("seed", 77u, system.randomSeed);
            e.Exact("playback speed", 0.5f, system.playbackSpeed);
            e.Exact("duration", 5f, system.duration);
            e.Equal("no collision events yet", 0, system.safeCollisionEventSize);
            e.Equal("extension agrees", 0, system.GetSafeCollisionEventSize());
            e.Equal("null event array", 0, system.GetCollisionEvents(system.gameObject, null));

            ParticleSystemRenderer renderer = system.GetComponent<ParticleSystemRenderer>();
            e.True("the system brings its renderer", renderer != null);
            renderer.renderMode = (ParticleSystemRenderMode)12345;
            e.Equal("render mode unchecked", 12345, (int)renderer.renderMode);
            renderer.lengthScale = 4f;
            e.Exact("length scale", 4f, renderer.lengthScale);
            e.True("no mesh", renderer.mesh == null);
            return e.Report();
        }

        // Playback, the with-children walk, and destroyed systems.
        public static string Playback()
        {
            Expect e = new Expect();
            ParticleSystem root = MakeSystem("R");
            ParticleSystem a = MakeChild("A", root.transform);
            ParticleSystem a1 = MakeChild("A1", a.transform);
            ParticleSystem b = MakeChild("B", root.transform);
            GameObject plain = new GameObject("Plain");
            plain.transform.parent = root.transform;
            ParticleSystem hidden = MakeChild("Hidden", plain.transform);

            MethodInfo collect = typeof(ParticleSystem).GetMethod("GetParticleSystems", BindingFlags.NonPublic | BindingFlags.Static);
            ParticleSystem[] order = (ParticleSystem[])collect.Invoke(null, new object[] { root });
            string names = "";
            foreach (ParticleSystem s in order)
                names += s.name + " ";
            e.Equal("collected order", "R A A1 B ", names);

            root.Pause();
            hidden.Pause();
            e.False("pause reaches the grandchild", a1.isPlaying);
            root.Play();
            e.True("root plays", root.isPlaying);
            e.True("grandchild plays", a1.isPlaying);
            e.False("a system under a child without one is never reached", hidden.isPlaying);

            root.Stop();
            root.Clear();
            e.False("stopped and cleared", root.IsAlive());
            a.Emit(2);
            e.True("alive through a child", root.IsAlive());
            e.False("root alone", root.IsAlive(false));
            root.Clear();
            e.Equal("clear reaches the children", 0, a.particleCount);

            ParticleSystem lone = MakeSystem("Lone");
            lone.Play();
            lone.Emit(3);
            lone.Stop();
            e.True("stopped but alive while particles remain", lone.IsAlive());

            lone.Simulate(1e6f, true);
            e.Equal("a failed prewarm leaves no particles", 0, lone.particleCount);

            OrvixEngine.Object.DestroyImmediate(b.gameObject);
            e.Throws<NullReferenceException>("property of a destroyed system", () => { float d = b.duration; });
            e.Throws<NullReferenceException>("Play on a destroyed system", () => b.Play());
            e.Throws<NullReferenceException>("IsAlive on a destroyed system", () => b.IsAlive());
            e.Throws<NullReferenceException>("Emit on a destroyed system", () => b.Emit(1));
            e.Throws<NullReferenceException>("events of a destroyed system", () => b.GetSafeCollisionEventSize());
            return e.Report();
        }
    }
}
