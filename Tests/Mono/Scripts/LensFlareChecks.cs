using System;
using OrvixEngine;

namespace TestScripts
{
    // The script-side LensFlare, OcclusionArea and OcclusionPortal.
    public static class LensFlareChecks
    {
        public static string Properties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("flare");
            LensFlare f = go.AddComponent<LensFlare>();
            e.Exact("default brightness", 1f, f.brightness);
            e.Exact("default fade speed", 3f, f.fadeSpeed);
            f.brightness = 0.5f;
            e.Exact("brightness", 0.5f, f.brightness);
            f.color = new Color(0.25f, 0.5f, 1f, 1f);
            e.Exact("color", 0.25f, f.color.r);
            e.True("no flare", f.flare == null);

            OcclusionArea area = go.AddComponent<OcclusionArea>();
            e.Exact("area size", new Vector3(1f, 1f, 1f), area.size);
            area.center = new Vector3(1f, 2f, 3f);
            e.Exact("area centre", new Vector3(1f, 2f, 3f), area.center);

            OcclusionPortal portal = go.AddComponent<OcclusionPortal>();
            e.True("portal open", portal.open);
            portal.open = false;
            e.False("portal closed", portal.open);
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("destroyed", () => { bool o = portal.open; });
            return e.Report();
        }
    }
}
