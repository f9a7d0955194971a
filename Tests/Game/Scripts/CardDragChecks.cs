using System.Collections;
using OrvixEngine;
using Qorm;
using Cards;
using TestScripts;

namespace GameChecks
{
    public static class CardDragChecks
    {
        // A player's turn with a selected unit that holds cards, a manager
        // whose hand holds one shield card being dragged.
        sealed class DropRig
        {
            public CardManager manager;
            public Card card;
            public CardDrag drag;
            public Unit unit;
            public CardHolder holder;

            public static DropRig Make()
            {
                var rig = new DropRig();
                rig.manager = CardRig.Manager();
                TestGrid grid = TestGrid.Square(3, 3, false);
                FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
                factions.currentFactionIndex = 0;
                GameControl.unitLocked = false;
                rig.unit = UnitRig.MakeUnit("selected");
                rig.unit.factionID = 0;
                rig.unit.tile = grid[0];
                grid[0].unit = rig.unit;
                rig.holder = rig.unit.gameObject.AddComponent<CardHolder>();
                factions.factions[0].units.Add(rig.unit);
                GameControl.selectedUnit = rig.unit;
                GameControl.actingUnit = null;

                GameObject cardObject = CardRig.Template("Card1");
                rig.card = cardObject.GetComponent<Card>();
                rig.card.boostsShield = true;
                rig.card.shieldBonus = 2;
                rig.card.duration = 2;
                rig.drag = cardObject.GetComponent<CardDrag>();
                cardObject.transform.parent = rig.manager.transform;
                rig.manager.hand.AddCard(rig.card);
                CardManager.inputCaptured = false;
                return rig;
            }
        }

        public static string Drop()
        {
            var expect = new Expect();
            DropRig rig = DropRig.Make();
            expect.True("a drag starts on the player's turn", rig.drag.BeginDrag());
            expect.True("and holds the input", CardManager.inputCaptured);
            rig.drag.Drop(8.99f);
            expect.Equal("8.99: still in the hand", 1, rig.manager.hand.Count());
            expect.Equal("nothing lent", 0, rig.holder.QueryShieldBonus());
            expect.False("input free", CardManager.inputCaptured);

            rig.drag.BeginDrag();
            rig.drag.Drop(9.0f);
            expect.Equal("9.0: played out of the hand", 0, rig.manager.hand.Count());
            expect.True("back in the pool", rig.manager.pool.Contains(rig.card));
            expect.Equal("lent to the unit", 2, rig.holder.QueryShieldBonus());
            expect.True("unit locked as the acting unit", GameControl.unitLocked && GameControl.actingUnit == rig.unit);
            expect.True("parked unparented", rig.card.transform.parent == null);
            expect.Exact("at the spawn position", rig.manager.spawnPosition, rig.card.transform.position);
            expect.False("dragging over", rig.drag.dragging);
            return expect.Report();
        }

        public static string NoDrag()
        {
            var expect = new Expect();
            DropRig rig = DropRig.Make();
            CardManager.inputCaptured = true;
            expect.False("not while the input is captured", rig.drag.BeginDrag());
            CardManager.inputCaptured = false;
            FactionManager.instance.currentFactionIndex = 1;
            expect.False("not on an AI turn", rig.drag.BeginDrag());
            expect.False("no drag", rig.drag.dragging);

            // Released without a drag in progress: nothing is played.
            rig.drag.Drop(20f);
            expect.Equal("not played", 1, rig.manager.hand.Count());

            // A card that cannot be used returns to its place.
            FactionManager.instance.currentFactionIndex = 0;
            rig.unit.turnDone = true;
            rig.drag.BeginDrag();
            rig.drag.Drop(20f);
            expect.True("an unusable card is sent back", rig.drag.overHand);
            expect.Equal("not played", 1, rig.manager.hand.Count());
            UnitRig.RunMessage(rig.drag, "Update");
            expect.False("the next frame returns it", rig.drag.overHand);
            expect.Exact("with the hand scale", CardDrag.handCardScale, rig.card.targetScale);
            return expect.Report();
        }

        public static string Lift()
        {
            var expect = new Expect();
            expect.Near("3.0 inches high: 1.6", 1.6f, CardDrag.HandLiftFor(3.0f * 160f, 160f), 1e-5f);
            expect.Near("4 inches high: 1.4", 1.4f, CardDrag.HandLiftFor(4f * 160f, 160f), 1e-5f);
            expect.Near("no screen density: 1.4", 1.4f, CardDrag.HandLiftFor(480f, 0f), 1e-5f);

            DropRig rig = DropRig.Make();
            rig.drag.BeginDrag();
            rig.drag.FollowPointer(new Vector3(1f, 0f, 1f), 3f);
            expect.True("over the hand", rig.drag.overHand);
            expect.Exact("shrinks flat", CardDrag.handZoneScale, rig.card.targetScale);
            rig.drag.FollowPointer(new Vector3(1f, 0f, 1f), 10f);
            expect.False("away from the hand", rig.drag.overHand);
            expect.Near("board lift", new Vector3(1f, 0f, 1.9f), rig.card.transform.position, 1e-5f);
            return expect.Report();
        }

