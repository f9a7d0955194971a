using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvixEngine;
using Qorm;

namespace GameChecks
{
    // A whole battle without a screen: an AI faction against a scripted
    // player on an 8 x 8 square grid, at a fixed time step and random seed.
    // The player's side is played by this driver through the calls a tap
    // makes (choose a unit, lock it, move, attack, end the turn); every frame
    // it writes one trace line with the random state and every unit's state,
    // so two runs can be compared frame by frame.
    public class BattleReplayDriver : MonoBehaviour
    {
        public const int framesPerSecond = 30;
        // Orders wait until no action has run for this many frames, so that
        // the after-action step of the last order has handed on the turn.
        const int settleFrames = 3;

        static BattleReplayDriver driver;
        static readonly List<string> trace = new List<string>();

        List<Unit> units = new List<Unit>();
        int frame;
        int clearFrames;

        // The launched player's first scene moves on by itself: the battle is
        // set up on the scene that holds only a camera.
        public static string LoadEmptyScene()
        {
            Application.LoadLevel(6);
            return "";
        }

        public static string SetUp()
        {
            Time.captureFramerate = framesPerSecond;
            Random.seed = 2026;
            trace.Clear();

            TestGrid g = TestGrid.Square(8, 8, false);
            GameControl control = g.control;
            control.defaultAttackEffect = Resources.Load(GameControl.defaultAttackEffectPath) as GameObject;
            control.allowMoveAfterAttack = false;
            GameControl.gameState = 2;
            GameControl.selectedUnit = null;
            GameControl.actingUnit = null;
            GameControl.unitLocked = false;

            var battle = new GameObject("battle");
            battle.SetActive(false);
            TurnControl turns = battle.AddComponent<TurnControl>();
            FactionManager factions = battle.AddComponent<FactionManager>();
            AIControl ai = battle.AddComponent<AIControl>();
            driver = battle.AddComponent<BattleReplayDriver>();
            ai.aiMode = 2;
            // Factions take turns one unit at a time: the player's units are
            // ready again once each has had its turn.
            turns.turnMode = 1;
            TurnControl.instance = turns;
            turns.Init();
            FactionManager.instance = factions;
            for (int i = 0; i < 2; i++)
            {
                var f = new Faction();
                f.factionID = i;
                f.isPlayerFaction = i == 0;
                factions.factions.Add(f);
            }
            battle.SetActive(true);

            int[] playerTiles = { 1, 9, 17 };
            int[] aiTiles = { 46, 54, 62, 38 };
            for (int i = 0; i < playerTiles.Length; i++)
                driver.MakeUnit("P" + i, g[playerTiles[i]], factions.factions[0], 12f, 3);
            for (int i = 0; i < aiTiles.Length; i++)
                driver.MakeUnit("A" + i, g[aiTiles[i]], factions.factions[1], 6f, 2);
            foreach (Unit u in driver.units)
                u.transform.position = u.tile.GetPos();

            GameControl.onGameOver += OnGameOver;
            FactionManager.PrepareFactions();
            Unit.battleStarted = true;
            TurnControl.NextTurn();
            return "";
        }

        void MakeUnit(string unitName, Tile tile, Faction faction, float hp, int range)
        {
            var go = new GameObject(unitName);
            go.layer = LayerRegistry.GetUnitLayer();
            Unit u = go.AddComponent<Unit>();
            u.tile = tile;
            tile.unit = u;
            u.factionID = faction.factionID;
            u.isAIControlled = !faction.isPlayerFaction;
            u.fullHP = hp;
            u.hp = hp;
            u.fullAP = 10f;
            u.ap = 10f;
            u.moveAPCost = 2.5f;
            u.attackRange = range;
            u.damageMin = 4f;
            u.damageMax = 7f;
            u.hitChance = 0.85f;
            faction.units.Add(u);
            units.Add(u);
        }

        static void OnGameOver(int winner)
        {
            trace.Add("game over, winner " + winner);
            GameControl.onGameOver -= OnGameOver;
        }

        public static string IsOver()
        {
            return GameControl.gameState == 3 ? "" : "running";
        }

        public static string Trace()
        {
            return string.Join("\n", trace.ToArray());
        }

        void Update()
        {
            Record();
            frame++;
            if (GameControl.gameState != 2 || !FactionManager.IsPlayerTurn())
                return;
            clearFrames = TurnControl.IsClear() ? clearFrames + 1 : 0;
            if (clearFrames < settleFrames)
                return;
            clearFrames = 0;
            PlayerOrder();
        }

        void Record()
        {
            var line = new StringBuilder();
            line.Append('f').Append(frame).Append(" t").Append(Number(Time.time)).Append(" r").Append(Random.seed);
            foreach (Unit u in units)
            {
                if (u == null)
                    continue;
                Vector3 p = u.transform.position;
                line.Append(' ').Append(u.name).Append(':').Append(Number(u.hp)).Append('/').Append(Number(u.ap))
                    .Append('/').Append(Number(p.x)).Append(',').Append(Number(p.z)).Append('/')
                    .Append(u.movesLeft).Append(u.attacksLeft);
                if (u.attackTarget != null)
                    line.Append('>').Append(u.attackTarget.name);
            }
            trace.Add(line.ToString());
        }

        static string Number(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        // One unit acts per turn (the first one locked): the selected unit
        // attacks the first target in reach, else moves to the walkable tile
        // nearest a hostile, else the turn ends.
        void PlayerOrder()
        {
            Unit unit = GameControl.selectedUnit;
            if (unit == null)
            {
                Unit next = FirstReadyUnit();
                if (next == null)
                    return;
                Note("choose " + next.name);
                GameControl.SelectUnitOnTile(next.tile);
                return;
            }
            GridManager grid = GridManager.instance;
            if (unit.CanAttack() && grid.attackableTiles.Count > 0)
            {
                Unit target = grid.attackableTiles[0].unit;
                Note("lock and attack " + unit.name + " > " + target.name);
                GameControl.LockSelectedUnit();
                unit.Attack(target);
                return;
            }
            Tile step = unit.CanMove() ? StepTowardHostiles(unit, grid.walkableTiles) : null;
            if (step != null)
            {
                Note("lock and move " + unit.name + " to " + GridManager.GetGrid().tiles.IndexOf(step));
                GameControl.LockSelectedUnit();
                unit.Move(step);
                return;
            }
            Note("end turn");
            GameControl.EndUnitTurn();
        }

        Unit FirstReadyUnit()
        {
            foreach (Unit u in FactionManager.GetFactionUnits(FactionManager.GetCurrentFactionID()))
                if (!u.IsOutOfActions() && !u.turnDone)
                    return u;
            return null;
        }

        // The walkable tile with the smallest step distance to any hostile,
        // when it is closer than where the unit stands; the first such tile wins.
        static Tile StepTowardHostiles(Unit unit, List<Tile> walkable)
        {
            List<Unit> hostiles = FactionManager.GetHostileUnits(unit.factionID);
            int best = NearestHostile(unit.tile, hostiles);
            Tile chosen = null;
            foreach (Tile t in walkable)
            {
                int d = NearestHostile(t, hostiles);
                if (d < best)
                {
                    best = d;
                    chosen = t;
                }
            }
            return chosen;
        }

        static int NearestHostile(Tile from, List<Unit> hostiles)
        {
            int best = int.MaxValue;
            foreach (Unit h in hostiles)
            {
                int d = GridManager.GetDistance(from, h.tile, false);
                if (d >= 0 && d < best)
                    best = d;
            }
            return best;
        }

        void Note(string order)
        {
            trace.Add("f" + frame + " order: " + order);
        }
    }
}
