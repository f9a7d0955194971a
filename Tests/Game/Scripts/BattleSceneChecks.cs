using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Steps of the player on the built game data, with frames run between
    // them by the test.
    public static class BattleSceneChecks
    {
        public static string IntroIsFirst()
        {
            var expect = new Expect();
            expect.Equal("the first level", 0, Application.loadedLevel);
            expect.Equal("its name", "Intro", Application.loadedLevelName);
            expect.Equal("levels in the build", 7, Application.levelCount);
            return expect.Report();
        }

        public static string LoadFirstBattle()
        {
            Application.LoadLevel(LevelContent.GetSceneIndex(1));
            return "";
        }

        public static string GridBuilt()
        {
            var expect = new Expect();
            expect.Equal("the battle scene", 3, Application.loadedLevel);
            expect.True("its game control woke up", GameControl.instance != null);
            expect.True("its grid manager registered", GridManager.GetInstance() != null);
            TileGrid grid = GridManager.GetGrid();
            // The scene's 5x5 hex tiles first, then the two map chunks the
            // level start placed beside its rim tile.
            expect.Equal("the board and two chunks", 22 + 14, grid == null ? 0 : grid.tiles.Count);
            if (grid == null || grid.tiles.Count != 22 + 14)
                return expect.Report();
            expect.Near("tile 11", new Vector3(0f, 0f, 0.433f), grid.tiles[11].GetPos(), 1e-3f);
            // The scene's references into prefab files.
            GridManager manager = GridManager.GetInstance();
            expect.Equal("marker prefabs", 6, manager.markerPrefabs.Count);
            for (int i = 0; i < manager.markerPrefabs.Count; i++)
                expect.True("marker prefab " + i, manager.markerPrefabs[i] != null);
            for (int i = 0; i < manager.obstaclePrefabs.Count; i++)
                expect.True("obstacle prefab " + i, manager.obstaclePrefabs[i] != null);
            expect.True("picked at its centre", GridManager.GetTileAtPosition(new Vector3(0f, 0f, 0.433f)) == grid.tiles[11]);
            expect.Equal("an inner tile's neighbours", 6, grid.tiles[11].GetNeighbourList(false).Count);
            expect.Equal("the settings record's turn mode", 0, TurnControl.GetTurnMode());
            expect.True("the record's move-after-attack", GameControl.IsMoveAfterAttackAllowed());
            expect.True("the default attack effect", GameControl.GetDefaultAttackEffect() != null);
            expect.True("a main camera", Camera.main != null);
            // Game time runs fast from here so that the start waits pass
            // within the test's frames.
            Time.captureFramerate = 10;
            return expect.Report();
        }

        // A battle scene's squad waits to be deployed by hand, on a board the
        // fader has uncovered, with the deployment panel up.
        public static string Deploying()
        {
            return GameControl.gameState == 1 && DeploymentPanel.isOn && ScreenFader.instance != null &&
                           !ScreenFader.instance.fadingIn
                       ? ""
                       : "not deploying yet";
        }

        // The squad tapped onto the tiles round the start as the level start
        // would place it (the first Soldier on the edge-5 tile, the second on
        // the rim tile, the Scout on the edge-3 tile), then the panel's action
        // ends the deployment.
        public static string DeployRoundTheStart()
        {
            var expect = new Expect();
            TileGrid grid = GridManager.GetGrid();
            expect.Equal("the squad waits", 3, FactionManager.GetDeployList().Count);
            expect.Equal("on four tiles", 4, GridManager.GetDeploymentTiles(0).Count);
            foreach (Tile t in GridManager.GetDeploymentTiles(0))
                expect.Equal("tile " + grid.tiles.IndexOf(t) + " marked for the deployment", 4, t.GetState());
            foreach (int i in new[] { 17, 21, 20 })
                grid.tiles[i].OnTouchSelect();
            expect.Equal("all placed", 0, FactionManager.GetDeployList().Count);
            expect.True("the panel offers to end", DeploymentPanel.instance != null &&
                                                       DeploymentPanel.instance.actionButton.label.text == DeploymentPanel.doneText);
            if (DeploymentPanel.instance != null)
                DeploymentPanel.instance.OnAction();
            expect.Equal("the deployment is over", -1, FactionManager.GetDeployingFactionIndex());
            expect.False("the panel is hidden", DeploymentPanel.isOn);
            expect.Equal("the enemy placed on its own tiles", 2, FactionManager.GetHostileUnits(0).Count);
            foreach (Unit u in FactionManager.GetHostileUnits(0))
                expect.True(u.name + " on an enemy deployment tile", u.tile != null && u.tile.deployFactionID == 1);
            return expect.Report();
        }

        public static string BattleRunning()
        {
            var expect = new Expect();
            expect.Equal("the battle state", 2, GameControl.gameState);
            expect.True("units know the battle started", Unit.battleStarted);
            OrvixEngine.EventSystems.EventSystem ui = OrvixEngine.EventSystems.EventSystem.current;
            expect.True("the battle's event system is current", ui != null);
            if (ui != null)
                expect.True("with the touch module as its active module",
                            ui.activeModule is OrvixEngine.EventSystems.TouchScreenInputModule);
            return expect.Report();
        }
    }
}
