using System;
using System.Collections.Generic;
using OrvixEngine;

namespace Qorm
{
    // A unit on the battle grid. Only what the battle set-up and the grid
    // reach for is here so far; the stat rules, turns, movement and attacks
    // come with the units themselves. Until then every query answers the
    // neutral value (no range, no move, no attack).
    public class Unit : MonoBehaviour
    {
        public string unitName = "Unit";
        public int prefabID = 0;
        public int factionID = 0;
        public int dataIndex = -1;
        public bool isAIControlled = false;
        public bool turnDone = false;
        public bool requireLineOfSight = true;
        public bool gridSearchFlag = false;
        public Transform attackEffect;
        public Tile tile;
        public float hp = 10f;
        public float ap = 10f;
        public List<Effect> effects = new List<Effect>();

        public static bool battleStarted;
        public static int heroHP1;
        public static int heroHP2;
        public static int heroHP3;

        public static event Action<Unit> onUnitDestroyed;
        public static event Action<Unit> onUnitSelected;
#pragma warning disable 0067 // raised once the rules that own them are in play
        public static event Action onUnitMoved;
#pragma warning restore 0067

        public static void RaiseUnitDestroyed(Unit unit)
        {
            Action<Unit> handlers = onUnitDestroyed;
            if (handlers != null)
                handlers(unit);
        }

        public static void RaiseSelectionCleared()
        {
            Action<Unit> handlers = onUnitSelected;
            if (handlers != null)
                handlers(null);
        }

        public void NotifySelected()
        {
            Action<Unit> handlers = onUnitSelected;
            if (handlers != null)
                handlers(this);
        }

        public void ClearAbilitySelection() { }
        public CardHolder GetCardHolder() { return null; }
        public Transform GetTargetPoint() { return transform; }
        public int GetMoveTilesByAP() { return 0; }
        public bool CanMove() { return false; }
        public bool CanAttack() { return false; }
        public int GetMoveRange() { return 0; }
        public int GetAttackRange() { return 0; }
        public int GetSight() { return 0; }
        public void Attack(Unit target) { }
        public void UpdateSight(bool force) { }
    }
}
