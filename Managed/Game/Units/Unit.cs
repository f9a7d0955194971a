using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

namespace Qorm
{
    // A unit on the battle grid: identity, base stats, current hit and action
    // points, allowances, status effects and abilities. Every stat play uses is
    // read through a getter that adds the unit's own effects, the effects on
    // its tile and the perk tables to the base value at the moment of the call.
    // Turns, effects, damage and destruction are in UnitTurns.cs; moves and
    // attacks in UnitActions.cs.
    public partial class Unit : MonoBehaviour
    {
        // Identity and rules
        public string unitName = "Unit";
        public string description = "";
        public OrvixEngine.Sprite icon;
        public int prefabID = 0;
        public int factionID = 0;
        public int dataIndex = -1;
        public int level = 1;
        public int cost = 5;
        public bool isAIControlled = false;
        public bool alerted = false;
        public bool turnDone = false;
        public int damageType = 0;
        public int armorType = 0;
        public bool requireLineOfSight = true;
        public bool gridSearchFlag = false;
        public bool isLinked = false;

        // Model parts and presentation
        [NonSerialized] public Transform thisTransform;
        [NonSerialized] public GameObject thisObject;
        public Transform targetPoint;
        public Transform turret;
        public Transform barrel;
        public List<Transform> shootPoints = new List<Transform>();
        public Transform attackEffect;
        public GameObject destroyedEffect;
        public float moveSpeed = 10f;
        public float aimSpeed = 7f;
        public float hitRadius = 0.25f;
        public float shotInterval = 0f;
        public bool fixedBody = false;
        public bool aimBarrel = true;
        [NonSerialized] public UnitMarker markerComponent;
        [NonSerialized] public UnitSound soundComponent;
        [NonSerialized] public UnitAnimation animationComponent;

        // Play state
        public Tile tile;
        public float hp = 10f;
        public float ap = 10f;
        public int movesLeft = 1;
        public int attacksLeft = 1;
        public int counterAttacksLeft = 1;
        public int stunCounter = 0;
        public DurationTimer stunTimer = new DurationTimer(0f, 0f);
        public int silenceCounter = 0;
        public DurationTimer silenceTimer = new DurationTimer(0f, 0f);
        public int abilityLock = 0;
        public List<Effect> effects = new List<Effect>();
        public List<int> abilityIDs = new List<int>();
        public List<UnitAbility> abilities = new List<UnitAbility>();
        public int selectedAbility = -1;
        public bool abilityNeedsTarget = false;
        [NonSerialized] public Tile abilityTargetTile;
        [NonSerialized] public List<Tile> visibleTiles = new List<Tile>();
        [NonSerialized] public Unit lastAttacker;
        [NonSerialized] public Unit lastTarget;
        [NonSerialized] public Unit attackTarget;
        [NonSerialized] public bool isTurning = false;
        [NonSerialized] public Quaternion targetRotation = Quaternion.identity;
        [NonSerialized] public bool isAiming = false;

        // Base stats
        public float fullHP = 10f;
        public float fullAP = 10f;
        public float shield = 0f;
        public float moveAPCost = 0f;
        public float attackAPCost = 0f;
        public float turnPriority = 1f;
        public int moveRange = 3;
        public int attackRange = 3;
        public int sight = 6;
        public int movesPerTurn = 1;
        public int attacksPerTurn = 1;
        public int counterAttacksPerTurn = 1;
        public float damageMin = 3f;
        public float damageMax = 6f;
        public float hitChance = 0.8f;
        public float dodgeChance = 0.15f;
        public float critChance = 0.1f;
        public float critAvoidance = 0f;
        public float critMultiplier = 2f;
        public float stunChance = 0f;
        public float stunAvoidance = 0f;
        public int stunDuration = 1;
        public float silenceChance = 0f;
        public float silenceAvoidance = 0f;
        public int silenceDuration = 1;
        public float flankingBonus = 0f;
        public float flankedModifier = 0f;
        public float hpPerTurn = 0f;
        public float apPerTurn = 0f;

        public static bool battleStarted;
        public static int heroHP1;
        public static int heroHP2;
        public static int heroHP3;

        public static event Action<Unit> onUnitDestroyed;
        public static event Action<Unit> onUnitSelected;
        public static event Action onUnitMoved;

        // Moving is free: any number of tiles can be paid for.
        public const int unlimitedMoveTiles = 999999;

        // --- Life cycle ----------------------------------------------------------------------

