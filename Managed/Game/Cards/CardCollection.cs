using System;
using System.Collections.Generic;
using OrvixEngine;
using Cards;

// An ordered list of cards (ascending by turns left) with running totals of
// the bonuses they lend. Adding a card adds to its totals; removing one does
// not: the owner spends totals with ConsumeTotals and rebuilds them with
// RecountTotals.
public class CardCollection
{
    public List<Card> cards = new List<Card>();
    public int damageTotal;
    public int shieldTotal;
    public int sharedTotal;

    sealed class TurnsLeftComparer : IComparer<Card>
    {
        public int Compare(Card a, Card b) { return CompareCards(a, b); }
    }

    static TurnsLeftComparer comparer;

    public static int CompareCards(Card a, Card b)
    {
        return a.turnsLeft - b.turnsLeft;
    }

    public void AddCard(Card card)
    {
        cards.Add(card);
        if (comparer == null)
            comparer = new TurnsLeftComparer();
        cards.Sort(comparer);
        AddToTotals(card);
    }

    void AddToTotals(Card card)
    {
        if (card.boostsDamage)
            damageTotal += card.damageBonus;
        if (card.boostsShield)
            shieldTotal += card.shieldBonus;
        if (card.boostsShared)
            sharedTotal += card.sharedBonus;
    }

    public void RemoveCard(Card card)
    {
        cards.Remove(card);
    }

    public Card TakeCardAt(int index)
    {
        Card card = cards[index];
        cards.RemoveAt(index);
        return card;
    }

    public Card TakeFirstCard()
    {
        return TakeCardAt(0);
    }

    public bool Contains(Card card)
    {
        return cards.Contains(card);
    }

    // Draws from the engine's random state, like every other draw of the
    // game, so that a seeded run deals the same cards.
    public void Shuffle()
    {
        int n = cards.Count;
        while (n > 1)
        {
            n -= 1;
            int k = OrvixEngine.Random.Range(0, n + 1);
            Card swap = cards[k];
            cards[k] = cards[n];
            cards[n] = swap;
        }
    }

    public void RecountTotals()
    {
        damageTotal = 0;
        shieldTotal = 0;
        sharedTotal = 0;
        foreach (Card card in cards)
            AddToTotals(card);
    }

    // Every card loses a turn and the expired ones leave. They need not lead
    // the list: a card that another collection counts down too runs out
    // faster than the cards sorted before it.
    public void CountDownTurns()
    {
        foreach (Card card in cards)
            card.turnsLeft -= 1;
        cards.RemoveAll(card => card.turnsLeft <= 0);
    }

    // The total of the first card's kind: a collection holds one kind.
    public int GetTotalFor(bool damage, bool shield, bool shared)
    {
        if (cards.Count == 0)
            return 0;
        Card first = cards[0];
        if (first.boostsDamage && damage)
            return damageTotal;
        if (first.boostsShield && shield)
            return shieldTotal;
        return sharedTotal;
    }

    public void ConsumeTotals(int amount, bool damage, bool shield, bool shared)
    {
        if (damage)
            damageTotal = Math.Max(0, damageTotal - amount);
        if (shield)
            shieldTotal = Math.Max(0, shieldTotal - amount);
        if (shared)
            sharedTotal = Math.Max(0, sharedTotal - amount);
    }

    public int Count()
    {
        return cards.Count;
    }
}

// The loaded card prefabs, each listed once per copy the pool makes of it.
public class CardPrefabStock
{
    public List<GameObject> prefabs = new List<GameObject>();
    public Dictionary<GameObject, int> copyCounts = new Dictionary<GameObject, int>();

    public static int maxCopies = 5;

    public void Add(GameObject prefab)
    {
        int count;
        if (copyCounts.TryGetValue(prefab, out count))
        {
            if (count >= maxCopies)
            {
                Debug.Log("Card prefab " + prefab.name + " already has the most copies the stock keeps");
                return;
            }
            copyCounts[prefab] = count + 1;
        }
        else
        {
            copyCounts[prefab] = 1;
        }
        prefabs.Add(prefab);
    }

    public void CopyTo(GameObject[] array, int start)
    {
        prefabs.CopyTo(array, start);
    }
}
