using System;
using OrvixEngine;

namespace TestScripts
{
    // Counts its OnRenderObject calls and notes whether Start came first.
    public class RenderObjectCounter : MonoBehaviour
    {
        public static int calls;
        public static bool startedFirst = true;
        bool started;

        void Start() { started = true; }

        void OnRenderObject()
        {
            startedFirst = startedFirst && started;
            ++calls;
        }
    }

    // Scripts queueing meshes for the frame's cameras and drawing through GL.
    public static class GraphicsDrawChecks
    {
        // Vertex colours drawn as they are, wherever the matrices put them.
        const string VertexColorShader =
            "Shader \"Test/VertexColor\" { SubShader { Pass { Cull Off ZWrite Off ZTest Always\n" +
            "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\n" +
            "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            "out lowp vec4 color;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "in lowp vec4 color;\nout lowp vec4 fragColor;\nvoid main() { fragColor = color; }\n" +
            "#endif\n" +
            "\" } } } } }";

        // One triangle over the whole screen from the vertex numbers alone, in green.
        const string ScreenTriangleShader =
            "Shader \"Test/ScreenTriangle\" { SubShader { Pass { Cull Off ZWrite Off ZTest Always\n" +
            "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\n" +
            "void main() { gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0); }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "out lowp vec4 fragColor;\nvoid main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n" +
            "#endif\n" +
            "\" } } } } }";

        static Mesh TwoSubmeshMesh()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetTriangles(new int[] { 0, 1, 2, 0, 2, 3 }, 1);
            return mesh;
        }

        // Four queued meshes, which the native side then reads back.
        public static string QueueMeshes()
        {
            Expect e = new Expect();
            Mesh mesh = TwoSubmeshMesh();
            Graphics.DrawMesh(mesh, new Vector3(1, 2, 3), Quaternion.identity, null, 40, null, 5);
            Graphics.DrawMesh(mesh, Matrix4x4.TRS(new Vector3(4, 5, 6), Quaternion.identity, Vector3.one), null, 3, null, 1);
            Graphics.DrawMesh(null, new Vector3(7, 8, 9), Quaternion.identity, null, 2);
            Graphics.DrawMesh(mesh, Matrix4x4.identity, null, 0, null, 0, null, false, false);
            return e.Report();
        }

        public static string GLRefusals()
        {
            Expect e = new Expect();
            try
            {
                GL.Begin(2);
                e.True("GL.Begin(2) raises", false);
            }
            catch (OrvixException ex)
            {
                e.Equal("message", "Invalid mode for GL.Begin", ex.Message);
            }
            GL.End();
            // Fifteen pushes nest; the sixteenth is refused with a message.
            for (int i = 0; i < 16; ++i)
                GL.PushMatrix();
            // Fifteen pops restore; the sixteenth finds the stack empty.
            for (int i = 0; i < 16; ++i)
                GL.PopMatrix();
            return e.Report();
        }

        public static string GLDeviceState()
        {
            Expect e = new Expect();
            GL.invertCulling = true;
            e.True("invertCulling set", GL.invertCulling);
            GL.SetRevertBackfacing(false);
            e.False("SetRevertBackfacing is the same switch", GL.invertCulling);

            GL.PushMatrix();
            Matrix4x4 view = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one);
            GL.modelview = view;
            GL.MultMatrix(Matrix4x4.TRS(new Vector3(10, 0, 0), Quaternion.identity, Vector3.one));
            Matrix4x4 worldView = GL.modelview;
            e.Exact("modelview is view x world", 11.0f, worldView.m03);
            GL.InvalidateState();
            e.Exact("InvalidateState keeps the matrices", 11.0f, GL.modelview.m03);
            GL.PopMatrix();
            e.Exact("the pop restores the pushed matrices", 0.0f, GL.modelview.m03);

            Matrix4x4 projection = Matrix4x4.Scale(new Vector3(1.5f, 2.5f, -1.2f));
            projection.m32 = -1.0f;
            projection.m23 = -0.6f;
            projection.m33 = 0.0f;
            Matrix4x4 gpu = GL.GetGPUProjectionMatrix(projection, true);
            e.Exact("OpenGL conventions leave the projection alone", projection.m11, gpu.m11);
            e.Exact("and its depth", projection.m22, gpu.m22);
            return e.Report();
        }

        // The main camera rendered with a counting script in the scene.
        public static string RenderObjects()
        {
            Expect e = new Expect();
            RenderObjectCounter.calls = 0;
            Camera main = Camera.main;
            GameObject go = new GameObject("counter");
            RenderObjectCounter counter = go.AddComponent<RenderObjectCounter>();
            main.Render();
            e.Equal("one call per render", 1, RenderObjectCounter.calls);
            e.True("Start runs before the first call", RenderObjectCounter.startedFirst);
            counter.enabled = false;
            main.Render();
            e.Equal("a disabled script is not called", 1, RenderObjectCounter.calls);
            counter.enabled = true;
            main.Render();
            e.Equal("enabled again", 2, RenderObjectCounter.calls);
            OrvixEngine.Object.DestroyImmediate(go);
            main.Render();
            e.Equal("a destroyed script is not called", 2, RenderObjectCounter.calls);
            return e.Report();
        }

        // An unknown topology is refused; three vertices of the screen triangle fill the screen.
        public static string Procedural()
        {
            Expect e = new Expect();
            Material material = new Material(ScreenTriangleShader);
            GL.Clear(true, true, new Color(0, 0, 0, 1));
            e.True("SetPass", material.SetPass(0));
            Graphics.DrawProcedural((MeshTopology)99, 3);
            Graphics.DrawProcedural(MeshTopology.Triangles, 3);
            return e.Report();
        }

        public static string SkyboxMaterial()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("sky");
            Skybox skybox = go.AddComponent<Skybox>();
            e.True("none at first", skybox.material == null);
            Material material = new Material(VertexColorShader);
            skybox.material = material;
            e.True("the material set", skybox.material == material);
            skybox.material = null;
            e.True("none again", skybox.material == null);
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }

        // A red quad over the middle half of the screen under LoadOrtho, on black.
        public static string GLQuad()
        {
            Expect e = new Expect();
            Material material = new Material(VertexColorShader);
            GL.Clear(true, true, new Color(0, 0, 0, 1));
            e.True("SetPass", material.SetPass(0));
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.QUADS);
            GL.Color(new Color(1, 0, 0, 1));
            GL.Vertex3(0.25f, 0.25f, 0);
            GL.Vertex3(0.75f, 0.25f, 0);
            GL.Vertex3(0.75f, 0.75f, 0);
            GL.Vertex3(0.25f, 0.75f, 0);
            GL.End();
            GL.PopMatrix();
            return e.Report();
        }
    }
}
