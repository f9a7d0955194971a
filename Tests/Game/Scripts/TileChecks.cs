using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using TestScripts;
using Tile = Qorm.Tile;
using Object = OrvixEngine.Object;

namespace GameChecks
{
    public static class TileChecks
    {
        const float kRadians = (float)(Math.PI / 180.0);

        // The game control's turn-end handlers (the event's own field), as the turn flow raises them.
        static Action TurnEndedHandlers()
        {
            FieldInfo field = typeof(GameControl).GetField("onTurnEnded", BindingFlags.NonPublic | BindingFlags.Static);
            return (Action)field.GetValue(null);
        }

        static int TurnEndedHandlerCount()
        {
            Action handlers = TurnEndedHandlers();
            return handlers == null ? 0 : handlers.GetInvocationList().Length;
        }

        static void RaiseTurnEnded()
        {
            Action handlers = TurnEndedHandlers();
            if (handlers != null)
                handlers();
        }

        static string Angles(Tile t)
        {
            var parts = new List<string>();
            foreach (TileWall w in t.walls)
                parts.Add(w.angle.ToString(System.Globalization.CultureInfo.InvariantCulture));
            return string.Join(",", parts.ToArray());
        }

        public static string Walls()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Tile t = g[4];
            Tile n = g[5];
            t.AddWall(370f, n, 1);
            expect.Equal("this side", "10", Angles(t));
            expect.Equal("the other side", "190", Angles(n));
            Transform wall = t.walls[0].wallTransform;
            expect.True("one wall object for both sides", wall != null && n.walls[0].wallTransform == wall);
            t.AddWall(370f, n, 1);
            t.AddWall(10f, n, 2);
            expect.Equal("the same angle again", "10", Angles(t));
            expect.Equal("the same angle again, other side", "190", Angles(n));
            expect.True("HasWall(10)", t.HasWall(10f));
            expect.False("HasWall(370) does not wrap", t.HasWall(370f));

            // Square walls are twice the tile size; wall type 1 is the first prefab (height 0.5).
            expect.True("parented to the tile", wall.parent == t.transform);
            expect.Near("between the tiles, raised by half its height", new Vector3(0f, 0.5f, 0.5f), wall.position, 1e-4f);
            expect.Near("turned to the edge", new Vector3(Mathf.Sin(80f * kRadians), 0f, Mathf.Cos(80f * kRadians)),
                        wall.rotation * Vector3.forward, 1e-4f);

            t.RemoveWall(370f, n);
            expect.Equal("removed here", "", Angles(t));
            expect.Equal("removed there", "", Angles(n));
            expect.True("the object is destroyed", wall == null);

            t.AddWall(90f, null, 1);
            expect.Equal("no neighbour, no wall", 0, t.walls.Count);
            t.AddWall(180f, g[1], 1);
            expect.Equal("180 gives 360 on the other side", "360", Angles(g[1]));
            t.RemoveWall(180f, null);
            expect.Equal("removal without a neighbour: this side", "", Angles(t));
            expect.Equal("removal without a neighbour: the other side stays", "360", Angles(g[1]));
            g[1].walls.Clear();

            t.AddWall(90f, n, 2);
            g.Link();
            expect.Equal("open after linking", "7,3,1", g.Indices(t.neighbours.openNeighbours));
            expect.Equal("walled off after linking", "5", g.Indices(t.neighbours.walledOffNeighbours));
            expect.Equal("walled off on the other side", "4", g.Indices(n.neighbours.walledOffNeighbours));
            expect.True("linked here", t.walls[0].linked && t.walls[0].neighbourTile == n);
            expect.True("linked there", n.walls[0].linked && n.walls[0].neighbourTile == t);
            expect.Equal("GetNeighbourList(false): open, then walled off", "7,3,1,5", g.Indices(t.GetNeighbourList(false)));
            return expect.Report();
        }

