using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

namespace Qorm
{
    // The unit's actions on the board that play out over several frames:
    // placing, moving along a path, turning, attacking with a volley of shots,
    // striking back, and the check after each action. Moves and attacks count
    // in the turn control's actions while they run, so that shots, counter-
    // attacks and card effects finish before the next order.
    public partial class Unit
    {
        // The move sequence's remaining route, first waypoint first.
        [System.NonSerialized] public List<Tile> path = new List<Tile>();

        // Summon and teleport: straight onto the tile.
        public void SetTile(Tile newTile)
        {
            if (newTile == null)
            {
                Debug.LogWarning("Unit " + name + " placed on no tile: it stays where it is");
                return;
            }
            if (tile != null && tile.unit == this)
                tile.unit = null;
            tile = newTile;
            tile.unit = this;
            transform.position = tile.GetPos();
            FactionManager.AlertHostilesNear(this);
            UpdateSight(false);
        }

        // The sequence runs up to its first wait before the cost is taken: by
        // then the route search has written the route's cost on the target.
        public void Move(Tile target)
        {
            if (movesLeft <= 0)
                return;
            if (target == null)
            {
                Debug.LogWarning("Unit " + name + " ordered to move to no tile");
                return;
            }
            if (FactionManager.IsPlayerTurn())
            {
                GameControl.LockSelectedUnit();
                System.Action handlers = onUnitMoved;
                if (handlers != null && ChunkMapGenerator.levelNumber == 1)
                    handlers();
            }
            movesLeft -= 1;
            Debug.Log(target.AppendDescription(LogLine.Begin().Append("Unit ").Append(name).Append(" moves to ")));
            StartCoroutine(MoveSequence(target));
            ap -= (float)target.reachedCost;
        }

        public IEnumerator MoveSequence(Tile target)
        {
            return MoveSteps.Take(this, target);
        }

        // The steps of MoveSequence: the unit leaves its tile, takes the path
        // (within its reach, round other units, smoothed on a hex board) and
        // waits until the actions are clear. Unseen by the player it lands on
        // the path's end at once; otherwise it walks the path one waypoint
        // after another, one frame per step, and ends its action on the last
        // tile. Every move runs this way.
        sealed class MoveSteps : ReusableSteps<MoveSteps>
        {
            const int kStart = 0, kWaitClear = 1, kWalk = 2, kDone = 3;

            Unit m_Unit;
            Tile m_Target;
            Tile m_Start;

            public static MoveSteps Take(Unit unit, Tile target)
            {
                MoveSteps steps = TakeSpare();
                steps.m_Unit = unit;
                steps.m_Target = target;
                steps.m_Start = null;
                return steps;
            }

            public override bool MoveNext()
            {
                m_Current = null;
                switch (m_Step)
                {
                    case kStart:
                        TakePath();
                        return WaitClear();
                    case kWaitClear:
                        return WaitClear();
                    case kWalk:
                        return Walk();
                    default:
                        return false;
                }
            }

            void TakePath()
            {
                Unit unit = m_Unit;
                OverlayManager.UpdateUnitOverlays();
                GridManager.ClearAllSelection();
                Tile start = unit.tile;
                m_Start = start;
                if (start != null)
                    start.unit = null;
                int reach = unit.GetMoveTilesByAP();
                // The unit's own list is refilled: a sequence still running reads
                // this field, as it would read a new list put there.
                PathFinder.FindPath(start, m_Target, unit.path);

                // Beyond the reach or taken by a unit: the unit stops short instead.
                for (int i = unit.path.Count - 1; i >= 0; i--)
                {
                    Tile t = unit.path[i];
                    if (t.reachedCost > reach || t.unit != null)
                    {
                        Debug.Log(LogLine.Begin().Append("Unit ").Append(unit.name).Append(" drops ").Append(t.name)
                                      .Append(" from its path: cost ").AppendInt(t.reachedCost).Append(", reach ").AppendInt(reach));
                        unit.path.RemoveAt(i);
                    }
                }
                if (GridManager.GetGridType() == 1 && start != null)
                {
                    unit.path.Insert(0, start);
                    unit.path = PathFinder.SmoothPath(unit.path);
                    unit.path.RemoveAt(0);
                }
            }

