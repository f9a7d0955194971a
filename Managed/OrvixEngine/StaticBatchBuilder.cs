using System;
using System.Collections;
using System.Collections.Generic;

namespace OrvixEngine
{
    // Chooses the objects of a static batch, orders them by material and
    // lightmap, cuts them into batches the 16-bit indices can address and
    // points every batched renderer at its part of the combined mesh.
    internal static class StaticBatchBuilder
    {
        // Well below the 65536 vertices 16-bit indices reach.
        const int kMaxBatchVertices = 64000;
        const string kMeshNamePrefix = "Combined Mesh";
        const string kMeshNameRoot = " (root: ";
        const string kMeshNameNoRoot = "scene";
        const string kMeshNameEnd = ")";
        const string kBatchNumberSeparator = " ";
        const string kMaterialsWarningStart = "Static batching: the renderer has ";
        const string kMaterialsWarningMiddle = " materials but its mesh has only ";
        const string kMaterialsWarningEnd = " submeshes; the extra materials are dropped.";

        static Predicate<Material> s_BatchingDisabled;

        public static void CombineUnderRoot(GameObject root)
        {
            CombineUnderRoot(root, false);
        }

        public static void CombineUnderRoot(GameObject root, bool onlyStatic)
        {
            Object[] all = Object.FindObjectsOfType(typeof(GameObject));
            List<GameObject> chosen = new List<GameObject>();
            foreach (Object candidate in all)
            {
                GameObject go = candidate as GameObject;
                if (go == null)
                    continue;
                if (root != null && !go.transform.IsChildOf(root.transform))
                    continue;
                if (onlyStatic && !go.isStaticBatchable)
                    continue;
                chosen.Add(go);
            }
            CombineObjects(chosen.ToArray(), root);
        }

        public static void CombineObjects(GameObject[] objects, GameObject root)
        {
            if (objects == null)
                return;
            Matrix4x4 rootMatrix = Matrix4x4.identity;
            Transform rootTransform = null;
            if (root != null)
            {
                rootTransform = root.transform;
                rootMatrix = rootTransform.worldToLocalMatrix;
            }
            int batchIndex = 0;
            int verticesInBatch = 0;
            List<MeshSubsetCombineUtility.MeshInstance> meshes = new List<MeshSubsetCombineUtility.MeshInstance>();
            List<MeshSubsetCombineUtility.SubMeshInstance> submeshes = new List<MeshSubsetCombineUtility.SubMeshInstance>();
            List<GameObject> submeshObjects = new List<GameObject>();
            Array.Sort(objects, new BatchOrderComparer());
            if (s_BatchingDisabled == null)
                s_BatchingDisabled = IsBatchingDisabled;
            foreach (GameObject go in objects)
            {
                MeshFilter filter = go != null ? go.GetComponent<MeshFilter>() : null;
                if (filter == null)
                    continue;
                Mesh mesh = filter.sharedMesh;
                if (mesh == null || !mesh.canAccess)
                    continue;
                Renderer renderer = filter.GetComponent<Renderer>();
                if (renderer == null || !renderer.enabled || renderer.staticBatchIndex != 0)
                    continue;
                Material[] materials = renderer.sharedMaterials;
                if (Array.Exists(materials, s_BatchingDisabled))
                    continue;
                int vertexCount = mesh.vertexCount;
                if (vertexCount + verticesInBatch > kMaxBatchVertices)
                {
                    MakeBatch(meshes, submeshes, submeshObjects, rootTransform, batchIndex);
                    ++batchIndex;
                    meshes.Clear();
                    submeshes.Clear();
                    submeshObjects.Clear();
                    verticesInBatch = 0;
                }
                Matrix4x4 transform = rootMatrix * filter.transform.localToWorldMatrix;
                MeshSubsetCombineUtility.MeshInstance instance = new MeshSubsetCombineUtility.MeshInstance();
                instance.meshID = mesh.GetInstanceID();
                instance.rendererID = renderer.GetInstanceID();
                MeshRenderer meshRenderer = renderer as MeshRenderer;
                if (meshRenderer != null && meshRenderer.additionalVertexStreams != null)
                    instance.extraStreamsMeshID = meshRenderer.additionalVertexStreams.GetInstanceID();
                instance.transform = transform;
                instance.lightmapScaleOffset = renderer.lightmapScaleOffset;
                instance.realtimeLightmapScaleOffset = renderer.realtimeLightmapScaleOffset;
                meshes.Add(instance);

                int submeshCount = mesh.subMeshCount;
                if (materials.Length > submeshCount)
                {
                    Debug.LogWarning(kMaterialsWarningStart + materials.Length + kMaterialsWarningMiddle + submeshCount +
                                     kMaterialsWarningEnd, renderer);
                    Material[] kept = new Material[submeshCount];
                    Array.Copy(materials, kept, submeshCount);
                    renderer.sharedMaterials = kept;
                    materials = kept;
                }
                int used = Math.Min(materials.Length, submeshCount);
                for (int s = 0; s < used; ++s)
                {
                    MeshSubsetCombineUtility.SubMeshInstance sub = new MeshSubsetCombineUtility.SubMeshInstance();
                    sub.meshID = mesh.GetInstanceID();
                    sub.vertexOffset = verticesInBatch;
                    sub.gameObjectID = go.GetInstanceID();
                    sub.subMeshIndex = s;
                    sub.transform = transform;
                    submeshes.Add(sub);
                    submeshObjects.Add(go);
                }
                verticesInBatch += vertexCount;
            }
            MakeBatch(meshes, submeshes, submeshObjects, rootTransform, batchIndex);
        }

