using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The details of one unit on a HUD detail panel: its name and level.
public class UnitInfoView : MonoBehaviour
{
    public const string levelPrefix = "Lv ";

    public Text nameText;
    public Text levelText;
    public Unit shownUnit;

    public void SetUnit(Unit u)
    {
        shownUnit = u;
        if (nameText != null)
            nameText.text = u == null ? "" : u.unitName;
        if (levelText != null)
            levelText.text = u == null ? "" : levelPrefix + u.level;
    }
}
