using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // A 3 x 3 square grid centred on the origin: tile i = x * 3 + z stands at
    // (x - 1, 0, z - 1). Tiles 0 and 6 face each other along x at z = -1.
    public static class FogOfWarChecks
    {
        static GameObject Cover(Vector3 centre, Vector3 size)
        {
            var go = new GameObject("cover");
            go.layer = LayerRegistry.GetFullCoverLayer();
            go.transform.position = centre;
            go.AddComponent<BoxCollider>().size = size;
            return go;
        }

        public static string LineOfSight()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            expect.True("nothing between", FogOfWar.InLineOfSight(g[0], g[6], false));

            // A post on the centre line: the side rays at 0.4 tile pass it.
            GameObject post = Cover(new Vector3(0f, 0f, -1f), new Vector3(0.2f, 1f, 0.2f));
            expect.True("a post leaves the sides open", FogOfWar.InLineOfSight(g[0], g[6], false));
            expect.True("the same with debug rays", FogOfWar.InLineOfSight(g[0], g[6], true));
            expect.False("width 0 casts the centre ray only", FogOfWar.InLineOfSight(g[0], g[6], 0f, false));
            expect.True("blocked centre ray", FogOfWar.CheckObstacle(g[0].GetPos(), Vector3.right, 2f, 1 << 26, false));
            expect.False("another layer does not block",
                         FogOfWar.CheckObstacle(g[0].GetPos(), Vector3.right, 2f, 1 << 27, false));
            Object.DestroyImmediate(post);

            // A wall as wide as the tile blocks all three rays.
            GameObject wall = Cover(new Vector3(0f, 0f, -1f), new Vector3(0.2f, 1f, 1f));
            expect.False("a wall blocks", FogOfWar.InLineOfSight(g[0], g[6], false));
            expect.False("with debug too", FogOfWar.InLineOfSight(g[0], g[6], true));
            Object.DestroyImmediate(wall);
            return expect.Report();
        }

        public static string Visibility()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g.CutOffCorner();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 1);
            Unit scout = UnitRig.MakeUnit("scout");
            scout.tile = g[0];
            g[0].unit = scout;
            scout.factionID = 0;
            factions.factions[0].units.Add(scout);

            scout.sight = 2;
            expect.True("two steps away with sight 2", FogOfWar.IsVisibleToPlayer(g[2]));
            expect.True("and to its faction", FogOfWar.IsVisibleToFaction(g[2], 0));
            expect.False("not to the other faction", FogOfWar.IsVisibleToFaction(g[2], 1));
            scout.sight = 1;
            expect.False("two steps away with sight 1", FogOfWar.IsVisibleToPlayer(g[2]));
            scout.sight = 99;
            expect.False("a tile no route reaches", FogOfWar.IsVisibleToPlayer(g[8]));
            return expect.Report();
        }
    }
}
