using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The squad being built between missions: recruited units as carry-over
// records, and the units that came back from the last mission, levelled up.
public class SquadRoster : MonoBehaviour
{
    public const int startingGift = 30;
    public const string emptySquadMessage = "Recruit at least one unit first";

    public List<Unit> recruitableUnits = new List<Unit>();
    public List<UnitData> squad = new List<UnitData>();

    void Awake()
    {
        LoadCarriedSquad();
    }

    IEnumerator Start()
    {
        yield return null;
        if (PerkManager.IsOn())
            PerkManager.SpendCurrency(-startingGift);
    }

    public void LoadCarriedSquad()
    {
        if (!UnitDataStore.HasSaved())
            return;
        List<UnitData> saved = UnitDataStore.GetSaved(0);
        if (saved == null)
            return;
        squad = saved;
        foreach (UnitData d in squad)
        {
            d.level += 1;
            d.fullHP += 5f;
            d.fullAP += 5f;
            d.hitChance += 0.04f;
            d.dodgeChance += 0.04f;
            d.damageMin += 1f;
            d.damageMax += 1f;
        }
    }

    public List<UnitData> GetSquad() { return squad; }

    public void AddToSquad(int index)
    {
        if (index < 0 || index >= recruitableUnits.Count || recruitableUnits[index] == null)
        {
            Debug.LogWarning("The roster " + name + " has no recruitable unit " + index);
            return;
        }
        var data = new UnitData();
        data.FromUnit(recruitableUnits[index]);
        squad.Add(data);
    }

    public void RemoveFromSquad(int index)
    {
        if (index >= 0 && index < squad.Count)
            squad.RemoveAt(index);
    }

    // Returns whether the mission starts.
    public bool Embark(string sceneName)
    {
        if (squad.Count == 0)
        {
            MessageFeed.Show(emptySquadMessage);
            return false;
        }
        UnitDataStore.SetLoaded(0, squad);
        Debug.Log("Embarking " + squad.Count + " units for " + sceneName);
        Application.LoadLevel(sceneName);
        return true;
    }
}

// The two button grids of the squad builder (units on offer, the squad) and
// the selection between them.
public class SquadBuilderScreen : MonoBehaviour
{
    public const int columns = 6;
    public const float cellSize = 60f;
    public const int squadSlots = 14;
    public const string recruitButtonPrefix = "Recruit";
    public const string squadButtonPrefix = "Member";
    public const string costFormat = "0";
    public const string notEnoughMessage = "Not enough currency to recruit this unit";
    static readonly Vector3 frameAway = new Vector3(-999f, -999f, 0f);

    public SquadRoster roster;
    public UnitInfoPanel infoPanel;
    public List<ButtonView> recruitButtons = new List<ButtonView>();
    public List<ButtonView> squadButtons = new List<ButtonView>();
    public Transform recruitFrame;
    public Transform squadFrame;
    public Unit shownUnit;
    public Selectable recruitButton;
    public Selectable dismissButton;
    public Behaviour recruitListBehaviour;
    public Behaviour squadListBehaviour;
    public int selectedIndex = 0;
    public int activeList = 0;
    public Color highlightColour = new Color(1f, 75f / 255f, 75f / 255f, 1f);
    public Color idleColour = new Color(0.5f, 0.5f, 0.5f, 196f / 255f);

    void Start()
    {
        Build();
    }

    static Vector3 Cell(int k)
    {
        return new Vector3(cellSize * (k % columns), -cellSize * (k / columns), 0f);
    }

    static List<ButtonView> Grid(List<ButtonView> buttons, int count, string prefix)
    {
        if (buttons.Count == 0 || buttons[0] == null || buttons[0].rootObject == null)
            return new List<ButtonView>();
        var grid = new List<ButtonView> { buttons[0] };
        buttons[0].Init();
        for (int k = 1; k < count; k++)
            grid.Add(buttons[0].Clone(prefix + (k % columns + 1), Cell(k)));
        return grid;
    }

    static void ShowUnitOn(ButtonView b, Unit unit)
    {
        b.SetIcon(unit == null ? null : unit.icon);
        b.SetLabel(unit == null ? "" : ((float)unit.cost).ToString(costFormat));
        b.SetActive(unit != null);
    }

