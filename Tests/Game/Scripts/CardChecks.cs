using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using Cards;
using TestScripts;

namespace GameChecks
{
    // A card manager whose stock holds templates made here (one per card
    // type, Card1..Card5), five copies each, as the resource folder would.
    public static class CardRig
    {
        public static CardManager Manager()
        {
            CardManager.instance = null;
            CardManager.inputCaptured = false;
            CardManager.startingHandDealt = false;
            var manager = new GameObject("card manager").AddComponent<CardManager>();
            manager.prefabStock = new CardPrefabStock();
            foreach (string name in LevelContent.cardNames)
            {
                GameObject template = Template(name);
                for (int i = 0; i < CardPrefabStock.maxCopies; i++)
                    manager.prefabStock.Add(template);
            }
            return manager;
        }

        public static GameObject Template(string name)
        {
            var go = new GameObject(name);
            go.AddComponent<Card>();
            go.AddComponent<CardDrag>();
            go.transform.position = new Vector3(0f, -50f, 0f);
            return go;
        }

        public static Card MakeCard(string name, int turnsLeft)
        {
            Card card = new GameObject(name).AddComponent<Card>();
            card.turnsLeft = turnsLeft;
            return card;
        }

        public static Card Bonus(bool damage, bool shield, bool shared, int bonus, int duration)
        {
            Card card = MakeCard("bonus", 0);
            card.boostsDamage = damage;
            card.boostsShield = shield;
            card.boostsShared = shared;
            card.damageBonus = bonus;
            card.shieldBonus = bonus;
            card.sharedBonus = bonus;
            card.duration = duration;
            return card;
        }

        public static int CountOfType(CardCollection collection, string type)
        {
            int n = 0;
            foreach (Card c in collection.cards)
                if (c.name == type + CardManager.copySuffix)
                    n += 1;
            return n;
        }

        // Steps a coroutine by hand; false when it did not end in time.
        public static bool RunsOut(IEnumerator routine, int maxSteps)
        {
            for (int i = 0; i < maxSteps; i++)
                if (!routine.MoveNext())
                    return true;
            return false;
        }
    }

    public static class CardChecks
    {
        public static string StartingHand()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.InstantiatePool();
            expect.Equal("five copies of five types", 25, manager.pool.Count());
            manager.DealStartingHand();
            expect.Equal("hand of five", 5, manager.hand.Count());
            expect.Equal("three of type 1", 3, CardRig.CountOfType(manager.hand, "Card1"));
            expect.Equal("two of type 2", 2, CardRig.CountOfType(manager.hand, "Card2"));
            expect.Equal("pool keeps two of type 1", 2, CardRig.CountOfType(manager.pool, "Card1"));
            expect.Equal("pool keeps three of type 2", 3, CardRig.CountOfType(manager.pool, "Card2"));
            expect.True("hand cards under the manager", manager.hand.cards[0].transform.parent == manager.transform);
            expect.True("the layout holds the input", CardManager.inputCaptured);
            expect.Exact("cards take the card scale", manager.cardScale, manager.pool.cards[0].transform.localScale);
            return expect.Report();
        }

        // The resource folder's five card prefabs, five copies each, ready.
        public static string LoadsFolder()
        {
            var expect = new Expect();
            CardManager.instance = null;
            var manager = new GameObject("card manager").AddComponent<CardManager>();
            expect.Equal("ready", 2, manager.readyState);
            expect.Equal("five prefabs", 5, manager.prefabStock.copyCounts.Count);
            expect.Equal("five copies each", 25, manager.prefabStock.prefabs.Count);
            manager.InstantiatePool();
            int strikes = 0;
            foreach (Card c in manager.pool.cards)
                if (c is StrikeCard && c.name == "Card3(Clone)")
                    strikes += 1;
            expect.Equal("card type 3 strikes", 5, strikes);
            expect.True("every card can be dragged", manager.pool.cards.TrueForAll(c => c.GetComponent<CardDrag>() != null));
            expect.True("the hand scale is the card scale", CardDrag.handCardScale == manager.cardScale);
            return expect.Report();
        }