        protected void Awake()
        {
            thisTransform = transform;
            thisObject = gameObject;
            shootPoints.RemoveAll(p => p == null);
            if (shootPoints.Count == 0)
                shootPoints.Add(thisTransform);
            if (turret == null)
                turret = thisTransform;
        }

        void OnEnable()
        {
            UnitAbilityManager.onTurnEnded += TickAbilityCooldowns;
            GameControl.onGameStarted += OnGameStarted;
            GameControl.onLevelCleared += OnLevelCleared;
            GameControl.onGameRestarted += OnGameRestarted;
        }

        void OnDisable()
        {
            UnitAbilityManager.onTurnEnded -= TickAbilityCooldowns;
            GameControl.onGameStarted -= OnGameStarted;
            GameControl.onLevelCleared -= OnLevelCleared;
            GameControl.onGameRestarted -= OnGameRestarted;
        }

        void TickAbilityCooldowns()
        {
            foreach (UnitAbility ability in abilities)
                ability.TickCooldown();
        }

        // --- Modifier sums -------------------------------------------------------------------

        float Own(Func<StatModifier, float> field) { return Effect.SumStats(effects, field); }
        int Own(Func<StatModifier, int> field) { return Effect.SumStats(effects, field); }

        float OnTile(Func<Tile, float> sum) { return tile == null ? 0f : sum(tile); }
        int OnTile(Func<Tile, int> sum) { return tile == null ? 0 : sum(tile); }

        // --- Stat getters --------------------------------------------------------------------

        public float GetFullHP() { return fullHP * (1f + Own(s => s.fullHP) + PerkManager.GetUnitFullHPModifier(prefabID)); }
        public float GetFullAP() { return fullAP * (1f + Own(s => s.fullAP) + PerkManager.GetUnitFullAPModifier(prefabID)); }

        public float GetMoveAPCost()
        {
            if (!GameControl.UseAPForMove())
                return 0f;
            return Mathf.Max(0f, moveAPCost + Own(s => s.moveAPCost) + PerkManager.GetUnitMoveAPCostModifier(prefabID));
        }

        public float GetAttackAPCost()
        {
            if (!GameControl.UseAPForAttack())
                return 0f;
            return Mathf.Max(0f, attackAPCost + Own(s => s.attackAPCost) + PerkManager.GetUnitAttackAPCostModifier(prefabID));
        }

        public float GetCounterAPCost() { return GetAttackAPCost() * GameControl.GetCounterAPMultiplier(); }
        public float GetTurnPriority() { return turnPriority + Own(s => s.turnPriority) + PerkManager.GetUnitTurnPriorityModifier(prefabID); }
        public int GetMoveRange() { return moveRange + Own(s => s.moveRange) + PerkManager.GetUnitMoveRangeModifier(prefabID); }
        public int GetAttackRange() { return attackRange + Own(s => s.attackRange) + OnTile(t => t.GetEffectAttackRange()) + PerkManager.GetUnitAttackRangeModifier(prefabID); }
        public int GetSight() { return sight + Own(s => s.sight) + OnTile(t => t.GetEffectSight()) + PerkManager.GetUnitSightModifier(prefabID); }
        public int GetMovesPerTurn() { return movesPerTurn + Own(s => s.movesPerTurn) + PerkManager.GetUnitMovesPerTurnModifier(prefabID); }
        public int GetAttacksPerTurn() { return attacksPerTurn + Own(s => s.attacksPerTurn) + PerkManager.GetUnitAttacksPerTurnModifier(prefabID); }
        public int GetCounterAttacksPerTurn() { return counterAttacksPerTurn + Own(s => s.counterAttacksPerTurn) + PerkManager.GetUnitCounterAttacksPerTurnModifier(prefabID); }

        float DamageFactor() { return 1f + Own(s => s.damage) + OnTile(t => t.GetEffectDamage()) + PerkManager.GetUnitDamageModifier(prefabID); }
        public float GetDamageMin() { return damageMin * DamageFactor(); }
        public float GetDamageMax() { return damageMax * DamageFactor(); }

