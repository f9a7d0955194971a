using System;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    public static class RenderingSettingsChecks
    {
        public static string RenderSettingsValues()
        {
            var expect = new Expect();
            expect.True("the scene's settings", RenderSettings.GetRenderSettings() != null);
            var sky = new Color(0.1f, 0.2f, 0.3f, 1f);
            RenderSettings.ambientLight = sky;
            expect.Equal("ambientLight is the sky colour", sky, RenderSettings.ambientSkyColor);
            RenderSettings.ambientSkyColor = Color.red;
            expect.Equal("and back", Color.red, RenderSettings.ambientLight);
            RenderSettings.ambientSkyboxAmount = 0.5f;
            expect.Exact("ambientSkyboxAmount is the intensity", 0.5f, RenderSettings.ambientIntensity);
            RenderSettings.ambientMode = AmbientMode.Flat;
            expect.Equal("ambientMode", AmbientMode.Flat, RenderSettings.ambientMode);

            RenderSettings.fog = true;
            RenderSettings.fogMode = FogMode.Linear;
            expect.Equal("fogMode", FogMode.Linear, RenderSettings.fogMode);
            RenderSettings.fogDensity = 2f;
            expect.Exact("density is not clamped on its own", 2f, RenderSettings.fogDensity);
            RenderSettings.fogStartDistance = 100f;
            RenderSettings.fogEndDistance = 50f;
            expect.Exact("nor the end", 50f, RenderSettings.fogEndDistance);
            RenderSettings.reflectionBounces = 9;
            expect.Equal("bounces 9 -> 5", 5, RenderSettings.reflectionBounces);
            expect.Exact("the check clamps the density too", 1f, RenderSettings.fogDensity);
            expect.Exact("and the fog end", 100.01f, RenderSettings.fogEndDistance);
            RenderSettings.defaultReflectionResolution = 0;
            expect.Equal("resolution 0 -> 2", 2, RenderSettings.defaultReflectionResolution);

            var probe = new SphericalHarmonicsL2();
            RenderSettings.ambientProbe = probe;
            RenderSettings.skybox = null;
            expect.True("no sky", RenderSettings.skybox == null);

            RenderSettings.Reset();
            expect.True("Reset turns fog off", !RenderSettings.fog);
            expect.Equal("Reset bounces", 1, RenderSettings.reflectionBounces);
            expect.Exact("Reset halo", 0.5f, RenderSettings.haloStrength);
            return expect.Report();
        }

        public static string QualityLevels()
        {
            var expect = new Expect();
            string[] names = QualitySettings.names;
            expect.Equal("six levels", 6, names.Length);
            expect.Equal("the last", "Fantastic", names[names.Length - 1]);
            QualitySettings.SetQualityLevel(-3, false);
            expect.Equal("-3 -> 0", 0, QualitySettings.GetQualityLevel());
            QualitySettings.SetQualityLevel(99, false);
            expect.Equal("99 -> 5", 5, QualitySettings.GetQualityLevel());
            QualitySettings.IncreaseLevel();
            expect.Equal("the top stays", QualityLevel.Fantastic, QualitySettings.currentLevel);
            QualitySettings.DecreaseLevel();
            expect.Equal("one down", 4, QualitySettings.GetQualityLevel());

            int[,] samples = { { 3, 2 }, { 1, 0 }, { 5, 4 }, { 16, 8 } };
            for (int i = 0; i < samples.GetLength(0); i++)
            {
                QualitySettings.antiAliasing = samples[i, 0];
                expect.Equal("antiAliasing " + samples[i, 0], samples[i, 1], QualitySettings.antiAliasing);
            }
            QualitySettings.shadowCascade4Split = new Vector3(2f, -1f, 0.5f);
            expect.Exact("splits", new Vector3(1f, 0f, 0.5f), QualitySettings.shadowCascade4Split);
            QualitySettings.masterTextureLimit = 20;
            expect.Equal("texture limit", 10, QualitySettings.masterTextureLimit);
            QualitySettings.blendWeights = (BlendWeights)3;
            expect.Equal("blend weights 3 -> 2", BlendWeights.TwoBones, QualitySettings.blendWeights);
            QualitySettings.lodBias = -1f;
            expect.Exact("lodBias", 0f, QualitySettings.lodBias);
            // A change lives in the level: away and back keeps it.
            QualitySettings.pixelLightCount = 7;
            QualitySettings.SetQualityLevel(0);
            QualitySettings.SetQualityLevel(4);
            expect.Equal("the level keeps its change", 7, QualitySettings.pixelLightCount);
            expect.Equal("gamma without linear rendering", ColorSpace.Gamma, QualitySettings.activeColorSpace);
            QualitySettings.SetQualityLevel(0, false);
            return expect.Report();
        }
    }
}
