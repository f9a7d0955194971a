using System;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    // Scripts that blit textures into render textures. Each leaves its
    // destination as the current target; the caller reads the pixels.
    public static class BlitChecks
    {
        // Pass n writes the colour of its index: 0 green, 1 blue.
        const string kTwoPassShader =
            "Shader \"Test/TwoPasses\" { SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } }\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n\" } } }\n" +
            "} }\n";

        const string kSampleShader =
            "Shader \"Test/Sample\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nout lowp vec4 c;\nvoid main() { c = texture(_MainTex, vec2(0.5, 0.5)); }\n#endif\n\" } } }\n" +
            "} }\n";

        // Red from the first tap, green from the second.
        const string kTwoTapShader =
            "Shader \"Test/TwoTaps\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nin highp vec4 _glesMultiTexCoord1;\n" +
            "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 t0;\nout highp vec2 t1;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t0 = _glesMultiTexCoord0.xy; t1 = _glesMultiTexCoord1.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin highp vec2 t0;\nin highp vec2 t1;\nout lowp vec4 c;\n" +
            "void main() { c = vec4(texture(_MainTex, t0).r, texture(_MainTex, t1).g, 0.0, 1.0); }\n#endif\n\" } } }\n" +
            "} }\n";

        // Texel i of a 4 x 1 source is (64 i, 64 i, 0); taps one texel to
        // the right and one to the left, wrapping, into a 4 x 1 target.
        public static string MultiTapOffsets()
        {
            Expect e = new Expect();
            Texture2D source = new Texture2D(4, 1, TextureFormat.RGBA32, false);
            source.filterMode = FilterMode.Point;
            source.wrapMode = TextureWrapMode.Repeat;
            Color32[] pixels = new Color32[4];
            for (int i = 0; i < 4; ++i)
                pixels[i] = new Color32((byte)(64 * i), (byte)(64 * i), 0, 255);
            source.SetPixels32(pixels);
            source.Apply();
            RenderTexture target = new RenderTexture(4, 1, 0);
            Graphics.BlitMultiTap(source, target, new Material(kTwoTapShader), new Vector2(1, 0), new Vector2(-1, 0));
            e.True("the destination is the target", RenderTexture.active == target);
            return e.Report();
        }

        // Shows the first offset the multi-tap blit hands its material.
        const string kBlurOffsetsShader =
            "Shader \"Test/BlurOffsets\" { SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform highp vec4 _BlurOffsets;\nout lowp vec4 c;\nvoid main() { c = _BlurOffsets; }\n#endif\n\" } } }\n" +
            "} }\n";

        public static string MultiTapBlurOffsets()
        {
            Expect e = new Expect();
            Texture2D source = new Texture2D(4, 1, TextureFormat.RGBA32, false);
            RenderTexture target = new RenderTexture(4, 1, 0);
            Material material = new Material(kBlurOffsetsShader);
            Graphics.BlitMultiTap(source, target, material, new Vector2(0.25f, 0.5f), new Vector2(-1, 0));
            Color offsets = material.GetColor("_BlurOffsets");
            e.Exact("the material keeps the first offset", new Vector4(0.25f, 0.5f, 0f, 0f), (Vector4)offsets);
            return e.Report();
        }

        // Four quadrants: red, blue along the bottom, green, white above.
        public static string Quadrants(RenderTexture target)
        {
            Expect e = new Expect();
            Texture2D source = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            source.filterMode = FilterMode.Point;
            source.SetPixels32(new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 0, 255, 255),
                                               new Color32(0, 255, 0, 255), new Color32(255, 255, 255, 255) });
            source.Apply();
            Graphics.Blit(source, target);
            return e.Report();
        }

        // Without a source the current target is copied; the target stays.
        public static string CopyCurrent(RenderTexture current, RenderTexture copy)
        {
            Expect e = new Expect();
            RenderTexture.active = current;
            Graphics.Blit(null, copy);
            e.True("the current target stays", RenderTexture.active == current);
            return e.Report();
        }

        // The material samples the source as its main texture.
        public static string Sample()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target, new Material(kSampleShader), 0);
            return e.Report();
        }

        static Texture2D Solid(Color32 color)
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = color;
            texture.SetPixels32(pixels);
            texture.Apply();
            return texture;
        }

        // A red texture copied into a render texture.
        public static string RedIntoRenderTexture()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target);
            e.True("the destination is the target", RenderTexture.active == target);
            return e.Report();
        }

        // The pass given draws; a pass out of range draws nothing.
        public static string WithPass(int pass)
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Material material = new Material(kTwoPassShader);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target, material, pass);
            return e.Report();
        }

        // Every pass draws in order: the last one's colour stays.
        public static string EveryPass()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(null, target, new Material(kTwoPassShader));
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target, new Material(kTwoPassShader));
            return e.Report();
        }

        // Missing materials and offsets are reported, nothing drawn.
        public static string Refusals()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target);
            Graphics.Blit(Solid(new Color32(0, 255, 0, 255)), target, null, 0);
            Graphics.BlitMultiTap(Solid(new Color32(0, 255, 0, 255)), target, null, new Vector2(1, 0));
            Graphics.BlitMultiTap(Solid(new Color32(0, 255, 0, 255)), target, new Material(kTwoPassShader), null);
            bool raised = false;
            try
            {
                Graphics.ExecuteCommandBuffer(null);
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            e.True("a null buffer raises", raised);
            RenderTexture.active = target;
            return e.Report();
        }

        // A buffer run at once clears the current target.
        public static string ExecuteClear()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target);
            CommandBuffer buffer = new CommandBuffer();
            buffer.ClearRenderTarget(false, true, Color.green);
            Graphics.ExecuteCommandBuffer(buffer);
            buffer.Dispose();
            e.True("the target stays", RenderTexture.active == target);
            return e.Report();
        }

        // A red target whose viewport leaves out the first column; a buffer
        // clears it green at once.
        public static string ClearInsideViewport()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(new Color32(255, 0, 0, 255)), target);
            GL.Viewport(new Rect(1, 0, 15, 16));
            CommandBuffer buffer = new CommandBuffer();
            buffer.ClearRenderTarget(false, true, Color.green);
            Graphics.ExecuteCommandBuffer(buffer);
            buffer.Dispose();
            return e.Report();
        }

        // A buffer run at once: a red texture into a temporary texture, the
        // temporary through the blue pass into one target, then cleared green
        // into another; the caller reads both.
        public static string BufferBlitsThroughATemporary(RenderTexture blue, RenderTexture green)
        {
            Expect e = new Expect();
            int temporary = Shader.PropertyToID("_BlitTemporary");
            CommandBuffer buffer = new CommandBuffer();
            int empty = buffer.sizeInBytes;
            buffer.GetTemporaryRT(temporary, 16, 16);
            buffer.Blit(Solid(new Color32(255, 0, 0, 255)), temporary);
            buffer.Blit(temporary, blue, new Material(kTwoPassShader), 1);
            buffer.SetRenderTarget(green);
            buffer.ClearRenderTarget(false, true, Color.green);
            buffer.ReleaseTemporaryRT(temporary);
            e.True("commands recorded", buffer.sizeInBytes > empty);
            int before = buffer.sizeInBytes;
            buffer.SetRenderTarget(new RenderTargetIdentifier[9], green);
            buffer.SetRenderTarget(new RenderTargetIdentifier[0], green);
            e.Equal("refused target lists record nothing", before, buffer.sizeInBytes);
            RenderTexture.active = null;
            Graphics.ExecuteCommandBuffer(buffer);
            e.True("the target is as before", RenderTexture.active == null);
            buffer.Dispose();
            bool raised = false;
            try
            {
                buffer.ReleaseTemporaryRT(temporary);
            }
            catch (NullReferenceException ex)
            {
                raised = ex.Message == "GetRef";
            }
            e.True("a released buffer raises GetRef", raised);
            return e.Report();
        }

        // A copy of the temporary through the default copy shows the source.
        public static string BufferCopiesWithoutAMaterial(RenderTexture target)
        {
            Expect e = new Expect();
            CommandBuffer buffer = new CommandBuffer();
            buffer.Blit(Solid(new Color32(255, 0, 0, 255)), BuiltinRenderTextureType.CurrentActive);
            buffer.Blit(Solid(new Color32(0, 0, 255, 255)), target);
            RenderTexture.active = null;
            Graphics.ExecuteCommandBuffer(buffer);
            buffer.Dispose();
            return e.Report();
        }

        // Colours and vectors of the same values record alike; the caller
        // reads the global values the run set.
        public static string GlobalValues()
        {
            Expect e = new Expect();
            CommandBuffer colors = new CommandBuffer();
            CommandBuffer vectors = new CommandBuffer();
            colors.SetGlobalColor("_Tint", new Color(0.25f, 0.5f, 0.75f, 1));
            vectors.SetGlobalVector("_Tint", new Vector4(0.25f, 0.5f, 0.75f, 1));
            e.Equal("same size", vectors.sizeInBytes, colors.sizeInBytes);
            colors.SetGlobalFloat("_Amount", 0.5f);
            colors.SetGlobalMatrix("_Matrix", Matrix4x4.identity);
            colors.SetGlobalTexture("_Other", BuiltinRenderTextureType.CameraTarget);
            Graphics.ExecuteCommandBuffer(colors);
            colors.Dispose();
            vectors.Dispose();
            return e.Report();
        }

        // Identifiers compare field by field: a name and its property ID give the
        // same one, a destroyed texture gives the one of no texture.
        public static string Identifiers()
        {
            Expect e = new Expect();
            e.True("name and ID", new RenderTargetIdentifier("_CheckTarget").Equals(new RenderTargetIdentifier(Shader.PropertyToID("_CheckTarget"))));
            e.True("implicit from a name", ((RenderTargetIdentifier)"_CheckTarget").Equals((RenderTargetIdentifier)Shader.PropertyToID("_CheckTarget")));
            e.True("another name", !new RenderTargetIdentifier("_CheckTarget").Equals(new RenderTargetIdentifier("_CheckOther")));
            Texture2D texture = new Texture2D(2, 2);
            RenderTargetIdentifier none = new RenderTargetIdentifier((Texture)null);
            e.True("a live texture", !new RenderTargetIdentifier(texture).Equals(none));
            OrvixEngine.Object.DestroyImmediate(texture);
            e.True("a destroyed texture", new RenderTargetIdentifier(texture).Equals(none));
            e.True("a built-in target", !new RenderTargetIdentifier(BuiltinRenderTextureType.CameraTarget).Equals(none));
            RenderBuffer unset = new RenderBuffer();
            e.Equal("a buffer without a surface", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(unset));
            return e.Report();
        }

        // Full setups: the binding takes the buffers' pending actions (which
        // are then reset); mismatched action lists change nothing.
        public static string FullSetup()
        {
            Expect e = new Expect();
            RenderTexture a = new RenderTexture(16, 16, 24);
            e.True("created", a.Create());
            RenderBuffer color = a.colorBuffer;
            color.SetLoadAction(RenderBufferLoadAction.DontCare);
            RenderTargetBinding binding = new RenderTargetBinding(a.colorBuffer, a.depthBuffer);
            e.Equal("the action is taken", RenderBufferLoadAction.DontCare, binding.colorLoadActions[0]);
            e.Equal("and reset on the buffer", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(a.colorBuffer));
            e.Equal("one colour buffer", 1, binding.colorBuffers.Length);
            e.Equal("no face", CubemapFace.Unknown, binding.cubemapFace);
            Graphics.SetRenderTarget(binding);
            e.True("the texture is the target", RenderTexture.active == a);

            Graphics.SetRenderTarget((RenderTexture)null);
            RenderTargetBinding mismatched = new RenderTargetBinding(new RenderBuffer[] { a.colorBuffer, a.colorBuffer }, a.depthBuffer, 0,
                CubemapFace.Unknown, new RenderBufferLoadAction[1], new RenderBufferStoreAction[2], RenderBufferLoadAction.Load,
                RenderBufferStoreAction.Store);
            Graphics.SetRenderTarget(mismatched);
            mismatched.colorBuffers = new RenderBuffer[0];
            Graphics.SetRenderTarget(mismatched);
            e.True("refusals keep the screen", RenderTexture.active == null);
            OrvixEngine.Object.DestroyImmediate(a);
            return e.Report();
        }
    }
}