            bool WaitClear()
            {
                m_Step = kWaitClear;
                if (!TurnControl.IsClear())
                    return true;
                Unit unit = m_Unit;

                // Unseen by the player: no walk to show. With nothing left of the
                // path the unit stays on its own tile, linked to it again.
                if (FogEnabled() && unit.isAIControlled && !AnyVisible(unit.path))
                {
                    Tile last = unit.path.Count > 0 ? unit.path[unit.path.Count - 1] : m_Start;
                    if (last != null)
                    {
                        unit.transform.position = last.GetPos();
                        unit.tile = last;
                        last.unit = unit;
                    }
                    return Done();
                }

                TurnControl.StartAction();
                if (unit.animationComponent != null)
                    unit.animationComponent.PlayMove();
                if (unit.soundComponent != null)
                    unit.soundComponent.PlayMove();
                return Walk();
            }

            bool Walk()
            {
                m_Step = kWalk;
                Unit unit = m_Unit;
                while (unit.path.Count > 0)
                {
                    Tile next = unit.path[0];
                    unit.UpdateLayerForTile(next);
                    Vector3 position = unit.transform.position;
                    Vector3 goal = next.GetPos();
                    float dist = Vector3.Distance(position, goal);
                    if (dist >= 0.05f)
                    {
                        Vector3 along = goal - position;
                        unit.transform.rotation = Quaternion.Slerp(unit.transform.rotation, Quaternion.LookRotation(along),
                                                                   Time.deltaTime * unit.moveSpeed * 3f);
                        unit.transform.position = position + along.normalized * Mathf.Min(unit.moveSpeed * Time.deltaTime, dist);
                        return true;
                    }
                    unit.tile = next;
                    FactionManager.AlertHostilesNear(unit);
                    unit.UpdateSight(false);
                    unit.path.RemoveAt(0);
                }

                if (unit.animationComponent != null)
                    unit.animationComponent.StopMove();
                if (unit.tile != null)
                {
                    unit.tile.unit = unit;
                    unit.transform.position = unit.tile.GetPos();
                }
                TurnControl.EndAction(GameControl.moveEndDelay);
                unit.AfterAction();
                return Done();
            }

            bool Done()
            {
                m_Step = kDone;
                m_Unit = null;
                m_Target = null;
                m_Start = null;
                GiveBack();
                return false;
            }
        }

        static bool AnyVisible(List<Tile> tiles)
        {
            foreach (Tile t in tiles)
            {
                if (t.visible)
                    return true;
            }
            return false;
        }

        // Hit, damage and the status rolls are decided here, before any shot leaves.
        public void Attack(Unit target)
        {
            attackTarget = target;
            turnDone = true;
            if (attacksLeft <= 0)
                return;
            float cost = GetAttackAPCost();
            if (ap < cost)
                return;
            if (target == null || target.tile == null || tile == null)
            {
                Debug.LogWarning("Unit " + name + " ordered to attack no unit on the board");
                return;
            }
            attacksLeft -= 1;
            ap -= cost;
            Debug.Log(LogLine.Begin().Append("Unit ").Append(name).Append(" attacks ").Append(target.name)
                          .Append(": distance ").AppendInt(GridManager.GetDistance(tile, target.tile, true))
                          .Append(", range ").AppendInt(GetAttackRange())
                          .Append(", line of sight ").Append(FogOfWar.InLineOfSight(tile, target.tile, false).ToString())
                          .Append(", attacks left ").AppendInt(attacksLeft));

            var attack = new AttackInstance(this, target, false);
            attack.Resolve();
            Debug.Log(attack.AppendResult(LogLine.Begin().Append("Attack of ").Append(name).Append(" on ")
                                              .Append(target.name).Append(": ")));
            StartCoroutine(AttackSequence(target.tile, target, GetShootObject(), attack));

            if (!GameControl.IsMoveAfterAttackAllowed())
            {
                movesLeft = 0;
                abilityLock = 1;
            }
        }

        // The name the engine gives a copy of the last shot source: its
        // log lines need it, and reading a copy's name makes a new string.
        [System.NonSerialized] GameObject shotNameSource;
        [System.NonSerialized] string shotName;

