using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;

// One mission of the mission menu.
public class MissionInfo
{
    public string sceneName;
    public string description;

    public MissionInfo(string sceneName, string description)
    {
        this.sceneName = sceneName;
        this.description = description;
    }
}

// The four missions: the chosen one is highlighted, described and started,
// directly or through the squad builder.
public class MissionMenu : MonoBehaviour
{
    public const string sceneFirstPart = "Battle";
    // Both ways into a mission use the same battle scenes here.
    public const string squadMiddlePart = "";
    public const string directMiddlePart = "";
    public static readonly string[] sceneLastParts = { "1", "2", "3", "3" };
    public static readonly string[] descriptions = {
        "Outpost: clear the ridge of raiders.",
        "Crossing: hold the frozen pass.",
        "Foundry: break the ash line.",
        "Last stand: survive the counter-attack.",
    };
    public const string descriptionSuffix = "\nReward: perk currency.";
    public const float highlightScale = 1.05f;

    public SquadRoster squadRoster;
    public MenuPanelSwitch panelSwitch;
    public List<MissionInfo> missions = new List<MissionInfo>();
    public List<Button> missionButtons = new List<Button>();
    public Text descriptionText;
    public bool directStart = false;
    public Color selectedColour = new Color(1f, 150f / 255f, 0f, 1f);
    public Color idleColour = Color.white;

    public static int selectedMission = 0;

    void Start()
    {
        BuildMissions();
        if (selectedMission < 0 || selectedMission >= missions.Count)
            selectedMission = 0;
        Highlight(selectedMission, true);
        ShowDescription();
    }

    public void BuildMissions()
    {
        missions = new List<MissionInfo>();
        string middle = directStart ? directMiddlePart : squadMiddlePart;
        for (int k = 0; k < sceneLastParts.Length; k++)
            missions.Add(new MissionInfo(sceneFirstPart + middle + sceneLastParts[k], descriptions[k] + descriptionSuffix));
    }

    void Highlight(int index, bool on)
    {
        if (index < 0 || index >= missionButtons.Count || missionButtons[index] == null)
            return;
        Button b = missionButtons[index];
        ColorBlock block = b.colors;
        block.restTint = on ? selectedColour : idleColour;
        b.colors = block;
        float s = on ? highlightScale : 1f;
        b.transform.localScale = new Vector3(s, s, s);
    }

    void ShowDescription()
    {
        if (descriptionText != null && selectedMission < missions.Count)
            descriptionText.text = missions[selectedMission].description;
    }

    public void OnMissionButton(GameObject clicked)
    {
        int index = missionButtons.FindIndex(b => b != null && b.gameObject == clicked);
        if (index < 0)
            index = 0;
        if (index >= missions.Count)
            return;
        Highlight(selectedMission, false);
        selectedMission = index;
        Highlight(selectedMission, true);
        ShowDescription();
    }

    public void StartMission()
    {
        if (selectedMission >= missions.Count)
            return;
        string scene = missions[selectedMission].sceneName;
        if (directStart)
            Application.LoadLevel(scene);
        else if (squadRoster != null)
            squadRoster.Embark(scene);
        else
            Debug.LogWarning("The mission menu " + name + " has no squad roster to embark");
    }

    public void ShowOtherScreen()
    {
        if (panelSwitch != null)
            panelSwitch.CloseThirdScreen();
    }
}

// The menu screen's panels: the main panel, the perk menu and a third screen
// (the squad builder), with the player's currency.
public class MenuPanelSwitch : MonoBehaviour
{
    public const string currencyPrefix = "Currency: ";
    public const string currencyFormat = "0";
    public const string backText = "Back";
    public const string perksText = "Perks";
    public const string menuSceneName = "Title";

    public Text currencyText;
    public ButtonView toggleButton = new ButtonView();
    public GameObject mainPanel;
    public PerkMenu perkMenu;
    public GameObject thirdScreen;
    public GameObject replacedScreen;
    public int showingPerks = 0;

    void Start()
    {
        toggleButton.Init();
        if (thirdScreen != null)
            thirdScreen.SetActive(false);
        RefreshCurrency();
    }

    void OnEnable()
    {
        PerkManager.onCurrencyChanged += OnCurrencyChanged;
    }

    void OnDisable()
    {
        PerkManager.onCurrencyChanged -= OnCurrencyChanged;
    }

    void OnCurrencyChanged(int unused)
    {
        RefreshCurrency();
    }

    public void RefreshCurrency()
    {
        if (currencyText != null && PerkManager.IsOn())
            currencyText.text = currencyPrefix + ((float)PerkManager.GetCurrency()).ToString(currencyFormat);
    }

    static void SetActive(GameObject o, bool on)
    {
        if (o != null)
            o.SetActive(on);
    }

    public void Toggle()
    {
        if (showingPerks == 0)
        {
            showingPerks = 1;
            SetActive(mainPanel, false);
            if (perkMenu != null)
                perkMenu.ShowMenu(true);
            toggleButton.SetLabel(backText);
        }
        else
        {
            showingPerks = 0;
            SetActive(mainPanel, true);
            if (perkMenu != null)
                perkMenu.HideMenu(true);
            toggleButton.SetLabel(perksText);
        }
    }

    public void OpenThirdScreen()
    {
        SetActive(replacedScreen, false);
        SetActive(mainPanel, false);
        if (perkMenu != null)
            perkMenu.HideMenu(true);
        SetActive(thirdScreen, true);
    }

    public void CloseThirdScreen()
    {
        SetActive(thirdScreen, false);
        SetActive(replacedScreen, true);
        showingPerks = 1 - showingPerks;
        Toggle();
    }

    public void LoadMenuScene()
    {
        Application.LoadLevel(menuSceneName);
    }
}

// Plain menu buttons: two scenes to load, two components to switch.
public class MenuButtons : MonoBehaviour
{
    public const string sceneA = "Title";
    public const string sceneB = "Menus";

    public Behaviour firstComponent;
    public Behaviour secondComponent;

    public void LoadSceneA() { Application.LoadLevel(sceneA); }
    public void LoadSceneB() { Application.LoadLevel(sceneB); }
    public void EnableFirst() { SetEnabled(firstComponent, true); }
    public void DisableFirst() { SetEnabled(firstComponent, false); }
    public void EnableSecond() { SetEnabled(secondComponent, true); }
    public void DisableSecond() { SetEnabled(secondComponent, false); }

    static void SetEnabled(Behaviour b, bool on)
    {
        if (b != null)
            b.enabled = on;
    }
}
