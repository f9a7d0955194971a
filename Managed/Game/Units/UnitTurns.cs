using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;

namespace Qorm
{
    // The unit's state changes between and after actions: its turn start,
    // status effects, stun and silence, hits, damage and healing, the
    // destroyed sequence, its sight under fog of war, and the hit points that
    // three named heroes carry from one level to the next.
    public partial class Unit
    {
        public const string heroName1 = "Captain";
        public const string heroName2 = "Medic";
        public const string heroName3 = "Sniper";
        public const string specialEnemyName = "Warlord";
        public const int heroRestartHP = 30;
        public const string missText = "Miss";
        public const string criticalSuffix = " Critical!";
        public const string numberFormat = "0.#";

        static readonly Color damageTextColour = new Color(0.713f, 0.188f, 0.188f, 1f);
        static readonly Color criticalTextColour = new Color(1f, 0.6f, 0f, 1f);

        // Set once the destroyed sequence has started: a unit is destroyed once,
        // whatever still hits it while the sequence runs.
        [System.NonSerialized] bool destroyed;

        public bool IsDestroyed() { return destroyed; }

        // Spawned copies carry the prefab's name with "(Clone)" appended.
        public static string BaseName(string name)
        {
            const string cloneSuffix = "(Clone)";
            string result = name ?? "";
            while (result.EndsWith(cloneSuffix))
                result = result.Substring(0, result.Length - cloneSuffix.Length).TrimEnd();
            return result;
        }

        // 1 to 3 for the three heroes, 0 for every other unit.
        static int HeroSlot(string objectName)
        {
            string baseName = BaseName(objectName);
            if (baseName == heroName1)
                return 1;
            if (baseName == heroName2)
                return 2;
            return baseName == heroName3 ? 3 : 0;
        }

        static int GetHeroHP(int slot)
        {
            return slot == 1 ? heroHP1 : slot == 2 ? heroHP2 : heroHP3;
        }

        static void SetHeroHP(int slot, int value)
        {
            if (slot == 1)
                heroHP1 = value;
            else if (slot == 2)
                heroHP2 = value;
            else
                heroHP3 = value;
        }

        static string FormatNumber(float value)
        {
            return value.ToString(numberFormat, CultureInfo.InvariantCulture);
        }

        // --- Turn start ----------------------------------------------------------------------

        // The start of the unit's own turn. It also clears turnDone: left set
        // from the unit's last turn, the flag kept a unit that had acted once
        // from ever acting again when its faction's turn (mode 0) or its own
        // place in the queue (mode 2) came round.
        public void NewTurn()
        {
            turnDone = false;
            movesLeft = GetMovesPerTurn();
            attacksLeft = GetAttacksPerTurn();
            counterAttacksLeft = GetCounterAttacksPerTurn();
            abilityLock = 0;
            if (GameControl.IsFullAPOnNewTurn())
                ap = GetFullAP();
            else
                ap = Mathf.Min(ap + GetAPPerTurn(), GetFullAP());
            hp = Mathf.Min(hp + GetHPPerTurn(), GetFullHP());
        }

        // --- Status effects ------------------------------------------------------------------

        void TrackWithEffectTracker()
        {
            if (IsStunned() && IsSilenced() && effects.Count > 0)
                return;
            EffectTracker.TrackUnit(this);
        }

        // Only an effect with a duration of 0 or more is kept and counts for
        // the stats; the hit and action point changes and the stun apply either way.
        public void ApplyEffect(Effect effect)
        {
            if (effect.stunTurns > 0 || effect.duration >= 0)
                TrackWithEffectTracker();
            if (effect.duration >= 0)
            {
                effects.Add(effect);
                effect.StartTimer();
            }

            float v = Random.Range(effect.hpChangeMin, effect.hpChangeMax);
            if (v > 0f)
                Heal(v);
            else if (v < 0f)
                ApplyDamage(-v, false, false, null);

            ap = Mathf.Clamp(ap + Mathf.Min(effect.apChangeMin, effect.apChangeMax), 0f, GetFullAP());
            if (effect.clearFlag)
                shield = 0f;

            if (effect.stunTurns > 0 && stunCounter < effect.stunTurns)
            {
                stunCounter = effect.stunTurns;
                stunTimer.Set(effect.stunTurns);
                StatusIndicator.Show(this, stunCounter);
            }

            StatModifier s = effect.stats;
            if (s.sight != 0 && !isAIControlled)
                UpdateSight(false);
            if (s.movesPerTurn != 0 || s.attacksPerTurn != 0 || s.moveRange != 0 || s.attackRange != 0 || s.sight != 0)
            {
                movesLeft += s.movesPerTurn;
                attacksLeft += s.attacksPerTurn;
                if (GameControl.selectedUnit == this && tile != null)
                    GameControl.SelectUnitOnTile(tile);
            }
        }

