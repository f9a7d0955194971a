using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // The healing charges: drops from fallen AI units, one use a turn.
    public static class HealItemChecks
    {
        static HealItem MakeItem()
        {
            var go = new GameObject("heal item", typeof(RectTransform));
            HealItem item = go.AddComponent<HealItem>();
            go.AddComponent<OrvixEngine.UI.Button>().interactable = false;
            var label = new GameObject("count", typeof(RectTransform));
            label.transform.parent = go.transform;
            label.AddComponent<OrvixEngine.UI.Text>().fontSize = 20;
            UnitRig.RunMessage(item, "Start");
            return item;
        }

        static Unit MakeUnit(string name, bool ai, float hp, float fullHP)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.isAIControlled = ai;
            u.fullHP = fullHP;
            u.hp = hp;
            return u;
        }

        public static string Drops()
        {
            var expect = new Expect();
            HealItem item = MakeItem();
            expect.True("registered", HealItem.instance == item);
            expect.True("the counter label", item.chargeLabel != null && item.baseFontSize == 20);
            var rolls = new[] { new[] { 0, 0, 1 }, new[] { 0, 1, 0 }, new[] { 100, 100, 1 }, new[] { 40, 40, 1 }, new[] { 40, 41, 0 } };
            foreach (int[] row in rolls)
            {
                item.dropChance = row[0];
                expect.Equal("chance " + row[0] + ", roll " + row[1], row[2] == 1, item.DropsOnRoll(row[1]));
            }
            item.dropChance = 100;
            item.OnUnitDestroyed(MakeUnit("player unit", false, 0f, 10f));
            expect.Equal("a player's unit drops nothing", 0, item.charges);
            expect.False("the button stays off", item.interactable);
            item.OnUnitDestroyed(MakeUnit("raider", true, 0f, 10f));
            expect.Equal("an AI unit drops a charge", 1, item.charges);
            expect.True("the button comes on", item.interactable);
            expect.Equal("the counter shows it", "1", item.chargeLabel.text);
            item.AddCharges(2);
            expect.Equal("more charges", 3, item.charges);
            expect.Equal("shown", "3", item.chargeLabel.text);
            return expect.Report();
        }

        public static string Use()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            factions.currentFactionIndex = 0;
            GameControl.unitLocked = false;
            HealItem item = MakeItem();
            item.healAmount = 5;
            item.AddCharges(2);

            GameControl.selectedUnit = null;
            item.Use();
            expect.Equal("nobody selected: the charge is kept", 2, item.charges);
            expect.False("and the turn's use too", item.usedThisTurn);

            Unit hurt = MakeUnit("hurt", false, 8f, 10f);
            GameControl.selectedUnit = hurt;
            factions.currentFactionIndex = 1;
            item.Use();
            expect.Equal("not the player's turn: nothing", 2, item.charges);
            factions.currentFactionIndex = 0;
            item.Use();
            expect.Exact("healed up to the full hit points", 10f, hurt.hp);
            expect.Equal("a charge spent", 1, item.charges);
            expect.True("used this turn", item.usedThisTurn);
            expect.False("the button goes off", item.interactable);
            expect.Equal("shown", "1", item.chargeLabel.text);
            expect.True("the unit commits to acting", GameControl.unitLocked && GameControl.actingUnit == hurt);

            hurt.hp = 2f;
            item.Use();
            expect.Exact("a second use in the turn does nothing", 2f, hurt.hp);
            expect.Equal("the charge stays", 1, item.charges);
            item.OnTurnEnded();
            expect.True("a new turn: usable again", !item.usedThisTurn && item.interactable);
            item.Use();
            expect.Exact("healed by its amount", 7f, hurt.hp);
            expect.Equal("the last charge", 0, item.charges);
            item.OnTurnEnded();
            expect.False("no charges: the button stays off", item.interactable);
            return expect.Report();
        }

        // A pulse grows the counter and brings it back to its own size, also
        // when a second one starts while the first is under way.
        public static string Pulse()
        {
            var expect = new Expect();
            HealItem item = MakeItem();
            var first = item.PulseLabel();
            first.MoveNext();
            first.MoveNext();
            first.MoveNext();
            expect.True("growing", item.chargeLabel.fontSize > 20);
            var second = item.PulseLabel();
            second.MoveNext();
            while (first.MoveNext()) { }
            while (second.MoveNext()) { }
            expect.Equal("back to its size", 20, item.chargeLabel.fontSize);
            expect.True("white again", item.chargeLabel.color == Color.white);
            int frames = 0;
            var count = item.PulseLabel();
            while (count.MoveNext())
                frames++;
            expect.Equal("six frames up, six down", 12, frames);
            return expect.Report();
        }
    }
}
