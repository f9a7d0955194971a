using System;
using OrvixEngine;

namespace TestScripts
{
    // Checks of the script-side LODGroup on a game object of its own. Each
    // group returns its failures, "" when everything held.
    public static class LODGroupChecks
    {
        static LODGroup MakeGroup(string name)
        {
            GameObject go = new GameObject(name);
            return go.AddComponent<LODGroup>();
        }

        public static string Properties()
        {
            Expect e = new Expect();
            LODGroup group = MakeGroup("lod properties");
            e.Equal("a new group's levels", 3, group.lodCount);
            group.localReferencePoint = new Vector3(1f, 2f, 3f);
            e.Exact("localReferencePoint", new Vector3(1f, 2f, 3f), group.localReferencePoint);
            group.size = 4f;
            e.Exact("size", 4f, group.size);
            e.True("enabled", group.enabled);
            group.enabled = false;
            e.False("disabled", group.enabled);
            group.enabled = true;
            group.ForceLOD(1);
            group.ForceLOD(-1);
            // No renderers: bounds fall back to a unit at the origin.
            group.RecalculateBounds();
            e.Exact("recalculated point", Vector3.zero, group.localReferencePoint);
            e.Exact("recalculated size", 1f, group.size);
            DestroyGroup(group);
            e.Throws<NullReferenceException>("size of a destroyed group", () => { float s = group.size; });
            return e.Report();
        }

        // Ten levels keep eight (the warning is logged); equal heights are
        // refused and leave the levels in place.
        public static string Levels()
        {
            Expect e = new Expect();
            LODGroup group = MakeGroup("lod levels");
            LOD[] ten = new LOD[10];
            for (int i = 0; i < ten.Length; ++i)
                ten[i] = new LOD(0.9f - 0.08f * i, new Renderer[0]);
            group.SetLODS(ten);
            e.Equal("clamped count", 8, group.lodCount);
            group.SetLODS(new LOD[] { new LOD(0.6f, null), new LOD(0.6f, null) });
            e.Equal("refused levels left in place", 8, group.lodCount);
            DestroyGroup(group);
            return e.Report();
        }

        // Heights 1.5, 0.5 and -0.2 with the renderer of a cube at level 0:
        // the group is returned for the native side to read the stored levels.
        public static LODGroup ClampedHeights()
        {
            LODGroup group = MakeGroup("lod heights");
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            cube.transform.parent = group.transform;
            cube.transform.localPosition = new Vector3(0f, 2f, 0f);
            Renderer renderer = cube.GetComponent<Renderer>();
            group.SetLODS(new LOD[] {
                new LOD(1.5f, new Renderer[] { renderer, null }),
                new LOD(0.5f, new Renderer[0]),
                new LOD(-0.2f, null) });
            return group;
        }

        static void DestroyGroup(LODGroup group)
        {
            OrvixEngine.Object.DestroyImmediate(group.gameObject);
        }
    }
}
