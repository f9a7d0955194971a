using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using Random = OrvixEngine.Random;

// Plays the turns of the factions the player does not control: for each unit
// a destination (attack position, cover, approach to a hostile or a wander),
// the move, an attack from there when a target is in reach, one unit after
// another, each waiting until every action it started has finished.
public class AIControl : MonoBehaviour
{
    public int aiMode = 0; // 2: every unit acts and chases; 1: alerted units act and chase; 0: alerted units act

    [NonSerialized] public bool unitActing;

    public static AIControl instance;
    public static int maxAttackMoveCost = 2;

    // A unit that can attack from where it stands stays when its draw is above this.
    public const float stayDrawThreshold = 0.25f;

    void Awake()
    {
        instance = this;
    }

    static bool InPlay()
    {
        if (instance != null)
            return true;
        Debug.LogError("The battle scene has no AIControl: the AI turn is not played");
        return false;
    }

    public static void StartFactionTurn(Faction faction)
    {
        if (InPlay())
            instance.StartCoroutine(instance.RunFactionTurn(faction));
    }

    public static void StartUnitTurn(Unit unit)
    {
        if (InPlay())
            instance.StartCoroutine(instance.RunUnitTurn(unit));
    }

    public static int GetAIMode() { return instance.aiMode; }

    // --- Turns ---------------------------------------------------------------------------

    // The units as the turn began: a counter-attack that destroys the acting
    // unit takes it out of the faction's list, which would make a walk by
    // index skip the unit after it.
    // The snapshot list of the faction turn that ended last, for the next
    // one: a turn takes it for itself and gives it back when it ends, so a
    // turn that is still running or was stopped keeps its own.
    [NonSerialized] List<Unit> m_SpareSnapshot;

    public IEnumerator RunFactionTurn(Faction faction)
    {
        return FactionTurnSteps.Take(this, faction);
    }

    // The steps of RunFactionTurn: an opening wait; then each unit of the
    // turn's snapshot that is still there, neither destroyed nor stunned,
    // acts in its turn, a short wait after each, until the game is over;
    // the turn then ends after its own wait. Every AI faction turn runs
    // this way.
    sealed class FactionTurnSteps : ReusableSteps<FactionTurnSteps>
    {
        const int kStart = 0, kSnapshot = 1, kWaitActing = 2, kAfterUnit = 3, kDone = 4;

        AIControl m_Owner;
        Faction m_Faction;
        List<Unit> m_Snapshot;
        int m_Next; // the snapshot's next unit

        public static FactionTurnSteps Take(AIControl owner, Faction faction)
        {
            FactionTurnSteps steps = TakeSpare();
            steps.m_Owner = owner;
            steps.m_Faction = faction;
            steps.m_Snapshot = null;
            steps.m_Next = 0;
            return steps;
        }

        public override bool MoveNext()
        {
            m_Current = null;
            switch (m_Step)
            {
                case kStart:
                    m_Current = Waits.Seconds(0.5f);
                    m_Step = kSnapshot;
                    return true;
                case kSnapshot:
                    m_Snapshot = m_Owner.m_SpareSnapshot ?? new List<Unit>();
                    m_Owner.m_SpareSnapshot = null;
                    m_Snapshot.AddRange(m_Faction.units);
                    return NextUnit();
                case kWaitActing:
                    return WaitActing();
                case kAfterUnit:
                    if (GameControl.gameState == 3)
                    {
                        m_Owner.GiveBackSnapshot(m_Snapshot);
                        return Done();
                    }
                    return NextUnit();
                default:
                    return false;
            }
        }

        bool NextUnit()
        {
            AIControl owner = m_Owner;
            while (m_Next < m_Snapshot.Count)
            {
                Unit unit = m_Snapshot[m_Next++];
                if (unit == null || unit.IsDestroyed() || unit.IsStunned())
                    continue;
                Debug.Log(LogLine.Begin().Append("AI unit acts: ").Append(unit.ToString()));
                owner.StartCoroutine(owner.RunUnitAI(unit));
                return WaitActing();
            }
            owner.GiveBackSnapshot(m_Snapshot);
            owner.StartCoroutine(owner.EndAITurn());
            return Done();
        }

