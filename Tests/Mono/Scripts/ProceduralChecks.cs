using System;
using OrvixEngine;

namespace TestScripts
{
    // Checks of the script-side procedural material over a material the test
    // made: inputs "mix" (one ranged float) and "tint" (a colour), and one
    // readable raw output "checker". Returns the failures, "" when all held.
    public static class ProceduralChecks
    {
        public static string Inputs(ProceduralMaterial m)
        {
            Expect e = new Expect();
            ProceduralPropertyDescription[] d = m.GetProceduralPropertyDescriptions();
            e.Equal("descriptions", 2, d.Length);
            e.Equal("name", "mix", d[0].name);
            e.Equal("label", "Mix", d[0].label);
            e.Equal("group", "Blend", d[0].group);
            e.Equal("type", ProceduralPropertyType.Float, d[0].type);
            e.True("ranged", d[0].isRanged);
            e.Exact("maximum", 1.0f, d[0].maximum);
            e.Equal("component labels", 4, d[1].partLabels.Length);
            e.Equal("no options", 0, d[1].optionLabels.Length);

            e.True("has mix", m.HasProceduralProperty("mix"));
            e.False("has none", m.HasProceduralProperty("none"));
            m.SetProceduralFloat("mix", 0.25f);
            e.Exact("float", 0.25f, m.GetProceduralFloat("mix"));
            m.SetProceduralBoolean("mix", true);
            e.Exact("true as float", 1.0f, m.GetProceduralFloat("mix"));
            e.True("boolean", m.GetProceduralBoolean("mix"));
            m.SetProceduralFloat("none", 3.0f);
            e.Exact("unknown float", 0.0f, m.GetProceduralFloat("none"));
            e.Equal("unknown enum", 0, m.GetProceduralEnum("none"));
            e.True("unknown texture", m.GetProceduralTexture("none") == null);

            m.SetProceduralColor("tint", new Color(0.125f, 0.25f, 0.5f, 1.0f));
            e.Exact("colour blue", 0.5f, m.GetProceduralColor("tint").b);
            e.Exact("colour as vector", new Vector4(0.125f, 0.25f, 0.5f, 1.0f), m.GetProceduralVector("tint"));
            m.SetProceduralVector("tint", new Vector4(1, 0, 0, 1));
            e.Exact("vector red", 1.0f, m.GetProceduralColor("tint").r);

            m.CacheProceduralProperty("mix", true);
            e.True("cached", m.IsProceduralPropertyCached("mix"));
            m.ClearCache();
            e.False("cache cleared", m.IsProceduralPropertyCached("mix"));
            m.cacheSize = ProceduralCacheSize.Tiny;
            e.Equal("tiny is level 1", 1, (int)m.cacheSize);
            m.animationUpdateRate = 7;
            e.Equal("update rate", 7, m.animationUpdateRate);
            m.isLoadTimeGenerated = true;
            e.Equal("generated at load", ProceduralLoadingBehavior.Generate, m.loadingBehavior);
            e.True("load time", m.isLoadTimeGenerated);
            m.isLoadTimeGenerated = false;
            e.False("not at load", m.isLoadTimeGenerated);
            e.True("supported", ProceduralMaterial.isSupported);
            ProceduralMaterial.substanceProcessorUsage = ProceduralProcessorUsage.Half;
            e.Equal("usage", ProceduralProcessorUsage.Half, ProceduralMaterial.substanceProcessorUsage);

            string preset = m.preset;
            e.True("preset names mix", preset.Contains("mix"));
            m.SetProceduralFloat("mix", 0.75f);
            m.preset = preset;
            // The loading behaviour set above linked the material on the
            // substance thread, at a time of its own: from then on inputs
            // wait in the queue until a rebuild applies them.
            m.RebuildTexturesImmediately();
            e.Exact("preset restores", 1.0f, m.GetProceduralFloat("mix"));

            m.isReadable = true;
            e.True("readable", m.isReadable);
            m.SetProceduralFloat("mix", 0.0f);
            m.RebuildTexturesImmediately();
            e.False("processing", m.isProcessing);
            Texture[] outputs = m.GetGeneratedTextures();
            e.Equal("outputs", 1, outputs.Length);
            ProceduralTexture checker = m.GetGeneratedTexture("checker");
            e.True("output by name", checker != null && checker == outputs[0]);
            e.True("no output of another name", m.GetGeneratedTexture("other") == null);
            if (checker != null)
            {
                e.True("raw has alpha", checker.hasAlpha);
                // Every pixel from the origin, whatever block is asked for.
                Color32[] all = checker.GetPixels32(0, 0, 1, 1);
                e.Equal("every pixel", 16, all.Length);
                e.Equal("a black cell at the origin", (byte)0, all[0].r);
                e.Equal("a white cell to its right", (byte)255, all[2].r);
                e.Equal("a white cell above", (byte)255, all[8].g);
                e.Equal("a black cell at the far corner", (byte)0, all[15].g);
                Color32[] block = checker.GetPixels32(2, 0, 2, 2);
                e.Equal("the block arguments have no effect", 16, block.Length);
                bool same = block.Length == all.Length;
                for (int i = 0; same && i < block.Length; ++i)
                    same = block[i].r == all[i].r && block[i].g == all[i].g && block[i].a == all[i].a;
                e.True("the same pixels", same);
            }
            return e.Report();
        }
    }
}
