using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // A player's turn on a 5 x 5 square grid (tile i = x * 5 + z at
    // (x - 2, 0, z - 2)): the player's unit selected on the centre tile 12 with
    // two move points, hostiles on tiles 14 and 2 (two steps away, in attack
    // range) and 24 (out of it).
    sealed class InputRig
    {
        public TestGrid g;
        public FactionManager factions;
        public Unit player;
        public Unit hostile;
        public Unit second;
        public Unit far;
        public List<string> events = new List<string>();
        System.Action<Unit> onHovered;
        System.Action onHoverEnded;

        public GridManager m { get { return g.manager; } }

        public InputRig() : this(0, 0) {}

        // firstFactionLeft: the factions carry IDs 1 and 2, as once a player
        // faction of ID 0 has left the list.
        public InputRig(int turnMode, int moveOrder, bool firstFactionLeft = false)
        {
            g = TestGrid.Square(5, 5, false);
            factions = UnitRig.Factions(2, 1, turnMode, moveOrder, 4);
            if (firstFactionLeft)
            {
                foreach (Faction f in factions.factions)
                    f.factionID += 1;
                factions.playerFactionIDs = new List<int> { 1 };
            }
            factions.currentFactionIndex = 0;
            GameControl.gameState = 2;
            GameControl.selectedUnit = null;
            GameControl.actingUnit = null;
            GameControl.unitLocked = false;
            TurnControl.actionsInProgress = 0;
            TurnControl.counterAttacksInProgress = 0;
            CardManager.instance = null;

            player = Place("player", 12, 0);
            player.moveAPCost = 1f;
            player.ap = 2f;
            hostile = Place("hostile", 14, 1);
            second = Place("second", 2, 1);
            far = Place("far", 24, 1);
            GameControl.SelectUnit(player);

            onHovered = u => events.Add("hostile " + u.name);
            onHoverEnded = () => events.Add("hostile ended");
            GridManager.onHostileUnitHovered += onHovered;
            GridManager.onHostileHoverEnded += onHoverEnded;
        }

        // A unit of the faction at listIndex: 0 the player's, 1 the AI's.
        public Unit Place(string name, int index, int listIndex)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.tile = g[index];
            g[index].unit = u;
            u.factionID = factions.factions[listIndex].factionID;
            u.isAIControlled = listIndex != 0;
            factions.factions[listIndex].units.Add(u);
            return u;
        }

        // The main camera ten units above the grid, looking down.
        public Vector3 ScreenPointOf(Tile t)
        {
            Camera camera = Camera.main;
            if (camera == null)
            {
                var go = new GameObject("main camera");
                go.tag = "MainCamera";
                camera = go.AddComponent<Camera>();
            }
            camera.transform.position = new Vector3(0f, 10f, 0f);
            camera.transform.rotation = Quaternion.FromEulerDegrees(90f, 0f, 0f);
            Vector3 p = camera.WorldToScreenPoint(t.GetPos());
            return new Vector3(p.x, p.y, 0f);
        }

        // A touch that begins at start over the screen point and ends at end.
        public void Touch(Vector3 screen, float start, float end, bool overUI)
        {
            m.HandleTouch(1, TouchPhase.Began, screen, overUI, start);
            m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, end);
        }

        // The next rig's grid takes the same place: this one's tiles must
        // leave the ray casts.
        public void Cleanup()
        {
            GridManager.onHostileUnitHovered -= onHovered;
            GridManager.onHostileHoverEnded -= onHoverEnded;
            foreach (Unit u in new[] { player, hostile, second, far })
                Object.DestroyImmediate(u.gameObject);
            Object.DestroyImmediate(g.grid.root);
            Object.DestroyImmediate(g.manager.gameObject);
        }
    }

    public static class GridInputChecks
    {
        struct TapCase
        {
            public string label;
            public float duration;
            public bool moved;
            public bool accepted;
            public TapCase(string label, float duration, bool moved, bool accepted)
            {
                this.label = label;
                this.duration = duration;
                this.moved = moved;
                this.accepted = accepted;
            }
        }

        // A tap on the hostile's tile marks it: the mark shows that the tap
        // went through the camera ray to the tile.
        public static string Taps()
        {
            var expect = new Expect();
            var cases = new[] {
                new TapCase("a tap of exactly 0.5 s", 0.5f, false, true),
                new TapCase("a touch of 0.51 s", 0.51f, false, false),
                new TapCase("a touch that moved", 0.1f, true, false),
            };
            foreach (TapCase c in cases)
            {
                var rig = new InputRig();
                Vector3 screen = rig.ScreenPointOf(rig.hostile.tile);
                rig.m.HandleTouch(1, TouchPhase.Began, screen, false, 10f);
                if (c.moved)
                    rig.m.HandleTouch(1, TouchPhase.Moved, screen, false, 10.05f);
                rig.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, 10f + c.duration);
                expect.Equal(c.label + ": marked", c.accepted, rig.m.pendingTile == rig.hostile.tile);
                expect.Equal(c.label + ": still waiting", c.accepted ? 0 : 1, rig.m.touchPending);
                rig.Cleanup();
            }

            // Over the user-interface layer the tap is used up.
            var ui = new InputRig();
            var panel = new GameObject("panel");
            panel.layer = GridManager.userInterfaceLayer;
            panel.transform.position = new Vector3(0f, 5f, 0f);
            panel.AddComponent<BoxCollider>().size = new Vector3(20f, 0.1f, 20f);
            ui.Touch(ui.ScreenPointOf(ui.hostile.tile), 10f, 10.1f, false);
            expect.True("a tap on the interface layer marks nothing", ui.m.pendingTile == null);
            expect.Equal("and is used up", 0, ui.m.touchPending);
            Object.DestroyImmediate(panel);
            ui.Cleanup();

            // Outside the grid the ray finds no tile: only the hover clears.
            var off = new InputRig();
            off.ScreenPointOf(off.g[13]);
            GridManager.OnHoverTile(off.g[13]);
            Camera.main.transform.position = new Vector3(100f, 10f, 0f);
            off.m.HandleTouch(1, TouchPhase.Began, new Vector3(1f, 1f, 0f), false, 10f);
            off.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, 10.1f);
            expect.True("off the grid: the hover clears", off.m.hoveredTile == null);
            expect.False("no order", GameControl.unitLocked);
            off.Cleanup();
            return expect.Report();
        }

        // A finger held still for a second or more and lifted is not a tap:
        // the turn, the selection and the waiting release stay as they were,
        // on that frame and on later ones.
        public static string HeldTouchChangesNothing()
        {
            var expect = new Expect();
            int ended = 0;
            System.Action onEnded = () => ended++;
            GameControl.onTurnEnded += onEnded;
            foreach (float held in new[] { 1f, 3f })
            {
                string label = "held still for " + held + " s";
                var rig = new InputRig();
                ended = 0;
                Vector3 screen = rig.ScreenPointOf(rig.hostile.tile);
                rig.m.HandleTouch(1, TouchPhase.Began, screen, false, 10f);
                rig.m.HandleTouch(1, TouchPhase.Stationary, screen, false, 10.2f);
                rig.m.HandleTouch(1, TouchPhase.Ended, screen, false, 10f + held);
                rig.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, 10.02f + held);
                rig.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, 10.5f + held);
                expect.Equal(label + ": no turn end", 0, ended);
                expect.Equal(label + ": the player's faction keeps the turn", 0, rig.factions.currentFactionIndex);
                expect.True(label + ": the unit stays selected", GameControl.selectedUnit == rig.player);
                expect.False(label + ": and unlocked", GameControl.unitLocked);
                expect.Equal(label + ": the release still waits", 1, rig.m.touchPending);
                expect.True(label + ": no tap on the tile", rig.m.pendingTile == null);
                rig.Cleanup();
            }
            GameControl.onTurnEnded -= onEnded;
            return expect.Report();
        }

        // The end-turn button's rule: nothing to end without a selected unit
        // or while something resolves.
        public static string EndTurnButton()
        {
            var expect = new Expect();
            int ended = 0;
            System.Action onEnded = () => {
                ended++;
                // Stops the hand-over here: the turn order is not under test.
                GameControl.gameState = 3;
            };
            GameControl.onTurnEnded += onEnded;
            var rig = new InputRig();
            GameControl.ClearSelectedUnit();
            expect.False("no selected unit: refused", BattleHUD.EndTurn());
            GameControl.SelectUnit(rig.player);
            TurnControl.actionsInProgress = 1;
            expect.False("an action resolving: refused", BattleHUD.EndTurn());
            TurnControl.actionsInProgress = 0;
            expect.True("then accepted", BattleHUD.EndTurn());
            expect.Equal("once", 1, ended);
            rig.Cleanup();
            GameControl.onTurnEnded -= onEnded;
            return expect.Report();
        }

        // The cards hold the input: a release is judged again each frame until
        // the tap time has passed since the touch began.
        public static string CapturedInput()
        {
            var expect = new Expect();
            foreach (float freed in new[] { 10.4f, 10.6f })
            {
                var rig = new InputRig();
                CardManager cards = new GameObject("cards").AddComponent<CardManager>();
                CardManager.instance = cards;
                CardManager.inputCaptured = true;
                Vector3 screen = rig.ScreenPointOf(rig.hostile.tile);
                rig.m.HandleTouch(1, TouchPhase.Began, screen, false, 10f);
                rig.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, 10.2f);
                expect.True("captured: no tap yet", rig.m.pendingTile == null);
                expect.Equal("captured: the release waits", 1, rig.m.touchPending);
                CardManager.inputCaptured = false;
                rig.m.HandleTouch(0, TouchPhase.Ended, Vector3.zero, false, freed);
                bool inTime = freed <= 10.5f;
                expect.Equal("freed at " + freed + ": the tap counts", inTime, rig.m.pendingTile == rig.hostile.tile);
                Object.DestroyImmediate(cards.gameObject);
                CardManager.instance = null;
                rig.Cleanup();
            }
            return expect.Report();
        }

        struct TurnOrderCase
        {
            public int turnMode;
            public int moveOrder;
            public bool playerPicks;
            public TurnOrderCase(int turnMode, int moveOrder, bool playerPicks)
            {
                this.turnMode = turnMode;
                this.moveOrder = moveOrder;
                this.playerPicks = playerPicks;
            }
        }

        // Taps through the camera ray in both turn modes and both move orders:
        // the player picks the unit only when the factions move in order; a
        // random order keeps the unit the turn chose. In every case a tap on
        // a walkable tile orders the selected unit's move, and while it acts
        // a tap on another unit changes nothing.
        public static string EveryTurnModeTakesTaps()
        {
            var expect = new Expect();
            var cases = new[] {
                new TurnOrderCase(0, 0, true),
                new TurnOrderCase(0, 1, false),
                new TurnOrderCase(1, 0, true),
                new TurnOrderCase(1, 1, false),
            };
            foreach (TurnOrderCase c in cases)
            {
                string label = "mode " + c.turnMode + ", order " + c.moveOrder;
                var rig = new InputRig(c.turnMode, c.moveOrder);
                Unit mate = UnitRig.MakeUnit("mate");
                mate.factionID = 0;
                mate.isAIControlled = false;
                mate.tile = rig.g[10];
                rig.g[10].unit = mate;
                rig.factions.factions[0].units.Add(mate);

                rig.Touch(rig.ScreenPointOf(mate.tile), 10f, 10.1f, false);
                expect.Equal(label + ": a tap on the other player unit selects it", c.playerPicks,
                             GameControl.selectedUnit == mate);
                rig.Touch(rig.ScreenPointOf(rig.player.tile), 11f, 11.1f, false);
                expect.True(label + ": the first unit is selected", GameControl.selectedUnit == rig.player);

                rig.Touch(rig.ScreenPointOf(rig.g[13]), 12f, 12.1f, false);
                expect.True(label + ": a tap on a walkable tile orders the move", GameControl.unitLocked);
                expect.Equal(label + ": the move is paid", 0, rig.player.movesLeft);
                rig.Touch(rig.ScreenPointOf(mate.tile), 13f, 13.1f, false);
                expect.True(label + ": the acting unit keeps the selection", GameControl.selectedUnit == rig.player);

                Object.DestroyImmediate(mate.gameObject);
                rig.Cleanup();
            }
            return expect.Report();
        }

        public static string Orders()
        {
            var expect = new Expect();
            var rig = new InputRig();
            GridManager m = rig.m;
            Tile target = rig.hostile.tile;
            expect.True("the hostile is attackable", m.attackableTiles.Contains(target));

            GridManager.TapTile(target);
            expect.True("a first tap marks the target", m.pendingTile == target);
            expect.True("and announces it", rig.events.Contains("hostile hostile"));
            expect.False("without an order", GameControl.unitLocked);

            GridManager.TapTile(rig.second.tile);
            expect.True("a tap on another target moves the mark", m.pendingTile == rig.second.tile);

            GridManager.TapTile(rig.player.tile);
            expect.True("a tap on no target leaves the mark", m.pendingTile == rig.second.tile);
            expect.True("the unit stays selected", GameControl.selectedUnit == rig.player);

            GridManager.TapTile(rig.second.tile);
            expect.True("the second tap orders the attack", rig.player.attackTarget == rig.second);
            expect.True("the unit is locked", GameControl.unitLocked);
            expect.True("the mark is gone", m.pendingTile == null);
            expect.True("the hover of the hostile ends", rig.events.Contains("hostile ended"));
            rig.Cleanup();

            var move = new InputRig();
            Tile step = move.g[13];
            expect.True("one step north is walkable", move.m.walkableTiles.Contains(step));
            GridManager.TapTile(step);
            expect.True("a tap on a walkable tile orders the move", GameControl.unitLocked);
            expect.Equal("the move is paid", 0, move.player.movesLeft);
            move.Cleanup();
            return expect.Report();
        }

        // Hovering a walkable tile shows its covers and what the selected unit
        // could attack from there; targets in the fog leave that list.
        public static string Hover()
        {
            var expect = new Expect();
            var rig = new InputRig();
            GridManager m = rig.m;
            rig.g.control.enableCover = true;
            var markers = new List<Transform>();
            for (int i = 0; i < 4; i++)
            {
                var marker = new GameObject("cover marker " + i);
                marker.SetActive(false);
                markers.Add(marker.transform);
            }
            m.fullCoverMarkers = new List<Transform> { markers[0], markers[1] };
            m.halfCoverMarkers = new List<Transform> { markers[2], markers[3] };
            Tile t = rig.g[13];
            var full = new CoverInfo();
            full.type = 2;
            full.overlayPosition = new Vector3(1f, 2f, 3f);
            var half = new CoverInfo();
            half.type = 1;
            half.overlayPosition = new Vector3(4f, 5f, 6f);
            t.covers = new List<CoverInfo> { full, half };
            rig.far.tile.visible = false;
            var walkable = new List<Tile>();
            System.Action<Tile> onWalkable = tile => walkable.Add(tile);
            GridManager.onWalkableTileHovered += onWalkable;

            GridManager.OnHoverTile(t);
            expect.True("hovered", m.hoveredTile == t);
            expect.True("the walkable tile is announced", walkable.Count == 1 && walkable[0] == t);
            expect.True("the full cover's marker is shown", markers[0].gameObject.activeSelf);
            expect.Exact("at its place", full.overlayPosition, markers[0].position);
            expect.True("the half cover takes the half marker of its own index", markers[3].gameObject.activeSelf);
            expect.False("no other marker", markers[1].gameObject.activeSelf || markers[2].gameObject.activeSelf);
            expect.True("the preview keeps the visible targets",
                        t.attackableTiles.Contains(rig.hostile.tile) && t.attackableTiles.Contains(rig.second.tile));
            expect.False("a target in the fog leaves it", t.attackableTiles.Contains(rig.far.tile));

            GridManager.OnHoverExit();
            expect.True("the hover ends", m.hoveredTile == null);
            expect.False("the markers are hidden", markers[0].gameObject.activeSelf || markers[3].gameObject.activeSelf);

            // While an action runs, a hostile under the finger is not announced.
            rig.events.Clear();
            TurnControl.actionsInProgress = 1;
            GridManager.OnHoverTile(rig.hostile.tile);
            expect.Equal("no hostile hover events while busy", 0, rig.events.Count);
            TurnControl.actionsInProgress = 0;
            GridManager.OnHoverTile(rig.hostile.tile);
            expect.True("announced once clear", rig.events.Contains("hostile hostile"));
            GridManager.onWalkableTileHovered -= onWalkable;
            rig.Cleanup();
            return expect.Report();
        }

        public static string ExitTile()
        {
            var expect = new Expect();
            var near = new InputRig();
            Tile exit = near.g[13];
            exit.isExit = true;
            GridManager.TapTile(exit);
            expect.True("an exit in range clears the level", near.g.control.leavingLevel);
            expect.True("the unit does not move", near.player.tile == near.g[12] && near.player.movesLeft == 1);
            expect.False("nor is it locked", GameControl.unitLocked);
            near.Cleanup();

            var far = new InputRig();
            Tile corner = far.g[0];
            corner.isExit = true;
            expect.False("the corner is out of range", far.m.walkableTiles.Contains(corner));
            GridManager.TapTile(corner);
            expect.False("out of range with hostiles left: nothing", far.g.control.leavingLevel);
            far.factions.factions[1].units.Clear();
            GridManager.TapTile(corner);
            expect.True("out of range with none left: the level clears", far.g.control.leavingLevel);
            far.Cleanup();
            return expect.Report();
        }

        public static string Targeting()
        {
            var expect = new Expect();
            var rig = new InputRig();
            GridManager m = rig.m;
            var chosen = new List<Tile>();
            GridManager.EnterTargetMode(rig.player.tile, 2, 0, 1, t => chosen.Add(t));
            expect.Equal("range 2, filter 1: the two hostiles in range", "2,14", rig.g.Indices(Sorted(rig.g, m.targetTiles)));
            foreach (Tile t in m.targetTiles)
                expect.Equal("offered tiles show the range", 4, t.state);

            GridManager.TargetModeHover(rig.hostile.tile);
            expect.Equal("area 0 shows the tile alone", 1, m.areaTiles.Count);

            rig.second.tile.unit = null;
            GridManager.TargetModeSelect(rig.second.tile);
            expect.Equal("an offered tile whose hostile left: nothing", 0, chosen.Count);
            expect.True("targeting goes on", m.targeting);

            GridManager.TargetModeSelect(rig.hostile.tile);
            expect.Equal("the chosen tile goes to the caller", "14", rig.g.Indices(chosen));
            expect.False("and targeting ends", m.targeting);
            expect.Equal("no tile is offered any more", 0, m.targetTiles.Count);

            GridManager.EnterTargetMode(null, 0, 1, 1, t => chosen.Add(t));
            GridManager.EnterTargetMode(null, 0, 1, 1, t => chosen.Add(t));
            expect.Equal("twice without a source: each hostile once", "2,14,24", rig.g.Indices(Sorted(rig.g, m.targetTiles)));
            GridManager.TargetModeHover(rig.far.tile);
            expect.Equal("area 1 around a corner tile", "19,23,24", rig.g.Indices(Sorted(rig.g, m.areaTiles)));

            var messages = new List<string>();
            System.Action<string> note = text => messages.Add(text);
            GameControl.onGameMessage += note;
            GridManager.EnterTargetMode(rig.player.tile, 2, 0, 7, t => chosen.Add(t));
            GridManager.TargetModeSelect(rig.hostile.tile);
            expect.Equal("an unknown filter accepts nothing", 1, chosen.Count);
            expect.Equal("and says so", 1, messages.Count);
            GridManager.ExitTargetMode(false);
            GridManager.EnterTargetMode(rig.player.tile, 2, 0, 4, t => chosen.Add(t));
            GridManager.TargetModeSelect(rig.hostile.tile);
            expect.Equal("filter 4 refuses a tile with a unit", 1, chosen.Count);
            GridManager.TargetModeSelect(rig.g[11]);
            expect.Equal("and takes an empty one", "14,11", rig.g.Indices(chosen));
            GameControl.onGameMessage -= note;
            rig.Cleanup();
            return expect.Report();
        }

        // Once a player faction has left the list, list positions and IDs
        // differ: the faction whose turn it is is known by its ID.
        public static string CurrentFactionByID()
        {
            var expect = new Expect();
            var rig = new InputRig(0, 0, true);
            expect.Equal("the player faction's ID", 1, FactionManager.GetCurrentFactionID());
            Unit mate = rig.Place("mate", 10, 0);

            GridManager.TapTile(mate.tile);
            expect.True("a tap on an own unit selects it", GameControl.selectedUnit == mate);
            GridManager.TapTile(rig.player.tile);
            expect.True("and back", GameControl.selectedUnit == rig.player);

            var chosen = new List<Tile>();
            GridManager.EnterTargetMode(rig.player.tile, 2, 0, 2, t => chosen.Add(t));
            GridManager.TargetModeSelect(mate.tile);
            expect.Equal("filter 2 takes an own unit", "10", rig.g.Indices(chosen));
            GridManager.EnterTargetMode(rig.player.tile, 2, 0, 1, t => chosen.Add(t));
            GridManager.TargetModeSelect(rig.hostile.tile);
            expect.Equal("filter 1 takes a hostile", "10,14", rig.g.Indices(chosen));

            Object.DestroyImmediate(mate.gameObject);
            rig.Cleanup();
            return expect.Report();
        }

        static List<Tile> Sorted(TestGrid g, List<Tile> tiles)
        {
            var sorted = new List<Tile>(tiles);
            sorted.Sort((a, b) => g.tiles.IndexOf(a).CompareTo(g.tiles.IndexOf(b)));
            return sorted;
        }

        // A touch that began over a button is the button's: its release does
        // not also order a move to the tile beneath.
        public static string TapOverInterfaceOrdersNothing()
        {
            var expect = new Expect();
            var rig = new InputRig();
            Vector3 screen = rig.ScreenPointOf(rig.g[13]);
            rig.Touch(screen, 10f, 10.1f, true);
            expect.False("no move order", GameControl.unitLocked);
            expect.Equal("the unit keeps its move", 1, rig.player.movesLeft);
            expect.Equal("the release is used up", 0, rig.m.touchPending);
            rig.Touch(screen, 11f, 11.1f, false);
            expect.True("the next tap on the grid orders the move", GameControl.unitLocked);
            rig.Cleanup();
            return expect.Report();
        }

        // A scene without a UI event system has no interface under any pointer.
        public static string PointerOverInterface()
        {
            var expect = new Expect();
            OrvixEngine.EventSystems.EventSystem saved = OrvixEngine.EventSystems.EventSystem.current;
            OrvixEngine.EventSystems.EventSystem.current = null;
            expect.False("no event system", UIPointerTest.IsPointerOverUI(0));
            var ui = new GameObject("EventSystem", typeof(OrvixEngine.EventSystems.EventSystem),
                                    typeof(OrvixEngine.EventSystems.TouchScreenInputModule));
            expect.True("the new one is current", OrvixEngine.EventSystems.EventSystem.current != null);
            expect.False("an event system without an active module", UIPointerTest.IsPointerOverUI(0));
            Object.DestroyImmediate(ui);
            OrvixEngine.EventSystems.EventSystem.current = saved;
            return expect.Report();
        }

        // A mark left from the last turn would make the first tap of the next
        // one an attack order.
        public static string PendingTileClearedAtTurnEnd()
        {
            var expect = new Expect();
            var rig = new InputRig();
            Tile target = rig.hostile.tile;
            GridManager.TapTile(target);
            expect.True("marked", rig.m.pendingTile == target);
            UnitRig.RaiseControlEvent("onTurnEnded");
            expect.True("the turn's end clears the mark", rig.m.pendingTile == null);
            GridManager.TapTile(target);
            expect.False("the next tap only marks", GameControl.unitLocked);
            expect.True("the target again", rig.m.pendingTile == target);
            rig.Cleanup();
            return expect.Report();
        }
    }
}
