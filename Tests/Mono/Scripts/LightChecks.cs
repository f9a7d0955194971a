using System;
using OrvixEngine;

namespace TestScripts
{
    public static class LightChecks
    {
        public static string Properties()
        {
            var expect = new Expect();
            var go = new GameObject("lamp");
            Light light = go.AddComponent<Light>();
            expect.True("a light component", light != null);

            light.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            expect.Exact("color.g", 0.5f, light.color.g);
            float[,] intensities = { { 9f, 8f }, { -1f, 0f }, { 3.5f, 3.5f } };
            for (int i = 0; i < intensities.GetLength(0); i++)
            {
                light.intensity = intensities[i, 0];
                expect.Exact("intensity after " + intensities[i, 0], intensities[i, 1], light.intensity);
            }
            light.range = -5f;
            expect.Exact("range", 0f, light.range);
            light.spotAngle = 500f;
            expect.Exact("spotAngle", 179f, light.spotAngle);
            expect.Exact("shadowSoftness", 4f, light.shadowSoftness);
            light.shadowSoftness = 2f;
            expect.Exact("shadowSoftness stays", 4f, light.shadowSoftness);

            light.inertValueA = 5f;
            light.inertFlag = false;
            expect.Exact("inertValueA", 0f, light.inertValueA);
            expect.True("inertFlag", light.inertFlag);

            light.renderMode = LightRenderMode.ForceVertex;
            expect.Equal("renderMode 2", LightRenderMode.ForceVertex, light.renderMode);
            string message = null;
            try
            {
                light.renderMode = (LightRenderMode)3;
            }
            catch (ArgumentException e)
            {
                message = e.Message;
            }
            expect.Equal("renderMode 3 raises", "Invalid value for renderMode", message);
            expect.Equal("renderMode unchanged", LightRenderMode.ForceVertex, light.renderMode);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        public static string Lookup()
        {
            var expect = new Expect();
            var go = new GameObject("sun");
            Light sun = go.AddComponent<Light>();
            sun.type = LightType.Directional;
            sun.cullingMask = 1 << 4;

            Light[] found = Light.GetLights(LightType.Directional, 4);
            expect.Equal("lights on layer 4", 1, found.Length);
            expect.True("the sun", found.Length == 1 && found[0] == sun);
            Light[] none = Light.GetLights(LightType.Directional, 5);
            expect.True("an empty array, not null", none != null && none.Length == 0);
            expect.Equal("a layer beyond 31", 0, Light.GetLights(LightType.Directional, 40).Length);

            go.SetActive(false);
            expect.Equal("inactive lights are not listed", 0, Light.GetLights(LightType.Directional, 4).Length);
            OrvixEngine.Object.DestroyImmediate(go);
            expect.Equal("pixelLightCount of the board's level, \"Fastest\"", 0, Light.pixelLightCount);
            Light.pixelLightCount = 3;
            expect.Equal("pixelLightCount set on the current level", 3, Light.pixelLightCount);
            Light.pixelLightCount = 0;
            return expect.Report();
        }
    }
}
