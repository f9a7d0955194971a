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
}
