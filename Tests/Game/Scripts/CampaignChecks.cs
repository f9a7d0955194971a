using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;
using Qorm;
using Cards;
using TestScripts;

namespace GameChecks
{
    // The default data played from the intro: the title leads into the first
    // battle, whose managers set the battle up; then one scripted player move
    // and the enemy's turn. The test runs frames between the steps.
    public static class CampaignChecks
    {
        // Board tiles the start places the player's units on (see the
        // battle scene): beside the start tile, the rim tile the map grows from.
        const int startTileIndex = 16;
        const int growTileIndex = 21;
        const int boardTileCount = 22;
        const int flowerTileCount = 7;

        static Unit movedUnit;
        static Tile moveTarget;
        static int tilesBeforeMove;
        static int queueBeforeMove;
        static int enemiesBeforeMove;

        public static string Start()
        {
            var expect = new Expect();
            expect.Equal("the intro", 0, Application.loadedLevel);
            // A tenth of a second of game time per frame from here on.
            Time.captureFramerate = 10;
            Random.seed = 7;
            return expect.Report();
        }

        // The title's start button: a button of the UI library whose click
        // calls the menu's StartGame, centred on the screen.
        static Button StartButton()
        {
            GameObject start = GameObject.Find("StartButton");
            return start != null ? start.GetComponent<Button>() : null;
        }

        public static string OnTitle()
        {
            var expect = new Expect();
            expect.Equal("the title", 1, Application.loadedLevel);
            var menu = Object.FindObjectOfType(typeof(TitleMenu)) as TitleMenu;
            expect.True("its menu", menu != null);
            Button start = StartButton();
            expect.True("its start button", start != null);
            if (start == null)
                return expect.Report();
            expect.Equal("one call on a click", 1, start.onClick.PersistentCallCount());
            expect.True("to the menu", start.onClick.PersistentCallTarget(0) == menu);
            expect.Equal("its StartGame", "StartGame", start.onClick.PersistentCallMethodName(0));

            // Centred on its overlay canvas, which covers the screen (its
            // world points are screen points once the canvas is drawn).
            var corners = new Vector3[4];
            ((RectTransform)start.transform).GetWorldCorners(corners);
            Transform canvas = start.GetComponentInParent<Canvas>().transform;
            Vector3 centre = canvas.InverseTransformPoint((corners[0] + corners[2]) * 0.5f);
            expect.Near("centred across", 0f, centre.x, 1e-3f);
            expect.Near("centred up and down", 0f, centre.y, 1e-3f);
            // At least 200 x 60 on a 640 x 480 screen, scaled with the screen.
            float scale = Screen.width / 640f;
            expect.True("at least 200 wide", corners[2].x - corners[0].x >= 200f * scale);
            expect.True("at least 60 high", corners[2].y - corners[0].y >= 60f * scale);
            return expect.Report();
        }

        // A press and release on the start button, as the touch module sends
        // them. (Graphics are hit only once their canvas is drawn, which runs
        // here do not do: the player's own tap at the centre is the played
        // battle's first input.)
        public static string PressStart()
        {
            var expect = new Expect();
            Button start = StartButton();
            expect.True("a start button", start != null);
            if (start == null)
                return expect.Report();
            var data = new PointerEventData(EventSystem.current);
            GameObject pressed = EventDispatch.SendUpHierarchy(start.GetComponentInChildren<Text>().gameObject, data,
                                                               EventDispatch.pointerDownFunction);
            expect.True("the button under its label takes the press", pressed == start.gameObject);
            EventDispatch.Send(start.gameObject, data, EventDispatch.pointerUpFunction);
            EventDispatch.Send(start.gameObject, data, EventDispatch.pointerClickFunction);
            return expect.Report();
        }

        public static byte[] kept;
        static long markedHeap;

        // The heap's used size, kept for HeapSteady; the counter must see small
        // allocations (it moves in steps of the allocation buffers).
        public static string MarkHeap()
        {
            var expect = new Expect();
            long counted = System.GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
                kept = new byte[24];
            expect.True("the counter sees 200 small allocations", System.GC.GetTotalMemory(false) > counted);
            markedHeap = System.GC.GetTotalMemory(false);
            return expect.Report();
        }

