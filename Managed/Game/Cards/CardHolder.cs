using System.Collections.Generic;
using OrvixEngine;
using Cards;

// The bonuses that played cards lend one unit: its damage and shield cards,
// and the battle's shared cards. The card objects stay the card manager's;
// the holder only refers to them for their duration.
public class CardHolder : MonoBehaviour
{
    [System.NonSerialized] public CardCollection damageCards = new CardCollection();
    [System.NonSerialized] public CardCollection shieldCards = new CardCollection();

    public static CardCollection sharedCards = new CardCollection();

    // The holders alive, so that the card manager can tell a lent card.
    static readonly List<CardHolder> liveHolders = new List<CardHolder>();

    // The shared collection is the battle's: it is emptied once when a
    // battle scene is set up, not by each holder that wakes (a unit joining
    // mid-battle must not wipe the cards already played).
    void Awake()
    {
        damageCards = new CardCollection();
        shieldCards = new CardCollection();
        liveHolders.Add(this);
    }

    void OnDestroy()
    {
        liveHolders.Remove(this);
    }

    public static void ResetSharedCards()
    {
        sharedCards = new CardCollection();
    }

    public static bool IsLent(Card card)
    {
        if (sharedCards.Contains(card))
            return true;
        foreach (CardHolder holder in liveHolders)
            if (holder != null && (holder.damageCards.Contains(card) || holder.shieldCards.Contains(card)))
                return true;
        return false;
    }

    public void AddDamageCard(Card card)
    {
        card.turnsLeft = card.duration;
        damageCards.AddCard(card);
    }

    public void AddShieldCard(Card card)
    {
        card.turnsLeft = card.duration;
        shieldCards.AddCard(card);
    }

    public static void AddSharedCard(Card card)
    {
        Debug.Log("Shared card played");
        card.turnsLeft = card.duration;
        sharedCards.AddCard(card);
        Debug.Log("Shared card bonus now " + sharedCards.sharedTotal);
    }

    public int QueryDamageBonus() { return damageCards.GetTotalFor(true, false, false); }
    public int QueryShieldBonus() { return shieldCards.GetTotalFor(false, true, false); }
    public static int QuerySharedBonus() { return sharedCards.GetTotalFor(false, false, true); }
    public void ConsumeDamageBonus(int amount) { damageCards.ConsumeTotals(amount, true, false, false); }
    public void ConsumeShieldBonus(int amount) { shieldCards.ConsumeTotals(amount, false, true, false); }
    public static void ConsumeSharedBonus(int amount) { sharedCards.ConsumeTotals(amount, false, false, true); }

    public void CountDownUnitCards()
    {
        damageCards.CountDownTurns();
        shieldCards.CountDownTurns();
    }

    public void RecountUnitCards()
    {
        damageCards.RecountTotals();
        shieldCards.RecountTotals();
    }

    public static void CountDownSharedCards() { sharedCards.CountDownTurns(); }
    public static void RecountSharedCards() { sharedCards.RecountTotals(); }
}
