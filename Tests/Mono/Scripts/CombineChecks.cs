using System;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // Scripts combining meshes, batching static objects and driving line
    // and trail renderers. Each group returns its failed expectations.
    public static class CombineChecks
    {
        static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        // The default material of a primitive; the primitive goes again.
        static Material DefaultMaterial()
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            Material material = cube.GetComponent<MeshRenderer>().sharedMaterial;
            OrvixEngine.Object.DestroyImmediate(cube);
            return material;
        }

        static Matrix4x4 Scale(float x, float y, float z)
        {
            return Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(x, y, z));
        }

        public static string CombineMeshes()
        {
            Expect e = new Expect();
            CombineInstance[] combine = new CombineInstance[2];
            combine[0].mesh = Quad("A");
            combine[0].transform = Matrix4x4.identity;
            combine[1].mesh = Quad("B");
            combine[1].transform = Scale(-1, 1, 1);
            e.Equal("the record reads its mesh back", "B", combine[1].mesh.name);
            Mesh target = new Mesh();
            target.name = "Target";
            target.CombineMeshes(combine);
            e.Equal("vertices", 8, target.vertexCount);
            e.Equal("name kept", "Target", target.name);
            int[] triangles = target.triangles;
            e.Equal("indices", 12, triangles.Length);
            if (triangles.Length == 12)
                e.Equal("the mirrored quad reversed and offset", "7 6 4 6 5 4",
                        triangles[6] + " " + triangles[7] + " " + triangles[8] + " " + triangles[9] + " " + triangles[10] +
                            " " + triangles[11]);
            e.Exact("the mirrored vertex", new Vector3(-1, 0, 0), target.vertices[5]);
            // Without merging: one submesh per instance.
            target.CombineMeshes(combine, false);
            e.Equal("submeshes", 2, target.subMeshCount);
            CombineInstance none = new CombineInstance();
            none.mesh = null;
            e.True("a null mesh reads back null", none.mesh == null);
            return e.Report();
        }

        static object CallStatic(string method, params object[] arguments)
        {
            MethodInfo info = typeof(StaticBatchingUtility).GetMethod(method, BindingFlags.NonPublic | BindingFlags.Static);
            return info.Invoke(null, arguments);
        }

        public static string EmptyBatch()
        {
            Expect e = new Expect();
            Mesh mesh = (Mesh)CallStatic("InternalCombineVertices", new MeshSubsetCombineUtility.MeshInstance[0], "Nothing");
            e.True("a mesh is made", mesh != null);
            if (mesh == null)
                return e.Report();
            e.Equal("named", "Nothing", mesh.name);
            e.Equal("empty", 0, mesh.vertexCount);
            return e.Report();
        }

        static GameObject Batched(string name, Mesh mesh, Vector3 position, Vector3 scale, Material[] materials)
        {
            GameObject go = new GameObject(name, typeof(MeshFilter), typeof(MeshRenderer));
            go.transform.position = position;
            go.transform.localScale = scale;
            go.GetComponent<MeshFilter>().sharedMesh = mesh;
            go.GetComponent<MeshRenderer>().sharedMaterials = materials;
            return go;
        }

        public static string StaticBatch()
        {
            Expect e = new Expect();
            Material material = DefaultMaterial();
            Mesh quad = Quad("Quad");
            GameObject root = new GameObject("Root");
            GameObject a = Batched("A", quad, new Vector3(2, 0, 0), Vector3.one, new Material[] { material });
            GameObject b = Batched("B", quad, new Vector3(0, 0, 0), new Vector3(-1, 1, 1), new Material[] { material });
            a.transform.parent = root.transform;
            b.transform.parent = root.transform;
            StaticBatchingUtility.Combine(root);
            Mesh combined = a.GetComponent<MeshFilter>().sharedMesh;
            e.True("a combined mesh", combined != null && combined != quad);
            if (combined == null || combined == quad)
                return e.Report();
            e.True("both share it", b.GetComponent<MeshFilter>().sharedMesh == combined);
            e.False("the combined mesh is unreadable", combined.isReadable);
            e.Equal("vertices", 8, combined.vertexCount);
            e.Equal("one submesh per source submesh", 2, combined.subMeshCount);
            MeshRenderer renderer = a.GetComponent<MeshRenderer>();
            e.Equal("the renderer points at the batch", combined.GetInstanceID(), renderer.staticBatchIndex);
            e.True("the root transform is kept", renderer.staticBatchRootTransform == root.transform);
            // Batching again leaves the batched objects alone.
            StaticBatchingUtility.Combine(root);
            e.True("batched once", a.GetComponent<MeshFilter>().sharedMesh == combined);
            return e.Report();
        }

        // Returns the combined mesh; the native test reads its kept indices.
        public static Mesh MirroredSubmesh()
        {
            Mesh quad = Quad("Quad");
            MeshSubsetCombineUtility.MeshInstance[] meshes = new MeshSubsetCombineUtility.MeshInstance[2];
            MeshSubsetCombineUtility.SubMeshInstance[] submeshes = new MeshSubsetCombineUtility.SubMeshInstance[2];
            for (int i = 0; i < 2; ++i)
            {
                Matrix4x4 m = i == 0 ? Matrix4x4.TRS(new Vector3(5, 0, 0), Quaternion.identity, Vector3.one) : Scale(-1, 1, 1);
                meshes[i].meshID = quad.GetInstanceID();
                meshes[i].transform = m;
                meshes[i].lightmapScaleOffset = new Vector4(1, 1, 0, 0);
                meshes[i].realtimeLightmapScaleOffset = new Vector4(1, 1, 0, 0);
                submeshes[i].meshID = quad.GetInstanceID();
                submeshes[i].vertexOffset = 4 * i;
                submeshes[i].transform = m;
            }
            Mesh combined = (Mesh)CallStatic("InternalCombineVertices", meshes, "Pair");
            CallStatic("InternalCombineIndices", submeshes, combined);
            return combined;
        }

        public static string ExtraMaterials()
        {
            Expect e = new Expect();
            Material material = DefaultMaterial();
            Mesh two = Quad("Two");
            two.subMeshCount = 2;
            two.SetTriangles(new int[] { 0, 2, 3 }, 1);
            Material[] three = new Material[] { material, material, material };
            GameObject a = Batched("A", two, Vector3.zero, Vector3.one, three);
            GameObject b = Batched("B", Quad("Other"), Vector3.one, Vector3.one, new Material[] { material });
            StaticBatchingUtility.Combine(new GameObject[] { a, b }, null);
            e.Equal("the third material is dropped", 2, a.GetComponent<MeshRenderer>().sharedMaterials.Length);
            return e.Report();
        }

        public static LineRenderer ColouredLine()
        {
            GameObject go = new GameObject("Line", typeof(LineRenderer));
            LineRenderer line = go.GetComponent<LineRenderer>();
            line.SetColors(new Color(1.5f, -0.2f, 0.5f, 1), new Color(1, 1, 1, 1));
            line.SetWidth(0.1f, 0.5f);
            line.SetVertexCount(-3);
            line.SetVertexCount(3);
            line.SetPosition(3, Vector3.one);
            line.SetPosition(2, new Vector3(1, 2, 3));
            line.useWorldSpace = false;
            return line;
        }

        public static TrailRenderer Trail()
        {
            GameObject go = new GameObject("Trail", typeof(TrailRenderer));
            TrailRenderer trail = go.GetComponent<TrailRenderer>();
            trail.time = 1.25f;
            trail.startWidth = 2;
            trail.endWidth = 0;
            trail.autodestruct = true;
            return trail;
        }
    }
}
