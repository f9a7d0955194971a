using System;
using OrvixEngine;

namespace TestScripts
{
    // A red line across the top half and a trail left along the bottom half
    // by an object moving right, seen by an orthographic camera (half height
    // 5) from (0, 0, -10) on a black background.
    public static class LineTrailChecks
    {
        const string VertexColorShader =
            "Shader \"Test/StripColor\" { SubShader { Pass { Cull Off ZWrite Off ZTest Always\n" +
            "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\n" +
            "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "out lowp vec4 color;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "in lowp vec4 color;\nout lowp vec4 fragColor;\nvoid main() { fragColor = vec4(color.rgb, 1.0); }\n" +
            "#endif\n" +
            "\" } } } } }";

        static Camera s_Camera;
        static GameObject s_Mover;

        public static string SetUp()
        {
            Expect e = new Expect();
            Material material = new Material(VertexColorShader);
            GameObject cameraObject = new GameObject("Strip Camera", typeof(Camera));
            cameraObject.transform.position = new Vector3(0, 0, -10);
            s_Camera = cameraObject.GetComponent<Camera>();
            s_Camera.enabled = false;
            s_Camera.orthographic = true;
            s_Camera.orthographicSize = 5;
            s_Camera.clearFlags = CameraClearFlags.SolidColor;
            s_Camera.backgroundColor = Color.black;

            GameObject lineObject = new GameObject("Red Line", typeof(LineRenderer));
            LineRenderer line = lineObject.GetComponent<LineRenderer>();
            line.sharedMaterial = material;
            line.SetVertexCount(2);
            line.SetPosition(0, new Vector3(-4, 2, 0));
            line.SetPosition(1, new Vector3(4, 2, 0));
            line.SetWidth(1, 1);
            line.SetColors(Color.red, Color.red);

            s_Mover = new GameObject("Mover", typeof(TrailRenderer));
            s_Mover.transform.position = new Vector3(-4, -2, 0);
            TrailRenderer trail = s_Mover.GetComponent<TrailRenderer>();
            trail.sharedMaterial = material;
            trail.startWidth = 1;
            trail.endWidth = 1;
            e.Equal("the trail keeps points five seconds", 5f, trail.time);
            return e.Report();
        }

        // One step of the mover to the right.
        public static void Step()
        {
            s_Mover.transform.position = s_Mover.transform.position + new Vector3(1, 0, 0);
        }

        public static void Render()
        {
            s_Camera.Render();
        }
    }
}