    public void Build()
    {
        if (roster == null)
        {
            Debug.LogWarning("The squad builder " + name + " has no roster");
            return;
        }
        if (recruitButtons.Count == 0 || squadButtons.Count == 0)
            Debug.LogWarning("The squad builder " + name + " misses its button templates");
        recruitButtons = Grid(recruitButtons, roster.recruitableUnits.Count, recruitButtonPrefix);
        for (int k = 0; k < recruitButtons.Count; k++)
            ShowUnitOn(recruitButtons[k], roster.recruitableUnits[k]);
        squadButtons = Grid(squadButtons, squadSlots, squadButtonPrefix);
        RefreshSquadGrid();
        Unmark(1);
        Select(0, 0);
    }

    public void RefreshSquadGrid()
    {
        List<UnitData> squad = roster.GetSquad();
        for (int j = 0; j < squadButtons.Count; j++)
            ShowUnitOn(squadButtons[j], j < squad.Count ? squad[j].prefab : null);
    }

    List<ButtonView> ListOf(int list) { return list == 0 ? recruitButtons : squadButtons; }
    Transform FrameOf(int list) { return list == 0 ? recruitFrame : squadFrame; }

    void Unmark(int list)
    {
        if (FrameOf(list) != null)
            FrameOf(list).localPosition = frameAway;
        List<ButtonView> buttons = ListOf(list);
        if (list == activeList && selectedIndex >= 0 && selectedIndex < buttons.Count)
            buttons[selectedIndex].SetNormalColour(idleColour);
    }

    public void Select(int list, int index)
    {
        Unmark(activeList);
        selectedIndex = index;
        activeList = list;
        List<ButtonView> buttons = ListOf(list);
        if (index >= 0 && index < buttons.Count)
        {
            buttons[index].SetNormalColour(highlightColour);
            if (FrameOf(list) != null && buttons[index].rectTransform != null)
                FrameOf(list).localPosition = buttons[index].rectTransform.localPosition;
        }
        if (recruitButton != null)
            recruitButton.interactable = list == 0;
        if (dismissButton != null)
            dismissButton.interactable = list == 1;
        if (recruitListBehaviour != null)
            recruitListBehaviour.enabled = list == 0;
        if (squadListBehaviour != null)
            squadListBehaviour.enabled = list == 1;
        if (list == 0)
        {
            shownUnit = index < roster.recruitableUnits.Count ? roster.recruitableUnits[index] : null;
            if (infoPanel != null && shownUnit != null)
                infoPanel.ShowUnit(shownUnit);
        }
        else
        {
            List<UnitData> squad = roster.GetSquad();
            UnitData data = index < squad.Count ? squad[index] : null;
            shownUnit = data == null ? null : data.prefab;
            if (infoPanel != null && data != null)
                infoPanel.ShowData(data);
        }
    }

    static int IndexIn(List<ButtonView> buttons, GameObject clicked)
    {
        int i = buttons.FindIndex(b => b.IsRoot(clicked));
        return i < 0 ? 0 : i;
    }

    public void OnRecruitButton(GameObject clicked)
    {
        int i = IndexIn(recruitButtons, clicked);
        if (activeList != 0 || i != selectedIndex)
            Select(0, i);
    }

    public void OnSquadButton(GameObject clicked)
    {
        int i = IndexIn(squadButtons, clicked);
        if (activeList != 1 || i != selectedIndex)
            Select(1, i);
    }

    public void Recruit()
    {
        if (activeList != 0 || shownUnit == null || !PerkManager.IsOn())
            return;
        if (PerkManager.GetCurrency() < shownUnit.cost)
        {
            MessageFeed.Show(notEnoughMessage);
            return;
        }
        PerkManager.SpendCurrency(shownUnit.cost);
        roster.AddToSquad(selectedIndex);
        RefreshSquadGrid();
    }

    public void Dismiss()
    {
        if (activeList != 1 || shownUnit == null || !PerkManager.IsOn())
            return;
        PerkManager.SpendCurrency(-shownUnit.cost);
        roster.RemoveFromSquad(selectedIndex);
        RefreshSquadGrid();
        int count = roster.GetSquad().Count;
        if (count == 0)
            Select(0, 0);
        else if (selectedIndex < count)
            Select(1, selectedIndex);
        else
            Select(1, count - 1);
    }
}

// The statistics of the unit chosen in the squad builder, its abilities and
// a turning preview of its model.
public class UnitInfoPanel : MonoBehaviour
{
    public const int abilityButtonCount = 6;
    public const float abilitySpacing = 45f;
    // The stat lines read as the battle's stats panel writes them.
    const string levelPrefix = UnitStatsPanel.levelPrefix;
    const string joiner = UnitStatsPanel.suffix;
    const string apPrefix = UnitStatsPanel.apPrefix;
    const string rangeSeparator = UnitStatsPanel.rangeSeparator;
    const string hitPrefix = UnitStatsPanel.hitPrefix;
    const string secondJoiner = UnitStatsPanel.hitSuffix;
    const string percentSuffix = UnitStatsPanel.percentSuffix;
    public const string abilitySeparator = ": ";
    public const string buttonNamePrefix = "InfoAbility";
    public const float previewScale = 4f;