        bool WaitActing()
        {
            m_Step = kWaitActing;
            if (m_Owner.unitActing)
                return true;
            m_Current = Waits.Seconds(0.25f);
            m_Step = kAfterUnit;
            return true;
        }

        bool Done()
        {
            m_Step = kDone;
            m_Owner = null;
            m_Faction = null;
            m_Snapshot = null;
            GiveBack();
            return false;
        }
    }

    void GiveBackSnapshot(List<Unit> snapshot)
    {
        snapshot.Clear();
        m_SpareSnapshot = snapshot;
    }

    public IEnumerator RunUnitTurn(Unit unit)
    {
        StartCoroutine(HideHoverInfoLater());
        yield return Waits.Seconds(0.5f);
        if (unit.IsStunned())
        {
            StartCoroutine(EndAITurn());
            yield break;
        }
        StartCoroutine(RunUnitAI(unit));
        while (unitActing)
            yield return null;
        yield return Waits.Seconds(0.25f);
        StartCoroutine(EndAITurn());
    }

    public IEnumerator RunUnitAI(Unit unit)
    {
        return UnitAISteps.Take(this, unit);
    }

    // The steps of RunUnitAI: the unit's destination, its move there and,
    // when a target is in reach from there, after the move has settled an
    // attack on a target drawn from the destination's list; then the
    // action's release. Every AI unit acts this way.
    sealed class UnitAISteps : ReusableSteps<UnitAISteps>
    {
        const int kStart = 0, kWaitClear = 1, kLastFrame = 2, kDone = 3;

        AIControl m_Owner;
        Unit m_Unit;
        Tile m_Dest;
        List<Tile> m_Targets; // held from the plan to the attack

        public static UnitAISteps Take(AIControl owner, Unit unit)
        {
            UnitAISteps steps = TakeSpare();
            steps.m_Owner = owner;
            steps.m_Unit = unit;
            return steps;
        }

        public override bool MoveNext()
        {
            switch (m_Step)
            {
                case kStart:
                    return Plan();
                case kWaitClear:
                    if (!TurnControl.IsClear())
                    {
                        m_Current = null;
                        return true;
                    }
                    Strike();
                    return Release();
                case kLastFrame:
                    return Finish();
                default:
                    return false;
            }
        }

        bool Plan()
        {
            AIControl owner = m_Owner;
            Unit unit = m_Unit;
            owner.unitActing = true;
            if (owner.aiMode != 2 && !unit.alerted)
            {
                owner.StartCoroutine(owner.ReleaseWhenIdle());
                return Finish();
            }

            // No destination: no hostile is left to chase, the unit does nothing.
            Tile dest = owner.ChooseDestination(unit);
            if (dest == null)
            {
                owner.StartCoroutine(owner.ReleaseWhenIdle());
                return Finish();
            }
            if (dest != unit.tile)
                unit.Move(dest);

            List<Tile> targets = dest.attackableTiles;
            if (targets.Count > 0)
            {
                m_Dest = dest;
                m_Targets = targets;
                // Kept across the waits: plans made meanwhile leave it as it is.
                AttackTargetList.Hold(targets);
                if (dest != unit.tile)
                {
                    m_Step = kWaitClear;
                    m_Current = Waits.Seconds(0.25f);
                    return true;
                }
                Strike();
            }
            return Release();
        }

        void Strike()
        {
            List<Tile> targets = m_Targets;
            int k = Random.Range(0, targets.Count);
            // The list was made before the move: its tile may have emptied since.
            Unit victim = targets[k] != null ? targets[k].unit : null;
            AttackTargetList.Release(targets);
            m_Targets = null;
            if (m_Unit.tile == m_Dest && IsLiveHostile(m_Unit, victim))
                m_Unit.Attack(victim);
        }

