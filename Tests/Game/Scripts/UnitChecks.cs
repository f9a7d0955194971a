using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;
using Random = OrvixEngine.Random;
using Object = OrvixEngine.Object;

namespace GameChecks
{
    public static class UnitChecks
    {
        static Effect StatEffect(Action<StatModifier> set)
        {
            var e = new Effect();
            set(e.stats);
            return e;
        }

        public static string Stats()
        {
            var expect = new Expect();
            UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("unit");
            unit.prefabID = 5;

            var bases = new KeyValuePair<string, Func<Unit, float>[]>[]
            {
                new KeyValuePair<string, Func<Unit, float>[]>("full hp", new Func<Unit, float>[] { u => u.GetFullHP(), u => u.fullHP }),
                new KeyValuePair<string, Func<Unit, float>[]>("full ap", new Func<Unit, float>[] { u => u.GetFullAP(), u => u.fullAP }),
                new KeyValuePair<string, Func<Unit, float>[]>("turn priority", new Func<Unit, float>[] { u => u.GetTurnPriority(), u => u.turnPriority }),
                new KeyValuePair<string, Func<Unit, float>[]>("damage min", new Func<Unit, float>[] { u => u.GetDamageMin(), u => u.damageMin }),
                new KeyValuePair<string, Func<Unit, float>[]>("damage max", new Func<Unit, float>[] { u => u.GetDamageMax(), u => u.damageMax }),
                new KeyValuePair<string, Func<Unit, float>[]>("hit chance", new Func<Unit, float>[] { u => u.GetHitChance(), u => u.hitChance }),
                new KeyValuePair<string, Func<Unit, float>[]>("dodge chance", new Func<Unit, float>[] { u => u.GetDodgeChance(), u => u.dodgeChance }),
                new KeyValuePair<string, Func<Unit, float>[]>("crit multiplier", new Func<Unit, float>[] { u => u.GetCritMultiplier(), u => u.critMultiplier }),
                new KeyValuePair<string, Func<Unit, float>[]>("attack range", new Func<Unit, float>[] { u => u.GetAttackRange(), u => u.attackRange }),
                new KeyValuePair<string, Func<Unit, float>[]>("sight", new Func<Unit, float>[] { u => u.GetSight(), u => u.sight }),
                new KeyValuePair<string, Func<Unit, float>[]>("stun duration", new Func<Unit, float>[] { u => u.GetStunDuration(), u => u.stunDuration }),
            };
            foreach (var b in bases)
                expect.Exact("no modifier: " + b.Key, b.Value[1](unit), b.Value[0](unit));

            unit.effects.Add(StatEffect(s => s.fullHP = 0.5f));
            unit.effects.Add(StatEffect(s => s.fullHP = -0.25f));
            var perk = new Perk();
            perk.stats.fullHP = 0.25f;
            PerkManager.ApplyToUnitModifier(PerkManager.GetOrAddUnitModifier(5), perk);
            expect.Exact("effects and perk: base x 1.5", 15f, unit.GetFullHP());

            unit.effects.Add(StatEffect(s => s.damage = -1f));
            expect.Exact("damage -1: min 0", 0f, unit.GetDamageMin());
            expect.Exact("damage -1: max 0", 0f, unit.GetDamageMax());
            unit.effects.Clear();

            // The tile adds to the stats with a tile term only.
            Tile tile = UnitRig.MakeTile("tile");
            unit.tile = tile;
            tile.effects.Add(StatEffect(s => { s.attackRange = 2; s.moveRange = 2; s.flankingBonus = 0.5f; s.counterAttacksPerTurn = 1; s.hpPerTurn = 1f; }));
            expect.Equal("tile adds to the attack range", 5, unit.GetAttackRange());
            expect.Equal("tile ignored: move range", 3, unit.GetMoveRange());
            expect.Exact("tile ignored: flanking", 0f, unit.GetFlankingBonus());
            expect.Equal("tile ignored: counters", 1, unit.GetCounterAttacksPerTurn());
            unit.hpPerTurn = 2f;
            expect.Exact("hp per turn scales by its fractions", 4f, unit.GetHPPerTurn());
            return expect.Report();
        }

        public static string MovesAndAttacks()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("unit");

