using OrvixEngine;

// The bonuses that cards lend one unit. Not in play yet: it lends nothing.
public class CardHolder : MonoBehaviour
{
    public static void CountDownSharedCards() { }
    public static void RecountSharedCards() { }
    public static void ConsumeSharedBonus(int amount) { }
    public void CountDownUnitCards() { }
    public void RecountUnitCards() { }
    public int QueryShieldBonus() { return 0; }
    public int QueryDamageBonus() { return 0; }
    public void ConsumeShieldBonus(int damage) { }
}