        public static string HeapSteady()
        {
            var expect = new Expect();
            expect.Equal("heap growth since the mark", 0L, System.GC.GetTotalMemory(false) - markedHeap);
            return expect.Report();
        }

        public static string InBattle()
        {
            // Cards hold the input while the dealt hand settles into its fan.
            bool ready = Application.loadedLevel == 3 && GameControl.gameState == 2 && !CardManager.inputCaptured;
            return ready ? "" : "not in the battle yet";
        }

        public static string BattleSetUp()
        {
            var expect = new Expect();
            expect.Equal("the first battle scene", LevelContent.GetSceneIndex(1), Application.loadedLevel);
            expect.True("the title was shown for three seconds and the fade's four", Time.time >= 7f);
            expect.Equal("level", 1, ChunkMapGenerator.levelNumber);

            // The managers the game control and the map need.
            expect.True("game control", GameControl.instance != null);
            expect.True("perk manager", PerkManager.instance != null && PerkManager.instance.initialised);
            expect.Equal("its perks", 6, PerkManager.IsOn() ? PerkManager.GetPerkCount() : 0);
            expect.True("camera rig", CameraControl.instance != null);
            expect.True("the rig drives the main camera",
                        CameraControl.instance != null && CameraControl.instance.cameraTransform == Camera.main.transform);
            expect.True("chunk map generator", ChunkMapGenerator.instance != null);
            expect.True("card manager", CardManager.instance != null);
            if (ChunkMapGenerator.instance == null || CardManager.instance == null || CameraControl.instance == null)
                return expect.Report();

            // The map: the board plus the two chunks beside its rim tile.
            TileGrid grid = GridManager.GetGrid();
            ChunkMapGenerator map = ChunkMapGenerator.instance;
            expect.Equal("tiles: the board and two chunks", boardTileCount + 2 * flowerTileCount, grid.tiles.Count);
            expect.True("the start placement is done", map.initialPlacementDone);
            expect.Equal("level 1: seven chunks, two placed", 5, map.chunkQueue.Count);
            expect.Equal("the final chunk comes last", "PlainsExit", map.chunkQueue[map.chunkQueue.Count - 1].name);
            Tile start = grid.tiles[startTileIndex];
            Tile grow = grid.tiles[growTileIndex];
            expect.True("the start tile is tagged", start.gameObject.CompareTag(ChunkMapGenerator.startTag));
            expect.Equal("the rim tile's sides are both closed", 3, grow.closedSides);
            int linked = 0;
            foreach (Tile n in grow.GetNeighbourList(false))
                if (grid.tiles.IndexOf(n) >= boardTileCount)
                    linked++;
            expect.Equal("the rim tile links the new tiles beside it", 3, linked);
            Tile centreA = TileAt(grid, grow.GetPos() + map.SideAOffset(grow));
            Tile centreB = TileAt(grid, grow.GetPos() + map.SideBOffset(grow));
            expect.True("chunk A's centre at side A", centreA != null && centreA.closedSides == 3);
            expect.True("chunk B's centre at side B", centreB != null && centreB.closedSides == 3);
            GameObject decoration = GameObject.FindGameObjectWithTag(ChunkMapGenerator.decorationTag);
            expect.True("new tiles moved under the decoration",
                        centreA != null && decoration != null && centreA.transform.parent == decoration.transform);
            expect.Near("camera pans further up", 3f + 2.165f, CameraControl.instance.maxPosZ, 1e-4f);
            expect.True("and further right", CameraControl.instance.maxPosX >= 3f + 2.25f - 1e-4f);

            // The player's three units round the start tile, the enemy's two
            // on their deployment tiles; the first chunks bring none.
            List<Unit> players = FactionManager.GetPlayerUnits();
            expect.Equal("player units", 3, players.Count);
            // (The battle start has since sorted them by turn priority.)
            var directions = new List<int>();
            foreach (Unit u in players)
            {
                expect.True(u.name + " stands on its tile", u.tile != null && u.tile.unit == u &&
                                                            Vector3.Distance(u.tile.GetPos(), u.transform.position) < 1e-4f);
                if (u.tile != null)
                    directions.Add(u.tile == grow ? 1 : u.tile.edgeDirection);
            }
            directions.Sort();
            expect.Equal("on the rim tile and its neighbours of directions 5 and 3", "1,3,5",
                         string.Join(",", directions.ConvertAll(d => d.ToString()).ToArray()));
            expect.Equal("enemy units", 2, FactionManager.GetHostileUnits(0).Count);
            // Every unit of the first battle fires a drawn beam, not an instant shot.
            var fighters = new List<Unit>(players);
            fighters.AddRange(FactionManager.GetHostileUnits(0));
            foreach (Unit u in fighters)
            {
                ShootObject shot = u.attackEffect != null ? u.attackEffect.GetComponent<ShootObject>() : null;
                expect.True(u.name + " has a shot", shot != null);
                if (shot != null)
                    expect.Equal(u.name + " fires a beam", ShootObject.beamMode, shot.shootMode);
            }

            // The hand: three of the first card type, two of the second.
            CardManager cards = CardManager.instance;
            expect.True("the starting hand was dealt", CardManager.startingHandDealt);
            expect.Equal("hand", 5, cards.hand.Count());
            expect.Equal("pool: five copies of five types less the hand", 20, cards.pool.Count());
            int first = 0;
            foreach (Card card in cards.hand.cards)
                if (card.name == "Card1(Clone)")
                    first++;
            expect.Equal("of the first type", 3, first);
            expect.True("held under the main camera", cards.transform.parent == Camera.main.transform);
            expect.True("the hand's cards under the manager",
                        cards.hand.Count() > 0 && cards.hand.cards[0].transform.parent == cards.transform);

            // The first turn is the player's.
            expect.Equal("the player's faction has the turn", 0, FactionManager.GetCurrentFactionID());
            expect.Equal("first turn", 0, TurnControl.instance.turnCount);
            return expect.Report();
        }