        bool Release()
        {
            m_Owner.StartCoroutine(m_Owner.ReleaseWhenIdle());
            m_Step = kLastFrame;
            m_Current = null;
            return true;
        }

        bool Finish()
        {
            m_Step = kDone;
            m_Owner = null;
            m_Unit = null;
            m_Dest = null;
            m_Targets = null;
            m_Current = null;
            GiveBack();
            return false;
        }
    }

    static bool IsLiveHostile(Unit unit, Unit other)
    {
        return other != null && !other.IsDestroyed() && other.factionID != unit.factionID;
    }

    IEnumerator ReleaseWhenIdle()
    {
        return ReleaseSteps.Take(this);
    }

    // The steps of ReleaseWhenIdle: one frame, then every frame until the
    // actions are clear, when the unit's action is released; one frame more.
    // Every unit's action ends this way.
    sealed class ReleaseSteps : ReusableSteps<ReleaseSteps>
    {
        const int kStart = 0, kWaitClear = 1, kLastFrame = 2, kDone = 3;

        AIControl m_Owner;

        public static ReleaseSteps Take(AIControl owner)
        {
            ReleaseSteps steps = TakeSpare();
            steps.m_Owner = owner;
            return steps;
        }

        public override bool MoveNext()
        {
            switch (m_Step)
            {
                case kStart:
                    m_Step = kWaitClear;
                    return true;
                case kWaitClear:
                    if (!TurnControl.IsClear())
                        return true;
                    m_Owner.unitActing = false;
                    m_Step = kLastFrame;
                    return true;
                case kLastFrame:
                    m_Step = kDone;
                    m_Owner = null;
                    GiveBack();
                    return false;
                default:
                    return false;
            }
        }
    }

    IEnumerator EndAITurn()
    {
        return TurnEndSteps.Take();
    }

    // The steps of EndAITurn: a wait, then every frame until the actions
    // are clear; then the unit turn ends. Every AI turn ends this way.
    sealed class TurnEndSteps : ReusableSteps<TurnEndSteps>
    {
        const int kStart = 0, kWaitClear = 1, kDone = 2;

        public static TurnEndSteps Take()
        {
            return TakeSpare();
        }

        public override bool MoveNext()
        {
            m_Current = null;
            switch (m_Step)
            {
                case kStart:
                    m_Current = Waits.Seconds(1f);
                    m_Step = kWaitClear;
                    return true;
                case kWaitClear:
                    if (!TurnControl.IsClear())
                        return true;
                    GameControl.EndUnitTurn();
                    m_Step = kDone;
                    GiveBack();
                    return false;
                default:
                    return false;
            }
        }
    }

    IEnumerator HideHoverInfoLater()
    {
        yield return Waits.Seconds(1f);
        BattleHUD.ShowHoverInfo(null);
        yield return null;
    }

    // --- Destination ---------------------------------------------------------------------

    // A plan's lists, kept between plans (main thread only, never re-entered).
    static readonly List<Tile> s_Reach = new List<Tile>();
    static readonly List<Unit> s_PlanHostiles = new List<Unit>();
    static readonly List<Tile> s_Attack = new List<Tile>();
    static readonly List<Unit> s_ChaseHostiles = new List<Unit>();
    static readonly List<Tile> s_Near = new List<Tile>();
    static readonly List<Tile> s_Full = new List<Tile>();
    static readonly List<Tile> s_Half = new List<Tile>();
    static readonly StepDistanceTable s_CoverDistances = new StepDistanceTable();