        public float GetHitChance() { return hitChance + Own(s => s.hitChance) + OnTile(t => t.GetEffectHitChance()) + PerkManager.GetUnitHitChanceModifier(prefabID); }
        public float GetDodgeChance() { return dodgeChance + Own(s => s.dodgeChance) + OnTile(t => t.GetEffectDodgeChance()) + PerkManager.GetUnitDodgeChanceModifier(prefabID); }
        public float GetCritChance() { return critChance + Own(s => s.critChance) + OnTile(t => t.GetEffectCritChance()) + PerkManager.GetUnitCritChanceModifier(prefabID); }
        public float GetCritAvoidance() { return critAvoidance + Own(s => s.critAvoidance) + OnTile(t => t.GetEffectCritAvoidance()) + PerkManager.GetUnitCritAvoidanceModifier(prefabID); }
        public float GetCritMultiplier() { return critMultiplier + Own(s => s.critMultiplier) + OnTile(t => t.GetEffectCritMultiplier()) + PerkManager.GetUnitCritMultiplierModifier(prefabID); }
        public float GetStunChance() { return stunChance + Own(s => s.stunChance) + OnTile(t => t.GetEffectStunChance()) + PerkManager.GetUnitStunChanceModifier(prefabID); }
        public float GetStunAvoidance() { return stunAvoidance + Own(s => s.stunAvoidance) + OnTile(t => t.GetEffectStunAvoidance()) + PerkManager.GetUnitStunAvoidanceModifier(prefabID); }
        public int GetStunDuration() { return stunDuration + Own(s => s.stunDuration) + OnTile(t => t.GetEffectStunDuration()) + PerkManager.GetUnitStunDurationModifier(prefabID); }
        public float GetSilenceChance() { return silenceChance + Own(s => s.silenceChance) + OnTile(t => t.GetEffectSilenceChance()) + PerkManager.GetUnitSilenceChanceModifier(prefabID); }
        public float GetSilenceAvoidance() { return silenceAvoidance + Own(s => s.silenceAvoidance) + OnTile(t => t.GetEffectSilenceAvoidance()) + PerkManager.GetUnitSilenceAvoidanceModifier(prefabID); }
        public int GetSilenceDuration() { return silenceDuration + Own(s => s.silenceDuration) + OnTile(t => t.GetEffectSilenceDuration()) + PerkManager.GetUnitSilenceDurationModifier(prefabID); }
        public float GetFlankingBonus() { return flankingBonus + Own(s => s.flankingBonus) + PerkManager.GetUnitFlankingBonusModifier(prefabID); }
        public float GetFlankedModifier() { return flankedModifier + Own(s => s.flankedModifier) + PerkManager.GetUnitFlankedModifierModifier(prefabID); }
        public float GetHPPerTurn() { return hpPerTurn * (1f + Own(s => s.hpPerTurn) + OnTile(t => t.GetEffectHpPerTurn()) + PerkManager.GetUnitHPPerTurnModifier(prefabID)); }
        public float GetAPPerTurn() { return apPerTurn * (1f + Own(s => s.apPerTurn) + OnTile(t => t.GetEffectApPerTurn()) + PerkManager.GetUnitAPPerTurnModifier(prefabID)); }

        public float GetShield()
        {
            CardHolder holder = GetCardHolder();
            return shield + (holder != null ? holder.QueryShieldBonus() : 0);
        }

        public float GetDamageMinWithCards()
        {
            CardHolder holder = GetCardHolder();
            return GetDamageMin() + (holder != null ? holder.QueryDamageBonus() : 0);
        }

        // --- Other queries -------------------------------------------------------------------

        public Transform GetTargetPoint() { return targetPoint != null ? targetPoint : transform; }
        public CardHolder GetCardHolder() { return transform.GetComponent<CardHolder>(); }
        public bool IsStunned() { return stunCounter > 0; }
        public bool IsSilenced() { return silenceCounter > 0; }
        public bool IsAbilityLocked() { return abilityLock > 0; }

        public int GetMoveTilesByAP()
        {
            if (movesPerTurn == 0)
                return 0;
            float c = GetMoveAPCost();
            if (c == 0f)
                return unlimitedMoveTiles;
            return (int)Mathf.Abs(ap / c);
        }

        public bool CanMove()
        {
            return movesLeft > 0 && GetMoveTilesByAP() > 0 && !IsStunned();
        }

        public bool CanAttack()
        {
            if (attacksLeft <= 0 || GetAttackRange() <= 0 || IsStunned())
                return false;
            return !GameControl.UseAPForAttack() || GetAttackAPCost() < ap;
        }

        public bool IsOutOfActions()
        {
            if (IsStunned())
                return true;
            if (attacksLeft > 0 && ap >= GetAttackAPCost())
                return false;
            if (movesLeft > 0 && ap >= GetMoveAPCost())
                return false;
            return true;
        }