        // Returns whether an expired effect had changed the turn priority.
        public bool ProcessEffects()
        {
            if (stunCounter > 0)
            {
                stunTimer.Iterate();
                stunCounter = (int)stunTimer.duration;
            }
            if (silenceCounter > 0)
            {
                silenceTimer.Iterate();
                silenceCounter = (int)silenceTimer.duration;
            }

            bool priorityChanged = false;
            for (int i = 0; i < effects.Count; )
            {
                Effect e = effects[i];
                e.Tick();
                if (e.duration <= 0)
                {
                    if (e.stats.turnPriority != 0f)
                        priorityChanged = true;
                    effects.RemoveAt(i);
                }
                else
                {
                    i++;
                }
            }

            if (stunCounter == 0 && silenceCounter == 0 && effects.Count == 0)
                EffectTracker.UntrackUnitLater(this);
            return priorityChanged;
        }

        // --- Hits, damage and healing --------------------------------------------------------

        public void ApplyHit(AttackInstance attack)
        {
            Unit attacker = attack.attacker;
            if (attacker != null)
                attacker.lastTarget = this;
            lastAttacker = attacker;
            if (isAIControlled && !alerted)
                alerted = true;

            if (attack.missed)
            {
                new TextOverlay(GetTargetPoint().position, missText, Color.white);
                return;
            }

            if (soundComponent != null)
                soundComponent.PlayHit();
            if (animationComponent != null)
                animationComponent.PlayHit();

            ApplyDamage(attack.damage, attack.critical, false, attacker);

            if (attack.stunned && stunCounter < attack.stunDuration)
            {
                TrackWithEffectTracker();
                stunCounter = attack.stunDuration;
                stunTimer.Set(attack.stunDuration);
                StatusIndicator.Show(this, stunCounter);
            }
            if (attack.silenced && silenceCounter < attack.silenceDuration)
            {
                TrackWithEffectTracker();
                silenceCounter = attack.silenceDuration;
                silenceTimer.Set(attack.silenceDuration);
            }
        }

        static bool IsFirstPlayerFaction(int id)
        {
            FactionManager manager = FactionManager.instance;
            return manager != null && manager.playerFactionIDs.Count > 0 && manager.playerFactionIDs[0] == id;
        }

        public virtual void ApplyDamage(float damage, bool critical, bool showOverlay, Unit attacker)
        {
            if (destroyed)
                return;

            if (showOverlay)
            {
                Vector3 at = GetTargetPoint().position;
                if (critical)
                    new TextOverlay(at, FormatNumber(damage) + criticalSuffix, criticalTextColour);
                else
                    new TextOverlay(at + new Vector3(0f, 2f, 0f), FormatNumber(damage), damageTextColour);
            }

            bool firstPlayer = IsFirstPlayerFaction(factionID);
            float lost = damage - GetShield();
            if (lost <= 0f)
                lost = 0f;
            hp -= lost;
            float remaining = hp + (tile != null ? tile.terrainBonusA : 0f);

            Unit selected = GameControl.selectedUnit;
            if (firstPlayer)
            {
                CardHolder holder = GetCardHolder();
                if (holder != null)
                    holder.ConsumeShieldBonus((int)damage);
                if (selected != null)
                    BattleHUD.ShowUnitInfo(selected);
            }
            else
            {
                if (selected != null)
                    BattleHUD.ShowUnitInfo(selected);
                if (GameControl.hoveredTile != null)
                    BattleHUD.ShowHoverInfo(GameControl.hoveredTile.unit);
            }

            if (remaining <= 0f)
            {
                hp = 0f;
                StartDestroyedSequence();
                HideUnseenTiles();
                if (tile != null && tile.unit == this)
                    tile.unit = null;
            }
        }

        public void Heal(float amount)
        {
            hp = Mathf.Min(hp + amount, GetFullHP());
            new TextOverlay(GetTargetPoint().position, FormatNumber(amount), Color.green);
        }

