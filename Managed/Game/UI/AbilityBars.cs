using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// What the two ability bars share: six buttons built from one template, the
// look of one ability on a button, and the tooltip.
public abstract class AbilityBarBase : MonoBehaviour
{
    public const int buttonCount = 6;
    public const float buttonSpacing = 55f;
    public const float selectedRise = 4f;
    public const float selectedScale = 1.15f;
    public const string buttonNamePrefix = "AbilityButton";
    public const string costPrefix = "Cost: ";
    public const string costSuffix = " AP";
    public static readonly Color unavailableIconColour = new Color(0.125f, 0.125f, 0.125f, 1f);

    public List<ButtonView> buttons = new List<ButtonView>();
    public GameObject tooltipObject;
    public Text tooltipName;
    public Text tooltipDescription;
    public Text tooltipCost;
    public Color normalColour = new Color(196f / 255f, 196f / 255f, 196f / 255f, 196f / 255f);
    public Color selectedColour = new Color(1f, 150f / 255f, 0f, 1f);

    // Clones sit at the template's place plus the step times their index.
    protected bool BuildButtons(float step)
    {
        if (buttons.Count == 0 || buttons[0] == null || buttons[0].rootObject == null)
        {
            Debug.LogWarning("The ability bar " + name + " has no button template");
            buttons.Clear();
            return false;
        }
        buttons.RemoveRange(1, buttons.Count - 1);
        buttons[0].Init();
        for (int i = 1; i < buttonCount; i++)
            buttons.Add(buttons[0].Clone(buttonNamePrefix + (i + 1), new Vector3(step * i, 0f, 0f)));
        return true;
    }

    protected void HideButtons()
    {
        foreach (ButtonView b in buttons)
            b.SetActive(false);
    }

    protected void HideTooltip()
    {
        if (tooltipObject != null)
            tooltipObject.SetActive(false);
    }

    public int IndexOfButton(GameObject o)
    {
        for (int i = 0; i < buttons.Count; i++)
        {
            if (buttons[i].IsRoot(o))
                return i;
        }
        return 0;
    }

    public static string UsesLeftText(Ability a)
    {
        return a.useLimit < 1 ? "" : (a.useLimit - a.useCount).ToString();
    }

    public static string DescriptionText(Object description)
    {
        if (description == null)
            return "";
        TextAsset asset = description as TextAsset;
        return asset != null ? asset.text : description.name;
    }

    protected void Fill(ButtonView b, Ability a, string unavailableReason, bool selected)
    {
        b.SetIcon(a.icon);
        b.SetIconColour(string.IsNullOrEmpty(unavailableReason) ? Color.white : unavailableIconColour);
        b.SetLabel(UsesLeftText(a));
        b.SetNormalColour(selected ? selectedColour : normalColour);
        if (b.rectTransform != null)
        {
            float x = b.rectTransform.localPosition.x;
            b.rectTransform.localScale = selected ? new Vector3(selectedScale, selectedScale, selectedScale) : Vector3.one;
            b.rectTransform.localPosition = new Vector3(x, selected ? selectedRise : 0f, 0f);
        }
        b.SetActive(true);
    }

    protected void ShowTooltip(Ability a)
    {
        if (a == null)
            return;
        if (tooltipName != null)
            tooltipName.text = a.name;
        if (tooltipDescription != null)
            tooltipDescription.text = DescriptionText(a.description);
        if (tooltipCost != null)
            tooltipCost.text = costPrefix + a.cost + costSuffix;
        if (tooltipObject != null)
            tooltipObject.SetActive(true);
    }

    public void OnButtonExit()
    {
        HideTooltip();
    }
}

// The abilities of the selected unit's faction, in a fixed row, with the
// faction's energy.
public class FactionAbilityBar : AbilityBarBase
{
    public const string energySeparator = "/";

    public GameObject panelObject;
    public Text energyLabel;
    public List<FactionAbility> abilities = new List<FactionAbility>();

