using OrvixEngine;

// Plays the turns of AI factions and units. Not in play yet: a turn handed
// to it is left as it is.
public class AIControl : MonoBehaviour
{
    public int aiMode = 0;

    public static AIControl instance;
    public static int maxAttackMoveCost = 2;

    void Awake()
    {
        instance = this;
    }

    public static void StartFactionTurn(Faction faction) { }
    public static void StartUnitTurn(Qorm.Unit unit) { }
    public static int GetAIMode() { return instance.aiMode; }
}
