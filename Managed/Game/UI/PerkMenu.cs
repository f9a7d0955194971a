using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

public enum PerkItemState
{
    Selected = 0,
    Available = 1,
    Unavailable = 2,
    Purchased = 3,
}

// One perk button of the perk menu.
[System.Serializable]
public class PerkMenuItem
{
    public ButtonView view = new ButtonView();
    public GameObject purchasedMarker;
    public int perkID = -1;
    public int perkIndex = 0;
    public PerkItemState state = PerkItemState.Available;
}

// Buying perks: a grid of perk buttons coloured by state, the details of the
// selected perk with its buy button, the currency and the number bought.
public class PerkMenu : MonoBehaviour
{
    public const int columns = 11;
    public const float cellSize = 60f;
    public const string currencyPrefix = "$";
    public const string countPrefix = "Perks: ";
    public const string buttonNamePrefix = "PerkButton";
    public const string purchasedSuffix = " (bought)";
    public const string priceFormat = "0";

    public GameObject toggleButtonObject;
    public GameObject menuPanel;
    public Text countLabel;
    public RectTransform content;
    public List<PerkMenuItem> items = new List<PerkMenuItem>();
    public GameObject itemTemplate;
    public Transform selectionMarker;
    public Text nameText;
    public Text descriptionText;
    public Text statusText;
    public Behaviour purchasedBadge;
    public ButtonView purchaseButton = new ButtonView();
    public Text currencyLabel;
    public bool useSceneItems = false;
    public int selectedIndex = -1;
    public Color selectedColour = new Color(1f, 75f / 255f, 75f / 255f, 1f);
    public Color normalColour = new Color(0.5f, 0.5f, 0.5f, 196f / 255f);
    public Color purchasedColour = new Color(1f, 150f / 255f, 0f, 1f);
    public Color unavailableIconColour = new Color(0.15f, 0.15f, 0.15f, 1f);

    public static PerkMenu instance;
    public static bool isOn = true;

    void Awake()
    {
        Register();
    }

    void Start()
    {
        BuildMenu();
    }

    public void Register()
    {
        instance = this;
    }

    void OnEnable()
    {
        Unit.onUnitSelected += OnUnitSelected;
        PerkManager.onPerkCountChanged += OnPerkCountChanged;
        PerkManager.onCurrencyChanged += OnCurrencyChanged;
    }

    void OnDisable()
    {
        Unit.onUnitSelected -= OnUnitSelected;
        PerkManager.onPerkCountChanged -= OnPerkCountChanged;
        PerkManager.onCurrencyChanged -= OnCurrencyChanged;
    }

    static string Price(Perk p)
    {
        return ((float)p.cost).ToString(priceFormat);
    }