        public static string NeighbourInDirection()
        {
            var expect = new Expect();
            Tile centre = Loose("centre", Vector3.zero);
            Tile slightly = Loose("at 0.5 degrees", new Vector3(Mathf.Cos(0.5f * kRadians), 0f, Mathf.Sin(0.5f * kRadians)));
            Tile up = Loose("at 90 degrees", new Vector3(0f, 0f, 1f));
            expect.True("no node, no neighbour", centre.GetNeighbourInDirection(0.5f) == null);
            centre.neighbours = new TileNode(centre);
            centre.neighbours.SetOpenNeighbours(new List<Tile> { up });
            centre.neighbours.walledOffNeighbours.Add(slightly);

            object[,] cases = { { 359f, null }, { 0f, slightly }, { 2.4f, slightly }, { 2.5f, null }, { 90f, up },
                                { 91.9f, up }, { 88f, null }, { 270f, null } };
            for (int i = 0; i < cases.GetLength(0); i++)
                expect.True("direction " + cases[i, 0],
                            centre.GetNeighbourInDirection((float)cases[i, 0]) == (Tile)cases[i, 1]);
            return expect.Report();
        }

        static Tile Loose(string name, Vector3 position)
        {
            var go = new GameObject(name);
            go.transform.position = position;
            return go.AddComponent<Tile>();
        }

        public static string Obstacles()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Tile t = g[4];
            t.AddWall(90f, g[5], 1);
            t.AddObstacle(1);
            Transform half = t.obstacle;
            expect.True("an obstacle", half != null);
            expect.Equal("half cover", LayerRegistry.GetHalfCoverLayer(), half.gameObject.layer);
            expect.False("not walkable", t.walkable);
            expect.True("HasObstacle", t.HasObstacle());
            expect.False("the tile is not drawn under it", t.GetComponent<Renderer>().enabled);
            expect.True("parented to the tile", half.parent == t.transform);
            expect.Near("a square half cover stands a quarter of its depth high", new Vector3(0f, 0.25f, 0f), half.position, 1e-4f);
            expect.Equal("its walls went first", 0, t.walls.Count);
            expect.Equal("also on the other side", 0, g[5].walls.Count);

            // A wall stored with an angle past a whole turn.
            g[3].walls.Add(new TileWall(810f, null));
            g[3].AddObstacle(1);
            expect.Equal("an obstacle clears a wall of any stored angle", 0, g[3].walls.Count);

            t.AddObstacle(1);
            expect.True("the same type keeps the object", t.obstacle == half);
            t.AddObstacle(2);
            expect.True("another type replaces it", t.obstacle != null && t.obstacle != half && half == null);
            expect.Equal("full cover", LayerRegistry.GetFullCoverLayer(), t.obstacle.gameObject.layer);
            expect.Near("a square full cover stands half its depth high", new Vector3(0f, 1f, 0f), t.obstacle.position, 1e-4f);

            Transform full = t.obstacle;
            g.manager.obstaclePrefabs = new List<Transform>();
            t.AddObstacle(1);
            expect.True("without a prefab the obstacle stays", t.obstacle == full && full != null);
            g.manager.wallPrefabs = new List<Transform>();
            g[0].AddWall(90f, g[1], 1);
            expect.Equal("without a prefab no wall", 0, g[0].walls.Count + g[1].walls.Count);

            t.RemoveObstacle();
            expect.True("removed", t.obstacle == null && full == null);
            expect.True("walkable again", t.walkable);
            expect.True("drawn again", t.GetComponent<Renderer>().enabled);
            t.RemoveObstacle();
            expect.True("removing nothing is harmless", t.walkable);