        string ShotName(GameObject source)
        {
            if (!ReferenceEquals(source, shotNameSource))
            {
                shotNameSource = source;
                shotName = source.name + "(Clone)";
            }
            return shotName;
        }

        GameObject GetShootObject()
        {
            return attackEffect != null ? attackEffect.gameObject : GameControl.GetDefaultAttackEffect();
        }

        // targetUnit is none for an ability aimed at an empty tile.
        public IEnumerator AttackSequence(Tile targetTile, Unit targetUnit, GameObject shootObject, AttackInstance attack)
        {
            return AttackSteps.Take(this, targetTile, targetUnit, shootObject, attack);
        }

        // The steps of AttackSequence: the unit aims (one frame first, then
        // every frame until aimed), plays its attack for its delay, fires
        // its volley with the shot interval between shots and ends its
        // action; once the actions are clear the target may strike back,
        // and after any counter-attack the turret turns back. Every attack
        // runs this way.
        sealed class AttackSteps : ReusableSteps<AttackSteps>
        {
            const int kStart = 0, kAim = 1, kShots = 2, kWaitClear = 3, kWaitCounter = 4, kTurret = 5, kDone = 6;

            Unit m_Unit;
            Tile m_TargetTile;
            Unit m_TargetUnit;
            GameObject m_ShootObject;
            AttackInstance m_Attack;
            int m_Shot; // the next shot point to fire from

            public static AttackSteps Take(Unit unit, Tile targetTile, Unit targetUnit, GameObject shootObject,
                                           AttackInstance attack)
            {
                AttackSteps steps = TakeSpare();
                steps.m_Unit = unit;
                steps.m_TargetTile = targetTile;
                steps.m_TargetUnit = targetUnit;
                steps.m_ShootObject = shootObject;
                steps.m_Attack = attack;
                steps.m_Shot = 0;
                return steps;
            }

            public override bool MoveNext()
            {
                Unit unit = m_Unit;
                m_Current = null;
                switch (m_Step)
                {
                    case kStart:
                        TurnControl.StartAction();
                        unit.isAiming = true;
                        m_Step = kAim;
                        return true;
                    case kAim:
                        if (!unit.AimAt(m_TargetTile, m_TargetUnit))
                            return true;
                        unit.isAiming = false;
                        m_Current = Waits.Seconds(unit.animationComponent != null ? unit.animationComponent.PlayAttack() : 0f);
                        m_Step = kShots;
                        return true;
                    case kShots:
                        while (m_Shot < unit.shootPoints.Count)
                        {
                            int i = m_Shot++;
                            unit.FireShot(m_ShootObject, m_TargetTile, unit.shootPoints[i], m_Attack,
                                          i == unit.shootPoints.Count - 1);
                            if (unit.shotInterval > 0f)
                            {
                                m_Current = Waits.Seconds(unit.shotInterval);
                                return true;
                            }
                        }
                        TurnControl.EndAction(0f);
                        return WaitClear();
                    case kWaitClear:
                        return WaitClear();
                    case kWaitCounter:
                        return WaitCounter();
                    case kTurret:
                        return TurnBack();
                    default:
                        return false;
                }
            }

            bool WaitClear()
            {
                m_Step = kWaitClear;
                if (!TurnControl.IsClear())
                    return true;
                Unit unit = m_Unit;
                Unit targetUnit = m_TargetUnit;
                AttackInstance attack = m_Attack;
                unit.AfterAction();

                // Whether the hit destroyed the target is the target's own answer
                // (its shield and its tile's defence count), not the record's
                // forecast: a dying unit never strikes back, a survivor may.
                if (!attack.isAbilityAttack && !attack.stunned && targetUnit != null && !targetUnit.IsDestroyed() &&
                    targetUnit.CanCounter(unit))
                    targetUnit.CounterAttack(unit);
                return WaitCounter();
            }

            bool WaitCounter()
            {
                m_Step = kWaitCounter;
                if (TurnControl.IsCounterAttackRunning())
                    return true;
                return Turret();
            }

            // A unit with a turret of its own turns it back first.
            bool Turret()
            {
                Unit unit = m_Unit;
                return unit.turret != null && unit.turret != unit.transform ? TurnBack() : Finish();
            }

            bool TurnBack()
            {
                m_Step = kTurret;
                Unit unit = m_Unit;
                if (!unit.ResetAim() && !unit.isAiming)
                    return true;
                return Finish();
            }