    public void BuildMenu()
    {
        if (!PerkManager.IsOn() || PerkManager.GetPerkList().Count == 0)
        {
            Debug.Log("No perks to offer: the perk menu is hidden");
            gameObject.SetActive(false);
            return;
        }
        List<Perk> perks = PerkManager.GetPerkList();
        if (useSceneItems)
        {
            foreach (PerkMenuItem item in items)
            {
                if (item.view == null || item.view.rootObject == null)
                    continue;
                item.view.Init();
                if (item.perkID < 0)
                    continue;
                int k = perks.FindIndex(p => p.ID == item.perkID);
                if (k < 0)
                    continue;
                item.view.SetIcon(perks[k].icon);
                item.view.SetLabel(Price(perks[k]));
                item.perkIndex = k;
                LookFromPerk(item, perks[k]);
            }
        }
        else if (itemTemplate == null)
        {
            Debug.LogWarning("The perk menu " + name + " has no item template");
            items = new List<PerkMenuItem>();
        }
        else
        {
            items = new List<PerkMenuItem>();
            var first = new PerkMenuItem();
            first.view = new ButtonView(itemTemplate);
            items.Add(first);
            int column = 0;
            float rowOffset = 0f;
            for (int k = 0; k < perks.Count; k++)
            {
                if (k == 0)
                    first.view.Init();
                else
                {
                    var item = new PerkMenuItem();
                    item.view = first.view.Clone(buttonNamePrefix + (column + 1), new Vector3(cellSize * column, rowOffset, 0f));
                    items.Add(item);
                }
                column += 1;
                if (column == columns)
                {
                    column = 0;
                    rowOffset -= cellSize;
                }
            }
            for (int k = 0; k < perks.Count; k++)
            {
                PerkMenuItem item = items[k];
                item.view.SetIcon(perks[k].icon);
                item.view.SetLabel(Price(perks[k]));
                item.perkID = perks[k].ID;
                item.perkIndex = k;
                LookFromPerk(item, perks[k]);
            }
            if (content != null)
                content.sizeDelta = new Vector2(content.sizeDelta.x,
                                                cellSize - rowOffset + Mathf.Abs(itemTemplate.transform.localPosition.y));
        }
        purchaseButton.Init();
        OnCurrencyChanged(0);
        OnPerkCountChanged(0);
        if (items.Count > 0 && items[0].view.rootObject != null)
            OnItemClick(items[0].view.rootObject);
        if (menuPanel != null)
            menuPanel.transform.localPosition = Vector3.zero;
        Hide(true);
    }

    void LookFromPerk(PerkMenuItem item, Perk p)
    {
        if (p.purchased)
            SetPurchased(item);
        else if (!string.IsNullOrEmpty(p.GetUnavailableReason()))
            SetUnavailable(item);
        else
            SetAvailable(item);
    }

    void LookFromManager(PerkMenuItem item)
    {
        if (PerkManager.IsPerkPurchased(item.perkID))
            SetPurchased(item);
        else if (!string.IsNullOrEmpty(PerkManager.GetPerkStatus(item.perkID)))
            SetUnavailable(item);
        else
            SetAvailable(item);
    }

    void SetSelected(PerkMenuItem item)
    {
        item.view.SetNormalColour(selectedColour);
        if (selectionMarker != null && item.view.rectTransform != null)
            selectionMarker.localPosition = item.view.rectTransform.localPosition;
        item.state = PerkItemState.Selected;
    }

    void SetAvailable(PerkMenuItem item)
    {
        item.view.SetNormalColour(normalColour);
        item.view.SetIconColour(Color.white);
        if (item.purchasedMarker != null)
            item.purchasedMarker.SetActive(false);
        item.state = PerkItemState.Available;
    }

    void SetUnavailable(PerkMenuItem item)
    {
        item.view.SetNormalColour(normalColour);
        item.view.SetIconColour(unavailableIconColour);
        if (item.purchasedMarker != null)
            item.purchasedMarker.SetActive(false);
        item.state = PerkItemState.Unavailable;
    }

    void SetPurchased(PerkMenuItem item)
    {
        item.view.SetNormalColour(purchasedColour);
        item.view.SetIconColour(Color.white);
        item.view.SetLabel("");
        if (item.purchasedMarker != null)
            item.purchasedMarker.SetActive(true);
        item.state = PerkItemState.Purchased;
    }

    public void ShowMenu(bool openPanel)
    {
        OnPerkCountChanged(0);
        RefreshAvailability();
        if (openPanel)
        {
            isOn = true;
            if (menuPanel != null)
                menuPanel.SetActive(true);
        }
        if (toggleButtonObject != null)
            toggleButtonObject.SetActive(true);
    }

    public void HideMenu(bool alsoButton)
    {
        isOn = false;
        if (menuPanel != null)
            menuPanel.SetActive(false);
        if (alsoButton && toggleButtonObject != null)
            toggleButtonObject.SetActive(false);
    }

    public static void Show(bool openPanel)
    {
        if (instance != null)
            instance.ShowMenu(openPanel);
    }

