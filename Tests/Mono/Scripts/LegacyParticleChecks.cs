using System;
using System.Runtime.InteropServices;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of the legacy particle components, on game objects the
    // checks make themselves.
    public static class LegacyParticleChecks
    {
        static ParticleEmitter MakeEmitter(string name)
        {
            GameObject go = new GameObject(name, typeof(EllipsoidParticleEmitter), typeof(ParticleAnimator), typeof(ParticleRenderer));
            ParticleEmitter emitter = go.GetComponent<ParticleEmitter>();
            emitter.emit = false; // only what the checks emit
            return emitter;
        }

        // The records' layouts.
        public static string Records()
        {
            Expect e = new Expect();
            e.Equal("particle size", 60, Marshal.SizeOf(typeof(Particle)));
            e.Equal("emission record size", 56, Marshal.SizeOf(typeof(InternalEmitParticleArguments)));
            e.Equal("colour of the particle at 44", 44, (int)Marshal.OffsetOf(typeof(Particle), "m_Color"));
            return e.Report();
        }

        // Settings, the particle array and emission through the emitter.
        public static string Emitter()
        {
            Expect e = new Expect();
            ParticleEmitter emitter = MakeEmitter("Legacy emitter");
            emitter.minSize = -1f;
            e.Exact("a negative size is stored as 0", 0f, emitter.minSize);
            emitter.emitterVelocityScale = -1f;
            e.Exact("the velocity share is stored as given", -1f, emitter.emitterVelocityScale);
            emitter.worldVelocity = new Vector3(1f, 2f, 3f);
            e.Exact("world velocity", new Vector3(1f, 2f, 3f), emitter.worldVelocity);

            emitter.Emit(new Vector3(1f, 0f, 0f), Vector3.zero, 1f, 2f, Color.red, 180f, 90f);
            emitter.Emit(new Vector3(2f, 0f, 0f), Vector3.zero, 1f, 2f, Color.white);
            e.Equal("two emitted", 2, emitter.particleCount);
            Particle[] read = emitter.particles;
            e.Equal("array length", 2, read.Length);
            e.Near("rotation back in degrees", 180f, read[0].rotation, 1e-3f);
            e.Near("angular velocity back in degrees", 90f, read[0].angularVelocity, 1e-3f);
            e.Exact("no rotation given reads 0", 0f, read[1].rotation);
            e.Exact("red stays red", 1f, read[0].color.r);

            read[1].energy = 0f;
            emitter.particles = read;
            e.Equal("a spent record is dropped", 1, emitter.particleCount);
            emitter.particles = null;
            e.Equal("null empties the emitter", 0, emitter.particleCount);

            emitter.Emit(-1);
            e.Equal("a negative count emits nothing", 0, emitter.particleCount);
            emitter.minEmission = 3f;
            emitter.maxEmission = 3f;
            emitter.Emit();
            e.Equal("Emit() with 3 to 3 emits 3", 3, emitter.particleCount);
            emitter.ClearParticles();
            e.Equal("cleared", 0, emitter.particleCount);

            GameObject go = emitter.gameObject;
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("a destroyed emitter", () => { int c = emitter.particleCount; });
            return e.Report();
        }

        // The animator's colour ramp and the renderer's sheet.
        public static string AnimatorAndRenderer()
        {
            Expect e = new Expect();
            ParticleEmitter emitter = MakeEmitter("Legacy animated");
            ParticleAnimator animator = emitter.GetComponent<ParticleAnimator>();
            Color[] ramp = animator.colorAnimation;
            e.Equal("five keys", 5, ramp.Length);
            e.Near("birth alpha", 10f / 255f, ramp[0].a, 1e-6f);
            e.Exact("mid-life alpha", 1f, ramp[2].a);
            e.Throws<OrvixException>("four colours", () => animator.colorAnimation = new Color[4]);
            e.Near("the ramp is kept", 10f / 255f, animator.colorAnimation[0].a, 1e-6f);
            e.Throws<NullReferenceException>("no colours", () => animator.colorAnimation = null);
            animator.damping = 3f;
            e.Exact("script damping is not clamped", 3f, animator.damping);

            ParticleRenderer renderer = emitter.GetComponent<ParticleRenderer>();
            e.Equal("one tile has no frames", 0, renderer.uvTiles.Length);
            renderer.uvAnimationXTile = 4;
            renderer.uvAnimationYTile = 2;
            Rect[] tiles = renderer.uvTiles;
            e.Equal("eight frames", 8, tiles.Length);
            e.Exact("frame 5 u", 0.25f, tiles[5].x);
            e.Exact("frame 5 v", 0f, tiles[5].y);
            e.Exact("frame 5 width", 0.25f, tiles[5].width);
            e.Exact("frame 5 height", 0.5f, tiles[5].height);
            renderer.uvAnimationXTileAlias = 0;
            e.Equal("a tile count below 1 is 1", 1, renderer.uvAnimationXTile);
            renderer.particleRenderMode = ParticleRenderMode.SortedBillboard;
            e.Equal("render mode", ParticleRenderMode.SortedBillboard, renderer.particleRenderMode);
            renderer.retiredProperty1 = 5;
            e.Equal("a retired property reads zero", 0, renderer.retiredProperty1);
            OrvixEngine.Object.DestroyImmediate(emitter.gameObject);
            return e.Report();
        }
    }
}
