using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class DeploymentChecks
    {
        // A faction with units waiting to deploy (inactive, parked) and
        // deployment tiles (grid tiles from the given index on).
        static Faction Deploying(FactionRig rig, int id, bool player, int units, int firstTile, int tiles)
        {
            var f = new Faction();
            f.factionID = id;
            f.isPlayerFaction = player;
            for (int i = 0; i < units; i++)
            {
                Unit u = FactionRig.Template("d" + id + "u" + i, 5f);
                u.gameObject.SetActive(false);
                f.deployList.Add(u);
            }
            for (int i = 0; i < tiles; i++)
                rig.grid[firstTile + i].deployFactionID = id;
            rig.manager.factions.Add(f);
            return f;
        }

        static int changes;

        static FactionRig Rig()
        {
            FactionRig rig = FactionRig.Make(0, 0);
            changes = 0;
            FactionManager.onDeploymentChanged += arg => changes++;
            return rig;
        }

        public static string Cycling()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            Deploying(rig, 0, true, 3, 0, 3);
            rig.manager.deployingFactionIndex = 0;
            rig.manager.deployingUnitIndex = 2;
            FactionManager.NextDeployUnit();
            expect.Equal("Next wraps to 0", 0, FactionManager.GetDeployingUnitIndex());
            FactionManager.PreviousDeployUnit();
            expect.Equal("Previous from 0 to the last", 2, FactionManager.GetDeployingUnitIndex());
            FactionManager.PreviousDeployUnit();
            expect.Equal("Previous", 1, FactionManager.GetDeployingUnitIndex());

            FactionManager.GetDeployList().Clear();
            FactionManager.NextDeployUnit();
            expect.Equal("Next on an empty list keeps 0", 0, FactionManager.GetDeployingUnitIndex());
            FactionManager.PreviousDeployUnit();
            expect.Equal("Previous on an empty list keeps 0", 0, FactionManager.GetDeployingUnitIndex());
            return expect.Report();
        }

        public static string PlaceAndTakeBack()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            Faction f = Deploying(rig, 0, true, 3, 0, 4);
            rig.grid[6].deployFactionID = 1;
            rig.manager.deployingFactionIndex = 0;
            List<Unit> waiting = new List<Unit>(f.deployList);

            FactionManager.DeployUnitAt(rig.grid[6]);
            expect.Equal("another faction's tile: nothing", 3, f.deployList.Count);
            expect.Equal("and no event", 0, changes);

            rig.manager.deployingUnitIndex = 2;
            FactionManager.DeployUnitAt(rig.grid[0]);
            expect.True("the offered unit is placed", rig.grid[0].unit == waiting[2] && waiting[2].tile == rig.grid[0]);
            expect.True("and shown", waiting[2].gameObject.activeSelf);
            expect.Near("at the tile", rig.grid[0].GetPos(), waiting[2].transform.position, 1e-5f);
            expect.Equal("the last entry placed: the index moves back", 1, rig.manager.deployingUnitIndex);
            expect.Equal("one event", 1, changes);

            FactionManager.DeployUnitAt(rig.grid[0]);
            expect.Equal("an occupied tile takes no second unit", 2, f.deployList.Count);

            FactionManager.DeployUnitAt(rig.grid[1]);
            rig.manager.deployingUnitIndex = 0;
            FactionManager.DeployUnitAt(rig.grid[2]);
            expect.Equal("all placed", 0, f.deployList.Count);
            expect.Equal("placing the last unit sets the index to 0", 0, rig.manager.deployingUnitIndex);
            expect.Equal("placed units wait for their faction", 3, rig.manager.deployedUnits.Count);

            FactionManager.UndeployUnit(waiting[2]);
            expect.Equal("taken back at index 0: appended", "d0u2", FactionRig.Names(f.deployList));
            expect.True("its tile is free", rig.grid[0].unit == null && waiting[2].tile == null);
            expect.False("and it is hidden", waiting[2].gameObject.activeSelf);
            rig.manager.deployingUnitIndex = 1;
            FactionManager.UndeployUnit(waiting[0]);
            expect.Equal("taken back at index 1: inserted at 0", "d0u0,d0u2", FactionRig.Names(f.deployList));
            int before = changes;
            FactionManager.UndeployUnit(waiting[0]);
            expect.Equal("a unit not placed: nothing", "d0u0,d0u2", FactionRig.Names(f.deployList));
            expect.Equal("and no event", before, changes);
            return expect.Report();
        }

        // One EndDeployment hands the placed units over and places both AI
        // factions that follow, each with its own units.
        public static string EndWithTwoAIFactions()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            Faction player = Deploying(rig, 0, true, 1, 0, 2);
            Faction ai1 = Deploying(rig, 1, false, 2, 4, 3);
            Faction ai2 = Deploying(rig, 2, false, 2, 8, 2);
            var phases = new List<bool>();
            FactionManager.onDeploymentPhase += running => phases.Add(running);
            rig.manager.deployingFactionIndex = 0;
            FactionManager.BeginDeployment();
            expect.Equal("the phase starts", "True", string.Join(",", phases.ConvertAll(p => p.ToString()).ToArray()));

            FactionManager.EndDeployment();
            expect.Equal("not done: nothing", 1, player.deployList.Count);
            expect.False("not done", FactionManager.IsDeploymentDone());

            FactionManager.DeployUnitAt(rig.grid[1]);
            expect.True("done", FactionManager.IsDeploymentDone());
            FactionManager.EndDeployment();
            expect.Equal("the player's unit handed over", "d0u0", FactionRig.Names(player.units));
            expect.Equal("the first AI faction's own units", "d1u0,d1u1", FactionRig.Names(ai1.units));
            expect.Equal("the second AI faction's own units", "d2u0,d2u1", FactionRig.Names(ai2.units));
            foreach (Unit u in ai1.units)
                expect.True(u.name + " on a tile of its faction", u.tile != null && u.tile.deployFactionID == 1 && u.factionID == 1);
            foreach (Unit u in ai2.units)
                expect.True(u.name + " on a tile of its faction", u.tile != null && u.tile.deployFactionID == 2 && u.factionID == 2);
            expect.Equal("nothing left waiting", 0, rig.manager.deployedUnits.Count);
            expect.Equal("the phase is over", "True,False", string.Join(",", phases.ConvertAll(p => p.ToString()).ToArray()));
            expect.Equal("no deploying faction any more", -1, FactionManager.GetDeployingFactionIndex());

            FactionManager.EndDeployment();
            expect.Equal("a second end does nothing", 2, phases.Count);
            return expect.Report();
        }

        // Without a deploying faction nothing reads the faction list.
        public static string NoDeployingFaction()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            Faction ai = Deploying(rig, 0, false, 2, 0, 2);
            var phases = new List<bool>();
            FactionManager.onDeploymentPhase += running => phases.Add(running);
            FactionManager.AutoDeploy(-1);
            FactionManager.AutoDeploy();
            expect.Equal("AutoDeploy(-1): nothing placed", 2, ai.deployList.Count);
            expect.True("IsDeploymentDone: nothing to deploy", FactionManager.IsDeploymentDone());
            FactionManager.BeginDeployment();
            FactionManager.EndDeployment();
            expect.Equal("no phase events", 0, phases.Count);
            expect.Equal("no units handed over", 0, ai.units.Count);
            expect.Equal("GetDeployList: empty", 0, FactionManager.GetDeployList().Count);
            FactionManager.DeployUnitAt(rig.grid[0]);
            expect.True("DeployUnitAt: nothing", rig.grid[0].unit == null);
            return expect.Report();
        }

        public static string AutoDeployTiles()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            rig.grid.control.enableFogOfWar = true;
            Faction ai = Deploying(rig, 1, false, 4, 0, 5);
            rig.grid[0].walkable = false;
            rig.grid[1].AddObstacle(1);
            rig.grid[1].walkable = true;
            Unit blocker = TestGrid.PutUnit(rig.grid[2]);
            rig.grid[3].SetVisible(false);
            List<Unit> waiting = new List<Unit>(ai.deployList);
            FactionManager.AutoDeploy(0);
            expect.Equal("two free tiles: two units placed", 2, rig.manager.deployedUnits.Count);
            expect.Equal("the others wait, in order", "d1u2,d1u3", FactionRig.Names(ai.deployList));
            expect.False("and stay hidden", waiting[2].gameObject.activeSelf);
            expect.True("not on the blocked tiles",
                        rig.grid[0].unit == null && rig.grid[1].unit == null && rig.grid[2].unit == blocker);
            foreach (Unit u in rig.manager.deployedUnits)
            {
                bool hidden = !u.tile.visible;
                expect.Equal(u.name + " layer by the fog", hidden ? LayerRegistry.GetHiddenUnitLayer() : 0, u.gameObject.layer);
                expect.Equal(u.name + " faction", 1, u.factionID);
            }
            return expect.Report();
        }

        // Init makes the waiting units live: parked, hidden, under the
        // manager, loaded from the carried-over data where a faction says so.
        public static string InitMakesUnits()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            rig.grid.control.enableManualDeployment = true;
            Faction ai = Deploying(rig, 1, false, 1, 4, 2);
            ai.deployList.Insert(0, null);
            Faction carried = Deploying(rig, 0, true, 0, 0, 2);
            carried.loadFromData = true;
            carried.dataSlot = 2;
            Faction missing = Deploying(rig, 2, true, 0, 8, 2);
            missing.loadFromData = true;
            missing.dataSlot = 5;
            var record = new UnitData();
            record.prefab = FactionRig.Template("Hero", 5f);
            record.fullHP = 30f;
            UnitDataStore.SetLoaded(2, new List<UnitData> { record });

            rig.manager.Init();
            expect.Equal("empty entries dropped", 1, ai.deployList.Count);
            Unit made = ai.deployList.Count == 1 ? ai.deployList[0] : null;
            expect.True("a new unit", made != null && made.name == "d1u0(Clone)");
            if (made != null)
            {
                expect.False("inactive", made.gameObject.activeSelf);
                expect.Near("parked", new Vector3(0f, 99999f, 0f), made.transform.position, 1e-2f);
                expect.True("under the manager", made.transform.parent == rig.manager.transform);
                expect.True("played by the AI", made.isAIControlled);
            }
            Unit hero = carried.deployList.Count == 1 ? carried.deployList[0] : null;
            expect.True("the carried record's unit", hero != null && hero.name == "Hero(Clone)");
            if (hero != null)
            {
                expect.Exact("with the record's values", 30f, hero.fullHP);
                expect.Equal("and its index", 0, hero.dataIndex);
            }
            expect.True("the records are handed on", UnitDataStore.GetSaved(2) == carried.carriedData);
            expect.Equal("no data: nothing to deploy", 0, missing.deployList.Count);
            expect.Equal("the first player faction with units deploys", 1, rig.manager.deployingFactionIndex);
            expect.True("manual deployment pending", FactionManager.IsManualDeploymentNeeded());
            expect.Equal("nothing placed yet", 0, ai.units.Count);
            return expect.Report();
        }

        public static string InitAutoDeploys()
        {
            var expect = new Expect();
            FactionRig rig = Rig();
            rig.grid.control.enableManualDeployment = false;
            Faction player = Deploying(rig, 0, true, 2, 0, 2);
            Faction ai = Deploying(rig, 1, false, 1, 4, 2);
            rig.manager.Init();
            expect.Equal("the player's units placed", 2, player.units.Count);
            expect.Equal("the AI's unit placed", 1, ai.units.Count);
            expect.Equal("nothing waits", 0, player.deployList.Count + ai.deployList.Count + rig.manager.deployedUnits.Count);
            foreach (Unit u in player.units)
                expect.True(u.name + " active on its faction's tile", u.gameObject.activeSelf && u.tile.deployFactionID == 0);
            expect.False("no manual deployment", FactionManager.IsManualDeploymentNeeded());
            return expect.Report();
        }
    }
}
