using System;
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
    }
}
