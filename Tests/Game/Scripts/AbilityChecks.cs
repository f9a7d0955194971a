using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Unit abilities (selection, casting, the manager's copies, grants and
    // area effects) and faction abilities (pools, energy, selection, effects).
    public static class AbilityChecks
    {
        static UnitAbility HealAbility(int id, float hp)
        {
            var a = new UnitAbility();
            a.ID = id;
            a.name = "heal " + id;
            a.cost = 2f;
            a.cooldown = 2;
            a.hpChangeMin = hp;
            a.hpChangeMax = hp;
            a.effectDelay = 0f;
            return a;
        }

        // A player unit of faction 0 with 10 ap, hurt to 5 hp, on its own tile.
        static Unit Caster(string name)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.factionID = 0;
            u.ap = 10f;
            u.hp = 5f;
            Tile t = UnitRig.MakeTile(name + " tile");
            u.tile = t;
            t.unit = u;
            return u;
        }

        static void Give(Unit u, UnitAbility a)
        {
            a.SetOwner(u);
            u.abilities.Add(a);
        }

        static UnitAbilityManager UnitManager(params UnitAbility[] catalogue)
        {
            UnitAbilityManager.instance = null;
            UnitAbilityManager m = new GameObject("unit abilities").AddComponent<UnitAbilityManager>();
            m.abilityCatalogue = new List<UnitAbility>(catalogue);
            return m;
        }

        static int CountEvents(Action action, Action<Action> add, Action<Action> remove)
        {
            int count = 0;
            Action note = () => count++;
            add(note);
            try
            {
                action();
            }
            finally
            {
                remove(note);
            }
            return count;
        }

        public static string UnitSelection()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            UnitManager();
            Unit u = Caster("caster");
            UnitAbility cooling = HealAbility(1, 2f);
            cooling.cooldownTimer.Set(2);
            UnitAbility heal = HealAbility(2, 3f);
            Give(u, cooling);
            Give(u, heal);

            var selections = new List<Unit>();
            Action<Unit> noteSelection = x => selections.Add(x);
            Unit.onUnitSelected += noteSelection;
            expect.Equal("cooling down: the reason", UnitAbility.coolingDownText, u.SelectAbility(0));
            expect.Equal("and nothing selected", -1, u.selectedAbility);
            expect.Equal("again the reason", UnitAbility.coolingDownText, u.SelectAbility(0));
            expect.Equal("no panel refresh for a refusal", 0, selections.Count);

            expect.Equal("a usable ability is selected", "", u.SelectAbility(1));
            expect.Equal("selected index", 1, u.selectedAbility);
            expect.Equal("the panels refresh", 1, selections.Count);
            expect.Exact("nothing cast yet", 5f, u.hp);
            int casts = CountEvents(() => expect.Equal("a second select casts", "", u.SelectAbility(1)),
                                    h => UnitAbilityManager.onUnitAbilityCast += h, h => UnitAbilityManager.onUnitAbilityCast -= h);
            expect.Equal("one cast announced", 1, casts);
            expect.Exact("the heal reached its own tile", 8f, u.hp);
            expect.Exact("paid", 8f, u.ap);
            expect.Equal("one use counted", 1, heal.useCount);
            expect.Exact("cooling down", 2f, heal.cooldownTimer.duration);
            expect.Equal("selection cleared", -1, u.selectedAbility);

            // Switching: the first selection is cleared (a refresh) before the second.
            UnitAbility other = HealAbility(3, 0f);
            Give(u, other);
            heal.cooldownTimer.duration = 0f;
            u.SelectAbility(1);
            selections.Clear();
            expect.Equal("switch", "", u.SelectAbility(2));
            expect.Equal("the second is selected", 2, u.selectedAbility);
            expect.Equal("a refresh for the clear and one for the selection", 2, selections.Count);
            u.ClearAbilitySelection();
            Unit.onUnitSelected -= noteSelection;

            // Out of the list, or an activation with nothing selected: no cast.
            float ap = u.ap;
            expect.Equal("an index past the list", Ability.invalidAbilityText, u.SelectAbility(7));
            expect.Equal("a negative index", Ability.invalidAbilityText, u.SelectAbility(-1));
            casts = CountEvents(() => u.ActivateAbility(u.tile),
                                h => UnitAbilityManager.onUnitAbilityCast += h, h => UnitAbilityManager.onUnitAbilityCast -= h);
            expect.Equal("activating nothing casts nothing", 0, casts);
            expect.Exact("and costs nothing", ap, u.ap);
            return expect.Report();
        }

        static int SourcesPlaying(GameAudioControl audio, AudioClip clip)
        {
            int n = 0;
            foreach (AudioSource s in audio.sfxSources)
                if (s.isPlaying && s.clip == clip)
                    n++;
            return n;
        }

        static void StopSources(GameAudioControl audio)
        {
            foreach (AudioSource s in audio.sfxSources)
                s.Stop();
        }

        // Selecting and clearing an ability refresh the panels without the
        // unit's select sound, which belongs to selecting the unit itself.
        public static string UnitSelectionSilent()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            UnitManager();
            GameAudioControl audio = UnitSupportChecks.FreshAudio();
            Unit u = Caster("caster");
            UnitSound sound = u.gameObject.AddComponent<UnitSound>();
            AudioClip clip = UnitSupportChecks.Track(1);
            sound.selectSound = clip;
            expect.True("the unit has its sound", u.soundComponent == sound && clip != null);
            UnitAbility heal = HealAbility(1, 1f);
            heal.cooldown = 0;
            Give(u, heal);

            var selections = new List<Unit>();
            Action<Unit> noteSelection = x => selections.Add(x);
            Unit.onUnitSelected += noteSelection;
            StopSources(audio);
            expect.Equal("selected", "", u.SelectAbility(0));
            expect.Equal("selecting: no select sound", 0, SourcesPlaying(audio, clip));
            StopSources(audio);
            u.ClearAbilitySelection();
            expect.Equal("clearing: no select sound", 0, SourcesPlaying(audio, clip));
            expect.Equal("both refreshed the panels for the unit", 2, selections.FindAll(x => x == u).Count);
            StopSources(audio);
            u.NotifySelected();
            expect.Equal("selecting the unit plays it once", 1, SourcesPlaying(audio, clip));
            Unit.onUnitSelected -= noteSelection;
            return expect.Report();
        }

        public static string UnitAfterCast()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            UnitManager();
            Unit u = Caster("caster");
            u.movesLeft = 1;
            u.attacksLeft = 1;
            UnitAbility a = HealAbility(1, 0f);
            a.allowMoveAfter = false;
            a.allowAttackAfter = false;
            a.allowActionAfter = false;
            a.cooldown = 0;
            Give(u, a);
            u.SelectAbility(0);
            u.SelectAbility(0);
            expect.Equal("no moves after", 0, u.movesLeft);
            expect.Equal("no attacks after", 0, u.attacksLeft);
            expect.Equal("locked", 1, u.abilityLock);
            expect.Equal("no further ability this turn", UnitAbility.lockedText, u.SelectAbility(0));

            // A unit ability selection cancels a pending faction ability.
            FactionAbilityManager fm = FactionManagerWithPool(0, 50f, Strike(1, false));
            FactionAbilityManager.SelectAbility(0);
            expect.True("faction ability waiting", FactionAbilityManager.HasSelection());
            u.abilityLock = 0;
            u.SelectAbility(0);
            expect.False("cleared by the unit's selection", FactionAbilityManager.HasSelection());
            expect.True("manager kept", fm != null);
            return expect.Report();
        }

        public static string UnitManagerCopies()
        {
            var expect = new Expect();
            UnitAbilityManager.instance = null;
            expect.Equal("no manager: no copies", 0, UnitAbilityManager.GetAbilitiesByID(new List<int> { 1 }).Count);
            UnitAbilityManager m = UnitManager(HealAbility(1, 2f), HealAbility(2, 3f), HealAbility(1, 9f));
            List<UnitAbility> copies = UnitAbilityManager.GetAbilitiesByID(new List<int> { 1, 5, 1, 2 });
            expect.Equal("an unknown ID is skipped", 3, copies.Count);
            expect.Exact("the first catalogue entry of the ID", 2f, copies[0].hpChangeMin);
            expect.True("a repeated ID gives two copies", copies[0] != copies[1] && copies[1].ID == 1);
            copies[0].cost = 99f;
            copies[0].cooldownTimer.Set(3);
            expect.Exact("independent of each other", 2f, copies[1].cost);
            expect.Exact("and of the catalogue", 2f, m.abilityCatalogue[0].cost);
            expect.Exact("timers too", 0f, copies[1].cooldownTimer.duration);
            expect.Equal("in list order", "1,1,2", string.Join(",", copies.ConvertAll(c => c.ID.ToString()).ToArray()));

            // Grants go to player units of the prefab only.
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 3);
            Unit mine = Caster("mine");
            mine.prefabID = 4;
            Unit otherKind = Caster("other kind");
            otherKind.prefabID = 5;
            Unit ai = Caster("ai");
            ai.prefabID = 4;
            ai.isAIControlled = true;
            factions.factions[0].units.Add(mine);
            factions.factions[0].units.Add(otherKind);
            factions.factions[1].units.Add(ai);
            UnitAbilityManager.GrantAbility(4, 2);
            expect.Equal("granted", 1, mine.abilities.Count);
            expect.True("owned and listed", mine.abilities[0].owner == mine && mine.abilityIDs.Contains(2));
            expect.Equal("not to another prefab", 0, otherKind.abilities.Count);
            expect.Equal("not to an AI unit of the prefab", 0, ai.abilities.Count);
            UnitAbilityManager.GrantAbility(4, 8);
            expect.Equal("an unknown ability changes nothing", 1, mine.abilities.Count);
            expect.Equal("nor the ID list", 1, mine.abilityIDs.Count);
            return expect.Report();
        }

        // The stored radius decides the area: perks that widen the effective
        // radius do not. Friend and foe are the caster's.
        public static string UnitAreaEffect()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            UnitRig.Factions(2, 1, 0, 0, 3);
            UnitManager();
            Unit caster = TestGrid.PutUnit(g[0]);
            caster.factionID = 0;
            Unit target = TestGrid.PutUnit(g[4]);
            target.factionID = 1;
            Unit beside = TestGrid.PutUnit(g[1]);
            beside.factionID = 1;
            foreach (Unit u in new[] { caster, target, beside })
                u.hp = 10f;
            UnitAbility blast = HealAbility(6, -3f);
            blast.targetFilter = 1;
            PerkManager.globalAbilityModifier.areaRadius = 2;
            expect.Equal("perks widen the effective radius", 2, blast.GetAreaRadius());
            UnitAbilityManager.StartAbilityEffect(caster, g[4], blast);
            expect.Exact("the target tile is hit", 7f, target.hp);
            expect.Exact("its neighbour is not", 10f, beside.hp);

            blast.areaRadius = 1;
            PerkManager.globalAbilityModifier.areaRadius = 0;
            UnitAbilityManager.StartAbilityEffect(caster, g[4], blast);
            expect.Exact("radius 1 reaches the neighbour", 7f, beside.hp);
            expect.Exact("not the caster's own faction", 10f, caster.hp);

            blast.targetFilter = 2;
            UnitAbilityManager.StartAbilityEffect(caster, g[1], blast);
            expect.Exact("friendly: the caster", 7f, caster.hp);
            expect.Exact("and no hostile", 7f, beside.hp);
            return expect.Report();
        }

        public static string TwoFingerCancel()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            UnitManager();
            Unit u = Caster("caster");
            Give(u, HealAbility(1, 0f));
            GameControl.selectedUnit = u;
            u.SelectAbility(0);
            UnitAbilityManager.CheckTouches(1);
            expect.Equal("one finger keeps it", 0, u.selectedAbility);
            UnitAbilityManager.CheckTouches(2);
            expect.Equal("two fingers cancel the unit ability", -1, u.selectedAbility);

            FactionManagerWithPool(0, 50f, Strike(1, false));
            FactionAbilityManager.SelectAbility(0);
            FactionAbilityManager.CheckTouches(3);
            expect.True("three fingers keep the faction ability", FactionAbilityManager.HasSelection());
            FactionAbilityManager.CheckTouches(2);
            expect.False("two fingers cancel it", FactionAbilityManager.HasSelection());
            return expect.Report();
        }

        // --- Faction abilities ---------------------------------------------------------------

        static FactionAbility Strike(int id, bool needsTarget)
        {
            var a = new FactionAbility();
            a.ID = id;
            a.name = "strike " + id;
            a.cost = 10f;
            a.cooldown = 1;
            a.needsTarget = needsTarget;
            a.effectDelay = 0f;
            a.hpChangeMin = -2f;
            a.hpChangeMax = -2f;
            return a;
        }

        // Registered with one pool for faction 0 holding copies of the
        // abilities; the faction manager's current faction is 0.
        static FactionAbilityManager FactionManagerWithPool(int factionID, float energy, params FactionAbility[] abilities)
        {
            FactionAbilityManager m = new GameObject("faction abilities").AddComponent<FactionAbilityManager>();
            var pool = new FactionAbilityPool();
            pool.factionID = factionID;
            pool.energy = energy;
            foreach (FactionAbility a in abilities)
            {
                a.ownerPoolIndex = 0;
                pool.abilities.Add(a);
            }
            m.abilityPools.Add(pool);
            if (FactionManager.instance != null)
                FactionManager.instance.currentFactionIndex = factionID;
            return m;
        }

        public static string Pools()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            factions.factions[0].excludedAbilityIDs.Add(2);
            factions.factions[1].fullEnergy = 30f;
            PerkManager.instance = null;
            FactionAbilityManager m = new GameObject("faction abilities").AddComponent<FactionAbilityManager>();
            FactionAbility locked = Strike(3, false);
            locked.onlyWhenUnlocked = true;
            m.abilityCatalogue = new List<FactionAbility> { Strike(1, false), Strike(2, false), locked };
            m.BuildPools();
            expect.Equal("one pool per faction", 2, m.abilityPools.Count);
            expect.Equal("excluded and locked left out", "1", Ids(m.abilityPools[0].abilities));
            expect.Equal("the AI pool has the rest", "1,2", Ids(m.abilityPools[1].abilities));
            expect.Equal("owner pool index", 1, m.abilityPools[1].abilities[1].ownerPoolIndex);
            expect.Exact("fill off: empty", 0f, FactionAbilityManager.GetFactionEnergy(0));
            expect.Exact("cap from the faction", 30f, FactionAbilityManager.GetFactionFullEnergy(1));
            expect.Exact("unknown faction: 0", 0f, FactionAbilityManager.GetFactionEnergy(7));

            // A round is two turn ends here.
            FactionAbilityManager.StartRegenTimer();
            m.RegenerateEnergy();
            expect.Exact("not after half a round", 0f, FactionAbilityManager.GetFactionEnergy(0));
            m.RegenerateEnergy();
            expect.Exact("20 after one round", 20f, FactionAbilityManager.GetFactionEnergy(0));
            for (int i = 0; i < 20; i++)
                m.RegenerateEnergy();
            expect.Exact("never past full", 100f, FactionAbilityManager.GetFactionEnergy(0));
            expect.Exact("nor past a smaller cap", 30f, FactionAbilityManager.GetFactionEnergy(1));
            m.abilityPools[0].GainEnergy(5);
            expect.Exact("a full pool gains nothing", 100f, m.abilityPools[0].energy);

            FactionAbilityManager.UnlockAbilityForPlayers(3);
            expect.Equal("unlocked for the player pool", "1,3", Ids(m.abilityPools[0].abilities));
            expect.Equal("never for an AI pool", "1,2", Ids(m.abilityPools[1].abilities));
            expect.Equal("copy owned by its pool", 0, m.abilityPools[0].abilities[1].ownerPoolIndex);
            FactionAbilityManager.UnlockAbilityForPlayers(9);
            expect.Equal("an unknown ID changes nothing", "1,3", Ids(m.abilityPools[0].abilities));

            var fill = new FactionAbilityPool();
            fill.fullEnergy = 40f;
            fill.Init(m.abilityCatalogue, 0, null, true, false);
            expect.Exact("fill on: full at the start", 40f, fill.energy);
            return expect.Report();
        }

        // The game's own catalogue: the first two abilities are the ones the
        // ability cards select.
        public static string Catalogue()
        {
            var expect = new Expect();
            expect.True("loads", FactionAbilityCatalogue.Load() != null);
            List<FactionAbility> first = FactionAbilityCatalogue.GetCopies();
            List<FactionAbility> second = FactionAbilityCatalogue.GetCopies();
            expect.Equal("IDs", "0,1", Ids(first));
            expect.True("resolved by the manager", first.TrueForAll(a => a.resolveEffects && a.isFactionAbility));
            first[0].cost = 99f;
            first[0].stats.damage = 5f;
            expect.Exact("copies are independent", 20f, second[0].cost);
            expect.Exact("of the catalogue too", 20f, FactionAbilityCatalogue.GetList()[0].cost);
            expect.Exact("stats included", 0f, second[0].stats.damage);
            expect.Equal("no unit ability catalogue: an empty list", 0, UnitAbilityCatalogue.GetCopies().Count);
            return expect.Report();
        }

        static string Ids(List<FactionAbility> list)
        {
            return string.Join(",", list.ConvertAll(a => a.ID.ToString()).ToArray());
        }

        public static string FactionSelection()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            Unit hostile = UnitRig.MakeUnit("hostile");
            hostile.factionID = 1;
            hostile.hp = 10f;
            hostile.tile = UnitRig.MakeTile("hostile tile");
            hostile.tile.unit = hostile;
            factions.factions[1].units.Add(hostile);
            FactionAbility cooling = Strike(1, false);
            cooling.cooldownTimer.Set(2);
            FactionAbility strike = Strike(2, false);
            strike.targetFilter = 1;
            FactionAbilityManager m = FactionManagerWithPool(0, 50f, cooling, strike);

            string reason = FactionAbilityManager.SelectAbility(0);
            expect.True("cooling down: its reason", reason.StartsWith("strike 1" + FactionAbility.cooldownText));
            expect.False("and nothing selected", FactionAbilityManager.HasSelection());
            expect.Equal("past the list", Ability.invalidAbilityText, FactionAbilityManager.SelectAbility(2));
            expect.Equal("negative", Ability.invalidAbilityText, FactionAbilityManager.SelectAbility(-1));

            expect.Equal("selected", "", FactionAbilityManager.SelectAbility(1));
            expect.Equal("its index", 1, m.selectedIndex);
            int casts = CountEvents(() => FactionAbilityManager.SelectAbility(1),
                                    h => FactionAbilityManager.onAbilityCast += h, h => FactionAbilityManager.onAbilityCast -= h);
            expect.Equal("the second select casts it", 1, casts);
            expect.Exact("paid from the pool", 40f, m.abilityPools[0].energy);
            expect.Exact("without a tile every hostile is struck", 8f, hostile.hp);
            expect.False("and the selection is gone (it now cools down)", FactionAbilityManager.HasSelection());

            factions.currentFactionIndex = 1;
            expect.Equal("no pool for the current faction", Ability.invalidAbilityText, FactionAbilityManager.SelectAbility(0));

            // A cancelled target choice clears the selection.
            factions.currentFactionIndex = 0;
            strike.cooldownTimer.duration = 0f;
            FactionAbilityManager.SelectAbility(1);
            int cleared = CountEvents(() => m.OnTargetChosen(null),
                                      h => FactionAbilityManager.onAbilityCleared += h, h => FactionAbilityManager.onAbilityCleared -= h);
            expect.Equal("no tile: cleared", 1, cleared);
            expect.False("nothing selected", FactionAbilityManager.HasSelection());
            expect.Exact("and nothing paid", 40f, m.abilityPools[0].energy);
            return expect.Report();
        }

        // A card that selected an ability goes back to the hand when the choice
        // is cancelled, not when the ability was cast.
        public static string CardGoesBack()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            CardManager cards = CardRig.Manager();
            FactionAbility strike = Strike(1, true);
            strike.cooldown = 0;
            FactionAbilityManager m = FactionManagerWithPool(0, 50f, strike);

            Cards.Card cancelled = CardRig.MakeCard("cancelled", 0);
            FactionAbilityManager.SelectAbilityForCard(cancelled);
            expect.Equal("selected for the card", "", FactionAbilityManager.SelectAbility(0));
            m.OnTargetChosen(null);
            expect.True("a cancelled choice gives the card back", cards.hand.Contains(cancelled));

            Cards.Card played = CardRig.MakeCard("played", 0);
            FactionAbilityManager.SelectAbilityForCard(played);
            FactionAbilityManager.SelectAbility(0);
            m.OnTargetChosen(UnitRig.MakeTile("target"));
            expect.False("a cast keeps it", cards.hand.Contains(played));
            expect.True("no card left behind", m.triggeringCard == null && !m.castInProgress);
            expect.Exact("paid", 40f, m.abilityPools[0].energy);

            // A card whose ability could not be selected is not handed back
            // by the cancel of a later choice the player made without it.
            Cards.Card refused = CardRig.MakeCard("refused", 0);
            FactionAbilityManager.SelectAbilityForCard(refused);
            expect.Equal("no ability at that index", Ability.invalidAbilityText, FactionAbilityManager.SelectAbility(5));
            expect.Equal("the player's own choice", "", FactionAbilityManager.SelectAbility(0));
            m.OnTargetChosen(null);
            expect.False("its cancel hands the refused card nothing", cards.hand.Contains(refused));
            return expect.Report();
        }

        // Friend and foe are judged when the effect resolves, after its delay.
        public static string FactionFilterAtResolve()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            Unit a = TestGrid.PutUnit(g[4]);
            a.factionID = 0;
            Unit b = TestGrid.PutUnit(g[1]);
            b.factionID = 1;
            a.hp = 10f;
            b.hp = 10f;
            factions.factions[0].units.Add(a);
            factions.factions[1].units.Add(b);
            FactionAbility heal = Strike(4, true);
            heal.targetFilter = 2;
            heal.areaRadius = 1;
            heal.effectDelay = 0.5f;
            heal.hpChangeMin = -1f;
            heal.hpChangeMax = -1f;
            FactionAbilityManager m = FactionManagerWithPool(0, 50f, heal);

            IEnumerator effect = m.ResolveEffect(heal, g[4]);
            expect.True("waits first", effect.MoveNext() && UnitRig.WaitSeconds(effect.Current) == 0.5f);
            factions.currentFactionIndex = 1;
            effect.MoveNext();
            expect.Exact("faction 1's turn now: its unit is the friend", 9f, b.hp);
            expect.Exact("faction 0's unit is spared", 10f, a.hp);

            IEnumerator all = m.ResolveEffect(WithFilter(heal, 0), g[4]);
            all.MoveNext();
            all.MoveNext();
            expect.Exact("filter 0: every unit in the area", 9f, a.hp);
            expect.Exact("both", 8f, b.hp);
            return expect.Report();
        }

        // The first of two player factions has lost its last unit, so the list
        // positions no longer match the IDs: on the second one's turn its own
        // pool is cast and its own units are the friends.
        public static string FactionAbilitiesAfterAFactionLeft()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction first = rig.AddFaction(0, true, 1);
            Faction second = rig.AddFaction(1, true, 1);
            Faction ai = rig.AddFaction(2, false, 1);
            FactionAbilityManager m = new GameObject("faction abilities").AddComponent<FactionAbilityManager>();
            for (int id = 0; id < 3; id++)
            {
                var pool = new FactionAbilityPool();
                pool.factionID = id;
                pool.energy = 50f;
                FactionAbility strike = Strike(10 + id, false);
                strike.targetFilter = 1;
                strike.ownerPoolIndex = id;
                pool.abilities.Add(strike);
                m.abilityPools.Add(pool);
            }
            rig.SetTurn(2);
            Unit.RaiseUnitDestroyed(first.units[0]);
            rig.SetTurn(0);
            expect.Equal("the second player faction has the turn", 1, FactionManager.GetCurrentFactionID());
            Unit own = second.units[0];
            Unit hostile = ai.units[0];
            own.hp = 10f;
            hostile.hp = 10f;

            expect.Equal("selected", "", FactionAbilityManager.SelectAbility(0));
            expect.Equal("from the current faction's pool", "strike 11",
                         m.selectedAbility == null ? "none" : m.selectedAbility.name);
            FactionAbilityManager.SelectAbility(0);
            expect.Exact("paid by the current faction", 40f, m.abilityPools[1].energy);
            expect.Exact("not by the one that left", 50f, m.abilityPools[0].energy);
            expect.Exact("hostile filter: the AI unit is struck", 8f, hostile.hp);
            expect.Exact("and not the current faction's own", 10f, own.hp);

            own.hp = 10f;
            hostile.hp = 10f;
            IEnumerator friendly = m.ResolveEffect(WithFilter(m.abilityPools[1].abilities[0], 2), null);
            while (friendly.MoveNext()) {}
            expect.Exact("friendly filter: the current faction's own unit", 8f, own.hp);
            expect.Exact("and not the AI's", 10f, hostile.hp);
            return expect.Report();
        }

        static FactionAbility WithFilter(FactionAbility a, int filter)
        {
            FactionAbility copy = a.Clone(true);
            copy.targetFilter = filter;
            return copy;
        }
    }
}
