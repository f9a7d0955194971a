using System;
using OrvixEngine;
using OrvixEngineInternal;

namespace TestScripts
{
    public static class DynamicGIChecks
    {
        // Run with the scene's lightmap settings and without realtime GI.
        public static string WithoutRuntime()
        {
            var expect = new Expect();
            DynamicGI.synchronousMode = true;
            expect.True("synchronousMode stays false", !DynamicGI.synchronousMode);
            DynamicGI.indirectScale = 2.5f;
            expect.Exact("indirectScale", 2.5f, DynamicGI.indirectScale);
            DynamicGI.updateThreshold = 0.5f;
            expect.Exact("updateThreshold", 0.5f, DynamicGI.updateThreshold);
            DynamicGI.UpdateMaterials((Renderer)null); // nothing to ask, no check
            DynamicGI.UpdateEnvironment();
            return expect.Report();
        }

        public static string WithRuntime()
        {
            var expect = new Expect();
            DynamicGI.synchronousMode = true;
            expect.True("synchronousMode kept", DynamicGI.synchronousMode);
            DynamicGI.synchronousMode = false;
            expect.True("synchronousMode cleared", !DynamicGI.synchronousMode);
            bool raised = false;
            try
            {
                DynamicGI.UpdateMaterials((Renderer)null);
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            expect.True("a null renderer raises", raised);
            DynamicGI.SetEmissive(null, Color.red); // no renderer: ignored, nothing raised
            return expect.Report();
        }

        public static string DebugView()
        {
            var expect = new Expect();
            expect.True("texType starts at Irradiance", GIDebugVisualisation.texType == GITextureType.Irradiance);
            GIDebugVisualisation.texType = GITextureType.InputLighting;
            expect.True("texType kept", GIDebugVisualisation.texType == GITextureType.InputLighting);
            GIDebugVisualisation.PlayCycleMode();
            expect.True("cycling", GIDebugVisualisation.cycleMode && !GIDebugVisualisation.pauseCycleMode);
            GIDebugVisualisation.PauseCycleMode();
            expect.True("paused", GIDebugVisualisation.cycleMode && GIDebugVisualisation.pauseCycleMode);
            GIDebugVisualisation.CycleSkipInstances(3); // no GI renderers: nothing to step to
            GIDebugVisualisation.CycleSkipSystems(-2);
            GIDebugVisualisation.StopCycleMode();
            expect.True("stopped", !GIDebugVisualisation.cycleMode && !GIDebugVisualisation.pauseCycleMode);
            GIDebugVisualisation.ResetRuntimeInputTextures();
            GIDebugVisualisation.texType = GITextureType.Irradiance;
            return expect.Report();
        }

        // The GI room's wall (Tests/GI/Assets) given an emissive colour, the
        // runtime set to converge every frame.
        static string LightTheWall(Color color)
        {
            var expect = new Expect();
            DynamicGI.synchronousMode = true;
            expect.True("synchronousMode kept", DynamicGI.synchronousMode);
            GameObject wall = GameObject.Find("Wall");
            expect.True("the room has its wall", wall != null);
            if (wall != null)
                DynamicGI.SetEmissive(wall.GetComponent<Renderer>(), color);
            return expect.Report();
        }

        public static string WallRed() { return LightTheWall(new Color(4, 0, 0, 1)); }

        public static string WallBlack() { return LightTheWall(new Color(0, 0, 0, 1)); }

        static GameObject s_TerrainObject;

        // A terrain of its own data; its instance ID.
        public static string MakeTerrain()
        {
            s_TerrainObject = Terrain.CreateTerrainGameObject(new TerrainData());
            return s_TerrainObject.GetComponent<Terrain>().GetInstanceID().ToString();
        }

        // The whole alphamap, in texels.
        public static string TerrainRectangles()
        {
            var expect = new Expect();
            Terrain terrain = s_TerrainObject.GetComponent<Terrain>();
            TerrainData data = terrain.terrainData;
            DynamicGI.UpdateMaterials(terrain, 0, 0, data.alphamapWidth, data.alphamapHeight);
            return expect.Report();
        }

        // The lower-left quarter; then the terrain destroyed.
        public static string TerrainQuarter()
        {
            var expect = new Expect();
            Terrain terrain = s_TerrainObject.GetComponent<Terrain>();
            TerrainData data = terrain.terrainData;
            DynamicGI.UpdateMaterials(terrain, 0, 0, data.alphamapWidth / 2, data.alphamapHeight / 2);
            OrvixEngine.Object.DestroyImmediate(s_TerrainObject);
            bool raised = false;
            try
            {
                DynamicGI.UpdateMaterials(terrain);
            }
            catch (ArgumentNullException)
            {
                raised = true;
            }
            expect.True("a destroyed terrain raises ArgumentNullException", raised);
            return expect.Report();
        }
    }
}