            bool Finish()
            {
                Unit unit = m_Unit;
                unit.attackTarget = null;
                if (unit.markerComponent != null)
                    unit.markerComponent.StopTargetMarker();
                m_Step = kDone;
                m_Unit = null;
                m_TargetTile = null;
                m_TargetUnit = null;
                m_ShootObject = null;
                m_Attack = null;
                GiveBack();
                return false;
            }
        }

        public void CounterAttack(Unit target)
        {
            TurnControl.StartCounterAttack();
            StartCoroutine(CounterSequence(target));
        }

        public IEnumerator CounterSequence(Unit target)
        {
            return CounterSteps.Take(this, target);
        }

        // The steps of CounterSequence: one frame, then every frame until at
        // most one action runs; the cost is paid, and while the attacker is
        // still on the board the unit aims, plays its attack and fires its
        // volley with the shot interval between shots. Its action ends after
        // the attack's delay; once at most one action runs again the
        // counter-attack ends and a turret turns back. Every counter-attack
        // runs this way.
        sealed class CounterSteps : ReusableSteps<CounterSteps>
        {
            const int kStart = 0, kWaitOne = 1, kAim = 2, kShots = 3, kWaitEnd = 4, kTurret = 5, kDone = 6;

            Unit m_Unit;
            Unit m_Target;
            AttackInstance m_Attack;
            GameObject m_ShootObject;
            float m_Delay;
            int m_Shot; // the next shot point to fire from

            public static CounterSteps Take(Unit unit, Unit target)
            {
                CounterSteps steps = TakeSpare();
                steps.m_Unit = unit;
                steps.m_Target = target;
                steps.m_Delay = 0f;
                steps.m_Shot = 0;
                return steps;
            }

            public override bool MoveNext()
            {
                m_Current = null;
                switch (m_Step)
                {
                    case kStart:
                        if (FactionManager.IsPlayerTurn())
                            Debug.Log("Unit " + m_Unit.name + " counter-attacks");
                        m_Step = kWaitOne;
                        return true;
                    case kWaitOne:
                        if (!TurnControl.IsAtMostOneAction())
                            return true;
                        Pay();
                        return Aim();
                    case kAim:
                        return Aim();
                    case kShots:
                        return Shots();
                    case kWaitEnd:
                        return WaitEnd();
                    case kTurret:
                        return TurnBack();
                    default:
                        return false;
                }
            }

            void Pay()
            {
                Unit unit = m_Unit;
                float cost = unit.GetCounterAPCost();
                unit.ap -= cost;
                Debug.Log(LogLine.Begin().Append("Counter-attack of ").Append(unit.name).Append(": ap ").AppendFloat(unit.ap)
                              .Append(" after a cost of ").AppendFloat(cost));
                unit.counterAttacksLeft -= 1;
            }

            // The attacker may be gone by now; the counter then ends unfired.
            bool Aim()
            {
                m_Step = kAim;
                Unit target = m_Target;
                if (target != null && target.tile != null && !m_Unit.AimAt(target.tile, target))
                    return true;
                if (target == null || target.tile == null)
                    return EndAction();
                Unit unit = m_Unit;
                if (unit.animationComponent != null)
                    m_Delay = unit.animationComponent.PlayAttack();
                var attack = new AttackInstance(unit, target, true);
                attack.Resolve();
                Debug.Log(attack.AppendResult(LogLine.Begin().Append("Counter-attack of ").Append(unit.name).Append(" on ")
                                                  .Append(target.name).Append(": ")));
                m_Attack = attack;
                m_ShootObject = unit.GetShootObject();
                return Shots();
            }

            bool Shots()
            {
                m_Step = kShots;
                Unit unit = m_Unit;
                while (m_Shot < unit.shootPoints.Count)
                {
                    int i = m_Shot++;
                    unit.FireShot(m_ShootObject, m_Target.tile, unit.shootPoints[i], m_Attack, i == unit.shootPoints.Count - 1);
                    if (unit.shotInterval > 0f)
                    {
                        m_Current = Waits.Seconds(unit.shotInterval);
                        return true;
                    }
                }
                return EndAction();
            }

