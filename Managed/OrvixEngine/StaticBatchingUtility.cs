using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Merges static geometry into combined meshes at run time.
    public sealed class StaticBatchingUtility
    {
        public static void Combine(GameObject staticBatchRoot)
        {
            StaticBatchBuilder.CombineUnderRoot(staticBatchRoot);
        }

        public static void Combine(GameObject[] gos, GameObject staticBatchRoot)
        {
            StaticBatchBuilder.CombineObjects(gos, staticBatchRoot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes,
                                                           Mesh combinedMesh);
    }

    // The two records that carry one batch to the engine; read there as raw
    // elements, so their fields stay in this order without padding.
    public class MeshSubsetCombineUtility
    {
        [StructLayout(LayoutKind.Sequential)]
        public struct MeshInstance
        {
            public int meshID;
            public int rendererID;
            public int extraStreamsMeshID;
            public Matrix4x4 transform;
            public Vector4 lightmapScaleOffset;
            public Vector4 realtimeLightmapScaleOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        public struct SubMeshInstance
        {
            public int meshID;
            public int vertexOffset;
            public int gameObjectID;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }
    }
}