        // --- Destruction ---------------------------------------------------------------------

        void StartDestroyedSequence()
        {
            if (destroyed)
                return;
            destroyed = true;
            StartCoroutine(CreateDestroyedSequence());
        }

        public virtual IEnumerator CreateDestroyedSequence()
        {
            return DestroyedSequence();
        }

        IEnumerator DestroyedSequence()
        {
            bool counted = battleStarted && !isAIControlled && GameControl.instance != null;
            if (counted)
                GameControl.BeginAction();
            if (destroyedEffect != null)
                Instantiate(destroyedEffect, GetTargetPoint().position, Quaternion.identity);

            string objectName = transform.name;
            if (BaseName(objectName) == specialEnemyName)
            {
                if (ChunkMapGenerator.instance != null)
                    ChunkMapGenerator.instance.specialEnemySpawned = false;
            }
            else if (objectName.Contains(heroName3))
                heroHP3 = 0;
            else if (objectName.Contains(heroName1))
                heroHP1 = 0;
            else if (objectName.Contains(heroName2))
                heroHP2 = 0;

            float delay = 0.5f;
            if (soundComponent != null)
                delay = Mathf.Max(delay, soundComponent.PlayDestroy());
            if (animationComponent != null)
                delay = Mathf.Max(delay, animationComponent.PlayDestroy());

            RaiseUnitDestroyed(this);
            yield return new WaitForSeconds(delay + 0.7f);

            if (counted)
                GameControl.EndAction();
            Destroy(gameObject);
        }

        // --- Sight ---------------------------------------------------------------------------

        static bool FogEnabled()
        {
            return GameControl.instance != null && GameControl.IsFogOfWarEnabled();
        }

        public void UpdateSight(bool force)
        {
            if (!FogEnabled() || (!force && isAIControlled) || tile == null)
                return;
            StartCoroutine(SightSequence());
        }

        // The base sight: effects and perks do not widen what the player sees.
        IEnumerator SightSequence()
        {
            List<Tile> tiles = GridManager.GetTilesWithinRange(tile, sight, false, false);
            tiles.Add(tile);
            foreach (Tile t in tiles)
            {
                if (FogOfWar.IsVisibleToPlayer(t))
                    t.SetVisible(true);
            }
            yield return new WaitForSeconds(0.1f);
            HideUnseenTiles();
            visibleTiles = tiles;
        }

        public void HideUnseenTiles()
        {
            foreach (Tile t in visibleTiles)
            {
                if (t != null && !FogOfWar.IsVisibleToPlayer(t))
                    t.SetVisible(false);
            }
        }

        public void UpdateLayerForTile(Tile on)
        {
            if (!FogEnabled() || !isAIControlled)
                return;
            if (on == null)
                on = tile;
            if (on == null)
                return;
            int layer = on.visible ? LayerRegistry.GetUnitLayer() : LayerRegistry.GetHiddenUnitLayer();
            gameObject.layer = layer;
            Utility.SetLayerRecursively(transform, layer);
        }

        // --- Battle start, level end and restart ---------------------------------------------

        void OnGameStarted()
        {
            bool counted = GameControl.instance != null;
            if (counted)
                GameControl.BeginAction();
            if (!battleStarted)
            {
                hp = GetFullHP();
            }
            else
            {
                int slot = HeroSlot(transform.name);
                if (slot != 0)
                {
                    hp = GetHeroHP(slot);
                    turnDone = false;
                }
                if (hp <= 0f)
                {
                    StartDestroyedSequence();
                    Debug.Log("Unit " + transform.name + " starts the battle without hit points and is destroyed");
                }
            }
            if (GameControl.IsFullAPOnNewTurn())
                ap = GetFullAP();
            if (counted)
                GameControl.EndAction();
        }

        static void OnLevelCleared()
        {
            bool counted = GameControl.instance != null;
            if (counted)
                GameControl.BeginTask();
            foreach (Unit unit in FactionManager.GetPlayerUnits())
            {
                int slot = HeroSlot(unit.transform.name);
                if (slot != 0)
                    SetHeroHP(slot, (int)unit.hp);
            }
            if (counted)
                GameControl.EndTask();
        }

        static void OnGameRestarted()
        {
            heroHP1 = heroRestartHP;
            heroHP2 = heroRestartHP;
            heroHP3 = heroRestartHP;
        }
    }
}
