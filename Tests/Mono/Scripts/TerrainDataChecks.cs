using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Terrain data from scripts; each group returns its failed expectations.
    public static class TerrainDataChecks
    {
        static string Raises<T>(Action action, string message) where T : Exception
        {
            try
            {
                action();
            }
            catch (T e)
            {
                return message == null || e.Message.Contains(message) ? null : "wrong message: " + e.Message;
            }
            catch (Exception e)
            {
                return "wrong exception " + e.GetType().Name + ": " + e.Message;
            }
            return "nothing raised";
        }

        static void Expect(List<string> failures, string label, string result)
        {
            if (result != null)
                failures.Add(label + ": " + result);
        }

        public static string Heights()
        {
            List<string> failures = new List<string>();
            TerrainData data = new TerrainData();
            if (data.heightmapWidth != 33 || data.heightmapHeight != 33 || data.heightmapResolution != 33)
                failures.Add("a new terrain data is not 33 x 33");
            data.size = new Vector3(64, 30, 64);
            float[,] block = new float[2, 3];
            block[1, 2] = 0.5f;
            data.SetHeights(4, 7, block);
            float[,] back = data.GetHeights(4, 7, 3, 2);
            if (back.GetLength(0) != 2 || back.GetLength(1) != 3 || Math.Abs(back[1, 2] - 0.5f) > 1e-4f)
                failures.Add("heights did not come back in [row, column] order");
            if (Math.Abs(data.GetHeight(6, 8) - 15f) > 0.01f)
                failures.Add("GetHeight(6, 8) is " + data.GetHeight(6, 8));
            if (data.GetHeights(0, 0, 33, 33).Length != 33 * 33)
                failures.Add("the whole map could not be read");
            Expect(failures, "one column too many", Raises<ArgumentException>(() => data.GetHeights(0, 0, 34, 33),
                "Trying to access out-of-bounds terrain height information."));
            Expect(failures, "negative base", Raises<ArgumentException>(() => data.GetHeights(-1, 0, 2, 2),
                "Trying to access out-of-bounds terrain height information."));
            Expect(failures, "SetHeights past the map", Raises<ArgumentException>(() => data.SetHeights(32, 0, new float[1, 2]), null));
            Expect(failures, "delayed block past the map", Raises<ArgumentException>(
                () => data.SetHeightsDelayLOD(32, 0, new float[1, 2]), "out-of-bounds"));
            // The natives check the array against the area they are told it covers.
            string[] setters = { "Internal_SetHeights", "Internal_SetHeightsDelayLOD" };
            foreach (string name in setters)
                Expect(failures, name + " with a short array", RaisesInside<ArgumentException>(data, name,
                    new object[] { 0, 0, 5, 5, new float[1, 1] }));
            Expect(failures, "Internal_SetDetailLayer with a short array", RaisesInside<ArgumentException>(data,
                "Internal_SetDetailLayer", new object[] { 0, 0, 4, 4, 0, new int[1, 1] }));
            OrvixEngine.Object.DestroyImmediate(data);
            return string.Join("\n", failures.ToArray());
        }

        // Calls a non-public member; what it raised, unwrapped.
        static string RaisesInside<T>(object target, string method, object[] arguments) where T : Exception
        {
            System.Reflection.MethodInfo info = target.GetType().GetMethod(method,
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            if (info == null)
                return "no method " + method;
            return Raises<T>(() =>
            {
                try
                {
                    info.Invoke(target, arguments);
                }
                catch (System.Reflection.TargetInvocationException e)
                {
                    throw e.InnerException;
                }
            }, "fewer values");
        }

        public static string Alphamaps()
        {
            List<string> failures = new List<string>();
            TerrainData data = new TerrainData();
            data.alphamapResolution = 16;
            SplatPrototype[] layers = new SplatPrototype[5];
            for (int i = 0; i < 5; i++)
                layers[i] = new SplatPrototype();
            layers[1].specular = new Color(1, 0, 0, 0.5f);
            layers[1].metallic = 0.25f;
            data.splatPrototypes = layers;
            if (data.alphamapLayers != 5 || data.alphamapTextures.Length != 2)
                failures.Add("five layers did not make two alphamaps");
            SplatPrototype[] read = data.splatPrototypes;
            if (read[1].specular != new Color(1, 0, 0, 1) || read[1].metallic != 0.25f)
                failures.Add("specular or metallic did not round trip: " + read[1].specular);
            float[,,] map = new float[1, 1, 5];
            map[0, 0, 4] = 1f;
            data.SetAlphamaps(2, 3, map);
            float[,,] back = data.GetAlphamaps(2, 3, 1, 1);
            if (back[0, 0, 4] != 1f || back[0, 0, 0] != 0f)
                failures.Add("the fifth layer did not come back");
            Expect(failures, "negative x", Raises<ArgumentException>(() => data.GetAlphamaps(-1, 0, 1, 1),
                "Invalid argument for GetAlphaMaps"));
            Expect(failures, "past the map", Raises<ArgumentException>(() => data.GetAlphamaps(10, 10, 7, 1),
                "Invalid argument for GetAlphaMaps"));
            Expect(failures, "layer count", Raises<Exception>(() => data.SetAlphamaps(0, 0, new float[1, 1, 4]), null));
            Expect(failures, "Internal_SetAlphamaps with a short array", RaisesInside<ArgumentException>(data,
                "Internal_SetAlphamaps", new object[] { 0, 0, 2, 2, new float[1, 1, 5] }));
            OrvixEngine.Object.DestroyImmediate(data);
            return string.Join("\n", failures.ToArray());
        }

        public static string Details()
        {
            List<string> failures = new List<string>();
            TerrainData data = new TerrainData();
            data.SetDetailResolution(32, 8);
            if (data.detailWidth != 32 || data.detailHeight != 32 || data.detailResolution != 32)
                failures.Add("detail sizes disagree");
            DetailPrototype grass = new DetailPrototype();
            grass.minWidth = 3f;
            grass.usePrototypeMesh = true;
            data.detailPrototypes = new DetailPrototype[] { grass, new DetailPrototype() };
            DetailPrototype[] read = data.detailPrototypes;
            if (read.Length != 2 || read[0].minWidth != 3f || !read[0].usePrototypeMesh || read[1].renderMode != DetailRenderMode.Grass)
                failures.Add("detail prototypes did not convert field by field");
            Expect(failures, "null element", Raises<NullReferenceException>(
                () => data.detailPrototypes = new DetailPrototype[] { grass, grass, null }, "Element 2 is null"));
            if (data.detailPrototypes.Length != 2)
                failures.Add("a failed assignment changed the list");
            int[,] counts = new int[2, 2] { { 1, 300 }, { 0, -5 } };
            data.SetDetailLayer(7, 7, 1, counts);
            int[,] back = data.GetDetailLayer(7, 7, 2, 2, 1);
            if (back[0, 0] != 1 || back[0, 1] != 255 || back[1, 1] != 0)
                failures.Add("detail counts were not clamped into bytes");
            int[] supported = data.GetSupportedLayers(0, 0, 32, 32);
            if (supported.Length != 1 || supported[0] != 1)
                failures.Add("supported layers wrong");
            OrvixEngine.Object.DestroyImmediate(data);
            return string.Join("\n", failures.ToArray());
        }

        public static string Trees()
        {
            List<string> failures = new List<string>();
            // Tree arrays are copied to and from the engine's records as 40-byte blocks.
            int size = System.Runtime.InteropServices.Marshal.SizeOf(typeof(TreeInstance));
            if (size != 40)
                failures.Add("a tree instance is " + size + " bytes");
            TerrainData data = new TerrainData();
            data.treePrototypes = new TreePrototype[] { new TreePrototype(), new TreePrototype() };
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0f, 0.25f);
            tree.widthScale = 1f;
            tree.heightScale = 1f;
            tree.index = 1;
            tree.rotation = 1.5f;
            tree.color = new Color32(10, 20, 30, 40);
            tree.lightmapColor = new Color32(50, 60, 70, 80);
            TreeInstance second = tree;
            second.widthScale = 2f;
            second.heightScale = 3f;
            data.treeInstances = new TreeInstance[] { tree, second };
            if (data.treeInstanceCount != 2)
                failures.Add("tree instances not stored");
            TreeInstance back = data.treeInstances[1];
            if (back.position != second.position || back.widthScale != 2f || back.heightScale != 3f ||
                back.rotation != 1.5f || !back.color.Equals(second.color) ||
                !back.lightmapColor.Equals(second.lightmapColor) || back.index != 1)
                failures.Add("the second tree did not come back field by field");
            TreeInstance stored = data.GetTreeInstance(0);
            stored.rotation = 2f;
            stored.color = new Color32(1, 2, 3, 4);
            data.SetTreeInstance(0, stored);
            if (data.GetTreeInstance(0).rotation != 2f)
                failures.Add("rotation not changed");
            TreeInstance moved = stored;
            moved.position.x += 0.001f;
            Expect(failures, "moved", Raises<ArgumentException>(() => data.SetTreeInstance(0, moved), "Cannot change the tree position."));
            TreeInstance other = stored;
            other.index = 0;
            Expect(failures, "prototype", Raises<ArgumentException>(() => data.SetTreeInstance(0, other), "Cannot change the tree prototype."));
            Expect(failures, "index", Raises<IndexOutOfRangeException>(() => data.GetTreeInstance(2), "index"));
            if (data.RemoveTrees(new Vector2(0.5f, 0.25f), 0.01f, -1) != 2 || data.treeInstanceCount != 0)
                failures.Add("RemoveTrees did not take both trees");
            data.treePrototypes = null;
            if (data.treePrototypes.Length != 0)
                failures.Add("a null prototype list did not clear the list");
            OrvixEngine.Object.DestroyImmediate(data);
            return string.Join("\n", failures.ToArray());
        }
    }
}
