using OrvixEngine;

// The battle screen's unit and hover panels, hints and intro panel. Not in
// play yet: the displays are accepted and ignored.
public class BattleHUD : MonoBehaviour
{
    public float uiScale = 1f;
    public GameObject cardDealEffect;

    public static BattleHUD instance;

    void Awake()
    {
        instance = this;
    }

    public static float GetUIScale() { return instance == null ? 1f : instance.uiScale; }
    public static GameObject GetCardDealEffect() { return instance == null ? null : instance.cardDealEffect; }
    public static void ShowUnitInfo(Qorm.Unit unit) { }
    public static void ShowHoverInfo(Qorm.Unit unit) { }
    public static void HideMoveHint() { }
    public static void HideIntroPanel() { }

    // What the end-turn button does, while it would be usable: a unit of the
    // player is selected in the running battle and nothing is resolving.
    public static bool EndTurn()
    {
        if (GameControl.gameState != 2 || !FactionManager.IsPlayerTurn() || GameControl.selectedUnit == null ||
            !TurnControl.IsClear())
            return false;
        Debug.Log("End of turn asked for " + GameControl.selectedUnit.name);
        GameControl.LockSelectedUnit();
        GameControl.EndUnitTurn();
        return true;
    }
}