            Object.DestroyImmediate(g.grid.root);
            TestGrid h = TestGrid.Hex(3, 3);
            h[2].AddObstacle(2);
            expect.Near("hex obstacles stand a quarter of their depth high", h[2].GetPos() + new Vector3(0f, 0.5f, 0f),
                        h[2].obstacle.position, 1e-4f);
            return expect.Report();
        }

        public static string Look()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            // Twenty materials, ten roles per layout (hex first): the square ones are 10-19.
            Material source = g[0].GetComponent<Renderer>().sharedMaterial;
            var materials = new List<Material>();
            for (int i = 0; i < 20; i++)
            {
                var m = new Material(source);
                m.name = "material " + i;
                materials.Add(m);
            }
            g.manager.materials = materials;
            Tile t = g[4];
            Renderer r = t.GetComponent<Renderer>();

            int[,] states = { { 1, 11 }, { 2, 12 }, { 3, 14 }, { 4, 15 }, { 0, 10 }, { 7, 10 } };
            for (int i = 0; i < states.GetLength(0); i++)
            {
                t.SetState(states[i, 0]);
                expect.Equal("state " + states[i, 0], materials[states[i, 1]].name, r.sharedMaterial.name);
                expect.Equal("stored state " + states[i, 0], states[i, 0], t.GetState());
            }
            t.SetStateSelected();
            expect.Equal("SetStateSelected", 1, t.state);

            Qorm.Unit unit = TestGrid.PutUnit(t);
            var child = new GameObject("Weapon");
            child.transform.parent = unit.transform;
            t.SetState(0);
            t.SetVisible(false);
            expect.False("hidden", t.IsVisible());
            expect.Equal("hidden material", "material 19", r.sharedMaterial.name);
            expect.Equal("its unit hidden", LayerRegistry.GetHiddenUnitLayer(), unit.gameObject.layer);
            expect.Equal("and the unit's children", LayerRegistry.GetHiddenUnitLayer(), child.layer);
            t.SetState(0);
            expect.Equal("state 0 keeps a hidden tile hidden", "material 19", r.sharedMaterial.name);
            t.SetVisible(true);
            expect.Equal("shown again", "material 10", r.sharedMaterial.name);
            expect.Equal("its unit shown", LayerRegistry.GetUnitLayer(), unit.gameObject.layer);
            expect.Equal("and the unit's children shown", LayerRegistry.GetUnitLayer(), child.layer);

            t.AddObstacle(1);
            t.SetState(2);
            expect.Equal("an obstacle keeps the look", "material 10", r.sharedMaterial.name);
            expect.Equal("but the state is stored", 2, t.state);
            t.ShowTargetHighlight(materials[5]);
            expect.Equal("target highlight", "material 5", r.sharedMaterial.name);
            expect.True("drawn for the highlight", r.enabled);
            t.RemoveObstacle();

            Tile u = g[0];
            u.walkable = false;
            u.SetState(0);
            expect.Equal("unwalkable material", "material 13", u.GetComponent<Renderer>().sharedMaterial.name);
            expect.False("an unwalkable tile is deactivated", u.gameObject.activeSelf);
            u.walkable = true;
            u.SetState(0);
            expect.True("active again", u.gameObject.activeSelf);
            expect.Equal("normal again", "material 10", u.GetComponent<Renderer>().sharedMaterial.name);
            return expect.Report();
        }

        public static string ForcedReveal()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Tile t = g[4];
            int before = TurnEndedHandlerCount();

            t.ForceVisible(2);
            expect.Equal("no reveal without fog of war", 0f, t.visibilityTimer.duration);
            expect.Equal("no handler without fog of war", before, TurnEndedHandlerCount());

            g.control.enableFogOfWar = true;
            t.SetVisible(false);
            t.ForceVisible(2);
            t.ForceVisible(2);
            expect.True("revealed", t.visible);
            expect.Equal("for two rounds", 2f, t.visibilityTimer.duration);
            expect.Equal("one handler for two reveals", before + 1, TurnEndedHandlerCount());
            t.SetVisible(false);
            expect.True("hiding during a reveal does nothing", t.visible);

            // Without a faction manager a round is one turn end.
            RaiseTurnEnded();
            expect.Equal("one round counted per turn end", 1f, t.visibilityTimer.duration);
            expect.True("still revealed", t.visible);
            RaiseTurnEnded();
            expect.Equal("the reveal ran out", 0f, t.visibilityTimer.duration);
            expect.False("the fog decides again", t.visible);
            expect.Equal("the handler is gone", before, TurnEndedHandlerCount());

            // A tile destroyed during a reveal leaves the event.
            Tile doomed = g[0];
            doomed.ForceVisible(1);
            expect.Equal("subscribed", before + 1, TurnEndedHandlerCount());
            Object.DestroyImmediate(doomed.gameObject);
            expect.Equal("a destroyed tile unsubscribes", before, TurnEndedHandlerCount());
            RaiseTurnEnded();
            return expect.Report();
        }

        public static string Effects()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Tile t = g[4];
            var shown = new List<Qorm.TextOverlay>();
            Action<Qorm.TextOverlay> listener = o => shown.Add(o);
            Qorm.TextOverlay.onTextOverlay += listener;
            try
            {
                var instant = new Effect { name = "Zap", duration = 0 };
                t.ApplyEffect(instant);
                expect.Equal("an instant effect shows its name", "Zap", shown.Count == 1 ? shown[0].text : "");
                expect.True("in white", shown.Count == 1 && shown[0].useColour && shown[0].colour == Color.white);
                expect.Equal("and is not kept", 0, t.effects.Count);

                var burn = new Effect { name = "Burn", duration = 2 };
                burn.stats.damage = 0.5f;
                burn.stats.attackRange = 1;
                burn.stats.hpPerTurn = -1f;
                var aim = new Effect { name = "Aim", duration = 1 };
                aim.stats.damage = 0.25f;
                aim.stats.attackRange = 2;
                aim.stats.hitChance = 0.1f;
                t.ApplyEffect(burn);
                t.ApplyEffect(aim);
                expect.Equal("kept", 2, t.effects.Count);
                expect.Equal("timer started", 2f, burn.timer.duration);
                expect.Exact("damage sum", 0.75f, t.GetEffectDamage());
                expect.Equal("attack range sum", 3, t.GetEffectAttackRange());
                expect.Exact("hit chance sum", 0.1f, t.GetEffectHitChance());
                expect.Exact("hp per turn sum", -1f, t.GetEffectHpPerTurn());
                expect.Equal("sight sum", 0, t.GetEffectSight());

                shown.Clear();
                t.ProcessEffects();
                expect.Equal("the first effect's rounds", "2", shown.Count == 1 ? shown[0].text : "");
                expect.Equal("the expired one left", 1, t.effects.Count);
                expect.True("the other stays", t.effects.Count == 1 && t.effects[0] == burn);
                t.ProcessEffects();
                expect.Equal("all expired", 0, t.effects.Count);

                shown.Clear();
                t.ProcessEffects();
                expect.Equal("nothing left shows nothing", 0, shown.Count);
            }
            finally
            {
                Qorm.TextOverlay.onTextOverlay -= listener;
            }
            return expect.Report();
        }

        public static string TerrainAndCover()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Tile t = g[4];
            expect.Exact("no threats", 0f, t.GetAICoverRating());
            t.aiThreatCount = 2;
            t.aiCoverScore = 3;
            expect.Exact("cover per threat", 1.5f, t.GetAICoverRating());

            int[,] presets = { { 3, 0, 1 }, { 5, 0, 1 }, { 0, 0, 4 }, { 6, 0, 4 }, { 3, 1, 4 } };
            for (int i = 0; i < presets.GetLength(0); i++)
            {
                t.terrainType = presets[i, 0];
                t.terrainBonusA = 0.5f;
                t.terrainBonusB = presets[i, 1] * 0.2f;
                t.moveCost = 4;
                t.ApplyTerrainPreset();
                expect.Equal("move cost after preset " + i, presets[i, 2], t.moveCost);
                expect.Exact("defence bonus after preset " + i, presets[i, 2] == 1 ? 0f : 0.5f, t.terrainBonusA);
            }

            t.SetAttackableTiles(new List<Tile> { g[0] });
            expect.Equal("attackable tiles", "0", g.Indices(t.GetAttackableTiles()));
            expect.Equal("no unit, no targets", 0, t.ComputeAttackableTiles(null).Count);
            t.SetAttackableTiles(new List<Tile> { g[0] });
            t.ClearAttackableTiles();
            expect.Equal("cleared", 0, t.GetAttackableTiles().Count);
            expect.True("GetPos without a cached transform", Loose("loose", new Vector3(3f, 1f, 2f)).GetPos() == new Vector3(3f, 1f, 2f));
            return expect.Report();
        }
    }
}
