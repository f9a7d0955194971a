using System;
using System.Collections;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Scene dressing: timed removal, bobbing, swivelling, the mouse orbit
    // camera.
    public static class SceneEffectChecks
    {
        static TimedDestroy PooledTimer(int mode, float duration)
        {
            GameObject prefab;
            return PooledTimer(mode, duration, out prefab);
        }

        static TimedDestroy PooledTimer(int mode, float duration, out GameObject prefab)
        {
            prefab = new GameObject("flare");
            prefab.SetActive(false);
            TimedDestroy template = prefab.AddComponent<TimedDestroy>();
            template.durationMode = mode;
            template.duration = duration;
            GameObject copy = ObjectPoolManager.Spawn(prefab);
            TimedDestroy timer = copy.GetComponent<TimedDestroy>();
            UnitRig.RunMessage(timer, "Start");
            return timer;
        }

        static int TurnHandlerCount()
        {
            FieldInfo field = typeof(GameControl).GetField("onTurnEnded", BindingFlags.NonPublic | BindingFlags.Static);
            var handlers = (Action)field.GetValue(null);
            return handlers == null ? 0 : handlers.GetInvocationList().Length;
        }

        // Two factions taking turns as a whole: a round is two turn ends.
        public static string TimedDestroyTurns()
        {
            var expect = new Expect();
            UnitRig.Factions(2, 1, 0, 0, 4);
            GameObject prefab;
            TimedDestroy timer = PooledTimer(1, 2f, out prefab);
            expect.True("out in the scene", timer.gameObject.activeSelf);
            for (int i = 0; i < 3; i++)
                UnitRig.RaiseControlEvent("onTurnEnded");
            expect.True("still there during the second round", timer.gameObject.activeSelf);
            UnitRig.RaiseControlEvent("onTurnEnded");
            expect.False("back in the pool at the end of the second round", timer.gameObject.activeSelf);
            expect.Exact("its rounds are used up", 0f, timer.timer.duration);
            expect.Equal("a parked timer no longer counts turns", 0, TurnHandlerCount());

            // Out of the pool again, it has its whole duration: started
            // objects do not start again, so the count begins on enable.
            ObjectPoolManager.Spawn(prefab); // the pool's other parked copy first
            GameObject again = ObjectPoolManager.Spawn(prefab);
            expect.True("the parked copy comes back", again == timer.gameObject);
            for (int i = 0; i < 3; i++)
                UnitRig.RaiseControlEvent("onTurnEnded");
            expect.True("a spawned-again timer lasts its two rounds", timer.gameObject.activeSelf);
            UnitRig.RaiseControlEvent("onTurnEnded");
            expect.False("and goes back at the end of them", timer.gameObject.activeSelf);

            // A mode that counts neither seconds nor turns still lets go of
            // the turn event when it is switched off.
            TimedDestroy other = PooledTimer(2, 5f);
            other.gameObject.SetActive(false);
            float before = other.timer.countdown;
            UnitRig.RaiseControlEvent("onTurnEnded");
            expect.Exact("switched off: no turn counted", before, other.timer.countdown);

            TimedDestroy seconds = PooledTimer(0, 5f);
            UnitRig.RaiseControlEvent("onTurnEnded");
            expect.Exact("counting seconds, turns pass it by", 5f, seconds.timer.duration);
            return expect.Report();
        }

        static Mesh Triangle()
        {
            var m = new Mesh();
            m.vertices = new[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f) };
            m.triangles = new[] { 0, 1, 2 };
            return m;
        }

        static MeshRenderer Drawn(GameObject go, Mesh mesh, Material material)
        {
            MeshFilter f = go.AddComponent<MeshFilter>();
            if (mesh != null)
                f.sharedMesh = mesh;
            MeshRenderer r = go.AddComponent<MeshRenderer>();
            r.sharedMaterial = material;
            return r;
        }

        // The combiner's object with its children, one per letter of parts:
        // 'm' with a mesh, '-' without. The first child draws with `first`,
        // the others with `other`; the object's own filter may hold a mesh too.
        static MeshCombiner Combiner(string parts, bool ownMesh, Material first, Material other)
        {
            var root = new GameObject("combined");
            root.transform.position = new Vector3(5f, 0f, 0f);
            Drawn(root, ownMesh ? Triangle() : null, null);
            for (int i = 0; i < parts.Length; i++)
            {
                var child = new GameObject("part " + i);
                child.transform.parent = root.transform;
                child.transform.localPosition = new Vector3(i, 0f, 0f);
                Drawn(child, parts[i] == 'm' ? Triangle() : null, i == 0 ? first : other);
            }
            return root.AddComponent<MeshCombiner>();
        }

        // One entry per filter but one (the own, mesh-less one): a mesh beyond
        // them is left out. The material is the first child's, meshed or not.
        public static string MeshCombining()
        {
            var expect = new Expect();
            var first = new Material(Shader.Find("Standard"));
            var other = new Material(Shader.Find("Standard"));
            var cases = new[] { new { parts = "mmm", own = false, vertices = 9, draws = true },
                                new { parts = "mm--", own = false, vertices = 6, draws = true },
                                new { parts = "-mm", own = false, vertices = 6, draws = true },
                                // Own mesh and part 0 fill the two entries; part 1 has none.
                                // The own renderer, its filter meshed, stops drawing with the rest.
                                new { parts = "mm", own = true, vertices = 6, draws = false } };
            foreach (var c in cases)
            {
                string what = c.parts + ", own mesh " + c.own + ": ";
                MeshCombiner combiner = Combiner(c.parts, c.own, first, other);
                combiner.Combine();
                Mesh merged = combiner.GetComponent<MeshFilter>().sharedMesh;
                expect.True(what + "one mesh", merged != null);
                if (merged == null)
                    continue;
                expect.Equal(what + "the entries merged", c.vertices, merged.vertexCount);
                // The first meshed child's corner at the origin, in the world.
                var corner = new Vector3(5f + c.parts.IndexOf('m'), 0f, 0f);
                bool firstChildInPlace = false;
                foreach (Vector3 v in merged.vertices)
                    firstChildInPlace |= v == corner;
                expect.True(what + "children keep their place in the world", firstChildInPlace);
                expect.True(what + "the first child's material", combiner.GetComponent<Renderer>().sharedMaterial == first);
                expect.Equal(what + "the own renderer draws", c.draws, combiner.GetComponent<Renderer>().enabled);
                for (int i = 0; i < c.parts.Length; i++)
                    if (c.parts[i] == 'm')
                        expect.False(what + "part " + i + " stops drawing", combiner.transform.GetChild(i).GetComponent<Renderer>().enabled);
            }
            return expect.Report();
        }

        // A spinner turns about the world's up axis and keeps its rotation a
        // rotation, however many frames it turns.
        public static string Spin()
        {
            var expect = new Expect();
            var parent = new GameObject("stage");
            parent.transform.rotation = Quaternion.FromEulerDegrees(10f, 0f, 0f);
            var table = new GameObject("table");
            table.transform.parent = parent.transform;
            table.transform.localRotation = Quaternion.FromEulerDegrees(0f, 0f, 20f);
            float tilt = table.transform.up.y;
            for (int i = 0; i < 300; i++)
                table.transform.Rotate(new Vector3(0f, -1f, 0f) * 0.02f * 15f, Space.World);
            Quaternion q = table.transform.rotation;
            float norm = Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            expect.Near("still a unit rotation", 1f, norm, 1e-4f);
            // A turn about the world's up keeps the tilt of the table's own up.
            expect.True("tilted under its stage", tilt < 0.95f);
            expect.Near("its tilt kept", tilt, table.transform.up.y, 1e-4f);
            expect.Exact("the table stays where it is", Vector3.zero, table.transform.localPosition);
            return expect.Report();
        }

        public static string TextureScrolling()
        {
            var expect = new Expect();
            var go = new GameObject("scroll");
            Drawn(go, Triangle(), new Material(Shader.Find("Standard")));
            TextureScroller scroller = go.AddComponent<TextureScroller>();
            scroller.scrollSpeed = new Vector2(0.5f, 2f);
            scroller.Step(0.5f);
            scroller.Step(0.5f);
            expect.Exact("offset moves by speed and time", new Vector3(0.5f, 2f, 0f), new Vector3(scroller.offset.x, scroller.offset.y, 0f));
            Vector2 shown = go.GetComponent<Renderer>().material.GetTextureOffset(ScrollProperties.texture);
            expect.Exact("the material shows it", new Vector3(0.5f, 2f, 0f), new Vector3(shown.x, shown.y, 0f));

            expect.Exact("fade starts at half", 0.5f, TextureScrollFade.FadeColour(0f).a);
            expect.Exact("fade ends clear", 0f, TextureScrollFade.FadeColour(1f).a);
            expect.Exact("fade halfway", 0.25f, TextureScrollFade.FadeColour(0.5f).a);
            var bare = new GameObject("bare");
            TextureScrollFade fade = bare.AddComponent<TextureScrollFade>();
            fade.Step(1f);
            expect.Exact("no renderer: it still counts", 1f, fade.offset.x);
            return expect.Report();
        }

        public static string BobAndSwivel()
        {
            var expect = new Expect();
            expect.Exact("no amplitude: stays", 1.5f, FloatingBob.BobHeight(1.5f, 0f, 3f, 1f, 17f));
            expect.Near("peak", 3.5f, FloatingBob.BobHeight(1.5f, 1f, 2f, 0f, 3.14159265f / 4f), 1e-5f);
            expect.Near("trough", 1.5f, FloatingBob.BobHeight(1.5f, 1f, 1f, 3.14159265f, 3.14159265f / 2f), 1e-5f);

            RandomSwivel swivel = new GameObject("swivel").AddComponent<RandomSwivel>();
            for (int axis = 0; axis < 3; axis++)
            {
                swivel.axis = axis;
                for (int i = 0; i < 20; i++)
                {
                    swivel.PickTarget();
                    // A turn about one axis has only that axis's part.
                    Quaternion q = swivel.targetRotation;
                    float[] parts = { q.x, q.y, q.z };
                    for (int other = 0; other < 3; other++)
                        if (other != axis)
                            expect.Exact("axis " + axis + ": no turn about " + other, 0f, parts[other]);
                    float angle = 2f * Mathf.Asin(parts[axis]) * 57.29578f;
                    expect.True("axis " + axis + ": within the limits", angle >= -30.001f && angle <= 30.001f);
                    expect.True("speed 3 to 5", swivel.turnSpeed == 3f || swivel.turnSpeed == 4f || swivel.turnSpeed == 5f);
                }
            }
            return expect.Report();
        }

        public static string Flicker()
        {
            var expect = new Expect();
            var go = new GameObject("flash");
            MeshRenderer renderer = go.AddComponent<MeshRenderer>();
            renderer.enabled = false;
            go.SetActive(false);
            FlashFlicker flash = go.AddComponent<FlashFlicker>();
            flash.jitter = 0.1f;
            go.SetActive(true);
            expect.True("lit when enabled", renderer.enabled);
            IEnumerator flicker = flash.Flicker();
            expect.True("waits a frame", flicker.MoveNext() && flicker.Current == null);
            for (int i = 0; i < 4; i++)
            {
                bool before = renderer.enabled;
                flicker.MoveNext();
                Vector3 p = go.transform.localPosition;
                expect.True("jittered round its place", Mathf.Abs(p.x) <= 0.1f && Mathf.Abs(p.y) <= 0.1f &&
                                                        Mathf.Abs(p.z - 0.25f) <= 0.1f);
                expect.True("toggled", renderer.enabled != before);
                expect.Near("every twentieth of a second", 0.05f, UnitRig.WaitSeconds(flicker.Current), 1e-6f);
            }
            return expect.Report();
        }

        static MouseOrbitCamera OrbitRig(Vector3 cameraAt)
        {
            var target = new GameObject("orbit target");
            target.transform.position = new Vector3(1f, 0f, 1f);
            MouseOrbitCamera orbit = new GameObject("orbit camera").AddComponent<MouseOrbitCamera>();
            orbit.orbitTarget = target.transform;
            orbit.transform.position = cameraAt;
            UnitRig.RunMessage(orbit, "Start");
            return orbit;
        }

        public static string Orbit()
        {
            var expect = new Expect();
            MouseOrbitCamera orbit = OrbitRig(new Vector3(1f, 0f, 21f));
            expect.Exact("the start distance", 20f, orbit.startDistance);
            expect.Exact("the farthest zoom raised to it", 20f, orbit.maxDistance);
            expect.Exact("the zoom aims at it", 20f, orbit.desiredDistance);
            expect.Exact("the view starts level", 0f, orbit.pitch);

            orbit.HandleInput(false, 0f, 0f, 0.01f);
            expect.Exact("a zoom of 0.01 changes nothing", 20f, orbit.desiredDistance);
            orbit.HandleInput(false, 0f, 0f, 0.011f);
            expect.Near("0.011 zooms in", 20f - 0.055f, orbit.desiredDistance, 1e-4f);
            orbit.HandleInput(false, 0f, 0f, -1000f);
            expect.Exact("not past the farthest", 20f, orbit.desiredDistance);
            orbit.HandleInput(false, 0f, 0f, 1000f);
            expect.Exact("not past the nearest", 5f, orbit.desiredDistance);

            expect.Exact("the first input lifts the pitch to its lowest", 15f, orbit.pitch);
            orbit.HandleInput(false, 200f, -100f, 0f);
            expect.Exact("the button up: no turn", 0f, orbit.yaw);
            orbit.HandleInput(true, 200f, -100f, 0f);
            expect.Exact("held: the yaw is not limited", 1000f, orbit.yaw);
            expect.Exact("the pitch stops at 70", 70f, orbit.pitch);

            var clamps = new[] { new[] { 400f, 15f, 70f, 40f }, new[] { -400f, -90f, 90f, -40f }, new[] { 75f, 15f, 70f, 70f },
                                 new[] { 10f, 15f, 70f, 15f }, new[] { 1090f, 0f, 90f, 10f } };
            foreach (float[] row in clamps)
                expect.Exact("clamp " + row[0], row[3], MouseOrbitCamera.ClampAngle(row[0], row[1], row[2]));

            expect.Near("the orbit point behind the target", new Vector3(1f, 0f, -9f), orbit.OrbitPoint(0f, 0f, 10f), 1e-4f);
            expect.Near("turned a quarter", new Vector3(-9f, 0f, 1f), orbit.OrbitPoint(0f, 90f, 10f), 1e-4f);
            expect.Near("from above", new Vector3(1f, 10f, 1f), orbit.OrbitPoint(90f, 0f, 10f), 1e-4f);

            // The glide: from the origin toward the orbit point, never past it.
            orbit.yaw = 0f;
            orbit.pitch = 30f;
            orbit.desiredDistance = 10f;
            bool overshot = false;
            for (int i = 0; i < 200; i++)
            {
                orbit.UpdateOrbit(0.02f);
                orbit.ApplyPosition(0.02f);
                if (orbit.orbitDistance < 10f - 1e-4f)
                    overshot = true;
            }
            expect.False("the zoom does not overshoot", overshot);
            expect.Near("settled at the distance", 10f, orbit.orbitDistance, 1e-3f);
            expect.Near("at the orbit point", orbit.orbitPosition, orbit.transform.position, 1e-3f);
            Vector3 toTarget = (orbit.orbitTarget.position - orbit.transform.position).normalized;
            expect.Near("looking at the target", toTarget, orbit.transform.forward, 1e-3f);
            expect.Exact("no time, no step", 3f, MouseOrbitCamera.SmoothDamp(3f, 9f, ref overshotVelocity, 0.1f, 0f));
            return expect.Report();
        }

        static float overshotVelocity;
    }
}