        // The player program's screen when nothing else is asked for.
        const int playerScreenWidth = 640;
        const int playerScreenHeight = 480;

        // Where a world point shows on the player program's screen, in the
        // input-event file's terms (points from the top left). The vertical
        // field of view is the camera's; the horizontal one follows the
        // screen's aspect.
        static Vector2 PlayerScreenPoint(Camera camera, Vector3 world)
        {
            Vector3 p = camera.WorldToScreenPoint(world);
            float aspectFix = ((float)camera.pixelWidth / camera.pixelHeight) / ((float)playerScreenWidth / playerScreenHeight);
            return new Vector2(playerScreenWidth * (0.5f + (p.x / camera.pixelWidth - 0.5f) * aspectFix),
                               playerScreenHeight * (1f - p.y / camera.pixelHeight));
        }

        // How far from the hand a card dragged from the hand is when the
        // pointer is at a point of the player program's screen.
        static float DropHandDistance(Camera camera, Vector2 screenPoint)
        {
            Transform hand = CardManager.instance.transform;
            float depth = camera.transform.position.y - hand.position.y;
            float aspectFix = ((float)camera.pixelWidth / camera.pixelHeight) / ((float)playerScreenWidth / playerScreenHeight);
            float x = camera.pixelWidth * (0.5f + (screenPoint.x / playerScreenWidth - 0.5f) / aspectFix);
            float y = camera.pixelHeight * (1f - screenPoint.y / playerScreenHeight);
            return Vector3.Distance(camera.ScreenToWorldPoint(new Vector3(x, y, depth)), hand.position);
        }

