using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a submesh's indices are read.
    public enum MeshTopology
    {
        Triangles = 0,
        Quads = 2,
        Lines = 3,
        LineStrip = 4,
        Points = 5,
    }

    // A geometry asset. Channel and index calls on a mesh that is not
    // readable log an error and return empty arrays.
    public sealed class Mesh : Object
    {
        // An empty mesh.
        public Mesh()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Mesh mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear(bool keepVertexLayout);

        public void Clear()
        {
            Clear(true);
        }

        public extern bool isReadable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool canAccess { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector4[] tangents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector2[] uv
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector2[] uv2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector2[] uv3
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector2[] uv4
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Bounds bounds
        {
            get
            {
                Bounds value = new Bounds();
                INTERNAL_get_bounds(ref value);
                return value;
            }
            set { INTERNAL_set_bounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(ref Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_bounds(ref Bounds value);

        public extern Color[] colors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Color32[] colors32
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateNormals();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Optimize();

        public extern int[] triangles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangles(int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangles(int[] triangles, int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetIndices(int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetIndices(int[] indices, MeshTopology topology, int submesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MeshTopology GetTopology(int submesh);

        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int subMeshCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern BoneWeight[] boneWeights
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Matrix4x4[] bindposes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes, bool useMatrices);

        public void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes)
        {
            CombineMeshes(combine, mergeSubMeshes, true);
        }

        public void CombineMeshes(CombineInstance[] combine)
        {
            CombineMeshes(combine, true, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MarkDynamic();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UploadMeshData(bool markNoLongerReadable);

        public extern int blendShapeCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // ArgumentException for an index outside the blend shapes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetBlendShapeName(int index);

        // The first blend shape of exactly that name, -1 when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetBlendShapeIndex(string name);
    }
}
