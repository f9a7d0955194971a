using System;
using OrvixEngine;

namespace TestScripts
{
    // Textures drawn in screen space into a 32 x 32 render texture cleared
    // black, under a pixel matrix with the origin at the bottom left. Each
    // leaves the texture as the current target; the caller reads the pixels.
    public static class DrawTextureChecks
    {
        const string kGreenShader =
            "Shader \"Test/Green\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader {\n" +
            " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } }\n" +
            "} }\n";

        static void BeginTarget()
        {
            RenderTexture target = new RenderTexture(32, 32, 0);
            RenderTexture.active = target;
            GL.Clear(false, true, Color.black);
            GL.LoadPixelMatrix(0, 32, 0, 32);
        }

        static Texture2D Pixels(int width, int height, Color32[] pixels)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.SetPixels32(pixels);
            texture.Apply();
            return texture;
        }

        static Texture2D Solid(Color32 color)
        {
            Color32[] pixels = new Color32[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = color;
            return Pixels(4, 4, pixels);
        }

        // The whole texture over x 4..14, y 8..14, in its own colour.
        public static string Plain()
        {
            Expect e = new Expect();
            BeginTarget();
            Graphics.DrawTexture(new Rect(4, 8, 10, 6), Solid(new Color32(64, 128, 192, 255)));
            return e.Report();
        }

        // An 8 x 8 texture with a 2-texel red frame round green, drawn 20 x 20
        // at (6, 6): with borders of 2 the frame stays 2 pixels wide.
        public static string Bordered(int border)
        {
            Expect e = new Expect();
            BeginTarget();
            Color32[] pixels = new Color32[64];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    bool frame = x < 2 || x >= 6 || y < 2 || y >= 6;
                    pixels[y * 8 + x] = frame ? new Color32(255, 0, 0, 255) : new Color32(0, 255, 0, 255);
                }
            Graphics.DrawTexture(new Rect(6, 6, 20, 20), Pixels(8, 8, pixels), border, border, border, border);
            return e.Report();
        }

        // The right half of a red | blue texture: all blue.
        public static string SourceRect()
        {
            Expect e = new Expect();
            BeginTarget();
            Texture2D texture = Pixels(2, 1, new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 0, 255, 255) });
            Graphics.DrawTexture(new Rect(0, 0, 16, 16), texture, new Rect(0.5f, 0, 0.5f, 1), 0, 0, 0, 0);
            return e.Report();
        }

        // White tinted by a colour: twice the tint, so 0.25 shows half bright;
        // channels out of range are clamped.
        public static string Tinted()
        {
            Expect e = new Expect();
            BeginTarget();
            Graphics.DrawTexture(new Rect(0, 0, 16, 16), Solid(new Color32(255, 255, 255, 255)), new Rect(0, 0, 1, 1), 0, 0, 0, 0,
                                 new Color(0.25f, 2f, -1f, 0.5f));
            return e.Report();
        }

        // A material of the caller's draws in place of the GUI texture one.
        public static string WithMaterial()
        {
            Expect e = new Expect();
            BeginTarget();
            Graphics.DrawTexture(new Rect(0, 0, 16, 16), Solid(new Color32(255, 0, 0, 255)), new Material(kGreenShader));
            return e.Report();
        }

        // No texture (missing or destroyed): reported, nothing drawn.
        public static string NoTexture()
        {
            Expect e = new Expect();
            BeginTarget();
            Graphics.DrawTexture(new Rect(0, 0, 32, 32), null);
            Texture2D destroyed = Solid(new Color32(255, 0, 0, 255));
            OrvixEngine.Object.DestroyImmediate(destroyed);
            Graphics.DrawTexture(new Rect(0, 0, 32, 32), destroyed, 1, 1, 1, 1);
            return e.Report();
        }
    }
}