        // Where the battle's tiles are on the player program's screen, for
        // writing taps into an input-event file: one line per tile, with what
        // stands on it and what the selected unit could do there.
        public static string TileScreenPoints()
        {
            Camera camera = Camera.main;
            if (camera == null)
                return "no main camera";
            var lines = new List<string>();
            TileGrid grid = GridManager.GetGrid();
            List<Tile> walkable = GridManager.instance.walkableTiles;
            List<Tile> attackable = GridManager.instance.attackableTiles;
            Unit selected = GameControl.selectedUnit;
            lines.Add("selected " + (selected != null ? selected.name + " on " + grid.tiles.IndexOf(selected.tile) : "none"));
            for (int i = 0; i < grid.tiles.Count; i++)
            {
                Tile t = grid.tiles[i];
                Vector2 p = PlayerScreenPoint(camera, t.GetPos());
                Vector3 at = t.GetPos();
                lines.Add("tile " + i + " at (" + at.x.ToString("0.###") + ", " + at.z.ToString("0.###") + ") -> " + p.x.ToString("0") + " " + p.y.ToString("0") +
                          " sides " + t.closedSides + (t.isExit ? " exit" : "") + (walkable.Contains(t) ? " walk" : "") +
                          (attackable.Contains(t) ? " attack" : "") + (t.walkable ? "" : " blocked") +
                          (t.unit != null ? " unit " + t.unit.name + " of " + t.unit.factionID : ""));
            }
            List<Card> hand = CardManager.instance != null ? CardManager.instance.hand.cards : new List<Card>();
            for (int i = 0; i < hand.Count; i++)
            {
                Vector2 p = PlayerScreenPoint(camera, hand[i].transform.position);
                lines.Add("card " + i + " " + hand[i].name + " -> " + p.x.ToString("0") + " " + p.y.ToString("0"));
            }
            return string.Join("\n", lines.ToArray());
        }

        // Every tile of the board lies on the player program's screen, so a
        // tap can reach it without moving the camera.
        public static string BoardOnScreen()
        {
            var expect = new Expect();
            Camera camera = Camera.main;
            expect.True("a main camera", camera != null);
            TileGrid grid = GridManager.GetGrid();
            for (int i = 0; i < boardTileCount && camera != null; i++)
            {
                Vector2 p = PlayerScreenPoint(camera, grid.tiles[i].GetPos());
                expect.True("tile " + i + " on screen", p.x > 0f && p.x < playerScreenWidth && p.y > 0f && p.y < playerScreenHeight);
                expect.True("a card dropped on tile " + i + " leaves the hand", DropHandDistance(camera, p) >= CardDrag.handZoneRadius);
            }
            List<Card> hand = CardManager.instance != null ? CardManager.instance.hand.cards : new List<Card>();
            expect.Equal("the dealt hand", 5, hand.Count);
            for (int i = 0; i < hand.Count && camera != null; i++)
            {
                Vector2 p = PlayerScreenPoint(camera, hand[i].transform.position);
                expect.True("card " + i + " on screen", p.x > 0f && p.x < playerScreenWidth && p.y > 0f && p.y < playerScreenHeight);
                expect.True("card " + i + " is in its hand's zone", DropHandDistance(camera, p) < CardDrag.handZoneRadius);
            }
            return expect.Report();
        }

        static Tile TileAt(TileGrid grid, Vector3 position)
        {
            foreach (Tile t in grid.tiles)
                if (Vector3.Distance(t.GetPos(), position) < 0.01f)
                    return t;
            return null;
        }

        // Selects the unit on the rim tile and sends it to a new rim tile
        // whose chunk places are free: the map grows there, with enemies.
        public static string OrderMove()
        {
            var expect = new Expect();
            TileGrid grid = GridManager.GetGrid();
            ChunkMapGenerator map = ChunkMapGenerator.instance;
            Tile from = grid.tiles[growTileIndex];
            movedUnit = from.unit;
            expect.True("a unit on the rim tile", movedUnit != null);
            if (movedUnit == null)
                return expect.Report();
            GridManager.OnTileSelected(from);
            expect.True("selected by its tile", GameControl.selectedUnit == movedUnit);
            moveTarget = null;
            foreach (Tile t in GridManager.instance.walkableTiles)
            {
                if (grid.tiles.IndexOf(t) < boardTileCount || t.closedSides == 3)
                    continue;
                bool freeA = (t.closedSides & 1) == 0 && !map.IsPlaceTaken(t.GetPos() + map.SideAOffset(t));
                bool freeB = (t.closedSides & 2) == 0 && !map.IsPlaceTaken(t.GetPos() + map.SideBOffset(t));
                if (freeA || freeB)
                {
                    moveTarget = t;
                    break;
                }
            }
            expect.True("a reachable rim tile with room beside it", moveTarget != null);
            if (moveTarget == null)
                return expect.Report();
            tilesBeforeMove = grid.tiles.Count;
            queueBeforeMove = map.chunkQueue.Count;
            enemiesBeforeMove = FactionManager.GetHostileUnits(0).Count;
            GridManager.OnTileSelected(moveTarget);
            expect.True("the unit is locked in", GameControl.unitLocked && GameControl.actingUnit == movedUnit);
            int placed = queueBeforeMove - map.chunkQueue.Count;
            expect.True("one or two chunks placed", placed == 1 || placed == 2);
            expect.Equal("their tiles joined the grid", tilesBeforeMove + placed * flowerTileCount, grid.tiles.Count);
            int spawned = FactionManager.GetHostileUnits(0).Count - enemiesBeforeMove;
            expect.True("each placed chunk brings at least one enemy", spawned >= placed);
            foreach (Unit enemy in FactionManager.GetHostileUnits(0))
                expect.True(enemy.name + " stands on its tile", enemy.tile != null && enemy.tile.unit == enemy);
            return expect.Report();
        }