        public static string MoveEnds()
        {
            var expect = new Expect();
            Card card = CardRig.MakeCard("mover", 0);
            card.transform.position = Vector3.zero;
            card.MoveTo(new Vector3(4f, 0f, 0f), Quaternion.FromEulerDegrees(0f, 90f, 0f), new Vector3(2f, 2f, 2f));
            card.moveStartTime = Time.time - 0.05f;
            UnitRig.RunMessage(card, "Update");
            expect.True("half way: still moving", card.moving);
            expect.Near("half way there", new Vector3(2f, 0f, 0f), card.transform.position, 1e-3f);
            card.moveStartTime = Time.time - 0.1f;
            UnitRig.RunMessage(card, "Update");
            expect.False("0.1 s after the move: done", card.moving);
            expect.Near("at its target", new Vector3(4f, 0f, 0f), card.transform.position, 1e-5f);
            expect.Near("its scale", new Vector3(2f, 2f, 2f), card.transform.localScale, 1e-5f);

            card.MoveTo(new Vector3(4f, 0f, 0f), card.transform.rotation, card.transform.localScale);
            UnitRig.RunMessage(card, "Update");
            expect.False("already there: done at once", card.moving);
            return expect.Report();
        }

        public static string CanUse()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 1);
            Card card = CardRig.MakeCard("plain", 0);
            GameControl.selectedUnit = null;
            GameControl.actingUnit = UnitRig.MakeUnit("acting");
            expect.True("an acting unit and no selection", card.CanUse());
            GameControl.actingUnit = null;
            expect.False("neither", card.CanUse());
            Unit selected = UnitRig.MakeUnit("selected");
            GameControl.selectedUnit = selected;
            expect.True("a selected unit still to act", card.CanUse());
            selected.turnDone = true;
            expect.False("a selected unit done", card.CanUse());