    public Tile ChooseDestination(Unit unit)
    {
        List<Tile> reach = s_Reach;
        PathFinder.GetTilesInRange(unit.tile, unit.GetMoveTilesByAP(), reach);
        reach.Add(unit.tile);
        List<Tile> candidates = reach;

        List<Unit> hostiles = s_PlanHostiles;
        FactionManager.CollectHostileUnits(unit.factionID, hostiles);
        if (GameControl.IsFogOfWarEnabled())
        {
            for (int i = hostiles.Count - 1; i >= 0; i--)
                if (!FogOfWar.IsVisibleToFaction(hostiles[i].tile, unit.factionID))
                    hostiles.RemoveAt(i);
        }

        if (GameControl.IsCoverEnabled() && hostiles.Count > 0)
            candidates = CoveredTiles(reach, hostiles);

        if (hostiles.Count > 0)
        {
            GridManager.ComputeAttackableTiles(unit, candidates);
            List<Tile> attack = s_Attack;
            attack.Clear();
            foreach (Tile t in candidates)
                if (t.attackableTiles.Count > 0 && t.reachedCost <= maxAttackMoveCost)
                    attack.Add(t);
            if (attack.Count > 0)
            {
                if (attack.Contains(unit.tile) && Random.value > stayDrawThreshold)
                    return unit.tile;
                return attack[Random.Range(0, attack.Count)];
            }
        }

        Unit attacker = unit.lastAttacker;
        if (attacker != null && !attacker.IsDestroyed())
            return attacker.tile;

        if ((aiMode == 1 || aiMode == 2) && !unit.isLinked)
            return ChaseTarget(unit, candidates);

        Tile wander = candidates[Random.Range(0, candidates.Count)];
        AttackTargetList.PutOnTile(wander, AttackTargetList.ForTile(wander));
        return wander;
    }

    // The tiles of reach that give full cover against the hostiles that can
    // reach them, else those that give half cover, else all of reach. A
    // hostile no route brings to a tile (step distance -1) is no threat there.
    static List<Tile> CoveredTiles(List<Tile> reach, List<Unit> hostiles)
    {
        List<Tile> full = s_Full;
        List<Tile> half = s_Half;
        full.Clear();
        half.Clear();
        StepDistanceTable distances = s_CoverDistances;
        distances.Clear();
        foreach (Tile t in reach)
        {
            t.aiThreatCount = 0;
            t.aiCoverScore = 0;
            foreach (Unit h in hostiles)
            {
                int d = distances.Get(h.tile, t);
                if (d < 0 || d > h.GetMoveRange() + h.GetAttackRange())
                    continue;
                t.aiThreatCount += 1;
                int cover = CoverSystem.GetCoverType(h.tile, t);
                if (cover == 1 || cover == 2)
                    t.aiCoverScore += cover;
            }
            float rating = t.GetAICoverRating();
            if (rating >= 2f)
                full.Add(t);
            else if (rating >= 1f)
                half.Add(t);
        }
        return full.Count > 0 ? full : half.Count > 0 ? half : reach;
    }

    // A hostile next to the candidates (never the last one found), else the
    // nearest by path cost; none when no hostile is left.
    static Tile ChaseTarget(Unit unit, List<Tile> candidates)
    {
        List<Unit> all = s_ChaseHostiles;
        FactionManager.CollectHostileUnits(unit.factionID, all);
        float best = float.PositiveInfinity;
        int bestIndex = 0;
        List<Tile> near = s_Near;
        near.Clear();
        for (int i = 0; i < all.Count; i++)
        {
            Tile ht = all[i].tile;
            float c = PathFinder.GetPathCost(ht, unit.tile);
            // GetNeighbourList(true) without the list: the free open neighbours.
            if (ht.neighbours != null)
                foreach (Tile n in ht.neighbours.openNeighbours)
                    if (n.walkable && n.unit == null && candidates.Contains(n))
                        near.Add(ht);
            if (c < best)
            {
                best = c;
                bestIndex = i;
            }
        }
        if (near.Count > 0)
            return near[Random.Range(0, near.Count - 1)];
        return all.Count == 0 ? null : all[bestIndex].tile;
    }
}
