using System;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    // Checks of the probe value type, the lightmap settings and the light
    // probe classes in the player. Each group returns its failures, "" when
    // everything held.
    public static class LightProbesChecks
    {
        public static string Harmonics()
        {
            Expect e = new Expect();
            SphericalHarmonicsL2 zero = new SphericalHarmonicsL2();
            e.Equal("default hash", -196692169, zero.GetHashCode());
            SphericalHarmonicsL2 s = new SphericalHarmonicsL2();
            s.AddAmbientLight(new Color(1f, 2f, 3f, 4f));
            e.Exact("red constant", 1f, s[0, 0]);
            e.Exact("green constant", 2f, s[1, 0]);
            e.Exact("blue constant", 3f, s[2, 0]);
            e.Exact("flat 9 is green 0", 2f, s[0, 9]);
            int nonZero = 0;
            for (int i = 0; i < 27; ++i)
                if (s[0, i] != 0f)
                    ++nonZero;
            e.Equal("only the constants", 3, nonZero);
            s[2, 8] = 5f;
            e.Exact("last coefficient", 5f, s[0, 26]);
            e.Throws<IndexOutOfRangeException>("(3, 0)", () => { float v = s[3, 0]; });
            e.Throws<IndexOutOfRangeException>("(0, -1)", () => { float v = s[0, -1]; });
            e.True("s * 2 == 2 * s", s * 2f == 2f * s);
            e.True("s + s == s * 2", s + s == s * 2f);
            e.False("Equals null", s.Equals(null));
            e.False("Equals another type", s.Equals(1f));
            e.True("Equals a boxed copy", s.Equals((object)s));
            SphericalHarmonicsL2 nan = new SphericalHarmonicsL2();
            nan[0, 4] = float.NaN;
            SphericalHarmonicsL2 nanCopy = nan;
            e.False("NaN is never equal", nan == nanCopy);
            SphericalHarmonicsL2 half = new SphericalHarmonicsL2();
            half.AddDirectionalLight(new Vector3(0f, 1f, 0f), new Color(1f, 1f, 1f, 1f), 0.5f);
            e.True("a directional light adds to the constant", half[0, 0] > 0f);
            half.Clear();
            e.True("cleared", half == zero);
            return e.Report();
        }

        public static string Settings()
        {
            Expect e = new Expect();
            LightmapSettings.lightmapsMode = LightmapsMode.SeparateDirectional;
            e.Equal("mode 2", LightmapsMode.SeparateDirectional, LightmapSettings.lightmapsMode);
            e.Throws<ArgumentException>("mode 3", () => { LightmapSettings.lightmapsMode = (LightmapsMode)3; });
            e.Throws<ArgumentException>("mode -1", () => { LightmapSettings.lightmapsMode = (LightmapsMode)(-1); });
            e.Equal("mode kept", LightmapsMode.SeparateDirectional, LightmapSettings.lightmapsMode);
            LightmapSettings.lightmapsModeLegacy = LightmapsModeLegacy.Dual;
            e.Equal("legacy reads 0", LightmapsModeLegacy.Single, LightmapSettings.lightmapsModeLegacy);

            Texture2D texture = new Texture2D(4, 4);
            LightmapData data = new LightmapData();
            data.lightmapLight = texture;
            LightmapSettings.lightmaps = new LightmapData[] { data, new LightmapData() };
            LightmapData[] first = LightmapSettings.lightmaps;
            LightmapData[] second = LightmapSettings.lightmaps;
            e.Equal("two lightmaps", 2, first.Length);
            e.True("new arrays each time", !object.ReferenceEquals(first, second));
            e.True("new objects each time", !object.ReferenceEquals(first[0], second[0]));
            e.True("the texture comes back", first[0].lightmapLight == texture);
            e.True("a missing texture reads null", first[1].lightmapLight == null);
            e.Throws<NullReferenceException>("a null element", () => {
                LightmapSettings.lightmaps = new LightmapData[] { data, null };
            });
            e.Equal("refused list left the lightmaps", 2, LightmapSettings.lightmaps.Length);
            LightmapSettings.Reset();
            e.Equal("reset mode", LightmapsMode.CombinedDirectional, LightmapSettings.lightmapsMode);
            e.Equal("reset keeps lightmaps", 2, LightmapSettings.lightmaps.Length);
            LightmapSettings.lightmaps = null;
            e.Equal("null clears", 0, LightmapSettings.lightmaps.Length);

            // Without a probe set the caller's probe is left as it was.
            LightmapSettings.lightProbes = null;
            SphericalHarmonicsL2 probe = new SphericalHarmonicsL2();
            probe[0, 0] = 7f;
            SphericalHarmonicsL2 before = probe;
            LightProbes.GetInterpolatedProbe(Vector3.zero, null, out probe);
            e.True("no probe set: untouched", probe == before);

            GameObject go = new GameObject("probe group");
            LightProbeGroup group = go.AddComponent<LightProbeGroup>();
            e.Equal("probePositions", 0, group.probePositions.Length);
            group.probePositions = new Vector3[] { Vector3.one };
            e.Equal("written positions are ignored", 0, group.probePositions.Length);
            group.probePositions = null;
            e.Equal("null is ignored", 0, group.probePositions.Length);
            e.True("each read is a new array", !object.ReferenceEquals(group.probePositions, group.probePositions));
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }
    }
}
