using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts reading and editing meshes. Each group returns its failed
    // expectations; the native test also checks the messages it logged.
    public static class MeshChecks
    {
        static Mesh Triangle(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // The built-in cube as a script sees it.
        public static string PrimitiveCube()
        {
            Expect e = new Expect();
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            Mesh mesh = cube.GetComponent<MeshFilter>().sharedMesh;
            e.True("the cube has a mesh", mesh != null);
            if (mesh == null)
                return e.Report();
            e.Equal("vertex count", 24, mesh.vertexCount);
            e.Equal("vertices", 24, mesh.vertices.Length);
            e.Equal("normals", 24, mesh.normals.Length);
            e.Equal("uv", 24, mesh.uv.Length);
            e.Equal("tangents", 24, mesh.tangents.Length);
            e.Equal("no colours", 0, mesh.colors.Length);
            e.Equal("no colours32", 0, mesh.colors32.Length);
            e.Equal("triangle indices", 36, mesh.triangles.Length);
            e.Equal("one submesh", 1, mesh.subMeshCount);
            e.Equal("triangles", MeshTopology.Triangles, mesh.GetTopology(0));
            e.Exact("bounds size", new Vector3(1, 1, 1), mesh.bounds.size);
            e.Exact("bounds centre", new Vector3(0, 0, 0), mesh.bounds.center);
            e.Equal("no skin", 0, mesh.boneWeights.Length);

            cube.transform.position = new Vector3(10, 0, 0);
            cube.transform.localScale = new Vector3(2, 1, 1);
            Bounds world = cube.GetComponent<MeshRenderer>().bounds;
            e.Exact("world centre", new Vector3(10, 0, 0), world.center);
            e.Exact("world size", new Vector3(2, 1, 1), world.size);
            GameObject empty = new GameObject("No Mesh", typeof(MeshFilter), typeof(MeshRenderer));
            empty.transform.position = new Vector3(4, 5, 6);
            e.Exact("no size reports a zero centre", new Vector3(0, 0, 0), empty.GetComponent<MeshRenderer>().bounds.center);

            // Every kind of renderer reports its own world bounds.
            GameObject skinned = new GameObject("Skinned");
            skinned.transform.position = new Vector3(7, 0, 0);
            SkinnedMeshRenderer skin = skinned.AddComponent<SkinnedMeshRenderer>();
            skin.sharedMesh = mesh;
            e.True("skinned centre", Mathf.Abs(skin.bounds.center.x - 7) < 1e-4f);
            e.True("skinned size", skin.bounds.size.x > 0);
            GameObject lineObject = new GameObject("Line");
            LineRenderer line = lineObject.AddComponent<LineRenderer>();
            line.SetVertexCount(2);
            line.SetPosition(0, new Vector3(10, 0, 0));
            line.SetPosition(1, new Vector3(12, 0, 0));
            e.True("line centre", Mathf.Abs(line.bounds.center.x - 11) < 1e-4f);
            return e.Report();
        }

        // Resources/Meshes/Triangle.gltf of Tests/Common/GltfAssets: (1, 0, 0), (2, 0, 0),
        // (1, 1, 0) with uv (0, 0), (1, 0), (0, 1), wound 0, 1, 2.
        public static string GltfTriangle()
        {
            Expect e = new Expect();
            Mesh mesh = Resources.Load<Mesh>("Meshes/Triangle");
            e.True("the glTF mesh loads from its Resources folder", mesh != null);
            if (mesh == null)
                return e.Report();
            e.Equal("named after the glTF mesh", "Triangle", mesh.name);
            Vector3[] vertices = mesh.vertices;
            e.Equal("vertex count", 3, vertices.Length);
            if (vertices.Length == 3)
            {
                e.Exact("the first vertex's x is negated", new Vector3(-1, 0, 0), vertices[0]);
                e.Exact("the third vertex", new Vector3(-1, 1, 0), vertices[2]);
            }
            int[] triangles = mesh.triangles;
            e.Equal("triangle indices", 3, triangles.Length);
            if (triangles.Length == 3)
                e.True("the winding is reversed", triangles[0] == 0 && triangles[1] == 2 && triangles[2] == 1);
            Vector2[] uv = mesh.uv;
            e.Equal("uv count", 3, uv.Length);
            if (uv.Length == 3)
            {
                e.Exact("u stays", 1f, uv[1].x);
                e.Exact("v becomes 1 - v", 1f, uv[0].y);
                e.Exact("v of the third", 0f, uv[2].y);
            }
            e.Exact("bounds centre", new Vector3(-1.5f, 0.5f, 0), mesh.bounds.center);
            return e.Report();
        }

        // Channels round-trip; wrong sizes are refused and change nothing.
        public static string Channels()
        {
            Expect e = new Expect();
            Mesh mesh = Triangle("Channels");
            e.True("readable", mesh.isReadable && mesh.canAccess);
            e.Equal("three vertices", 3, mesh.vertexCount);
            e.Exact("second vertex", new Vector3(1, 0, 0), mesh.vertices[1]);

            mesh.uv2 = new Vector2[] { new Vector2(0.5f, 0.25f), new Vector2(1, 1), new Vector2(0, 1) };
            e.Equal("uv2 kept", 0.25f, mesh.uv2[0].y);
            e.Equal("uv still absent", 0, mesh.uv.Length);
            mesh.tangents = new Vector4[] { new Vector4(1, 0, 0, -1), new Vector4(1, 0, 0, 1), new Vector4(0, 1, 0, 1) };
            e.Exact("tangent w", new Vector4(1, 0, 0, -1), mesh.tangents[0]);
            mesh.colors = new Color[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 0.5f) };
            Color32 c = mesh.colors32[2];
            e.Equal("colour as bytes", "0,0,255,128", c.r + "," + c.g + "," + c.b + "," + c.a);
            mesh.colors32 = new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 0, 0, 0), new Color32(0, 0, 0, 255) };
            e.Exact("colour from bytes", 1f, mesh.colors[0].r);

            // Wrong-sized arrays: logged and refused.
            mesh.normals = new Vector3[2];
            e.Equal("short normals refused", 0, mesh.normals.Length);
            mesh.uv2 = new Vector2[4];
            e.Equal("long uv2 refused", 3, mesh.uv2.Length);
            mesh.boneWeights = new BoneWeight[5];
            e.Equal("bone weights refused", 0, mesh.boneWeights.Length);
            mesh.vertices = new Vector3[65536];
            e.Equal("too many vertices refused", 3, mesh.vertexCount);
            mesh.vertices = new Vector3[2];
            e.Equal("fewer vertices than indexed refused", 3, mesh.vertexCount);
            // An empty array removes the channel.
            mesh.uv2 = new Vector2[0];
            e.Equal("uv2 removed", 0, mesh.uv2.Length);

            mesh.RecalculateNormals();
            e.Exact("recalculated normal", new Vector3(0, 0, 1), mesh.normals[0]);
            mesh.bounds = new Bounds(new Vector3(5, 0, 0), new Vector3(2, 2, 2));
            e.Exact("bounds set", new Vector3(5, 0, 0), mesh.bounds.center);
            mesh.RecalculateBounds();
            e.Exact("bounds recomputed", new Vector3(0.5f, 0.5f, 0), mesh.bounds.center);

            Matrix4x4[] poses = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            mesh.bindposes = poses;
            e.Equal("bind poses", 2, mesh.bindposes.Length);
            BoneWeight w = new BoneWeight();
            w.weight0 = 1f;
            w.boneIndex0 = 1;
            mesh.boneWeights = new BoneWeight[] { w, w, w };
            e.Equal("bone weights kept", 1, mesh.boneWeights[2].boneIndex0);
            mesh.Optimize();
            e.Equal("Optimize changes nothing", 3, mesh.triangles.Length);
            mesh.Clear();
            e.Equal("cleared", 0, mesh.vertexCount);
            e.Equal("cleared indices", 0, mesh.triangles.Length);
            return e.Report();
        }

        // Submeshes and their indices; bad indices are refused, never crash.
        public static string Submeshes()
        {
            Expect e = new Expect();
            Mesh mesh = Triangle("Submeshes");
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
            mesh.subMeshCount = 3;
            e.Equal("three submeshes", 3, mesh.subMeshCount);
            mesh.SetTriangles(new int[] { 1, 3, 2 }, 1);
            mesh.SetIndices(new int[] { 0, 1, 3, 2 }, MeshTopology.Lines, 2);
            e.Equal("lines need no multiple of 3", MeshTopology.Lines, mesh.GetTopology(2));
            e.Equal("submesh 1", "1,3,2", string.Join(",", Array.ConvertAll(mesh.GetTriangles(1), i => i.ToString())));
            e.Equal("indices of lines", 4, mesh.GetIndices(2).Length);
            e.Equal("triangles skip lines", 6, mesh.triangles.Length);

            e.Equal("triangles of lines refused", 0, mesh.GetTriangles(2).Length);
            e.Equal("bad submesh triangles", 0, mesh.GetTriangles(3).Length);
            e.Equal("negative submesh indices", 0, mesh.GetIndices(-1).Length);
            e.Equal("bad topology index", MeshTopology.Triangles, mesh.GetTopology(-1));
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 7);
            mesh.SetTriangles(new int[] { 0, 1, 2, 3, 0 }, 0);
            mesh.SetTriangles(new int[] { 0, 1, 9 }, 0);
            mesh.SetTriangles(new int[] { 0, -1, 2 }, 0);
            e.Equal("refused sets change nothing", "0,1,2", string.Join(",", Array.ConvertAll(mesh.GetTriangles(0), i => i.ToString())));
            mesh.subMeshCount = -1;
            e.Equal("negative count refused", 3, mesh.subMeshCount);
            mesh.subMeshCount = int.MaxValue;
            e.Equal("a count memory cannot hold refused", 3, mesh.subMeshCount);
            mesh.subMeshCount = (1 << 20) + 1;
            e.Equal("a count past the limit refused", 3, mesh.subMeshCount);

            mesh.triangles = new int[] { 2, 1, 0 };
            e.Equal("triangles leaves one submesh", 1, mesh.subMeshCount);
            e.Equal("with the new indices", "2,1,0", string.Join(",", Array.ConvertAll(mesh.triangles, i => i.ToString())));
            mesh.triangles = null;
            e.Equal("null triangles empty the submesh", 0, mesh.triangles.Length);
            return e.Report();
        }

        // An unreadable mesh: gated calls log and return nothing.
        public static string Unreadable()
        {
            Expect e = new Expect();
            Mesh mesh = Triangle("Locked");
            mesh.UploadMeshData(true);
            e.False("not readable", mesh.isReadable);
            e.False("no access", mesh.canAccess);
            Vector3[] vertices = mesh.vertices;
            e.True("vertices is an empty array", vertices != null && vertices.Length == 0);
            e.Equal("colors32 empty", 0, mesh.colors32.Length);
            e.Equal("triangles empty", 0, mesh.triangles.Length);
            e.Equal("GetIndices empty", 0, mesh.GetIndices(0).Length);
            mesh.uv = new Vector2[3];
            mesh.RecalculateNormals();
            mesh.MarkDynamic();
            e.Exact("bounds are not gated", new Vector3(0.5f, 0.5f, 0), mesh.bounds.center);
            return e.Report();
        }

        // Blend-shape names of a mesh the test gave "Smile", "Blink" and
        // "Smile" again, and of a new mesh with none.
        public static string BlendShapes(Mesh shaped)
        {
            Expect e = new Expect();
            e.Equal("count", 3, shaped.blendShapeCount);
            e.Equal("first name", "Smile", shaped.GetBlendShapeName(0));
            e.Equal("second name", "Blink", shaped.GetBlendShapeName(1));
            e.Equal("the first of two of a name", 0, shaped.GetBlendShapeIndex("Smile"));
            e.Equal("by name", 1, shaped.GetBlendShapeIndex("Blink"));
            e.Equal("names match exactly", -1, shaped.GetBlendShapeIndex("blink"));
            e.Equal("no such name", -1, shaped.GetBlendShapeIndex("x"));
            foreach (int index in new int[] { -1, 3 })
                e.Equal("name at " + index, "Blend shape data index out of range.", BlendShapeNameError(shaped, index));

            Mesh plain = new Mesh();
            e.Equal("a new mesh has none", 0, plain.blendShapeCount);
            e.Equal("and finds none", -1, plain.GetBlendShapeIndex("x"));
            e.Equal("and names none", "Blend shape data index out of range.", BlendShapeNameError(plain, 0));
            return e.Report();
        }

        static string BlendShapeNameError(Mesh mesh, int index)
        {
            try
            {
                return "no exception, got " + mesh.GetBlendShapeName(index);
            }
            catch (ArgumentException ex)
            {
                return ex.Message;
            }
        }

        // BoneWeight equality: == tolerates tiny weight differences, Equals does not.
        public static string BoneWeights()
        {
            Expect e = new Expect();
            BoneWeight a = new BoneWeight();
            a.weight0 = 0.5f;
            a.boneIndex1 = 3;
            BoneWeight b = a;
            b.weight0 = 0.5000001f;
            e.True("== within tolerance", a == b);
            e.False("Equals is exact", a.Equals(b));
            e.True("Equals of the same", a.Equals((object)a));
            e.False("Equals of a Vector4", a.Equals(new Vector4(0.5f, 0, 0, 0)));
            b.boneIndex1 = 2;
            e.True("!= on bones", a != b);
            e.Equal("hash of equal values", a.GetHashCode(), ((BoneWeight)(object)a).GetHashCode());
            return e.Report();
        }
    }
}