        static void MakeBatch(List<MeshSubsetCombineUtility.MeshInstance> meshes,
                              List<MeshSubsetCombineUtility.SubMeshInstance> submeshes, List<GameObject> objects,
                              Transform rootTransform, int batchIndex)
        {
            if (meshes.Count < 2)
                return;
            MeshSubsetCombineUtility.MeshInstance[] meshArray = meshes.ToArray();
            MeshSubsetCombineUtility.SubMeshInstance[] submeshArray = submeshes.ToArray();
            string name = kMeshNamePrefix + kMeshNameRoot + (rootTransform != null ? rootTransform.name : kMeshNameNoRoot) +
                          kMeshNameEnd;
            if (batchIndex > 0)
                name = name + kBatchNumberSeparator + (batchIndex + 1);
            Mesh combined = StaticBatchingUtility.InternalCombineVertices(meshArray, name);
            StaticBatchingUtility.InternalCombineIndices(submeshArray, combined);
            for (int i = 0; i < submeshArray.Length; ++i)
            {
                GameObject go = objects[i];
                go.GetComponent<MeshFilter>().sharedMesh = combined;
                Renderer renderer = go.GetComponent<MeshFilter>().GetComponent<Renderer>();
                renderer.SetSubsetIndex(submeshArray[i].subMeshIndex, i);
                renderer.staticBatchRootTransform = rootTransform;
                renderer.enabled = false;
                renderer.enabled = true;
                MeshRenderer meshRenderer = renderer as MeshRenderer;
                if (meshRenderer != null)
                    meshRenderer.additionalVertexStreams = null;
            }
        }

        internal static bool IsBatchingDisabled(Material material)
        {
            if (material == null)
                return false;
            Shader shader = material.shader;
            return shader != null && shader.disableBatching;
        }
    }

    // Orders game objects by their renderer's shared material, then lightmap.
    internal sealed class BatchOrderComparer : IComparer
    {
        public int Compare(object a, object b)
        {
            if (ReferenceEquals(a, b))
                return 0;
            Renderer first = BatchRenderer(a as GameObject);
            Renderer second = BatchRenderer(b as GameObject);
            int result = BatchMaterialID(first).CompareTo(BatchMaterialID(second));
            if (result != 0)
                return result;
            return BatchLightmapIndex(first).CompareTo(BatchLightmapIndex(second));
        }

        internal static int BatchMaterialID(Renderer renderer)
        {
            if (renderer == null)
                return 0;
            Material material = renderer.sharedMaterial;
            return material != null ? material.GetInstanceID() : 0;
        }

        internal static int BatchLightmapIndex(Renderer renderer)
        {
            return renderer != null ? renderer.lightmapIndex : -1;
        }

        internal static Renderer BatchRenderer(GameObject go)
        {
            if (go == null)
                return null;
            MeshFilter filter = go.GetComponent<MeshFilter>();
            return filter != null ? filter.GetComponent<Renderer>() : null;
        }
    }
}
