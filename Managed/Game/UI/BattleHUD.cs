using System.Collections;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The battle screen's head-up display: the selected and the hovered unit's
// picture and values, the end-turn button, the first level's hints, and the
// relay of the deployment phase and the end of the game to their panels.
public class BattleHUD : MonoBehaviour
{
    public const float gameOverDelay = 2f;

    public GameObject endTurnButton;
    public AudioClip clickSound;
    public Image unitIcon;
    public Image hoverIcon;
    public Text unitHPText;
    public Text hoverHPText;
    public Text unitDamageText;
    public Text hoverDamageText;
    public Text unitShieldText;
    public Text hoverShieldText;
    public GameObject unitDetailObject;
    public GameObject hoverDetailObject;
    public GameObject moveHintPanel;
    public GameObject introPanel;
    public GameObject cardDealEffect;
    public float uiScale = 1f;
    public bool hidePerkMenuAtStart;
    public bool moveHintShown = false;

    public static BattleHUD instance;

    void Awake()
    {
        instance = this;
        transform.position = Vector3.zero;
        if (uiScale <= 0f)
        {
            Debug.LogWarning("The battle HUD " + name + " has a UI scale of " + uiScale + "; 1 is used");
            uiScale = 1f;
        }
    }

    void Start()
    {
        SetActive(unitDetailObject, false);
        EnableUnitDisplay(false);
        SetInteractable(false);
        if (hidePerkMenuAtStart)
            PerkMenu.HideObject();
    }

    void OnEnable()
    {
        FactionManager.onDeploymentPhase += OnDeploymentPhase;
        Unit.onUnitSelected += OnUnitSelected;
        GridManager.onHostileUnitHovered += OnHostileUnitHovered;
        GridManager.onHostileHoverEnded += ClearHoverDisplay;
        GameControl.onGameStarted += OnGameStarted;
        GameControl.onGameOver += OnGameOver;
        GameControl.onUnitLocked += OnUnitLocked;
        Unit.onUnitMoved += OnUnitMoved;
    }

    void OnDisable()
    {
        FactionManager.onDeploymentPhase -= OnDeploymentPhase;
        Unit.onUnitSelected -= OnUnitSelected;
        GridManager.onHostileUnitHovered -= OnHostileUnitHovered;
        GridManager.onHostileHoverEnded -= ClearHoverDisplay;
        GameControl.onGameStarted -= OnGameStarted;
        GameControl.onGameOver -= OnGameOver;
        GameControl.onUnitLocked -= OnUnitLocked;
        Unit.onUnitMoved -= OnUnitMoved;
    }

    public static float GetUIScale() { return instance == null ? 1f : instance.uiScale; }
    public static GameObject GetCardDealEffect() { return instance == null ? null : instance.cardDealEffect; }

    public static void ShowUnitInfo(Unit unit)
    {
        if (instance != null)
            instance.ShowUnit(unit);
    }

    public static void ShowHoverInfo(Unit unit)
    {
        if (instance != null)
            instance.ShowHover(unit);
    }

    public static void HideMoveHint()
    {
        if (instance != null)
            SetActive(instance.moveHintPanel, false);
    }

    public static void HideIntroPanel()
    {
        if (instance != null)
            SetActive(instance.introPanel, false);
    }

    // Value A of the selected unit: its damage with cards and the tile's attack bonus.
    public static float SelectedDamage(Unit u)
    {
        return u.GetDamageMinWithCards() + (u.tile == null ? 0f : u.tile.terrainBonusB);
    }

    // Value A of a hovered unit: the base damage and the tile's attack bonus, whole.
    public static int HoverDamage(Unit u)
    {
        return (int)(u.damageMin + (u.tile == null ? 0f : u.tile.terrainBonusB));
    }

    public static float Shield(Unit u)
    {
        return u.GetShield() + (u.tile == null ? 0f : u.tile.terrainBonusA);
    }

    void ShowUnit(Unit u)
    {
        if (u == null)
        {
            SetInteractable(false);
            EnableUnitDisplay(false);
            return;
        }
        EnableUnitDisplay(true);
        SetInteractable(true);
        if (unitIcon != null)
            unitIcon.sprite = u.icon;
        SetText(unitHPText, u.hp.ToString());
        SetText(unitDamageText, SelectedDamage(u).ToString());
        SetText(unitShieldText, Shield(u).ToString());
        if (u.turnDone || GameControl.unitLocked)
            return;
        SetActive(unitDetailObject, true);
        GiveDetail(unitDetailObject, u);
    }

    void ShowHover(Unit u)
    {
        if (u == null)
        {
            ClearHoverDisplay();
            return;
        }
        if (hoverIcon != null)
        {
            hoverIcon.enabled = true;
            hoverIcon.sprite = u.icon;
        }
        SetText(hoverHPText, u.hp.ToString());
        SetText(hoverDamageText, HoverDamage(u).ToString());
        SetText(hoverShieldText, Shield(u).ToString());
        SetActive(hoverDetailObject, true);
        GiveDetail(hoverDetailObject, u);
    }

    void ClearHoverDisplay()
    {
        if (hoverIcon != null)
            hoverIcon.enabled = false;
        SetText(hoverHPText, "");
        SetText(hoverDamageText, "");
        SetText(hoverShieldText, "");
        GiveDetail(hoverDetailObject, null);
        SetActive(hoverDetailObject, false);
    }

    void EnableUnitDisplay(bool on)
    {
        if (unitIcon != null)
            unitIcon.enabled = on;
        if (unitHPText != null)
            unitHPText.enabled = on;
        if (unitDamageText != null)
            unitDamageText.enabled = on;
        if (unitShieldText != null)
            unitShieldText.enabled = on;
    }

    void SetInteractable(bool on)
    {
        Selectable s = endTurnButton == null ? null : endTurnButton.GetComponent<Selectable>();
        if (s != null)
            s.interactable = on;
    }

    static void GiveDetail(GameObject detail, Unit u)
    {
        UnitInfoView view = detail == null ? null : detail.GetComponent<UnitInfoView>();
        if (view != null)
            view.SetUnit(u);
    }

    static void SetText(Text t, string value)
    {
        if (t != null)
            t.text = value;
    }

    static void SetActive(GameObject o, bool on)
    {
        if (o != null)
            o.SetActive(on);
    }

    void OnDeploymentPhase(bool on)
    {
        if (on)
            DeploymentPanel.Show();
        else
            DeploymentPanel.Hide();
    }

    void OnUnitSelected(Unit u)
    {
        ShowUnit(u);
    }

    void OnHostileUnitHovered(Unit u)
    {
        ShowHover(u);
    }

    void OnGameStarted()
    {
        if (ChunkMapGenerator.levelNumber == 1)
            SetActive(introPanel, true);
    }

    void OnGameOver(int winnerFactionID)
    {
        StartCoroutine(GameOverSequence(winnerFactionID));
    }

    public IEnumerator GameOverSequence(int winnerFactionID)
    {
        yield return new WaitForSeconds(gameOverDelay);
        GameOverScreen.Show(winnerFactionID);
    }

    void OnUnitLocked()
    {
        SetActive(unitDetailObject, false);
    }

    void OnUnitMoved()
    {
        if (moveHintShown)
            return;
        SetActive(moveHintPanel, true);
        moveHintShown = true;
    }

    // The end-turn button's click.
    public void OnEndTurnButton()
    {
        GameAudioControl.PlaySound(clickSound);
        EndTurn();
    }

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