            control.useAPForMove = false;
            unit.moveAPCost = 4f;
            expect.Exact("no AP for moving: free", 0f, unit.GetMoveAPCost());
            expect.Equal("any number of tiles", 999999, unit.GetMoveTilesByAP());
            unit.movesPerTurn = 0;
            expect.Equal("no moves per turn: none", 0, unit.GetMoveTilesByAP());
            expect.False("cannot move", unit.CanMove());
            unit.movesPerTurn = 1;

            control.useAPForMove = true;
            unit.ap = 10f;
            expect.Equal("tiles paid for", 2, unit.GetMoveTilesByAP());
            unit.moveAPCost = -2f;
            expect.Exact("a cost is never below 0", 0f, unit.GetMoveAPCost());
            expect.Equal("free again", 999999, unit.GetMoveTilesByAP());

            control.useAPForAttack = true;
            unit.attackAPCost = 4f;
            unit.ap = 4f;
            unit.movesLeft = 0;
            expect.False("ap equal to the attack cost: no attack", unit.CanAttack());
            expect.False("yet not out of actions", unit.IsOutOfActions());
            unit.ap = 4.5f;
            expect.True("ap above the cost: attack", unit.CanAttack());
            unit.stunCounter = 1;
            expect.False("stunned: no attack", unit.CanAttack());
            expect.True("stunned: out of actions", unit.IsOutOfActions());
            unit.stunCounter = 0;
            unit.ap = 3f;
            expect.True("nothing affordable: out of actions", unit.IsOutOfActions());
            control.useAPForAttack = false;
            expect.True("attacks cost nothing", unit.CanAttack());
            return expect.Report();
        }

        public static string UnitData()
        {
            var expect = new Expect();
            Unit unit = UnitRig.MakeUnit("unit");
            unit.hp = 7f;
            var data = new global::UnitData();
            data.level = 3;
            data.fullHP = 0f;
            data.fullAP = 12f;
            data.moveRange = 0;
            data.attackRange = 5;
            data.hitChance = 0.5f;
            unit.ApplyUnitData(data, 2);
            expect.Exact("full hp 0 keeps full hp", 10f, unit.fullHP);
            expect.Exact("and hp", 7f, unit.hp);
            expect.Exact("full ap taken", 12f, unit.fullAP);
            expect.Exact("with ap", 12f, unit.ap);
            expect.Equal("int 0 kept", 3, unit.moveRange);
            expect.Equal("int above 0 taken", 5, unit.attackRange);
            expect.Exact("float taken", 0.5f, unit.hitChance);
            expect.Exact("-1 kept", 3f, unit.damageMin);
            expect.Equal("level", 3, unit.level);
            expect.Equal("data index", 2, unit.GetDataIndex());
            data.fullHP = 20f;
            unit.ApplyUnitData(data, 2);
            expect.Exact("full hp taken with hp", 20f, unit.hp);
            global::UnitData back = Unit.CreateUnitData(unit);
            expect.Exact("the record holds the base values", 20f, back.fullHP);
            return expect.Report();
        }

        public static string NewTurn()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("unit");
            unit.movesPerTurn = 2;
            unit.effects.Add(StatEffect(s => s.attacksPerTurn = 1));
            unit.movesLeft = 0;
            unit.attacksLeft = 0;
            unit.counterAttacksLeft = 0;
            unit.abilityLock = 1;
            unit.apPerTurn = 2f;
            unit.hpPerTurn = 4f;
            unit.hp = 8f;

