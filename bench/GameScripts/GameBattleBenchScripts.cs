using System.Collections.Generic;
using OrvixEngine;
using GamePathBenchScripts;
using Qorm;

namespace GameBattleBenchScripts
{
    // A battle that goes on without end: two AI factions of 30 units each on
    // a 20 x 20 square board (units never fall), at a fixed time step and
    // random seed. Every frame of it runs the turn flow, moves and shots; at
    // the start of each unit's action the AI plans its destination.
    public static class BattleBoard
    {
        public const int kSize = 20;
        public const int kUnitsPerSide = 30;
        public const int kMoveTiles = 4;
        public const int kAttackRange = 3;

        static TileGrid s_Grid;
        static AIControl s_AI;
        static readonly List<Unit> s_Units = new List<Unit>();

        // The launched player's first scene moves on by itself.
        public static void LoadEmptyScene()
        {
            Application.LoadLevel(6);
        }

        // The unit count. A battle prepared again replaces the last one.
        public static int Prepare()
        {
            s_Units.Clear();
            Time.captureFramerate = 30;
            Random.seed = 60;

            s_Grid = BenchGrid.Make(1, kSize, kSize);
            GameControl.instance.defaultAttackEffect =
                Resources.Load(GameControl.defaultAttackEffectPath) as GameObject;
            GameControl.gameState = 2;

            var battle = new GameObject("battle");
            battle.SetActive(false);
            TurnControl turns = battle.AddComponent<TurnControl>();
            FactionManager factions = battle.AddComponent<FactionManager>();
            s_AI = battle.AddComponent<AIControl>();
            s_AI.aiMode = 2;
            TurnControl.instance = turns;
            turns.Init();
            FactionManager.instance = factions;
            for (int i = 0; i < 2; i++)
            {
                var f = new Faction();
                f.factionID = i;
                factions.factions.Add(f);
            }
            battle.SetActive(true);

            // Side 0 fills the first columns, side 1 the last ones.
            for (int k = 0; k < kUnitsPerSide; k++)
                AddUnit(factions.factions[0], k);
            for (int k = 0; k < kUnitsPerSide; k++)
                AddUnit(factions.factions[1], kSize * kSize - 1 - k);
            FactionManager.PrepareFactions();
            TurnControl.NextTurn();
            return s_Units.Count;
        }

        static void AddUnit(Faction faction, int index)
        {
            Tile tile = s_Grid.tiles[index];
            var go = new GameObject("unit " + s_Units.Count);
            go.layer = LayerRegistry.GetUnitLayer();
            go.transform.position = tile.GetPos();
            Unit u = go.AddComponent<Unit>();
            u.tile = tile;
            tile.unit = u;
            u.factionID = faction.factionID;
            u.isAIControlled = true;
            u.fullHP = 1e9f;
            u.hp = u.fullHP;
            u.fullAP = 10f;
            u.ap = 10f;
            u.moveAPCost = 10f / kMoveTiles;
            u.attackRange = kAttackRange;
            faction.units.Add(u);
            s_Units.Add(u);
        }

        public static int IsOver()
        {
            return GameControl.gameState == 3 ? 1 : 0;
        }

        // The tile index of every unit, side 0 first, unit by unit.
        public static int[] UnitTiles()
        {
            var result = new int[s_Units.Count];
            for (int i = 0; i < s_Units.Count; i++)
                result[i] = s_Grid.tiles.IndexOf(s_Units[i].tile);
            return result;
        }

        // 1 for each tile the AI's searches find taken: a walking unit is
        // linked to no tile until it stops, so this is not UnitTiles' set.
        public static int[] OccupiedTiles()
        {
            var result = new int[s_Grid.tiles.Count];
            for (int i = 0; i < result.Length; i++)
                result[i] = s_Grid.tiles[i].unit != null ? 1 : 0;
            return result;
        }

        // The destination the AI chooses for unit k as the board stands.
        public static int PlanFor(int k)
        {
            Tile dest = s_AI.ChooseDestination(s_Units[k]);
            return dest == null ? -1 : s_Grid.tiles.IndexOf(dest);
        }

        // How many tiles unit k could attack from within the move cost limit,
        // as the last plan for it left them.
        public static int AttackTileCount(int k)
        {
            int count = 0;
            Unit u = s_Units[k];
            foreach (Tile t in PathFinder.GetTilesInRange(u.tile, u.GetMoveTilesByAP(), true))
                if (t.attackableTiles.Count > 0 && t.reachedCost <= AIControl.maxAttackMoveCost)
                    count++;
            return count;
        }
    }
}
