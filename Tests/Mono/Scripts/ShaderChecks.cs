using System;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    // Checks of the script-side Shader: lookups, global keywords, property
    // names and the level-of-detail limit. Each group returns its failures,
    // "" when everything held.
    public static class ShaderChecks
    {
        public static string Lookups()
        {
            Expect e = new Expect();
            e.True("unknown name", Shader.Find("No Such Shader/Anywhere") == null);
            e.True("null name", Shader.Find(null) == null);
            e.True("unknown built-in", Shader.FindBuiltin("No-Such.shader") == null);
            return e.Report();
        }

        public static string StandardIsSupported()
        {
            Expect e = new Expect();
            Shader standard = Shader.Find("Standard");
            e.True("Standard found", standard != null);
            if (standard == null)
                return e.Report();
            e.True("Standard supported", standard.isSupported);
            e.Equal("Standard queue", 2000, standard.renderQueue);
            e.Equal("Standard name", "Standard", standard.name);
            Shader error = Shader.FindBuiltin("Internal-ErrorShader.shader");
            e.True("error shader built in", error != null);
            return e.Report();
        }

        public static string Keywords()
        {
            Expect e = new Expect();
            e.True("new keyword off", !Shader.IsKeywordEnabled("CHECK_KEYWORD_A"));
            Shader.EnableKeyword("CHECK_KEYWORD_A");
            Shader.EnableKeyword("CHECK_KEYWORD_A");
            e.True("enabled", Shader.IsKeywordEnabled("CHECK_KEYWORD_A"));
            e.True("another stays off", !Shader.IsKeywordEnabled("CHECK_KEYWORD_B"));
            Shader.DisableKeyword("CHECK_KEYWORD_A");
            e.True("disabled once after enabling twice", !Shader.IsKeywordEnabled("CHECK_KEYWORD_A"));
            return e.Report();
        }

        public static string PropertyNames()
        {
            Expect e = new Expect();
            e.Equal("null", -1, Shader.PropertyToID(null));
            int id = Shader.PropertyToID("_CheckProperty");
            e.Equal("same name twice", id, Shader.PropertyToID("_CheckProperty"));
            e.True("another name", id != Shader.PropertyToID("_CheckOther"));
            string longName = new string('p', 300);
            e.Equal("a long name", Shader.PropertyToID(longName), Shader.PropertyToID(new string('p', 300)));
            return e.Report();
        }

        public static string LevelOfDetail()
        {
            Expect e = new Expect();
            int saved = Shader.globalMaximumLOD;
            Shader.globalMaximumLOD = 250;
            e.Equal("global limit", 250, Shader.globalMaximumLOD);
            Shader.globalMaximumLOD = saved;
            e.Equal("restored", saved, Shader.globalMaximumLOD);
            return e.Report();
        }

        // The native side reads the global sheet afterwards.
        public static string SetGlobalValues()
        {
            Shader.SetGlobalVector("_CheckVector", new Vector4(1f, 2f, 3f, 4f));
            Shader.SetGlobalColor(Shader.PropertyToID("_CheckColor"), new Color(1f, 2f, 3f, 4f));
            Shader.SetGlobalInt("_CheckInt", 3);
            Shader.SetGlobalFloat("_CheckFloat", 0.5f);
            Matrix4x4 m = Matrix4x4.identity;
            m[0, 3] = 7f;
            Shader.SetGlobalMatrix("_CheckMatrix", m);
            return "";
        }
    
        // The native side reads the global sheet's binding afterwards.
        public static string SetGlobalTexture()
        {
            Texture2D texture = new Texture2D(2, 2);
            Shader.SetGlobalTexture("_CheckGlobalTex", texture);
            Shader.SetGlobalTexture(Shader.PropertyToID("_CheckGlobalTexGone"), texture);
            Shader.SetGlobalTexture("_CheckGlobalTexGone", null);
            return texture.GetInstanceID().ToString();
        }

        // The native side reads the binding, its tiling and offset.
        public static string RenderTextureAsGlobal()
        {
            RenderTexture texture = new RenderTexture(8, 8, 0);
            texture.SetGlobalShaderProperty("_CheckGlobalTarget");
            return texture.GetInstanceID().ToString();
        }

        // Accepted with any arguments; the native side sees nothing changed.
        public static string TexGenCalls()
        {
            Shader.SetGlobalTexGenMode("_CheckTexGen", TexGenMode.SphereMap);
            Shader.SetGlobalTexGenMode(null, TexGenMode.ObjectLinear);
            Shader.SetGlobalTextureMatrixName("_CheckTexGen", "_CheckTexMatrix");
            Shader.SetGlobalTextureMatrixName(null, null);
            return "";
        }

        // A pass that asks for soft vegetation is refused while the quality
        // level has it off, and set once it is on.
        public static string SoftVegetationPass()
        {
            Expect e = new Expect();
            Material m = new Material("Shader \"Check/SoftVegetation\" { SubShader {\n" +
                                      " Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Color (1, 1, 1, 1) }\n" +
                                      " Pass { Color (1, 1, 1, 1) } } }");
            bool saved = QualitySettings.softVegetation;
            QualitySettings.softVegetation = false;
            e.True("refused while off", !m.SetPass(0));
            e.True("a plain pass is set", m.SetPass(1));
            QualitySettings.softVegetation = true;
            e.True("set while on", m.SetPass(0));
            QualitySettings.softVegetation = saved;
            return e.Report();
        }

        // A bad pass index is refused and leaves the pass set before it
        // current, so the draw after it still has a pass to draw with.
        public static string BadPassKeepsTheLastPass()
        {
            Expect e = new Expect();
            Material m = new Material("Shader \"Check/OnePass\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right };
            mesh.triangles = new int[] { 0, 1, 2 };
            e.True("the first pass is set", m.SetPass(0));
            e.True("a pass past the end is refused", !m.SetPass(m.passCount));
            e.True("a negative pass is refused", !m.SetPass(-1));
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            return e.Report();
        }

        // Without a device the warm-up draws nothing but still marks the collection.
        public static string VariantCollections()
        {
            Expect e = new Expect();
            Material m = new Material("Shader \"Check/Variants\" { SubShader { Pass { } } }");
            Shader s = m.shader;
            ShaderVariantCollection c = new ShaderVariantCollection();
            e.Equal("new shaders", 0, c.shaderCount);
            e.Equal("new variants", 0, c.variantCount);
            e.True("first add", c.Add(new ShaderVariantCollection.ShaderVariant(s, PassType.Normal, "FOG_LINEAR")));
            e.True("second add", !c.Add(new ShaderVariantCollection.ShaderVariant(s, PassType.Normal, " FOG_LINEAR\t")));
            e.Equal("variants", 1, c.variantCount);
            e.True("contains", c.Contains(new ShaderVariantCollection.ShaderVariant(s, PassType.Normal, "FOG_LINEAR", "")));
            ShaderVariantCollection.ShaderVariant bad = new ShaderVariantCollection.ShaderVariant();
            bad.shader = s;
            bad.passType = (PassType)12;
            bad.keywords = new string[0];
            e.True("pass type 12", !c.Add(bad));
            bool refused = false;
            try { new ShaderVariantCollection.ShaderVariant(s, (PassType)12); }
            catch (ArgumentException) { refused = true; }
            e.True("pass type 12 refused when built", refused);
            c.WarmUp();
            e.True("warmed up", c.isWarmedUp);
            e.True("remove", c.Remove(new ShaderVariantCollection.ShaderVariant(s, PassType.Normal, "FOG_LINEAR")));
            e.True("changed", !c.isWarmedUp);
            e.Equal("shader stays", 1, c.shaderCount);
            e.Equal("no variants", 0, c.variantCount);
            OrvixEngine.Object.DestroyImmediate(c);
            bool raised = false;
            try { c.Clear(); }
            catch (NullReferenceException) { raised = true; }
            e.True("destroyed collection", raised);
            return e.Report();
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void DropBuffers(int count)
        {
            for (int i = 0; i < count; ++i)
                new ComputeBuffer(4, 16);
        }

        // Twenty buffers no script releases, then their finalizers.
        public static string DropComputeBuffersAndCollect()
        {
            DropBuffers(20);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return "collected";
        }

        public static string ComputeBuffers()
        {
            Expect e = new Expect();
            ComputeBuffer b = new ComputeBuffer(8, 4);
            e.Equal("count", 8, b.count);
            e.Equal("stride", 4, b.stride);
            b.SetData(new int[] { 1, 2, 3 });
            int[] back = new int[8];
            b.GetData(back);
            ComputeBuffer.CopyCount(b, null, 0);
            ComputeBuffer.CopyCount(null, null, 0);
            b.Release();
            b.Release();
            string message = null;
            try { int n = b.count; e.True("count after release " + n, false); }
            catch (NullReferenceException ex) { message = ex.Message; }
            e.Equal("released", "GetRef", message);
            bool raised = false;
            try { b.SetData(new int[1]); }
            catch (NullReferenceException) { raised = true; }
            e.True("data after release", raised);
            return e.Report();
        }

        // Stores a buffer under names globally and on a material; answers the material's ID.
        public static string Buffers()
        {
            ComputeBuffer b = new ComputeBuffer(4, 4);
            Shader.SetGlobalBuffer("_CheckGlobalBuf", b);
            Shader.SetGlobalBuffer("_CheckGlobalBufNone", null);
            Material m = new Material("Shader \"Check/Buffers\" { SubShader { Pass { } } }");
            m.SetBuffer("_CheckBuf", b);
            m.SetBuffer("_CheckBufNone", null);
            ComputeBuffer released = new ComputeBuffer(4, 4);
            released.Release();
            m.SetBuffer("_CheckBufReleased", released);
            return m.GetInstanceID().ToString();
        }

        public static string Warmup()
        {
            Shader.WarmupAllShaders();
            return "";
        }
    }
}