        public static string PrefabStock()
        {
            var expect = new Expect();
            var stock = new CardPrefabStock();
            GameObject prefab = CardRig.Template("Card1");
            for (int i = 0; i < 7; i++)
                stock.Add(prefab);
            expect.Equal("at most five copies", 5, stock.prefabs.Count);
            expect.Equal("counted", 5, stock.copyCounts[prefab]);
            var copy = new GameObject[6];
            stock.CopyTo(copy, 1);
            expect.True("copied from the start index", copy[0] == null && copy[1] == prefab && copy[5] == prefab);
            return expect.Report();
        }

        public static string ChanceDeal()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            var table = new[] { new[] { 60, 61 }, new[] { 0, 1 }, new[] { 99, 100 }, new[] { 150, 100 } };
            foreach (int[] row in table)
            {
                manager.dealChance = row[0];
                int deals = 0;
                for (int roll = 0; roll < 100; roll++)
                    if (manager.DealsOnRoll(roll))
                        deals += 1;
                expect.Equal("chance " + row[0] + ": deals of 100 rolls", row[1], deals);
            }
            return expect.Report();
        }

        // Who can start a deal: an enemy's fall with room in the hand.
        public static string DealStarts()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.dealChance = 100f;
            manager.dealEffectStep = 0.5f;
            manager.InstantiatePool();
            for (int i = 0; i < 5; i++)
                manager.hand.AddCard(manager.pool.TakeFirstCard());
            UnitRig.Factions(2, 1, 0, 0, 2);
            Unit friend = UnitRig.MakeUnit("friend");
            friend.factionID = 0;
            Unit enemy = UnitRig.MakeUnit("enemy");
            enemy.factionID = 1;
            s_Manager = manager;

            manager.OnUnitDestroyed(friend);
            manager.OnUnitDestroyed(enemy);
            manager.OnUnitDestroyed(enemy);
            manager.handLimit = 5;
            manager.OnUnitDestroyed(enemy);
            manager.handLimit = 6;
            return expect.Report();
        }

        static CardManager s_Manager;

        // Both enemy falls at five cards passed the limit: seven cards.
        public static string DealtTwice()
        {
            var expect = new Expect();
            expect.Equal("two deals on top of five", 7, s_Manager.hand.Count());
            return expect.Report();
        }

        public static string CardRoll()
        {
            var expect = new Expect();
            var rows = new object[][]
            {
                new object[] { 1, 0, "Card1" }, new object[] { 1, 40, "Card1" }, new object[] { 1, 41, "Card2" },
                new object[] { 4, 80, "Card2" }, new object[] { 4, 81, "Card3" }, new object[] { 1, 100, "Card3" },
                new object[] { 5, 25, "Card1" }, new object[] { 5, 26, "Card2" }, new object[] { 9, 70, "Card3" },
                new object[] { 9, 71, "Card4" }, new object[] { 12, 86, "Card5" }, new object[] { 5, 100, "Card5" },
            };
            foreach (object[] row in rows)
                expect.Equal("level " + row[0] + " roll " + row[1], (string)row[2],
                             CardManager.ChooseCardType((int)row[0], (int)row[1]));
            return expect.Report();
        }

        public static string Fan()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.transform.position = new Vector3(1f, 2f, 3f);
            manager.InstantiatePool();
            for (int i = 0; i < 6; i++)
                manager.hand.AddCard(manager.pool.TakeFirstCard());
            manager.ArrangeHand();
            for (int i = 0; i < 6; i++)
            {
                Card c = manager.hand.cards[i];
                float a = -12f + 4f * i;
                float r = a * 0.017453292f;
                expect.Near("card " + i + " place",
                            new Vector3(1f + 8f * Mathf.Sin(r), 2f + 0.02f * i, 3f + 8f * Mathf.Cos(r)), c.targetPosition, 1e-4f);
                expect.Near("card " + i + " turn", Quaternion.FromEulerDegrees(90f, a, 0f), c.targetRotation, 1e-4f);
                expect.True("card " + i + " moving", c.moving);
            }

            // A hand limit of 0 still lays the fan out at 4 degrees apart.
            manager.handLimit = 0;
            manager.ArrangeHand();
            Vector3 p = manager.hand.cards[5].targetPosition;
            expect.False("finite with a hand limit of 0", float.IsNaN(p.x) || float.IsNaN(p.z));
            expect.Near("and in its place", 1f + 8f * Mathf.Sin(8f * 0.017453292f), p.x, 1e-4f);
            return expect.Report();
        }

        public static string Collections()
        {
            var expect = new Expect();
            var c = new CardCollection();
            c.AddCard(CardRig.MakeCard("three", 3));
            c.AddCard(CardRig.MakeCard("one", 1));
            c.AddCard(CardRig.MakeCard("one again", 1));
            expect.Equal("sorted by turns left", 3, c.cards[2].turnsLeft);
            c.CountDownTurns();
            expect.Equal("the two expiring cards leave", 1, c.Count());
            expect.Equal("the other has 2 turns left", 2, c.cards[0].turnsLeft);

            var totals = new CardCollection();
            totals.AddCard(CardRig.Bonus(false, true, false, 4, 2));
            totals.AddCard(CardRig.Bonus(false, false, true, 7, 2));
            expect.Equal("shield total", 4, totals.shieldTotal);
            expect.Equal("shared total", 7, totals.sharedTotal);
            totals.ConsumeTotals(10, false, true, false);
            expect.Equal("never below 0", 0, totals.shieldTotal);
            expect.Equal("others untouched", 7, totals.sharedTotal);
            totals.RemoveCard(totals.cards[1]);
            expect.Equal("removing keeps totals", 7, totals.sharedTotal);
            totals.RecountTotals();
            expect.Equal("recount rebuilds", 4, totals.shieldTotal);
            expect.Equal("recount drops the removed", 0, totals.sharedTotal);

            var shieldFirst = new CardCollection();
            shieldFirst.AddCard(CardRig.Bonus(false, true, false, 4, 1));
            shieldFirst.sharedTotal = 9;
            expect.Equal("damage asked of a shield-first collection: the shared total", 9,
                         shieldFirst.GetTotalFor(true, false, false));
            expect.Equal("shield asked: the shield total", 4, shieldFirst.GetTotalFor(false, true, false));
            expect.Equal("empty: 0", 0, new CardCollection().GetTotalFor(true, true, true));
            return expect.Report();
        }

        // The shuffle draws from the engine's random state: the same seed
        // gives the same order, and the draws move the state on.
        public static string ShuffleFollowsTheSeed()
        {
            var expect = new Expect();
            var orders = new List<string>();
            for (int run = 0; run < 2; run++)
            {
                Random.seed = 11;
                var c = new CardCollection();
                for (int i = 0; i < 8; i++)
                    c.cards.Add(CardRig.MakeCard("c" + i, 1));
                c.Shuffle();
                orders.Add(string.Join(",", c.cards.ConvertAll(card => card.name).ToArray()));
                expect.True("the shuffle draws", Random.seed != 11);
            }
            expect.Equal("same seed, same order", orders[0], orders[1]);
            expect.True("the order changed", orders[0] != "c0,c1,c2,c3,c4,c5,c6,c7");
            return expect.Report();
        }

        // The engine's copy suffix "(Clone)" is stripped whole.
        public static string CopySuffix()
        {
            var expect = new Expect();
            expect.Equal("suffix of 7 characters", "Card1", CardManager.PrefabNameOf("Card1(Clone)"));
            expect.Equal("no suffix", "Card1", CardManager.PrefabNameOf("Card1"));
            GameObject copy = (GameObject)Object.Instantiate(CardRig.Template("Card3"));
            expect.Equal("the engine's copies", "Card3", CardManager.PrefabNameOf(copy.name));
            return expect.Report();
        }

        // No card left of the dealt type: nothing is dealt, and the log says so.
        public static string NoCardToAdd()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.AddCardToHand(null);
            CardManager.ReturnCard(null);
            expect.Equal("hand unchanged", 0, manager.hand.Count());
            expect.True("nothing of a type the pool lacks", manager.FindFreeCard("Card4") == null);
            return expect.Report();
        }

        // A deal step of 0 would never finish the flight.
        public static string DealStepMustBePositive()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            var hud = new GameObject("hud").AddComponent<BattleHUD>();
            hud.cardDealEffect = new GameObject("deal effect");
            Unit enemy = UnitRig.MakeUnit("enemy");
            manager.dealEffectStep = 0f;
            expect.True("a step of 0 ends", CardRig.RunsOut(manager.DealSequence(enemy), 1000));
            manager.dealEffectStep = -1f;
            expect.True("a negative step ends", CardRig.RunsOut(manager.DealSequence(enemy), 1000));
            manager.dealEffectStep = 0.25f;
            IEnumerator flight = manager.DealSequence(enemy);
            expect.True("a positive step flies", !CardRig.RunsOut(flight, 4) && CardRig.RunsOut(flight, 10));
            expect.False("the effect is hidden after the flight", hud.cardDealEffect.activeSelf);
            return expect.Report();
        }

        // A card played for a unit goes back to the pool but stays the unit's
        // for its duration: the pool does not deal it again meanwhile.
        public static string LentCardIsNotDealt()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.InstantiatePool();
            var lent = new List<Card>();
            CardHolder holder = UnitRig.MakeUnit("holder").gameObject.AddComponent<CardHolder>();
            foreach (Card c in manager.pool.cards)
                if (c.name == "Card4(Clone)")
                    lent.Add(c);
            lent[0].duration = 2;
            lent[1].duration = 2;
            holder.AddShieldCard(lent[0]);
            CardHolder.AddSharedCard(lent[1]);
            for (int i = 2; i < lent.Count; i++)
                manager.pool.RemoveCard(lent[i]);
            expect.True("no free card of the type", manager.FindFreeCard("Card4") == null);
            holder.CountDownUnitCards();
            holder.CountDownUnitCards();
            expect.True("free again once it ran out", manager.FindFreeCard("Card4") == lent[0]);
            CardHolder.ResetSharedCards();
            return expect.Report();
        }

        static CardManager s_Restarted;
        static List<Card> s_OldPool;

        // A restart ends the campaign: manager, hand and pool go.
        public static string Restart()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.Subscribe();
            manager.InstantiatePool();
            manager.DealStartingHand();
            expect.True("the layout holds the input", CardManager.inputCaptured);
            CardManager.startingHandDealt = true;
            UnitRig.RaiseControlEvent("onGameRestarted");
            expect.False("input free at once", CardManager.inputCaptured);
            expect.False("a new campaign deals anew", CardManager.startingHandDealt);
            s_Restarted = manager;
            s_OldPool = new List<Card>(manager.pool.cards);
            return expect.Report();
        }

        public static string RestartLeftNothing()
        {
            var expect = new Expect();
            expect.True("manager gone", s_Restarted == null);
            foreach (Card c in s_OldPool)
                expect.True("old pool card gone", c == null);
            return expect.Report();
        }

        static int HandlersOn(System.Type owner, string eventName, object target)
        {
            var field = owner.GetField(eventName, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            var handlers = field.GetValue(null) as System.Delegate;
            int n = 0;
            if (handlers != null)
                foreach (System.Delegate d in handlers.GetInvocationList())
                    if (d.Target == target || (d.Target == null && d.Method.DeclaringType == typeof(CardManager)))
                        n += 1;
            return n;
        }

        // Each level load subscribes the manager: its handlers stay single.
        public static string SubscribeOnce()
        {
            var expect = new Expect();
            CardManager manager = CardRig.Manager();
            manager.Subscribe();
            manager.Subscribe();
            expect.Equal("one unit-destroyed handler", 1, HandlersOn(typeof(Unit), "onUnitDestroyed", manager));
            expect.Equal("one game-started handler", 1, HandlersOn(typeof(GameControl), "onGameStarted", manager));
            expect.Equal("one restart handler", 1, HandlersOn(typeof(GameControl), "onGameRestarted", manager));
            manager.Unsubscribe();
            expect.Equal("none after unsubscribing", 0, HandlersOn(typeof(Unit), "onUnitDestroyed", manager));
            return expect.Report();
        }

        public static string Holder()
        {
            var expect = new Expect();
            UnitRig.Factions(2, 1, 0, 0, 1);
            Unit unit = UnitRig.MakeUnit("shielded");
            unit.factionID = 0;
            CardHolder holder = unit.gameObject.AddComponent<CardHolder>();
            unit.shield = 0f;
            holder.AddShieldCard(CardRig.Bonus(false, true, false, 3, 2));
            expect.Exact("shield rises by 3", 3f, unit.GetShield());
            unit.hp = 100f;
            unit.ApplyDamage(5f, false, false, null);
            expect.Equal("a hit of 5 spends it", 0, holder.QueryShieldBonus());
            holder.CountDownUnitCards();
            holder.RecountUnitCards();
            expect.Equal("one turn left: restored", 3, holder.QueryShieldBonus());
            holder.CountDownUnitCards();
            holder.RecountUnitCards();
            expect.Equal("gone after the second", 0, holder.QueryShieldBonus());
            expect.Equal("no shield cards", 0, holder.shieldCards.Count());

            Card both = CardRig.Bonus(true, true, false, 1, 4);
            holder.AddDamageCard(both);
            holder.AddShieldCard(both);
            holder.CountDownUnitCards();
            expect.Equal("a card in both collections counts down twice", 2, both.turnsLeft);

            // Running down twice as fast, such a card expires behind a shield
            // card played before it: the count-down drops the expired card.
            CardHolder second = UnitRig.MakeUnit("second").gameObject.AddComponent<CardHolder>();
            Card shieldOnly = CardRig.Bonus(false, true, false, 2, 3);
            Card dual = CardRig.Bonus(true, true, false, 5, 4);
            second.AddShieldCard(shieldOnly);
            second.AddDamageCard(dual);
            second.AddShieldCard(dual);
            second.CountDownUnitCards();
            second.CountDownUnitCards();
            second.RecountUnitCards();
            expect.False("the expired card leaves the shield cards", second.shieldCards.Contains(dual));
            expect.True("the card with a turn left stays", second.shieldCards.Contains(shieldOnly));
            expect.Equal("and lends its bonus alone", 2, second.QueryShieldBonus());
            return expect.Report();
        }

        // A unit that wakes mid-battle keeps the battle's shared cards; the
        // battle set-up starts the shared collection empty.
        public static string SharedCardsSurviveWakingHolders()
        {
            var expect = new Expect();
            CardHolder.ResetSharedCards();
            CardHolder.AddSharedCard(CardRig.Bonus(false, false, true, 2, 3));
            UnitRig.MakeUnit("latecomer").gameObject.AddComponent<CardHolder>();
            expect.Equal("still one shared card", 1, CardHolder.sharedCards.Count());
            expect.Equal("its bonus", 2, CardHolder.QuerySharedBonus());
            CardHolder.ConsumeSharedBonus(5);
            expect.Equal("spent", 0, CardHolder.QuerySharedBonus());
            CardHolder.CountDownSharedCards();
            CardHolder.RecountSharedCards();
            expect.Equal("recounted", 2, CardHolder.QuerySharedBonus());

            BattleRig.Make(false, false, 0, 0);
            expect.Equal("a battle set-up empties it", 0, CardHolder.sharedCards.Count());
            return expect.Report();
        }
    }
}