    public static void Hide(bool alsoButton)
    {
        if (instance != null)
            instance.HideMenu(alsoButton);
    }

    public static void HideObject()
    {
        if (instance != null)
            instance.gameObject.SetActive(false);
    }

    public void OnToggle()
    {
        if (isOn)
            Hide(false);
        else
            ShowMenu(true);
    }

    public void OnClose()
    {
        HideMenu(false);
    }

    public void OnItemClick(GameObject root)
    {
        int found = items.FindIndex(i => i.view.IsRoot(root));
        if (found >= 0)
        {
            Deselect();
            selectedIndex = found;
        }
        if (selectedIndex < 0 || selectedIndex >= items.Count)
            return;
        SetSelected(items[selectedIndex]);
        UpdateDetails();
    }

    void Deselect()
    {
        if (selectedIndex < 0)
            return;
        if (selectedIndex < items.Count)
            LookFromManager(items[selectedIndex]);
        selectedIndex = -1;
    }

    static void SetText(Text t, string value)
    {
        if (t != null)
            t.text = value;
    }

    public void UpdateDetails()
    {
        bool buy = false;
        if (purchasedBadge != null)
            purchasedBadge.enabled = false;
        Perk p = selectedIndex < 0 || selectedIndex >= items.Count ? null : PerkManager.GetPerk(items[selectedIndex].perkID);
        if (p == null)
        {
            SetText(nameText, "");
            SetText(descriptionText, "");
            SetText(statusText, "");
        }
        else
        {
            SetText(nameText, p.name);
            SetText(descriptionText, AbilityBarBase.DescriptionText(p.description));
            if (p.purchased)
            {
                SetText(nameText, p.name + purchasedSuffix);
                SetText(statusText, "");
                if (purchasedBadge != null)
                    purchasedBadge.enabled = true;
            }
            else
            {
                string reason = p.GetUnavailableReason();
                if (string.IsNullOrEmpty(reason))
                {
                    purchaseButton.SetLabel(currencyPrefix + p.cost);
                    SetText(statusText, "");
                    buy = true;
                }
                else
                    SetText(statusText, reason);
            }
        }
        purchaseButton.SetActive(buy);
    }

    public void OnPurchase()
    {
        if (selectedIndex < 0 || selectedIndex >= items.Count)
            return;
        string message = PerkManager.PurchasePerk(items[selectedIndex].perkID, true);
        if (!string.IsNullOrEmpty(message))
        {
            MessageFeed.Show(message);
            return;
        }
        foreach (PerkMenuItem item in items)
            LookFromManager(item);
        OnItemClick(items[selectedIndex].view.rootObject);
        UpdateDetails();
    }

    public void RefreshAvailability()
    {
        List<Perk> perks = PerkManager.IsOn() ? PerkManager.GetPerkList() : new List<Perk>();
        for (int i = 0; i < items.Count; i++)
        {
            PerkMenuItem item = items[i];
            if (item.state != PerkItemState.Unavailable && item.state != PerkItemState.Selected)
                continue;
            if (item.perkIndex < 0 || item.perkIndex >= perks.Count)
                continue;
            if (!string.IsNullOrEmpty(perks[item.perkIndex].GetUnavailableReason()))
                continue;
            SetAvailable(item);
            if (i == selectedIndex)
                OnItemClick(item.view.rootObject);
        }
    }

    void OnUnitSelected(Unit u)
    {
        if (u == null)
            HideMenu(true);
        else
            ShowMenu(false);
    }

    void OnPerkCountChanged(int unused)
    {
        if (PerkManager.IsOn())
            SetText(countLabel, countPrefix + PerkManager.GetPurchasedCount());
    }

    void OnCurrencyChanged(int unused)
    {
        if (PerkManager.IsOn())
            SetText(currencyLabel, currencyPrefix + PerkManager.GetCurrency());
    }
}