            bool EndAction()
            {
                TurnControl.EndAction(m_Delay);
                return WaitEnd();
            }

            bool WaitEnd()
            {
                m_Step = kWaitEnd;
                if (!TurnControl.IsAtMostOneAction())
                    return true;
                TurnControl.EndCounterAttack(0f);
                Unit unit = m_Unit;
                return unit.turret != null && unit.turret != unit.transform ? TurnBack() : Finish();
            }

            bool TurnBack()
            {
                m_Step = kTurret;
                if (!m_Unit.ResetAim() && !m_Unit.isAiming)
                    return true;
                return Finish();
            }

            bool Finish()
            {
                m_Step = kDone;
                m_Unit = null;
                m_Target = null;
                m_Attack = null;
                m_ShootObject = null;
                GiveBack();
                return false;
            }
        }

        public void TurnTo(Quaternion rotation)
        {
            targetRotation = rotation;
            if (isTurning)
                return;
            StartCoroutine(TurnSequence());
        }

        // Stops at once, still marked as turning, when an action starts.
        IEnumerator TurnSequence()
        {
            isTurning = true;
            while (true)
            {
                if (!TurnControl.IsClear())
                    yield break;
                if (Quaternion.Angle(targetRotation, transform.rotation) <= 0.5f)
                {
                    isTurning = false;
                    yield break;
                }
                transform.rotation = Quaternion.Lerp(transform.rotation, targetRotation, Time.deltaTime * moveSpeed * 2f);
                yield return null;
            }
        }

        // One frame's step toward the target: body, turret and barrel. A
        // turret with a barrel must be closer (half a degree each) than a
        // turret alone without barrel aim (one degree).
        public bool AimAt(Tile target, Unit unit)
        {
            float s = Time.deltaTime * aimSpeed;
            Quaternion yaw = Quaternion.LookRotation(target.GetPos() - transform.position);
            Vector3 aimPoint = unit != null ? unit.GetTargetPoint().position : target.GetPos();
            if (!fixedBody)
                transform.rotation = Quaternion.Slerp(transform.rotation, yaw, s);
            Transform t = turret != null ? turret : transform;

            if (aimBarrel && barrel != null)
            {
                t.rotation = Quaternion.Slerp(t.rotation, yaw, s);
                float x = Quaternion.LookRotation(aimPoint - barrel.position).eulerDegrees.x;
                Quaternion pitch = Quaternion.FromEulerDegrees(x, 0f, 0f);
                barrel.localRotation = Quaternion.Slerp(barrel.localRotation, pitch, s);
                return Quaternion.Angle(t.rotation, yaw) < 0.5f && Quaternion.Angle(barrel.localRotation, pitch) < 0.5f;
            }
            if (aimBarrel)
            {
                Quaternion look = Quaternion.LookRotation(aimPoint - t.position);
                t.rotation = Quaternion.Slerp(t.rotation, look, s);
                return Quaternion.Angle(t.rotation, look) < 0.5f;
            }
            t.rotation = Quaternion.Slerp(t.rotation, yaw, s);
            return Quaternion.Angle(t.rotation, yaw) < 1f;
        }

        // One frame's step of turret and barrel back to rest.
        public bool ResetAim()
        {
            float s = Time.deltaTime * aimSpeed;
            Transform t = turret != null ? turret : transform;
            t.localRotation = Quaternion.Slerp(t.localRotation, Quaternion.identity, s);
            bool turretAtRest = Quaternion.Angle(t.localRotation, Quaternion.identity) <= 1f;
            if (barrel == null)
                return turretAtRest;
            barrel.localRotation = Quaternion.Slerp(barrel.localRotation, Quaternion.identity, s);
            return turretAtRest && Quaternion.Angle(barrel.localRotation, Quaternion.identity) <= 1f;
        }