    void Awake()
    {
        BuildButtons(buttonSpacing);
        HideAll();
    }

    void HideAll()
    {
        HideTooltip();
        if (panelObject != null)
            panelObject.SetActive(false);
        HideButtons();
    }

    void OnEnable()
    {
        Unit.onUnitSelected += Refresh;
        FactionAbilityManager.onAbilityCleared += RefreshForSelected;
    }

    void OnDisable()
    {
        Unit.onUnitSelected -= Refresh;
        FactionAbilityManager.onAbilityCleared -= RefreshForSelected;
    }

    public void RefreshForSelected()
    {
        Refresh(GameControl.selectedUnit);
    }

    public void Refresh(Unit unit)
    {
        if (unit == null)
        {
            if (panelObject != null)
                panelObject.SetActive(false);
            HideButtons();
            return;
        }
        abilities = FactionAbilityManager.GetFactionAbilities(unit.factionID);
        int selected = FactionAbilityManager.instance == null ? -1 : FactionAbilityManager.instance.selectedIndex;
        for (int i = 0; i < buttons.Count; i++)
        {
            if (i < abilities.Count)
                Fill(buttons[i], abilities[i], abilities[i].GetUnavailableReason(), i == selected);
            else
                buttons[i].SetActive(false);
        }
        bool any = abilities.Count > 0;
        if (any && energyLabel != null)
            energyLabel.text = FactionAbilityManager.GetFactionEnergy(unit.factionID) + energySeparator +
                               FactionAbilityManager.GetFactionFullEnergy(unit.factionID);
        if (panelObject != null)
            panelObject.SetActive(any);
    }

    public void OnButtonClick(GameObject root)
    {
        string message = FactionAbilityManager.SelectAbility(IndexOfButton(root));
        if (!string.IsNullOrEmpty(message))
            MessageFeed.Show(message);
        else
            Refresh(GameControl.selectedUnit);
    }

    public void OnButtonHover(GameObject root)
    {
        int i = IndexOfButton(root);
        ShowTooltip(i < abilities.Count ? abilities[i] : null);
    }
}

// The selected unit's own abilities, centred on the template's place.
public class UnitAbilityBar : AbilityBarBase
{
    public Vector3 centre;

    void Awake()
    {
        if (BuildButtons(0f))
            centre = buttons[0].rectTransform.localPosition;
        ResetDisplay();
    }

    void ResetDisplay()
    {
        HideTooltip();
        Refresh(null);
    }

    void OnEnable()
    {
        Unit.onUnitSelected += Refresh;
    }

    void OnDisable()
    {
        Unit.onUnitSelected -= Refresh;
    }

    public void Refresh(Unit unit)
    {
        if (unit == null)
        {
            HideButtons();
            return;
        }
        List<UnitAbility> list = unit.GetAbilities();
        int n = list.Count;
        float half = 0.5f * (n - 1) * buttonSpacing;
        for (int i = 0; i < Mathf.Min(n, buttons.Count); i++)
            buttons[i].rectTransform.localPosition = centre + new Vector3(buttonSpacing * i - half, 0f, 0f);
        int selected = unit.GetSelectedAbilityIndex();
        for (int j = 0; j < buttons.Count; j++)
        {
            if (j < n)
                Fill(buttons[j], list[j], list[j].GetUnavailableReason(), j == selected);
            else
                buttons[j].SetActive(false);
        }
    }

    public void OnButtonClick(GameObject root)
    {
        Unit unit = GameControl.selectedUnit;
        if (unit == null)
            return;
        string message = unit.SelectAbility(IndexOfButton(root));
        if (!string.IsNullOrEmpty(message))
            MessageFeed.Show(message);
    }

    public void OnButtonHover(GameObject root)
    {
        Unit unit = GameControl.selectedUnit;
        int i = IndexOfButton(root);
        if (unit != null && i < unit.GetAbilities().Count)
            ShowTooltip(unit.GetAbility(i));
    }
}