            control.fullAPOnNewTurn = false;
            float[,] cases = { { 3f, 5f }, { 9f, 10f }, { 10f, 10f } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                unit.ap = cases[i, 0];
                unit.NewTurn();
                expect.Exact("ap " + cases[i, 0] + " regains up to full", cases[i, 1], unit.ap);
            }
            expect.Exact("hp regained up to full", 10f, unit.hp);
            expect.Equal("moves", 2, unit.movesLeft);
            expect.Equal("attacks with the effect's", 2, unit.attacksLeft);
            expect.Equal("counters", 1, unit.counterAttacksLeft);
            expect.Equal("ability lock lifted", 0, unit.abilityLock);
            control.fullAPOnNewTurn = true;
            unit.ap = 1f;
            unit.NewTurn();
            expect.Exact("full ap on a new turn", 10f, unit.ap);
            return expect.Report();
        }

        // hp lost, texts raised and the generator's state after each effect,
        // against a reference run that draws once in the same range.
        public static string EffectHitPoints()
        {
            var expect = new Expect();
            UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("unit");
            float[,] ranges = { { -5f, -5f }, { -3f, -1f }, { 0f, 0f }, { -2f, 0f } };
            for (int i = 0; i < ranges.GetLength(0); i++)
            {
                string what = "hp change " + ranges[i, 0] + ".." + ranges[i, 1];
                Random.seed = 1234 + i;
                float v = Random.Range(ranges[i, 0], ranges[i, 1]);
                int referenceState = Random.seed;
                float referenceNext = Random.value;

                unit.hp = 10f;
                Random.seed = 1234 + i;
                Effect e = UnitRig.MakeEffect(-1, ranges[i, 0], ranges[i, 1]);
                e.apChangeMin = 1f;
                e.apChangeMax = 3f;
                string texts = UnitRig.TextsDuring(() => unit.ApplyEffect(e));
                expect.Equal(what + ": one draw", referenceState, Random.seed);
                expect.Exact(what + ": then the same sequence", referenceNext, Random.value);
                expect.Exact(what + ": the drawn damage", 10f + Math.Min(v, 0f), unit.hp);
                expect.Equal(what + ": no text", "", texts);
            }

            unit.hp = 10f;
            unit.shield = 2f;
            unit.ApplyEffect(UnitRig.MakeEffect(-1, -5f, -5f));
            expect.Exact("5 damage, then the shield", 7f, unit.hp);

            unit.hp = 8f;
            string healed = UnitRig.TextsDuring(() => unit.ApplyEffect(UnitRig.MakeEffect(-1, 5f, 5f)));
            expect.Exact("heals up to full", 10f, unit.hp);
            expect.Equal("a green text", "5 " + Color.green, healed);
            expect.Equal("nothing stored", 0, unit.effects.Count);
            return expect.Report();
        }

        public static string EffectPointsAndStun()
        {
            var expect = new Expect();
            UnitRig.Control();
            EffectTracker tracker = UnitRig.Tracker();
            Unit unit = UnitRig.MakeUnit("unit");
            float[,] cases = { { 5f, -1f, 3f, 4f }, { 5f, 4f, 2f, 7f }, { 2f, -5f, -4f, 0f }, { 9f, 3f, 3f, 10f } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                unit.ap = cases[i, 0];
                Effect e = UnitRig.MakeEffect(-1, 0f, 0f);
                e.apChangeMin = cases[i, 1];
                e.apChangeMax = cases[i, 2];
                unit.ApplyEffect(e);
                expect.Exact("ap " + cases[i, 0] + " by " + cases[i, 1] + ".." + cases[i, 2], cases[i, 3], unit.ap);
            }
            expect.Equal("no stun, no duration: not tracked", 0, tracker.trackedUnits.Count);

            Effect stun = UnitRig.MakeEffect(-1, 0f, 0f);
            stun.stunTurns = 2;
            unit.ApplyEffect(stun);
            expect.Equal("stunned", 2, unit.stunCounter);
            expect.True("tracked", tracker.trackedUnits.Contains(unit));
            expect.Equal("not stored", 0, unit.effects.Count);

            unit.stunCounter = 3;
            unit.stunTimer.Set(3);
            stun.stunTurns = 1;
            unit.ApplyEffect(stun);
            expect.Equal("a shorter stun changes nothing", 3, unit.stunCounter);
            expect.Exact("nor its timer", 3f, unit.stunTimer.duration);
            stun.stunTurns = 4;
            unit.ApplyEffect(stun);
            expect.Equal("a longer one replaces it", 4, unit.stunCounter);
            expect.Exact("with its timer", 4f, unit.stunTimer.duration);

            unit.shield = 3f;
            Effect lasting = UnitRig.MakeEffect(2, 0f, 0f);
            lasting.clearFlag = true;
            lasting.stats.movesPerTurn = 1;
            int moves = unit.movesLeft;
            unit.ApplyEffect(lasting);
            expect.Exact("clear flag drops the shield", 0f, unit.shield);
            expect.Equal("stored", 1, unit.effects.Count);
            expect.Exact("its timer started", 2f, lasting.timer.duration);
            expect.Equal("an extra move at once", moves + 1, unit.movesLeft);
            expect.Equal("tracked once", 1, tracker.trackedUnits.Count);
            return expect.Report();
        }

        public static string ProcessEffects()
        {
            var expect = new Expect();
            Unit unit = UnitRig.MakeUnit("unit");
            Effect a = UnitRig.MakeEffect(1, 0f, 0f);
            Effect b = UnitRig.MakeEffect(1, 0f, 0f);
            Effect c = UnitRig.MakeEffect(3, 0f, 0f);
            b.stats.turnPriority = 1f;
            foreach (Effect e in new[] { a, b, c })
                unit.ApplyEffect(e);
            unit.stunCounter = 2;
            unit.stunTimer.Set(2);
            expect.True("an expired priority effect is reported", unit.ProcessEffects());
            expect.Equal("both adjacent expired effects removed", 1, unit.effects.Count);
            expect.True("the lasting one stays", unit.effects[0] == c);
            expect.Equal("its duration follows its timer", 2, c.duration);
            expect.Equal("the stun counts down", 1, unit.stunCounter);
            expect.False("no priority change this time", unit.ProcessEffects());
            expect.Equal("stun over", 0, unit.stunCounter);
            return expect.Report();
        }

        static FactionManager WithPlayers(int players)
        {
            return UnitRig.Factions(2, players, 0, 0, 2);
        }

        public static string Damage()
        {
            var expect = new Expect();
            UnitRig.Control();
            WithPlayers(0);
            Unit unit = UnitRig.MakeUnit("unit");
            Tile tile = UnitRig.MakeTile("tile");
            unit.tile = tile;
            tile.unit = unit;
            int destroyed = 0;
            Unit.onUnitDestroyed += u => destroyed++;

            unit.shield = 5f;
            string texts = UnitRig.TextsDuring(() => unit.ApplyDamage(3f, false, false, null));
            expect.Exact("damage below the shield costs nothing", 10f, unit.hp);
            expect.Equal("no text", "", texts);
            unit.shield = 0f;

            unit.hp = 2f;
            tile.terrainBonusA = 3f;
            unit.ApplyDamage(4f, false, false, null);
            expect.Exact("the terrain holds the unit", -2f, unit.hp);
            expect.False("not destroyed", unit.IsDestroyed());
            expect.True("still on its tile", tile.unit == unit);

            tile.terrainBonusA = 0f;
            unit.hp = 2f;
            unit.ApplyDamage(4f, false, false, null);
            expect.Exact("without it: hp 0", 0f, unit.hp);
            expect.True("destroyed", unit.IsDestroyed());
            expect.Equal("destroyed raised", 1, destroyed);
            expect.True("the tile lets go", tile.unit == null);
            expect.True("the unit keeps its tile", unit.tile == tile);

            unit.ApplyDamage(4f, false, false, null);
            unit.ApplyEffect(UnitRig.MakeEffect(-1, -3f, -3f));
            expect.Equal("a unit is destroyed once", 1, destroyed);
            expect.Exact("hp stays 0", 0f, unit.hp);

            Unit shown = UnitRig.MakeUnit("shown");
            string overlays = UnitRig.TextsDuring(() =>
            {
                shown.ApplyDamage(1.5f, false, true, null);
                shown.ApplyDamage(2f, true, true, null);
            });
            expect.Equal("damage texts when asked", "1.5 " + new Color(0.713f, 0.188f, 0.188f, 1f) + "; 2" + Unit.criticalSuffix + " " + new Color(1f, 0.6f, 0f, 1f), overlays);
            return expect.Report();
        }

        // The first player faction is looked up only when there is one.
        public static string DamageWithoutPlayerFactions()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager manager = WithPlayers(0);
            Unit unit = UnitRig.MakeUnit("unit");
            unit.ApplyDamage(1f, false, false, null);
            expect.Exact("damage taken", 9f, unit.hp);
            manager.playerFactionIDs.Add(0);
            unit.ApplyDamage(1f, false, false, null);
            expect.Exact("damage taken by a player unit", 8f, unit.hp);
            FactionManager.instance = null;
            unit.ApplyDamage(1f, false, false, null);
            expect.Exact("and without a faction manager", 7f, unit.hp);
            return expect.Report();
        }

        public static string DestroyedSequence()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            Unit.battleStarted = true;
            Unit unit = UnitRig.MakeUnit(Unit.heroName3 + "(Clone)");
            Unit.heroHP3 = 30;
            Unit.heroHP1 = 30;
            int destroyed = 0;
            Unit.onUnitDestroyed += u => destroyed++;

            IEnumerator steps = unit.CreateDestroyedSequence();
            expect.True("one wait", steps.MoveNext());
            expect.True("of at least 1.2 seconds", UnitRig.WaitSeconds(steps.Current) >= 1.2f);
            expect.Equal("destroyed raised before the wait", 1, destroyed);
            expect.Equal("an action while a player unit goes", 1, control.activeActionCount);
            expect.Equal("the hero's hp is gone", 0, Unit.heroHP3);
            expect.Equal("the other heroes keep theirs", 30, Unit.heroHP1);
            expect.False("then it ends", steps.MoveNext());
            expect.Equal("the action ends", 0, control.activeActionCount);

            var generator = new GameObject("map").AddComponent<ChunkMapGenerator>();
            ChunkMapGenerator.instance = generator;
            generator.specialEnemySpawned = true;
            Unit special = UnitRig.MakeUnit(Unit.specialEnemyName + "(Clone)");
            special.isAIControlled = true;
            IEnumerator specialSteps = special.CreateDestroyedSequence();
            specialSteps.MoveNext();
            expect.False("a spawned special enemy can come again", generator.specialEnemySpawned);
            expect.Equal("no action for an AI unit", 0, control.activeActionCount);
            return expect.Report();
        }

        public static string Heroes()
        {
            var expect = new Expect();
            UnitRig.Control();
            Unit captain = UnitRig.MakeUnit(Unit.heroName1 + "(Clone)");
            Unit medic = UnitRig.MakeUnit(Unit.heroName2 + "(Clone)");
            Unit other = UnitRig.MakeUnit("Trooper(Clone)");
            captain.turnDone = true;
            other.hp = 4f;
            Unit.battleStarted = true;

            UnitRig.RaiseControlEvent("onGameRestarted");
            expect.True("a restart gives every hero 30", Unit.heroHP1 == 30 && Unit.heroHP2 == 30 && Unit.heroHP3 == 30);
            Unit.heroHP2 = 0;
            UnitRig.RaiseControlEvent("onGameStarted");
            expect.Exact("the hero starts with 30", 30f, captain.hp);
            expect.False("and may act", captain.turnDone);
            expect.False("not destroyed", captain.IsDestroyed());
            expect.Exact("a saved 0", 0f, medic.hp);
            expect.True("is destroyed at the start", medic.IsDestroyed());
            expect.Exact("others keep their hp", 4f, other.hp);
            expect.Exact("full ap at the start", 10f, other.ap);
            expect.Equal("only the destruction's action is left", 1, GameControl.instance.activeActionCount);
            return expect.Report();
        }

        // The level's end saves the heroes' hp (cut to int) for the next battle.
        public static string LevelEndSavesHeroes()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            FactionManager manager = UnitRig.Factions(2, 1, 0, 0, 3);
            Unit captain = UnitRig.MakeUnit(Unit.heroName1 + "(Clone)");
            Unit sniper = UnitRig.MakeUnit(Unit.heroName3 + "(Clone)");
            Unit enemy = UnitRig.MakeUnit(Unit.heroName2 + "(Clone)");
            captain.hp = 12.7f;
            sniper.hp = 0f;
            enemy.hp = 5f;
            manager.factions[0].units.AddRange(new[] { captain, sniper });
            manager.factions[1].units.Add(enemy);
            Unit.heroHP2 = 30;
            Unit.heroHP3 = 30;
            UnitRig.RaiseControlEvent("onLevelCleared");
            expect.Equal("hp cut to int", 12, Unit.heroHP1);
            expect.Equal("a hero at 0 saved at 0", 0, Unit.heroHP3);
            expect.Equal("only player units", 30, Unit.heroHP2);
            expect.Equal("the save's task is balanced", 0, control.pendingTaskCount);
            return expect.Report();
        }

        public static string FirstBattleFillsHitPoints()
        {
            var expect = new Expect();
            UnitRig.Control();
            Unit captain = UnitRig.MakeUnit(Unit.heroName1);
            captain.hp = 2f;
            Unit.heroHP1 = 0;
            UnitRig.RaiseControlEvent("onGameStarted");
            expect.Exact("the first battle starts at full hp", 10f, captain.hp);
            expect.False("whatever was saved", captain.IsDestroyed());
            return expect.Report();
        }

        public static string BaseNames()
        {
            var expect = new Expect();
            string[,] cases = { { "Captain", "Captain" }, { "Captain(Clone)", "Captain" }, { "Captain (Clone)", "Captain" },
                                { "Captain(Clone)(Clone)", "Captain" }, { "(Clone)", "" }, { "Captain(Clone)x", "Captain(Clone)x" } };
            for (int i = 0; i < cases.GetLength(0); i++)
                expect.Equal(cases[i, 0], cases[i, 1], Unit.BaseName(cases[i, 0]));
            return expect.Report();
        }

        public static string Hits()
        {
            var expect = new Expect();
            UnitRig.Control();
            EffectTracker tracker = UnitRig.Tracker();
            Unit attacker = UnitRig.MakeUnit("attacker");
            Unit target = UnitRig.MakeUnit("target");
            target.isAIControlled = true;
            var attack = new AttackInstance();
            attack.attacker = attacker;
            attack.target = target;
            attack.missed = true;
            attack.damage = 4f;
            string texts = UnitRig.TextsDuring(() => target.ApplyHit(attack));
            expect.Equal("a miss text in white", Unit.missText + " " + Color.white, texts);
            expect.Exact("a miss costs nothing", 10f, target.hp);
            expect.True("the attacker remembers its target", attacker.lastTarget == target);
            expect.True("the target its attacker", target.lastAttacker == attacker);
            expect.True("an AI unit is alerted", target.alerted);

            attack.missed = false;
            attack.stunned = true;
            attack.stunDuration = 2;
            attack.silenced = true;
            attack.silenceDuration = 3;
            texts = UnitRig.TextsDuring(() => target.ApplyHit(attack));
            expect.Exact("a hit deals its damage", 6f, target.hp);
            expect.Equal("and shows no damage text", "", texts);
            expect.Equal("stunned", 2, target.stunCounter);
            expect.Exact("stun timer", 2f, target.stunTimer.duration);
            expect.Equal("silenced", 3, target.silenceCounter);
            expect.Exact("silence timer", 3f, target.silenceTimer.duration);
            expect.Equal("tracked once", 1, tracker.trackedUnits.Count);

            attack.stunDuration = 1;
            attack.silenceDuration = 1;
            target.ApplyHit(attack);
            expect.Equal("a shorter stun does not replace", 2, target.stunCounter);
            expect.Equal("nor a shorter silence", 3, target.silenceCounter);
            return expect.Report();
        }

        public static string Counters()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 1, false);
            Unit attacker = UnitRig.MakeUnit("attacker");
            Unit unit = UnitRig.MakeUnit("unit");
            attacker.tile = g[0];
            unit.tile = g[3];
            expect.True("in range: counters", unit.CanCounter(attacker));
            unit.attackRange = 2;
            expect.False("out of range", unit.CanCounter(attacker));
            unit.attackRange = 3;

            var blockers = new KeyValuePair<string, Action<bool>>[]
            {
                new KeyValuePair<string, Action<bool>>("counters off", on => g.control.enableCounterAttack = !on),
                new KeyValuePair<string, Action<bool>>("stunned", on => unit.stunCounter = on ? 1 : 0),
                new KeyValuePair<string, Action<bool>>("no counters left", on => unit.counterAttacksLeft = on ? 0 : 1),
                new KeyValuePair<string, Action<bool>>("ap below the counter cost", on => { unit.attackAPCost = 4f; unit.ap = on ? 3f : 4f; }),
            };
            foreach (var b in blockers)
            {
                b.Value(true);
                expect.False(b.Key, unit.CanCounter(attacker));
                b.Value(false);
                expect.True(b.Key + " lifted", unit.CanCounter(attacker));
            }
            g.control.counterAPMultiplier = 2f;
            expect.False("the counter cost is the attack cost times the multiplier", unit.CanCounter(attacker));
            return expect.Report();
        }

        public static string LayerForTile()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("unit");
            var child = new GameObject("turret");
            child.transform.parent = unit.transform;
            Tile seen = UnitRig.MakeTile("seen");
            Tile unseen = UnitRig.MakeTile("unseen");
            unseen.visible = false;
            unit.tile = unseen;

            unit.isAIControlled = true;
            unit.UpdateLayerForTile(null);
            expect.Equal("fog off: layer kept", 0, unit.gameObject.layer);
            control.enableFogOfWar = true;
            unit.UpdateLayerForTile(null);
            expect.Equal("its own hidden tile: hidden layer", LayerRegistry.GetHiddenUnitLayer(), unit.gameObject.layer);
            expect.Equal("children too", LayerRegistry.GetHiddenUnitLayer(), child.layer);
            unit.UpdateLayerForTile(seen);
            expect.Equal("a visible tile: unit layer", LayerRegistry.GetUnitLayer(), unit.gameObject.layer);
            expect.Equal("children too", LayerRegistry.GetUnitLayer(), child.layer);
            unit.isAIControlled = false;
            unit.UpdateLayerForTile(unseen);
            expect.Equal("a player unit keeps its layer", LayerRegistry.GetUnitLayer(), unit.gameObject.layer);
            return expect.Report();
        }

        public static string AbilitySetUp()
        {
            var expect = new Expect();
            Unit unit = UnitRig.MakeUnit("unit");
            unit.prefabID = 2;
            unit.abilityIDs.Add(1);
            PerkManager.globalUnitModifier.abilityIDs.Add(4);
            PerkManager.GetOrAddUnitModifier(2).abilityIDs.Add(6);
            unit.InitAbilities();
            expect.Equal("perk grants after the prefab's own", "1,4,6",
                         string.Join(",", unit.abilityIDs.ConvertAll(i => i.ToString()).ToArray()));

            var ability = new UnitAbility();
            ability.cooldownTimer = new DurationTimer(2f, 1f);
            unit.abilities.Add(ability);
            System.Reflection.FieldInfo field = typeof(UnitAbilityManager).GetField(
                "onTurnEnded", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            var handlers = (Action)field.GetValue(null);
            expect.True("the unit listens for the ability turn end", handlers != null);
            if (handlers != null)
                handlers();
            expect.Exact("cooldowns count down at a turn end", 1f, ability.cooldownTimer.duration);
            unit.enabled = false;
            expect.True("a disabled unit stops listening", field.GetValue(null) == null);
            return expect.Report();
        }

        // --- Destruction over game time (driven frame by frame by the native test) ----------

        public class DestructionWatch : MonoBehaviour
        {
            public static Unit watched;
            public static float damagedAt = -1f;
            public static float lastSeenAt = -1f;
            public static float goneAt = -1f;

            void Update()
            {
                if (goneAt >= 0f || damagedAt < 0f)
                    return;
                if (watched != null)
                    lastSeenAt = Time.time;
                else
                    goneAt = Time.time;
            }
        }

        public static string StartDestruction()
        {
            var expect = new Expect();
            Time.captureFramerate = 50;
            Unit unit = UnitRig.MakeUnit("doomed");
            new GameObject("watch").AddComponent<DestructionWatch>();
            // The intro would hand over to the title meanwhile: this test is
            // about the unit alone.
            var intro = (IntroLoader)Object.FindObjectOfType(typeof(IntroLoader));
            if (intro != null)
                Object.DestroyImmediate(intro.gameObject);
            DestructionWatch.watched = unit;
            DestructionWatch.damagedAt = Time.time;
            unit.ApplyDamage(20f, false, false, null);
            expect.True("destroyed", unit.IsDestroyed());
            return expect.Report();
        }

        public static string Gone()
        {
            return DestructionWatch.goneAt >= 0f ? "" : "still there at " + Time.time;
        }

        public static string GoneAfterItsTime()
        {
            var expect = new Expect();
            float lasted = DestructionWatch.goneAt - DestructionWatch.damagedAt;
            expect.True("there for at least 1.2 s of game time, gone after " + lasted, lasted >= 1.2f);
            expect.True("seen until shortly before, last at " + (DestructionWatch.lastSeenAt - DestructionWatch.damagedAt),
                        DestructionWatch.lastSeenAt - DestructionWatch.damagedAt >= 1.2f - 0.05f);
            expect.True("gone within a few frames after", lasted <= 1.2f + 0.1f);
            return expect.Report();
        }
    }
}
