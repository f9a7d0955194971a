using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// One unit's stats beside the unit on the screen, with up to five ability icons.
public class UnitStatsPanel : MonoBehaviour
{
    public const int iconCount = 5;
    public const float iconSpacing = 35f;
    public const string numberFormat = "0.#";
    public const string levelPrefix = "Level ";
    public const string separator = "/";
    public const string rangeSeparator = "-";
    public const string suffix = "   ";
    public const string apPrefix = "";
    public const string hitPrefix = "";
    public const string hitSuffix = "%   ";
    public const string percentSuffix = "%";
    public const string buttonNamePrefix = "StatsAbility";

    public Text briefNameText;
    public Text briefDamageText;
    public Text nameText;
    public Text levelText;
    public Text hpMoveText;
    public Text apRangeText;
    public Text damageDodgeText;
    public Text hitCritText;
    public Text descriptionText;
    public List<ButtonView> abilityButtons = new List<ButtonView>();
    public Unit shownUnit;
    public GameObject thisObject;
    public Transform thisTransform;

    public static UnitStatsPanel instance;

    void Awake()
    {
        instance = this;
        thisObject = gameObject;
        thisTransform = transform;
        if (abilityButtons.Count > 0 && abilityButtons[0] != null && abilityButtons[0].rootObject != null)
        {
            abilityButtons.RemoveRange(1, abilityButtons.Count - 1);
            abilityButtons[0].Init();
            for (int i = 1; i < iconCount; i++)
                abilityButtons.Add(abilityButtons[0].Clone(buttonNamePrefix + (i + 1), new Vector3(iconSpacing * i, 0f, 0f)));
        }
        else
        {
            Debug.LogWarning("The unit stats panel " + name + " has no ability icon template");
            abilityButtons.Clear();
        }
        foreach (ButtonView b in abilityButtons)
            b.SetActive(false);
        thisObject.SetActive(false);
    }

    static string N(float v)
    {
        return v.ToString(numberFormat);
    }

    static void SetText(Text t, string value)
    {
        if (t != null)
            t.text = value;
    }

    public void Show(Unit unit)
    {
        if (unit == null)
        {
            Hide();
            return;
        }
        shownUnit = unit;
        SetText(nameText, unit.unitName);
        SetText(levelText, levelPrefix + unit.level);
        SetText(hpMoveText, N(unit.hp) + separator + unit.GetFullHP() + suffix + N(unit.GetMoveRange()));
        SetText(apRangeText, apPrefix + N(unit.ap) + separator + unit.GetFullAP() + suffix + N(unit.GetAttackRange()));
        SetText(damageDodgeText, N(unit.GetDamageMin()) + rangeSeparator + N(unit.GetDamageMax()) + suffix +
                                     N(unit.GetDodgeChance() * 100f) + percentSuffix);
        SetText(hitCritText, hitPrefix + N(unit.GetHitChance() * 100f) + hitSuffix + N(unit.GetCritChance() * 100f) +
                                 percentSuffix);
        SetText(descriptionText, unit.description);
        List<UnitAbility> abilities = unit.GetAbilities();
        for (int i = 0; i < abilityButtons.Count; i++)
        {
            bool shown = i < abilities.Count;
            if (shown)
                abilityButtons[i].SetIcon(abilities[i].icon);
            abilityButtons[i].SetActive(shown);
        }
        Place();
        thisObject.SetActive(true);
    }

    public void ShowBrief(Unit unit)
    {
        if (unit == null)
            return;
        SetText(briefNameText, unit.unitName);
        SetText(briefDamageText, unit.GetDamageMinWithCards().ToString());
    }

    public void Hide()
    {
        shownUnit = null;
        thisObject.SetActive(false);
    }

    public void Place()
    {
        if (shownUnit == null)
            return;
        thisTransform.localPosition = ScreenPlacement.Beside(ScreenPlacement.ToUI(shownUnit.transform.position));
    }
}
