using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // The terrain component and its collider from scripts; each group returns its failed expectations.
    public static class TerrainChecks
    {
        // windy: the managed side of a native tree whose wind parameters asset is set.
        public static string Trees(OrvixEngine.Object windy)
        {
            List<string> failures = new List<string>();
            Tree tree = windy as Tree;
            if (tree == null)
                failures.Add("a native tree reaches scripts as " + (windy == null ? "null" : windy.GetType().Name));
            else if (!tree.hasSpeedTreeWind)
                failures.Add("a tree with a wind asset has no wind");
            GameObject go = new GameObject("plain tree");
            Tree plain = go.AddComponent<Tree>();
            if (plain == null)
                failures.Add("no tree component was added");
            else
            {
                if (plain.hasSpeedTreeWind)
                    failures.Add("a tree without a wind asset has wind");
                plain.data = null;
                if (plain.data != null)
                    failures.Add("a tree holds a data object");
            }
            OrvixEngine.Object.DestroyImmediate(go);
            return string.Join("\n", failures.ToArray());
        }

        public static string WindAsset(OrvixEngine.Object asset)
        {
            return asset is SpeedTreeWindAsset ? "" : "a wind asset reaches scripts as " + (asset == null ? "null" : asset.GetType().Name);
        }

        public static string Settings()
        {
            List<string> failures = new List<string>();
            GameObject go = Terrain.CreateTerrainGameObject(null);
            Terrain terrain = go.GetComponent<Terrain>();
            if (terrain == null || terrain.terrainData != null)
                failures.Add("a terrain game object without data was not made");
            else
            {
                if (terrain.lightmapIndex != -1)
                    failures.Add("a new terrain has a lightmap");
                terrain.ShiftLightmapIndex(1);
                if (terrain.lightmapIndex != 0)
                    failures.Add("shifting no lightmap by 1 gave " + terrain.lightmapIndex);
                terrain.lightmapIndex = 70000;
                if (terrain.lightmapIndex != -1)
                    failures.Add("lightmap index 70000 reads " + terrain.lightmapIndex);
                terrain.lightmapIndex = 65535;
                if (terrain.lightmapIndex != -1)
                    failures.Add("lightmap index 65535 reads " + terrain.lightmapIndex);
                terrain.legacySpecular = new Color(2f, -1f, 0.5f, 1f);
                Color specular = terrain.legacySpecular;
                if (specular.r != 1f || specular.g != 0f || Math.Abs(specular.b - 128f / 255f) > 1e-6f || specular.a != 1f)
                    failures.Add("legacy specular reads " + specular);
                terrain.detailObjectDensity = 1.5f;
                if (terrain.detailObjectDensity != 1f)
                    failures.Add("density not clamped to 1");
                terrain.basemapDistanceAlias = 321f;
                if (terrain.basemapDistance != 321f)
                    failures.Add("the base map distance alias does not write the distance");
                terrain.materialType = Terrain.MaterialType.BuiltInLegacySpecular;
                if (terrain.materialType != Terrain.MaterialType.BuiltInLegacySpecular)
                    failures.Add("material type not stored");
            }
            OrvixEngine.Object.DestroyImmediate(go);
            return string.Join("\n", failures.ToArray());
        }

        public static Terrain MakeTerrain()
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(64, 40, 64);
            return Terrain.CreateTerrainGameObject(data).GetComponent<Terrain>();
        }

        public static string Flush(Terrain terrain)
        {
            terrain.Flush();
            return "";
        }

        public static string Sampling()
        {
            List<string> failures = new List<string>();
            TerrainData data = new TerrainData();
            data.size = new Vector3(64, 40, 64);
            float[,] heights = new float[33, 33];
            for (int y = 0; y < 33; y++)
                for (int x = 0; x < 33; x++)
                    heights[y, x] = x / 64f;
            data.SetHeights(0, 0, heights);
            GameObject go = Terrain.CreateTerrainGameObject(data);
            go.transform.position = new Vector3(100, 7, -20);
            Terrain terrain = go.GetComponent<Terrain>();
            if (terrain.terrainData != data)
                failures.Add("the terrain does not show the data");
            TerrainCollider collider = go.GetComponent<TerrainCollider>();
            if (collider == null || collider.terrainData != data)
                failures.Add("no terrain collider with the data");
            float sampled = terrain.SampleHeight(new Vector3(116, 999, 0));
            if (Math.Abs(sampled - 5f) > 1e-3f)
                failures.Add("SampleHeight a quarter along x gave " + sampled);
            if (Array.IndexOf(Terrain.activeTerrains, terrain) < 0 || Terrain.activeTerrain != terrain)
                failures.Add("the terrain is not active");
            if (terrain.GetPosition() != new Vector3(100, 7, -20))
                failures.Add("GetPosition wrong");
            GameObject probeObject = new GameObject("probe");
            probeObject.transform.position = new Vector3(132, 20, 12);
            probeObject.AddComponent<ReflectionProbe>().size = new Vector3(100, 100, 100);
            List<OrvixEngine.Rendering.ReflectionProbeBlendInfo> probes = new List<OrvixEngine.Rendering.ReflectionProbeBlendInfo>();
            terrain.GetClosestReflectionProbes(probes);
            if (probes.Count != 1 || probes[0].probe != probeObject.GetComponent<ReflectionProbe>() || probes[0].weight != 1f)
                failures.Add("the probe round the terrain is not its one probe: " + probes.Count);
            terrain.reflectionProbeUsage = OrvixEngine.Rendering.ReflectionProbeUsage.Off;
            terrain.GetClosestReflectionProbes(probes);
            if (probes.Count != 0)
                failures.Add("a terrain with probes off lists " + probes.Count);
            OrvixEngine.Object.DestroyImmediate(probeObject);
            GameObject later = Terrain.CreateTerrainGameObject(data);
            if (Terrain.activeTerrain != terrain || Terrain.activeTerrains.Length != 2)
                failures.Add("a terrain enabled later took the active terrain's place");
            OrvixEngine.Object.DestroyImmediate(later);
            data.treePrototypes = new TreePrototype[] { new TreePrototype() };
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0.9f, 0.5f);
            terrain.AddTreeInstance(tree);
            if (data.treeInstanceCount != 1 || Math.Abs(data.GetTreeInstance(0).position.y - 0.25f) > 1e-3f)
                failures.Add("the added tree does not stand on the ground");
            OrvixEngine.Object.DestroyImmediate(go);
            if (Terrain.activeTerrains.Length != 0 || Terrain.activeTerrain != null)
                failures.Add("a destroyed terrain is still active");
            OrvixEngine.Object.DestroyImmediate(data);
            return string.Join("\n", failures.ToArray());
        }
    }
}