        public bool CanCounter(Unit attacker)
        {
            if (!GameControl.IsCounterAttackEnabled() || IsStunned() || counterAttacksLeft <= 0)
                return false;
            if (ap < GetCounterAPCost())
                return false;
            if (GridManager.GetDistance(attacker.tile, tile, false) > GetAttackRange())
                return false;
            if (!GameControl.IsFogOfWarEnabled())
                return true;
            if (requireLineOfSight && !FogOfWar.InLineOfSight(attacker.tile, tile, false))
                return false;
            return FogOfWar.IsVisibleToFaction(attacker.tile, factionID);
        }

        public List<Effect> GetEffects() { return effects; }
        public List<UnitAbility> GetAbilities() { return abilities; }
        public UnitAbility GetAbility(int index) { return abilities[index]; }
        public int GetSelectedAbilityIndex() { return selectedAbility; }
        public int GetDataIndex() { return dataIndex; }
        public int GetLevel() { return level; }
        public void SetLevel(int value) { level = value; }

        public void SetMarkerComponent(UnitMarker component) { markerComponent = component; }
        public void SetSoundComponent(UnitSound component) { soundComponent = component; }
        public void SetAnimationComponent(UnitAnimation component) { animationComponent = component; }
        public void ClearAnimationComponent() { animationComponent = null; }

        // --- Carried-over data ---------------------------------------------------------------

        public static UnitData CreateUnitData(Unit unit)
        {
            var data = new UnitData();
            data.FromUnit(unit);
            return data;
        }

        public UnitData CreateUnitData() { return CreateUnitData(this); }

        // A record value of 0 or below is not set: the unit keeps its own.
        public void ApplyUnitData(UnitData data, int index)
        {
            dataIndex = index;
            level = data.level;
            if (data.fullHP > 0f)
            {
                fullHP = data.fullHP;
                hp = data.fullHP;
            }
            if (data.fullAP > 0f)
            {
                fullAP = data.fullAP;
                ap = data.fullAP;
            }
            TakeIfSet(ref turnPriority, data.turnPriority);
            TakeIfSet(ref moveRange, data.moveRange);
            TakeIfSet(ref attackRange, data.attackRange);
            TakeIfSet(ref hitChance, data.hitChance);
            TakeIfSet(ref dodgeChance, data.dodgeChance);
            TakeIfSet(ref damageMin, data.damageMin);
            TakeIfSet(ref damageMax, data.damageMax);
            TakeIfSet(ref critChance, data.critChance);
            TakeIfSet(ref critAvoidance, data.critAvoidance);
            TakeIfSet(ref critMultiplier, data.critMultiplier);
            TakeIfSet(ref stunChance, data.stunChance);
            TakeIfSet(ref stunAvoidance, data.stunAvoidance);
            TakeIfSet(ref stunDuration, data.stunDuration);
            TakeIfSet(ref silenceChance, data.silenceChance);
            TakeIfSet(ref silenceAvoidance, data.silenceAvoidance);
            TakeIfSet(ref silenceDuration, data.silenceDuration);
            TakeIfSet(ref hpPerTurn, data.hpPerTurn);
            TakeIfSet(ref apPerTurn, data.apPerTurn);
        }

        static void TakeIfSet(ref float stat, float value)
        {
            if (value > 0f)
                stat = value;
        }

        static void TakeIfSet(ref int stat, int value)
        {
            if (value > 0)
                stat = value;
        }

        // --- Abilities -----------------------------------------------------------------------

        // Perk grants come after the prefab's own abilities.
        public void InitAbilities()
        {
            abilityIDs.AddRange(PerkManager.GetUnitAbilityIDs(prefabID));
            abilities = UnitAbilityManager.GetAbilitiesByID(abilityIDs);
            foreach (UnitAbility ability in abilities)
                ability.SetOwner(this);
        }

        // --- Events --------------------------------------------------------------------------

        public static void RaiseUnitDestroyed(Unit unit)
        {
            Action<Unit> handlers = onUnitDestroyed;
            if (handlers != null)
                handlers(unit);
        }

        public static void RaiseSelectionCleared()
        {
            RaiseSelected(null);
        }

        // Refreshes the panels and the ability bar for unit; no sound (an
        // ability selection changes, the unit itself is not selected again).
        public static void RaiseSelected(Unit unit)
        {
            Action<Unit> handlers = onUnitSelected;
            if (handlers != null)
                handlers(unit);
        }

        public void NotifySelected()
        {
            if (soundComponent != null)
                soundComponent.PlaySelect();
            RaiseSelected(this);
        }
    }
}
