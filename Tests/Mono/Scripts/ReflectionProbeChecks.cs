using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    // The script-side ReflectionProbe: defaults, the box, textures by mode,
    // capture scheduling, and a destroyed probe.
    public static class ReflectionProbeChecks
    {
        public static string Properties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("probe");
            go.transform.position = new Vector3(1f, 0f, 0f);
            go.transform.rotation = new Quaternion(0.2f, 0.3f, 0.1f, 0.927f);
            go.transform.localScale = new Vector3(3f, 3f, 3f);
            ReflectionProbe p = go.AddComponent<ReflectionProbe>();
            e.Equal("default resolution", 128, p.resolution);
            e.Exact("default size", 10f, p.size.x);
            e.Equal("default mode", ReflectionProbeMode.Baked, p.mode);
            e.Exact("default intensity", 1f, p.intensity);
            p.center = new Vector3(0f, 1f, 0f);
            p.size = new Vector3(2f, -2f, 2f);
            Bounds b = p.bounds;
            e.Exact("bounds centre x", 1f, b.center.x);
            e.Exact("bounds centre y", 1f, b.center.y);
            e.Exact("bounds extent y", 1f, b.extents.y);
            p.nearClipPlane = -2f;
            e.Exact("near stored as given", -2f, p.nearClipPlane);
            p.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            e.Exact("background", 0.5f, p.backgroundColor.g);
            e.True("baked without texture", p.texture == null);
            e.True("never captured counts as finished before -9999", p.IsFinishedRendering(-9999));

            p.refreshMode = ReflectionProbeRefreshMode.ViaScripting;
            p.mode = ReflectionProbeMode.Realtime;
            e.True("realtime before a capture shows a texture", p.texture != null);
            int first = p.RenderProbe();
            e.Equal("pending capture keeps its ID", first, p.RenderProbe());
            e.True("not finished yet", !p.IsFinishedRendering(first + 1));
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("destroyed", () => { int r = p.resolution; });
            return e.Report();
        }

        static ReflectionProbe MakeProbe(string name, float x)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(x, 0f, 0f);
            ReflectionProbe p = go.AddComponent<ReflectionProbe>();
            p.size = new Vector3(2.6f, 2.6f, 2.6f);
            return p;
        }

        // Two probes side by side and a unit box renderer straddling them:
        // the one it overlaps more comes first, and the weights split by overlap.
        public static string ClosestProbes()
        {
            Expect e = new Expect();
            ReflectionProbe left = MakeProbe("left", -1f);
            ReflectionProbe right = MakeProbe("right", 1f);
            GameObject box = new GameObject("box", typeof(MeshFilter), typeof(MeshRenderer));
            Mesh mesh = new Mesh();
            Vector3[] corners = new Vector3[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = new Vector3((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f, (i & 4) != 0 ? 0.5f : -0.5f);
            mesh.vertices = corners;
            mesh.triangles = new int[] { 0, 1, 2, 5, 6, 7 };
            box.GetComponent<MeshFilter>().sharedMesh = mesh;
            box.transform.position = new Vector3(0.1f, 0f, 0f);
            Renderer renderer = box.GetComponent<MeshRenderer>();

            List<ReflectionProbeBlendInfo> list = new List<ReflectionProbeBlendInfo>(8);
            renderer.GetClosestReflectionProbes(list);
            e.Equal("two probes", 2, list.Count);
            if (list.Count == 2)
            {
                e.True("the larger overlap first", object.ReferenceEquals(right, list[0].probe));
                e.True("then the other", object.ReferenceEquals(left, list[1].probe));
                e.Near("first weight 0.9 / 1.6", 0.5625f, list[0].weight, 0.0001f);
                e.Near("second weight the rest", 0.4375f, list[1].weight, 0.0001f);
            }
            e.Equal("a long enough list keeps its array", 8, list.Capacity);

            List<ReflectionProbeBlendInfo> empty = new List<ReflectionProbeBlendInfo>();
            renderer.reflectionProbeUsage = ReflectionProbeUsage.Simple;
            renderer.GetClosestReflectionProbes(empty);
            e.Equal("simple: both listed", 2, empty.Count);
            if (empty.Count == 2)
            {
                e.Exact("simple: the first takes all", 1f, empty[0].weight);
                e.Exact("simple: the second nothing", 0f, empty[1].weight);
            }

            renderer.reflectionProbeUsage = ReflectionProbeUsage.Off;
            renderer.GetClosestReflectionProbes(list);
            e.Equal("usage off: none", 0, list.Count);

            renderer.reflectionProbeUsage = ReflectionProbeUsage.BlendProbes;
            box.transform.position = new Vector3(0f, 10f, 0f);
            renderer.GetClosestReflectionProbes(list);
            e.Equal("outside every probe: none", 0, list.Count);

            OrvixEngine.Object.DestroyImmediate(box);
            OrvixEngine.Object.DestroyImmediate(left.gameObject);
            OrvixEngine.Object.DestroyImmediate(right.gameObject);
            return e.Report();
        }
    }
}