            AbilityCard ability = new GameObject("ability card").AddComponent<AbilityCard>();
            selected.turnDone = false;
            GameControl.actingUnit = selected;
            expect.False("no hostiles: an ability card cannot be used", ability.CanUse());
            Unit hostile = UnitRig.MakeUnit("hostile");
            FactionManager.instance.factions[1].units.Add(hostile);
            expect.True("with a hostile it can", ability.CanUse());
            return expect.Report();
        }

        public static string CardKinds()
        {
            var expect = new Expect();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 3);
            UnitRig.Control();
            FactionAbilityManager abilities = new GameObject("faction abilities").AddComponent<FactionAbilityManager>();
            var pool = new FactionAbilityPool();
            pool.factionID = 0;
            pool.energy = 50f;
            for (int i = 0; i < 2; i++)
            {
                var a = new FactionAbility();
                a.ID = i;
                a.cooldown = 0;
                pool.abilities.Add(a);
            }
            abilities.abilityPools.Add(pool);
            factions.currentFactionIndex = 0;
            Unit mine = UnitRig.MakeUnit("mine");
            factions.factions[0].units.Add(mine);
            var hostiles = new[] { UnitRig.MakeUnit("hostile a"), UnitRig.MakeUnit("hostile b") };
            foreach (Unit h in hostiles)
            {
                h.factionID = 1;
                h.hp = 10f;
                h.shield = 0f;
                factions.factions[1].units.Add(h);
            }
            GameControl.selectedUnit = mine;

            StrikeCard strike = new GameObject("strike").AddComponent<StrikeCard>();
            strike.strikeDamage = 3;
            UnitRig.RunMessage(strike, "Start");
            expect.True("a strike has a use action", strike.hasUseAction);
            strike.Use();
            expect.Exact("every hostile struck", 7f, hostiles[0].hp);
            expect.Exact("the second too", 7f, hostiles[1].hp);
            expect.Exact("not the selected unit's own", 10f, mine.hp);

            ShieldAbilityCard shield = new GameObject("shield ability").AddComponent<ShieldAbilityCard>();
            shield.shieldValue = 4;
            UnitRig.RunMessage(shield, "Start");
            expect.True("lends a shield", shield.boostsShield && shield.shieldBonus == 4 && shield.hasUseAction);
            shield.Use();
            expect.True("selects the card's faction ability 1",
                        FactionAbilityManager.instance.triggeringCard == shield && FactionAbilityManager.instance.selectedIndex == 1);
            AbilityCard ability = new GameObject("ability").AddComponent<AbilityCard>();
            ability.Use();
            expect.True("an ability card selects ability 0",
                        FactionAbilityManager.instance.triggeringCard == ability && FactionAbilityManager.instance.selectedIndex == 0);
            return expect.Report();
        }

        // A played card with an effect shows it at the acting unit.
        public static string PlayShowsEffect()
        {
            var expect = new Expect();
            DropRig rig = DropRig.Make();
            GameObject effectTemplate = new GameObject("sparkle");
            rig.card.effect = effectTemplate.AddComponent<ParticleSystem>();
            rig.card.InitEffect();
            ParticleSystem own = rig.card.effect;
            expect.True("the card plays its own instance", own != null && own.gameObject != effectTemplate);
            expect.False("made silent", own.enableEmission);
            expect.True("under the card", own.transform.parent == rig.card.transform);
            rig.card.effectHeight = 2f;
            rig.unit.transform.position = new Vector3(3f, 0f, 4f);
            rig.drag.BeginDrag();
            rig.drag.Drop(12f);
            expect.True("playing", own.isPlaying && own.enableEmission);
            expect.Exact("above the acting unit", new Vector3(3f, 2f, 4f), own.transform.position);
            expect.True("unparented while it plays", own.transform.parent == null);
            return expect.Report();
        }

        static OrvixEngine.UI.Text PulseText(out SharedCounterLabel label, float rate, float stepTime)
        {
            var go = new GameObject("counter", typeof(RectTransform));
            var text = go.AddComponent<OrvixEngine.UI.Text>();
            text.fontSize = 10;
            label = go.AddComponent<SharedCounterLabel>();
            label.baseFontSize = 10;
            label.pulseFontSize = 20;
            label.pulseRate = rate;
            label.pulseStepTime = stepTime;
            return text;
        }

        public static string CounterPulse()
        {
            var expect = new Expect();
            SharedCounterLabel label;
            OrvixEngine.UI.Text text = PulseText(out label, 1f, 0.5f);
            IEnumerator pop = label.Pop(false);
            var sizes = new System.Collections.Generic.List<string>();
            float wait = 0f;
            while (pop.MoveNext())
            {
                sizes.Add(text.fontSize.ToString());
                wait = UnitRig.WaitSeconds(pop.Current);
            }
            expect.Equal("two grow and two shrink ticks", "10,20,20,10", string.Join(",", sizes.ToArray()));
            expect.Exact("each waits the step time", 0.5f, wait);
            expect.True("normal colour after", text.color == label.normalColour);

            // Half steps: three ticks a phase.
            label.pulseRate = 0.25f;
            IEnumerator slow = label.Pop(true);
            expect.True("second highlight", slow.MoveNext() && text.color == label.secondHighlightColour);
            expect.True("six ticks", !CardRig.RunsOut(slow, 5) && CardRig.RunsOut(slow, 1));

            // A rate or step time of 0 or less ends at once, at the end sizes.
            label.pulseRate = 0f;
            text.fontSize = 15;
            text.color = Color.black;
            expect.True("rate 0 ends", CardRig.RunsOut(label.Pop(false), 3));
            expect.Equal("rate 0 ends at the base size", 10, text.fontSize);
            expect.True("rate 0 ends in the normal colour", text.color == label.normalColour);
            label.pulseRate = 1f;
            label.pulseStepTime = -1f;
            text.fontSize = 15;
            expect.True("negative step time ends", CardRig.RunsOut(label.Pop(false), 3));
            expect.Equal("negative step time ends at the base size", 10, text.fontSize);

            // Two pulses on one text, a tick apart, each end after their own ticks.
            label.pulseStepTime = 0.5f;
            label.pulseRate = 0.25f;
            IEnumerator first = label.Pop(false);
            first.MoveNext();
            IEnumerator second = label.Pop(false);
            bool firstRuns = true, secondRuns = true;
            int ticks = 0;
            while ((firstRuns || secondRuns) && ticks < 100)
            {
                if (secondRuns)
                    secondRuns = second.MoveNext();
                if (firstRuns)
                    firstRuns = first.MoveNext();
                ticks += 1;
            }
            expect.True("both pulses end", ticks < 100);
            return expect.Report();
        }

        public static string CounterRefresh()
        {
            var expect = new Expect();
            UnitRig.Factions(2, 1, 0, 0, 1);
            FactionManager.sharedCounter = 5;
            SharedCounterLabel label;
            OrvixEngine.UI.Text text = PulseText(out label, 1f, 0.5f);
            label.faction = FactionManager.instance.factions[0];
            CounterCard card = new GameObject("counter card").AddComponent<CounterCard>();
            card.counterValue = 3;
            card.Use();
            expect.Equal("counter raised", 8, FactionManager.sharedCounter);
            expect.Equal("label shows it", "8", text.text);
            expect.True("first highlight", text.color == label.firstHighlightColour);
            return expect.Report();
        }
    }
}