    public Text nameText;
    public Text levelText;
    public Text hpMoveText;
    public Text apRangeText;
    public Text damageDodgeText;
    public Text hitCritText;
    public Text descriptionText;
    public List<ButtonView> abilityButtons = new List<ButtonView>();
    public List<UnitAbility> abilityCatalogue = new List<UnitAbility>();
    public List<int> shownAbilityIndexes = new List<int>();
    public UnitData shownData;
    public GameObject preview;

    void Awake()
    {
        Build();
    }

    public void Build()
    {
        if (abilityButtons.Count > 0 && abilityButtons[0] != null && abilityButtons[0].rootObject != null)
        {
            ButtonView template = abilityButtons[0];
            abilityButtons = new List<ButtonView> { template };
            template.Init();
            for (int i = 1; i < abilityButtonCount; i++)
                abilityButtons.Add(template.Clone(buttonNamePrefix + (i + 1), new Vector3(abilitySpacing * i, 0f, 0f)));
        }
        else
        {
            Debug.LogWarning("The unit info panel " + name + " has no ability button template");
            abilityButtons = new List<ButtonView>();
        }
        foreach (ButtonView b in abilityButtons)
            b.SetActive(false);
        abilityCatalogue = UnitAbilityCatalogue.GetCopies();
    }

    void OnEnable()
    {
        if (shownData != null)
            MakePreview();
    }

    void OnDisable()
    {
        if (preview != null)
            Destroy(preview);
        preview = null;
    }

    public void ShowUnit(Unit prefab)
    {
        var data = new UnitData();
        data.FromUnit(prefab);
        ShowData(data);
    }

    static string N(float v) { return v.ToString(UnitStatsPanel.numberFormat); }

    static void SetText(Text t, string value)
    {
        if (t != null)
            t.text = value;
    }

    public void ShowData(UnitData data)
    {
        if (data == null || data.prefab == null)
            return;
        shownData = data;
        Unit p = data.prefab;
        SetText(nameText, p.unitName);
        SetText(levelText, levelPrefix + data.level);
        SetText(hpMoveText, N(data.fullHP) + joiner + data.moveRange);
        SetText(apRangeText, apPrefix + N(data.fullAP) + joiner + data.attackRange);
        SetText(damageDodgeText, N(data.damageMin) + rangeSeparator + N(data.damageMax) + joiner + N(data.dodgeChance * 100f) +
                                     percentSuffix);
        SetText(hitCritText, hitPrefix + N(data.hitChance * 100f) + secondJoiner + N(data.critChance * 100f) + percentSuffix);
        SetText(descriptionText, p.description);
        shownAbilityIndexes = new List<int>();
        foreach (int id in p.abilityIDs)
        {
            for (int k = 0; k < abilityCatalogue.Count; k++)
            {
                if (abilityCatalogue[k].ID == id)
                    shownAbilityIndexes.Add(k);
            }
        }
        for (int i = 0; i < abilityButtons.Count; i++)
        {
            bool shown = i < shownAbilityIndexes.Count;
            if (shown)
                abilityButtons[i].SetIcon(abilityCatalogue[shownAbilityIndexes[i]].icon);
            abilityButtons[i].SetActive(shown);
        }
        MakePreview();
    }

    void MakePreview()
    {
        if (preview != null)
            Destroy(preview);
        preview = null;
        if (shownData == null || shownData.prefab == null)
            return;
        preview = (GameObject)Instantiate(shownData.prefab.gameObject, Vector3.zero, Quaternion.identity);
        preview.transform.localScale = preview.transform.localScale * previewScale;
    }

    public void OnAbilityHover(GameObject button)
    {
        int i = abilityButtons.FindIndex(b => b.IsRoot(button));
        if (i < 0 || i >= shownAbilityIndexes.Count)
            return;
        UnitAbility a = abilityCatalogue[shownAbilityIndexes[i]];
        SetText(descriptionText, a.name + abilitySeparator + AbilityBarBase.DescriptionText(a.description));
    }

    public void OnAbilityExit()
    {
        if (shownData != null && shownData.prefab != null)
            SetText(descriptionText, shownData.prefab.description);
    }
}
