using System;
using OrvixEngine;

namespace TestScripts
{
    // Camera image filters written as scripts.
    public static class FilterShaders
    {
        const string kHead =
            "Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\n" +
            "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 t0;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t0 = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin highp vec2 t0;\nout lowp vec4 c;\n";
        const string kTail = "#endif\n\" } } }\n} }\n";

        public static Material Invert()
        {
            return new Material("Shader \"Test/Invert\" { " + kHead +
                                "void main() { c = vec4(vec3(1.0) - texture(_MainTex, t0).rgb, 1.0); }\n" + kTail);
        }

        static Material s_Copy;

        public static Material Copy()
        {
            if (s_Copy == null)
                s_Copy = new Material("Shader \"Test/Copy\" { " + kHead + "void main() { c = texture(_MainTex, t0); }\n" + kTail);
            return s_Copy;
        }
    }

    public class InvertsImage : MonoBehaviour
    {
        Material m_Material;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (m_Material == null)
                m_Material = FilterShaders.Invert();
            Recorder.Record("invert:" + (source != null ? "source" : "null") + ":" +
                            (destination != null ? "texture" : "screen"));
            Graphics.Blit(source, destination, m_Material);
        }
    }

    // Copies; marked to run after opaque geometry and to hand on LDR.
    public class OpaqueLDRCopy : MonoBehaviour
    {
        [ImageEffectOpaque]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Recorder.Record("opaque-copy");
            Graphics.Blit(source, destination, FilterShaders.Copy());
        }
    }

    public class LDRCopy : MonoBehaviour
    {
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination, FilterShaders.Copy());
        }
    }

    // Throws on every image.
    public class ThrowsOnRenderImage : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Recorder.Record("throws");
            throw new InvalidOperationException("the filter failed");
        }
    }

    public static class ImageFilterProbes
    {
        public static void AddToMainCamera(string which)
        {
            GameObject go = Camera.main.gameObject;
            if (which == "opaque")
                go.AddComponent<OpaqueLDRCopy>();
            else if (which == "throws")
                go.AddComponent<ThrowsOnRenderImage>();
            else
                go.AddComponent<LDRCopy>();
        }
    }

    // Each frame the camera it sits on renders into a fresh temporary
    // texture, the one of the frame before given back: from the second frame
    // on, the pool hands out a texture whose contents are not needed.
    public class RendersIntoTemporaryTextures : MonoBehaviour
    {
        RenderTexture m_Previous;

        void Update()
        {
            if (m_Previous != null)
                RenderTexture.ReleaseTemporary(m_Previous);
            m_Previous = RenderTexture.GetTemporary(64, 64, 24);
            GetComponent<Camera>().targetTexture = m_Previous;
        }
    }
}