        public static string MoveDone()
        {
            bool there = movedUnit != null && movedUnit.tile == moveTarget &&
                         Vector3.Distance(movedUnit.transform.position, moveTarget.GetPos()) < 1e-3f;
            return there && TurnControl.IsClear() ? "" : "still moving";
        }

        public static string EndTurn()
        {
            var expect = new Expect();
            expect.True("the moved unit's turn is done", movedUnit.turnDone);
            GameControl.EndUnitTurn();
            expect.Equal("the enemy has the turn", 1, FactionManager.GetCurrentFactionID());
            expect.False("the selection is cleared", GameControl.unitLocked);
            return expect.Report();
        }

        public static string PlayerAgain()
        {
            return FactionManager.GetCurrentFactionID() == 0 && TurnControl.IsClear() ? "" : "the enemy still plays";
        }

        static int firstControlID;
        static int cardManagerID;
        static int handBeforeClear;

        // The level is cleared as the exit tile clears it: the grid manager
        // runs the game control's sequence.
        public static string ClearLevel()
        {
            firstControlID = GameControl.instance.GetInstanceID();
            cardManagerID = CardManager.instance.GetInstanceID();
            handBeforeClear = CardManager.instance.hand.Count();
            GridManager.instance.StartCoroutine(GameControl.CreateLevelClearedSequence());
            return "";
        }

        public static string InSecondLevel()
        {
            bool newLevel = GameControl.instance != null && GameControl.instance.GetInstanceID() != firstControlID;
            bool ready = newLevel && GameControl.gameState == 2 && !CardManager.inputCaptured;
            return ready ? "" : "the next level has not started yet";
        }

        public static string SecondLevel()
        {
            var expect = new Expect();
            expect.Equal("level 2", 2, ChunkMapGenerator.levelNumber);
            expect.Equal("its band's battle scene", LevelContent.GetSceneIndex(2), Application.loadedLevel);
            expect.Equal("the card manager came along", cardManagerID, CardManager.instance.GetInstanceID());
            expect.Equal("one card manager", 1, Object.FindObjectsOfType(typeof(CardManager)).Length);
            expect.Equal("one perk manager", 1, Object.FindObjectsOfType(typeof(PerkManager)).Length);
            expect.Equal("the hand came along", handBeforeClear, CardManager.instance.hand.Count());
            expect.True("laid out under the new camera", CardManager.instance.transform.parent == Camera.main.transform);
            ChunkMapGenerator map = ChunkMapGenerator.instance;
            expect.True("the new scene's map generator", map != null && map.initialPlacementDone);
            expect.Equal("level 2: eight chunks, two placed", 6, map.chunkQueue.Count);
            expect.Equal("a fresh map", boardTileCount + 2 * flowerTileCount, GridManager.GetGrid().tiles.Count);
            expect.Equal("the player's faction has the turn", 0, FactionManager.GetCurrentFactionID());
            return expect.Report();
        }

        public static string SecondRound()
        {
            var expect = new Expect();
            expect.Equal("player, enemy, player", 2, TurnControl.instance.turnCount);
            expect.Equal("the battle runs on", 2, GameControl.gameState);
            expect.True("the player's units are still there", FactionManager.GetPlayerUnits().Count > 0);
            return expect.Report();
        }
    }
}
