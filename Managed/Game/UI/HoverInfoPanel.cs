using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The move-cost label that follows the hovered walkable tile, and the attack
// and unit information panels with their placement beside a unit.
public class HoverInfoPanel : MonoBehaviour
{
    public const string apSuffix = AbilityBarBase.costSuffix;
    public const string numberFormat = "0.#";
    public const string rangeSeparator = "-";
    public const string damageSuffix = " dmg\n";
    public const string percentSuffix = "%\n";
    public const string stunSuffix = "% stun\n";
    public const string counterNote = "Will counter-attack";
    public static readonly string[] coverNotes = { "No cover", "Half cover", "Full cover" };
    public const string flankingNote = "\nFlanked";

    public Transform[] screenFrames = new Transform[2];
    public Transform unitInfoPanel;
    public Text moveCostLabel;
    public GameObject attackInfoObject;
    public Transform attackInfoTransform;
    public Unit inspectedUnit;
    public Text attackCostText;
    public Text attackMainText;
    public Text attackExtraText;
    public Text attackTacticsText;

    void Start()
    {
        ResetPanels();
    }

    public void ResetPanels()
    {
        if (attackInfoObject != null)
        {
            attackInfoTransform = attackInfoObject.transform;
            attackInfoObject.SetActive(false);
        }
        foreach (Transform frame in screenFrames)
        {
            if (frame != null)
                frame.position = Vector3.zero;
        }
        if (moveCostLabel == null)
            Debug.LogWarning("The hover panel " + name + " has no move-cost label");
    }

    void OnEnable()
    {
        GridManager.onWalkableTileHovered += ShowMoveCost;
        GridManager.onWalkableHoverEnded += ClearMoveCost;
    }

    void OnDisable()
    {
        GridManager.onWalkableTileHovered -= ShowMoveCost;
        GridManager.onWalkableHoverEnded -= ClearMoveCost;
    }

    public static string MoveCostText(Unit u, Tile tile)
    {
        return (u.GetMoveAPCost() * tile.reachedCost) + apSuffix;
    }

    public void ShowMoveCost(Tile tile)
    {
        if (GameControl.instance == null || !GameControl.UseAPForMove() || moveCostLabel == null || tile == null ||
            GameControl.selectedUnit == null)
            return;
        moveCostLabel.transform.localPosition = ScreenPlacement.ToUI(tile.GetPos());
        moveCostLabel.text = MoveCostText(GameControl.selectedUnit, tile);
    }

    public void ClearMoveCost()
    {
        if (moveCostLabel != null)
            moveCostLabel.text = "";
    }

    public void ShowAttackInfo(Tile tile)
    {
        Unit attacker = GameControl.selectedUnit;
        if (attacker == null || tile == null || tile.unit == null)
        {
            HideAttackInfo();
            return;
        }
        inspectedUnit = tile.unit;
        var attack = new AttackInstance(attacker, inspectedUnit, false);
        attack.Resolve();
        float m = attack.missed ? 1f : attack.damageTableMultiplier * attack.flankingMultiplier;
        SetText(attackCostText, attacker.GetAttackAPCost() + apSuffix);
        SetText(attackMainText, (attacker.GetDamageMin() * m).ToString(numberFormat) + rangeSeparator +
                                    (attacker.GetDamageMax() * m).ToString(numberFormat) + damageSuffix +
                                    (attack.hitChance * 100f).ToString(numberFormat) + percentSuffix +
                                    (attack.critChance * 100f).ToString(numberFormat) + percentSuffix);
        string extra = "";
        if (attack.stunChance > 0f)
            extra += (attack.stunChance * 100f).ToString(numberFormat) + stunSuffix;
        if (inspectedUnit.CanCounter(attacker))
            extra += counterNote;
        SetText(attackExtraText, extra);
        string tactics = "";
        if (GameControl.IsCoverEnabled())
            tactics = coverNotes[Mathf.Clamp(attack.coverType, 0, 2)];
        if (GameControl.IsFlankingEnabled() && attack.flanked)
            tactics += flankingNote;
        SetText(attackTacticsText, tactics);
        if (attackInfoObject != null)
            attackInfoObject.SetActive(true);
    }

    public void HideAttackInfo()
    {
        inspectedUnit = null;
        if (attackInfoObject != null)
            attackInfoObject.SetActive(false);
    }

    public void ShowUnitInfo(Tile tile)
    {
        inspectedUnit = tile == null ? null : tile.unit;
        if (unitInfoPanel != null)
            unitInfoPanel.gameObject.SetActive(true);
    }

    public void PlaceUnitInfo()
    {
        Place(unitInfoPanel);
    }

    public void PlaceAttackInfo()
    {
        Place(attackInfoTransform);
    }

    void Place(Transform panel)
    {
        if (panel == null || inspectedUnit == null)
            return;
        panel.localPosition = ScreenPlacement.Beside(ScreenPlacement.ToUI(inspectedUnit.transform.position));
    }

    static void SetText(Text t, string value)
    {
        if (t != null)
            t.text = value;
    }
}