        // Only the last shot carries the record, so the damage and the status
        // effects arrive once, with the last projectile.
        public void FireShot(GameObject shootObject, Tile targetTile, Transform shootPoint, AttackInstance attack, bool isLast)
        {
            if (shootObject == null)
            {
                Debug.LogError("Unit " + name + " has no shot to fire: neither an attack effect nor the default one");
                return;
            }
            var copy = Instantiate(shootObject, shootPoint.position, shootPoint.rotation) as GameObject;
            ShootObject shot = copy != null ? copy.GetComponent<ShootObject>() : null;
            if (shot == null)
            {
                Debug.LogError("The attack effect " + shootObject.name + " of unit " + name + " has no ShootObject");
                if (copy != null)
                    Destroy(copy);
                return;
            }
            shot.cloneName = ShotName(shootObject);
            if (attack.isAbilityAttack)
            {
                Vector3 at = targetTile.unit != null ? targetTile.unit.GetTargetPoint().position : targetTile.GetPos();
                shot.Shoot(at, isLast ? attack : null);
            }
            else if (isLast)
                shot.Shoot(attack);
            else
                shot.Shoot(attack.target.GetTargetPoint().position, null);
        }

        // A player unit with nothing left hands the turn on; otherwise it is
        // selected again to show what it can still do. AI units drive themselves.
        public void AfterAction()
        {
            if (isAIControlled)
                return;
            if (IsOutOfActions())
            {
                FactionManager.MarkUnitActed(this);
                TurnControl.OnUnitDone();
            }
            else
                GameControl.SelectUnit(this);
        }

        // --- Abilities -----------------------------------------------------------------------

        // "" when the ability is selected, or cast because it needs no target
        // and was selected a second time; otherwise why it cannot be used.
        public string SelectAbility(int index)
        {
            if (FactionAbilityManager.HasSelection())
                FactionAbilityManager.ClearSelection();
            if (selectedAbility >= 0)
            {
                if (selectedAbility == index)
                {
                    if (!abilityNeedsTarget)
                        ActivateAbility(tile);
                    ClearAbilitySelection();
                    return "";
                }
                ClearAbilitySelection();
            }
            if (index < 0 || index >= abilities.Count || abilities[index] == null)
                return Ability.invalidAbilityText;

            UnitAbility ability = abilities[index];
            string reason = ability.GetUnavailableReason();
            if (reason != "")
                return reason;
            selectedAbility = index;
            abilityNeedsTarget = ability.needsTarget;
            if (abilityNeedsTarget)
                GridManager.EnterTargetMode(tile, ability.GetRange(), ability.GetAreaRadius(), ability.targetFilter, ActivateAbility);
            RaiseSelected(this);
            return "";
        }

        public void ClearAbilitySelection()
        {
            if (selectedAbility < 0)
                return;
            selectedAbility = -1;
            GridManager.ExitTargetMode(false);
            RaiseSelected(this);
        }

        // Pays for the selected ability and casts it on the tile: through the
        // attack sequence for an attacking ability (its effect comes with the
        // last shot), at once otherwise.
        public void ActivateAbility(Tile target)
        {
            if (target == null)
                return;
            if (selectedAbility < 0 || selectedAbility >= abilities.Count || abilities[selectedAbility] == null)
            {
                Debug.LogWarning("Unit " + name + ": " + Ability.invalidAbilityText);
                GameControl.DisplayMessage(Ability.invalidAbilityText);
                return;
            }
            abilityTargetTile = target;
            UnitAbility ability = abilities[selectedAbility];
            ap -= ability.GetCost();
            ability.StartCooldown();
            UnitAbilityManager.RaiseUnitAbilityCast();

            if (ability.isAttack)
            {
                GameObject shot = UnitAbilityManager.AsGameObject(ability.shootObject);
                if (shot == null)
                    shot = GameControl.GetDefaultAttackEffect();
                var attack = new AttackInstance(this, selectedAbility, float.PositiveInfinity);
                StartCoroutine(AttackSequence(target, target.unit, shot, attack));
            }
            else
                CastAbilityOnTarget(selectedAbility);

            if (!ability.allowMoveAfter)
                movesLeft = 0;
            if (!ability.allowAttackAfter)
                attacksLeft = 0;
            if (!ability.allowActionAfter)
                abilityLock = 1;
        }

        // An ability's effect, when its cast or its last shot arrives.
        public void CastAbilityOnTarget(int index)
        {
            if (index < 0 || index >= abilities.Count)
            {
                Debug.LogWarning("Unit " + name + " has no ability " + index + " to cast");
                return;
            }
            UnitAbilityManager.StartAbilityEffect(this, abilityTargetTile, abilities[index]);
            abilityTargetTile = null;
        }
    }
}
