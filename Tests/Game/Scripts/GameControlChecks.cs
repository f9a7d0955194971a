using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Managers that note when the game control initialises them.
    public static class InitLog
    {
        public static List<string> entries = new List<string>();
    }

    public class RecordingPerkManager : PerkManager
    {
        public override void Init()
        {
            if (!initialised)
                InitLog.entries.Add("perks");
            base.Init();
        }
    }

    public class RecordingUnitAbilityManager : UnitAbilityManager
    {
        public override void Init() { InitLog.entries.Add("abilities"); base.Init(); }
    }

    public class RecordingTurnControl : TurnControl
    {
        public override void Init()
        {
            InitLog.entries.Add("turns " + turnMode + "/" + moveOrder);
            base.Init();
        }
    }

    public class RecordingGridManager : GridManager
    {
        public override void Init() { InitLog.entries.Add("grid"); base.Init(); }
    }

    // Notes whether the fog had already covered the board's tile.
    public class RecordingFactionManager : FactionManager
    {
        public override void Init()
        {
            Tile tile = Object.FindObjectOfType<Tile>();
            InitLog.entries.Add("factions, tile " + (tile.IsVisible() ? "visible" : "hidden"));
            base.Init();
        }
    }

    // A battle scene's managers, made the way the game control finds them,
    // and a game control woken up last with the settings a check chooses.
    public sealed class BattleRig
    {
        public GameControl control;
        public RecordingTurnControl turns;
        public RecordingGridManager grid;
        public RecordingFactionManager factions;
        public Tile tile;

        public static BattleRig Make(bool loadSettingsFromData, bool fog, int sceneTurnMode, int sceneMoveOrder)
        {
            InitLog.entries.Clear();
            var rig = new BattleRig();
            new GameObject("perks").AddComponent<RecordingPerkManager>();
            new GameObject("abilities").AddComponent<RecordingUnitAbilityManager>();
            rig.turns = new GameObject("turns").AddComponent<RecordingTurnControl>();
            rig.turns.turnMode = sceneTurnMode;
            rig.turns.moveOrder = sceneMoveOrder;
            rig.factions = new GameObject("factions").AddComponent<RecordingFactionManager>();

            var board = new GameObject("board");
            var gridObject = new GameObject("grid manager");
            gridObject.transform.parent = board.transform;
            rig.grid = gridObject.AddComponent<RecordingGridManager>();
            var cells = new GameObject("cells");
            cells.transform.parent = board.transform;
            var cell = new GameObject("cell");
            cell.transform.parent = cells.transform;
            cell.AddComponent<MeshRenderer>();
            rig.tile = cell.AddComponent<Tile>();

            var controlObject = new GameObject("game control");
            controlObject.SetActive(false);
            rig.control = controlObject.AddComponent<GameControl>();
            rig.control.loadSettingsFromData = loadSettingsFromData;
            rig.control.enableFogOfWar = fog;
            controlObject.SetActive(true);
            return rig;
        }
    }

    public static class GameControlChecks
    {
        public static string WakeOrder()
        {
            var expect = new Expect();
            BattleRig rig = BattleRig.Make(false, true, 1, 1);
            expect.Equal("initialisation order",
                         "perks; abilities; turns 1/1; grid; factions, tile visible",
                         string.Join("; ", InitLog.entries.ToArray()));
            expect.False("the fog is reset over the grid after the factions", rig.tile.IsVisible());
            expect.True("registered as the instance", GameControl.instance == rig.control);
            expect.True("the grid manager registered", GridManager.instance == rig.grid);
            expect.Equal("the scene's tiles make the grid", 1, GridManager.GetGrid().tiles.Count);
            expect.True("the scene's tile is the grid's", GridManager.GetGrid().tiles[0] == rig.tile);
            expect.Equal("state after wake-up", 0, GameControl.gameState);
            expect.False("not leaving the level", rig.control.leavingLevel);
            GameObject effect = GameControl.GetDefaultAttackEffect();
            expect.True("the default attack effect comes from the resources", effect != null);
            expect.True("the default attack effect is a shoot object",
                        effect != null && effect.GetComponent<ShootObject>() != null);
            return expect.Report();
        }

        // A scene without the managers is a set-up error: each missing one is
        // reported and its step skipped, and the wake-up still completes.
        public static string WakeWithoutManagers()
        {
            var expect = new Expect();
            GameControl.gameState = 3;
            var controlObject = new GameObject("game control");
            controlObject.SetActive(false);
            GameControl control = controlObject.AddComponent<GameControl>();
            control.leavingLevel = true;
            controlObject.SetActive(true);
            expect.True("registered", GameControl.instance == control);
            expect.True("no grid manager registered", GridManager.GetInstance() == null);
            expect.Equal("state reset", 0, GameControl.gameState);
            expect.False("leaving flag reset", control.leavingLevel);
            expect.True("the default attack effect loaded", GameControl.GetDefaultAttackEffect() != null);
            return expect.Report();
        }

        public static string SettingsRecord()
        {
            var expect = new Expect();
            var record = new GameObject("record").AddComponent<GameSettingsPreset>();
            expect.True("record: move after attack", record.allowMoveAfterAttack);
            expect.False("record: attacks cost no action points", record.useAPForAttack);
            expect.Exact("record: flanking bonus", 1.5f, record.flankingBonus);

            var own = new GameObject("own");
            own.SetActive(false);
            GameControl defaults = own.AddComponent<GameControl>();
            expect.False("control: no move after attack", defaults.allowMoveAfterAttack);
            expect.True("control: attacks cost action points", defaults.useAPForAttack);
            expect.Exact("control: flanking bonus", 0.5f, defaults.flankingBonus);

            GameSettingsPreset loaded = GameSettingsPreset.Load();
            expect.True("the record is in the resources", loaded != null);

            // Scene turn mode 2 with move order 1: Init forces order 2, the
            // record's 0/0 is copied afterwards and wins.
            BattleRig rig = BattleRig.Make(true, false, 2, 1);
            expect.Equal("turn control initialised with the scene's values", "turns 2/1", InitLog.entries[2]);
            expect.Equal("the record's turn mode wins", 0, TurnControl.GetTurnMode());
            expect.Equal("the record's move order wins", 0, TurnControl.GetMoveOrder());
            expect.True("the record's move-after-attack", GameControl.IsMoveAfterAttackAllowed());
            expect.False("the record's attack cost switch", GameControl.UseAPForAttack());
            expect.Exact("the record's flanking bonus", 1.5f, GameControl.GetFlankingBonus());
            expect.False("the record's generate switch reaches the grid manager", rig.grid.generateOnStart);
            return expect.Report();
        }

        public static string OwnSettingsWithoutRecord()
        {
            var expect = new Expect();
            BattleRig.Make(false, false, 2, 1);
            expect.False("own move-after-attack", GameControl.IsMoveAfterAttackAllowed());
            expect.True("own attack cost switch", GameControl.UseAPForAttack());
            expect.Exact("own flanking bonus", 0.5f, GameControl.GetFlankingBonus());
            expect.Equal("the scene's turn mode", 2, TurnControl.GetTurnMode());
            expect.Equal("mode 2 forces move order 2", 2, TurnControl.GetMoveOrder());
            return expect.Report();
        }

        public static string Getters()
        {
            var expect = new Expect();
            GameControl control = BattleRig.Make(false, false, 0, 0).control;
            float[,] widths = { { 0.7f, 0.5f }, { -1f, 0f }, { 0.3f, 0.3f }, { 0.5f, 0.5f } };
            for (int i = 0; i < widths.GetLength(0); i++)
            {
                control.sightWidth = widths[i, 0];
                expect.Exact("GetSightWidth with " + widths[i, 0], widths[i, 1], GameControl.GetSightWidth());
            }
            control.counterAPMultiplier = 2f;
            control.useAPForAttack = false;
            expect.Exact("counter cost factor without attack costs", 0f, GameControl.GetCounterAPMultiplier());
            control.useAPForAttack = true;
            expect.Exact("counter cost factor with attack costs", 2f, GameControl.GetCounterAPMultiplier());

            control.fullAPOnNewTurn = false;
            expect.False("full AP switch of the instance", GameControl.IsFullAPOnNewTurn());
            GameControl.instance = null;
            expect.True("full AP without an instance", GameControl.IsFullAPOnNewTurn());
            return expect.Report();
        }

        // A destroyed unit ends the turn only where units take turns one by
        // one: turn mode 1 with move order 1, or mode 2.
        public static string UnitDestroyedEndsTurn()
        {
            var expect = new Expect();
            BattleRig rig = BattleRig.Make(false, false, 0, 0);
            var unit = new GameObject("unit").AddComponent<Unit>();
            int ended = 0;
            GameControl.onTurnEnded += () => ended++;
            int[,] cases = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 1, 1, 1 }, { 2, 2, 1 }, { 2, 0, 1 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                rig.turns.turnMode = cases[i, 0];
                rig.turns.moveOrder = cases[i, 1];
                ended = 0;
                Unit.RaiseUnitDestroyed(unit);
                expect.Equal("turn ends for mode " + cases[i, 0] + " order " + cases[i, 1], cases[i, 2], ended);
            }
            rig.control.enabled = false;
            ended = 0;
            Unit.RaiseUnitDestroyed(unit);
            expect.Equal("a disabled control does not listen", 0, ended);
            return expect.Report();
        }

        public static string SelectingAnAIUnit()
        {
            var expect = new Expect();
            BattleRig.Make(false, false, 0, 0);
            var unit = new GameObject("unit").AddComponent<Unit>();
            unit.factionID = 4;
            Unit announced = unit;
            Unit.onUnitSelected += u => announced = u;
            GameControl.SelectUnit(unit);
            expect.True("a unit of no player faction is not selected", GameControl.selectedUnit == null);
            expect.True("nor acting", GameControl.actingUnit == null);
            expect.True("the selection is announced as cleared", announced == null);
            return expect.Report();
        }

        // The level-cleared sequence driven step by step: a second one started
        // while the first runs ends at once, and only the first loads.
        public static string LevelClearedOnce()
        {
            var expect = new Expect();
            BattleRig.Make(false, false, 0, 0);
            int cleared = 0;
            GameControl.onLevelCleared += () => cleared++;
            GameControl.BeginTask();

            IEnumerator first = GameControl.CreateLevelClearedSequence();
            IEnumerator second = GameControl.CreateLevelClearedSequence();
            expect.True("the first waits for the fade", first.MoveNext() && first.Current is WaitForSeconds);
            expect.False("the second ends at once", second.MoveNext());
            expect.Equal("level cleared raised once", 1, cleared);
            for (int i = 0; i < 3; i++)
                expect.True("waits while a task is pending", first.MoveNext() && first.Current is WaitForSeconds);
            GameControl.EndTask();
            expect.False("loads and ends once the tasks are done", first.MoveNext());
            expect.Equal("still raised once", 1, cleared);
            return expect.Report();
        }

        // The start-of-battle sequence driven step by step: it never reaches
        // the battle state while an action is in progress.
        public static string BattleWaitsForActions()
        {
            var expect = new Expect();
            GameControl control = BattleRig.Make(false, false, 0, 0).control;
            MethodInfo sequence = typeof(GameControl).GetMethod("StartBattleSequence",
                                                                BindingFlags.NonPublic | BindingFlags.Instance);
            var steps = (IEnumerator)sequence.Invoke(control, new object[] { 0f });
            int started = 0;
            GameControl.onGameStarted += () => started++;
            GameControl.BeginAction();
            for (int i = 0; i < 12; i++)
                expect.True("runs on, step " + i, steps.MoveNext());
            expect.Equal("the game started", 1, started);
            expect.True("units know the battle started", Unit.battleStarted);
            expect.True("below the battle state while an action runs", GameControl.gameState < 2);
            GameControl.EndAction();
            steps.MoveNext();
            expect.Equal("the battle runs once the action ended", 2, GameControl.gameState);
            expect.False("then the sequence ends", steps.MoveNext());
            return expect.Report();
        }
    }
}
