using System;
using OrvixEngine;

namespace TestScripts
{
    // The script-side Projector: values read back as written, unclamped.
    public static class ProjectorChecks
    {
        public static string Properties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("projector");
            Projector p = go.AddComponent<Projector>();
            e.Exact("default near", 0.1f, p.nearClipPlane);
            e.Exact("default far", 100f, p.farClipPlane);
            e.Exact("default size", 10f, p.orthographicSize);
            p.nearClipPlane = -2f;
            e.Exact("negative near kept", -2f, p.nearClipPlane);
            p.aspectRatio = 0f;
            e.Exact("aspect 0 kept", 0f, p.aspectRatio);
            p.fieldOfView = 30f;
            e.Exact("fieldOfView", 30f, p.fieldOfView);
            p.orthographic = true;
            e.True("orthographic", p.orthographic);
            p.ignoreLayers = 1 << 4;
            e.Equal("ignoreLayers", 16, p.ignoreLayers);
            Material m = new Material("Shader \"Test/Plain\" { SubShader { Pass { Color (1,1,1,1) } } }");
            p.material = m;
            e.True("material", p.material == m);
            p.material = null;
            e.True("no material", p.material == null);
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("destroyed", () => { float f = p.farClipPlane; });
            return e.Report();
        }
    }
}
