using System;
using System.Collections;
using OrvixEngine;
using Qorm;

// The battle's controller: its rule switches and tuning values (read by the
// rest of the game through the static getters), the game state, the selected
// and acting unit, and the hand-over points of the turn flow. At level start
// it initialises the scene's other managers in a fixed order and starts the
// deployment or the battle.
public class GameControl : MonoBehaviour
{
    public string nextSceneName = "";
    public string mainMenuSceneName = "";
    public GameObject defaultAttackEffect;
    public bool loadSettingsFromData = true;

    public bool enableManualDeployment = true;
    public bool allowMoveAfterAttack = false;
    public bool enableCounterAttack = true;
    public float counterAPMultiplier = 1f;
    public float counterDamageMultiplier = 1f;
    public bool fullAPOnNewTurn = true;
    public bool useAPForMove = true;
    public bool useAPForAttack = true;
    public bool attackIgnoresSight = false;
    public bool enableFogOfWar = false;
    public float sightWidth = 0.4f;
    public bool enableCover = false;
    public float exposedCritBonus = 0.3f;
    public float fullCoverPenalty = 0.75f;
    public float halfCoverPenalty = 0.25f;
    public bool enableFlanking = false;
    public float flankingAngle = 120f;
    public float flankingBonus = 0.5f;

    [NonSerialized] public int activeActionCount;
    [NonSerialized] public int pendingTaskCount;
    [NonSerialized] public bool unitAutoSelectArmed;
    [NonSerialized] public bool leavingLevel;

    public static GameControl instance;
    public static int gameState;
    public static Unit selectedUnit;
    public static Unit actingUnit;
    public static bool unitLocked;
    public static Tile hoveredTile;
    public static float moveEndDelay = 0.5f;

    public const string defaultAttackEffectPath = "DefaultAttackEffect";

    public static event Action<string> onGameMessage;
    public static event Action onGameStarted;
    public static event Action onTurnEnded;
    public static event Action<int> onGameOver;
    public static event Action onLevelCleared;
    public static event Action onGameRestarted;
    public static event Action onUnitLocked;

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    // --- Wake-up: settings and the other managers, in a fixed order ----------------------

    void Awake()
    {
        instance = this;
        UnitDataStore.ClearSaved();
        CardHolder.ResetSharedCards();

        GameSettingsPreset preset = loadSettingsFromData ? GameSettingsPreset.Load() : null;
        if (preset != null)
            CopyRuleSettings(preset);

        if (enableCover)
        {
            CoverSystem.fullCoverPenalty = fullCoverPenalty;
            CoverSystem.halfCoverPenalty = halfCoverPenalty;
            CoverSystem.exposedCritBonus = exposedCritBonus;
        }

        PerkManager perks = FindObjectOfType<PerkManager>();
        if (perks != null)
            perks.Init();

        UnitAbilityManager abilities = FindRequired<UnitAbilityManager>();
        if (abilities != null)
            abilities.Init();

        // The record's turn settings go in after Init, so that they win even
        // over the rule that turn mode 2 forces move order 2.
        TurnControl turns = FindRequired<TurnControl>();
        if (turns != null)
        {
            turns.Init();
            if (preset != null)
            {
                turns.turnMode = preset.turnMode;
                turns.moveOrder = preset.moveOrder;
            }
        }

        GridManager gridManager = FindRequired<GridManager>();
        if (gridManager != null)
        {
            if (preset != null)
                gridManager.generateOnStart = preset.generateGridOnStart;
            gridManager.Init();
        }

        FactionManager factions = FindRequired<FactionManager>();
        if (factions != null)
        {
            if (preset != null)
                factions.spawnUnitsOnInit = preset.spawnUnitsOnInit;
            factions.Init();
        }

        if (gridManager != null)
            GridManager.ResetFogOnGrid();

        defaultAttackEffect = Resources.Load(defaultAttackEffectPath) as GameObject;
        gameState = 0;
        leavingLevel = false;
    }

    // A battle scene holds one of each manager; a missing one is reported
    // and its step skipped rather than failing the whole set-up.
    static T FindRequired<T>() where T : MonoBehaviour
    {
        T found = FindObjectOfType<T>();
        if (found == null)
            Debug.LogError("The battle scene has no " + typeof(T).Name + ": its set-up step is skipped");
        return found;
    }

    void CopyRuleSettings(GameSettingsPreset p)
    {
        enableManualDeployment = p.enableManualDeployment;
        allowMoveAfterAttack = p.allowMoveAfterAttack;
        enableCounterAttack = p.enableCounterAttack;
        counterAPMultiplier = p.counterAPMultiplier;
        counterDamageMultiplier = p.counterDamageMultiplier;
        fullAPOnNewTurn = p.fullAPOnNewTurn;
        useAPForMove = p.useAPForMove;
        useAPForAttack = p.useAPForAttack;
        attackIgnoresSight = p.attackIgnoresSight;
        enableFogOfWar = p.enableFogOfWar;
        sightWidth = p.sightWidth;
        enableCover = p.enableCover;
        exposedCritBonus = p.exposedCritBonus;
        fullCoverPenalty = p.fullCoverPenalty;
        halfCoverPenalty = p.halfCoverPenalty;
        enableFlanking = p.enableFlanking;
        flankingAngle = p.flankingAngle;
        flankingBonus = p.flankingBonus;
    }

    void Start()
    {
        FactionManager factions = FactionManager.instance;
        if (enableManualDeployment && factions != null && factions.manualDeploymentPending)
            StartCoroutine(DeploymentSequence(0.25f));
        else
            StartCoroutine(StartBattleSequence(0.5f));
    }

    void OnEnable()
    {
        Unit.onUnitDestroyed += OnUnitDestroyed;
        GridManager.onHostileUnitHovered += OnHostileUnitHovered;
        GridManager.onHostileHoverEnded += ClearHoveredTile;
        GridManager.onHostileHoverEnded += ForgetHoveredTile;
    }

    void OnDisable()
    {
        Unit.onUnitDestroyed -= OnUnitDestroyed;
        GridManager.onHostileUnitHovered -= OnHostileUnitHovered;
        GridManager.onHostileHoverEnded -= ClearHoveredTile;
        GridManager.onHostileHoverEnded -= ForgetHoveredTile;
    }

    // --- Sequences -----------------------------------------------------------------------

    IEnumerator DeploymentSequence(float delay)
    {
        if (delay > 0f)
            yield return new WaitForSeconds(delay);
        gameState = 1;
        ScreenFader.Uncover();
        FactionManager.BeginDeployment();
        yield return null;
    }

    IEnumerator StartBattleSequence(float delay)
    {
        ScreenFader.ShowLevelBanner();
        GameAudioControl.CreateInstance();
        yield return null;

        FactionManager.PrepareFactions();
        GridManager.ResetFogOnGrid();
        yield return null;

        if (delay > 0f)
            yield return new WaitForSeconds(delay);

        FactionAbilityManager.StartRegenTimer();
        Raise(onGameStarted);
        yield return new WaitForSeconds(0.2f);

        Unit.battleStarted = true;
        while (activeActionCount != 0)
            yield return null;

        ScreenFader.FadeIn();
        gameState = 2;
        TurnControl.NextTurn();
        yield return null;
    }

    public static void StartGame()
    {
        instance.StartCoroutine(instance.StartBattleSequence(0.5f));
    }

    public static IEnumerator CreateLevelClearedSequence()
    {
        return instance.LevelClearedSequence();
    }

    public static IEnumerator CreateRestartSequence()
    {
        return instance.RestartSequence();
    }

    IEnumerator LevelClearedSequence()
    {
        if (leavingLevel)
            yield break;
        leavingLevel = true;
        unitLocked = false;
        Debug.Log("Level " + ChunkMapGenerator.levelNumber + " cleared: the battle is won");
        Raise(onLevelCleared);
        yield return new WaitForSeconds(ScreenFader.sharedFadeOutDuration + 0.2f);
        while (pendingTaskCount != 0)
            yield return new WaitForSeconds(0.05f);
        Application.LoadLevel(LevelContent.GetSceneIndex(ChunkMapGenerator.levelNumber));
    }

    IEnumerator RestartSequence()
    {
        ScreenFader.FadeOut();
        Raise(onGameRestarted);
        Debug.Log("Restarting at level " + ChunkMapGenerator.levelNumber + ", time " + Time.time);
        Time.timeScale = 1f;
        yield return new WaitForSeconds(ScreenFader.sharedFadeOutDuration + 0.2f);
        Debug.Log("Restart loads the level at time " + Time.time);
        Application.LoadLevel(LevelContent.GetSceneIndex(ChunkMapGenerator.levelNumber));
    }

    // --- Selection and turn hand-over ----------------------------------------------------

    public static void SelectUnitOnTile(Tile tile)
    {
        SelectUnit(tile.unit);
    }

    public static void SelectUnit(Unit u)
    {
        if (!FactionManager.IsPlayerFaction(u.factionID))
        {
            ClearSelectedUnit();
            AIControl.StartUnitTurn(u);
            return;
        }
        ClearSelectedUnit();
        if (!u.turnDone && !unitLocked)
            actingUnit = u;
        selectedUnit = u;
        Debug.Log("Unit " + u.name + " selected on " + (u.tile != null ? u.tile.Describe() : "no tile"));
        GridManager.OnUnitSelected(u);
        u.NotifySelected();
    }

    public static void ClearSelectedUnit()
    {
        if (selectedUnit != null)
            selectedUnit.ClearAbilitySelection();
        GridManager.ClearAllSelection();
        selectedUnit = null;
        Unit.RaiseSelectionCleared();
    }

    public static void LockSelectedUnit()
    {
        if (unitLocked || selectedUnit == null)
            return;
        unitLocked = true;
        actingUnit = selectedUnit;
        actingUnit.turnDone = true;
        CardHolder holder = actingUnit.GetCardHolder();
        if (holder != null)
        {
            holder.CountDownUnitCards();
            holder.RecountUnitCards();
        }
        Raise(onUnitLocked);
    }

    public static void EndUnitTurn()
    {
        BattleHUD.HideMoveHint();
        string ending = actingUnit != null ? actingUnit.name : "none";
        ReleaseUnitLock();
        BattleHUD.ShowUnitInfo(null);
        Raise(onTurnEnded);
        Debug.Log(LogLine.Begin().Append("Turn ended, acting unit ").Append(ending));
        ClearSelectedUnit();
        TurnControl.NextTurn();
    }

    // The acting unit's turn is over: it keeps its turn done, and another
    // unit of the player may act.
    public static void ReleaseUnitLock()
    {
        if (actingUnit != null)
            actingUnit.turnDone = true;
        unitLocked = false;
        actingUnit = null;
    }

    public static void GameOver(int winnerFactionID)
    {
        Debug.Log("Game over, winner faction " + winnerFactionID + ": the battle is " +
                  (FactionManager.IsPlayerFaction(winnerFactionID) ? "won" : "lost"));
        gameState = 3;
        if (FactionManager.IsPlayerFaction(winnerFactionID))
            PerkManager.GainCurrencyReward();
        FactionManager.SaveCarryOverUnits();
        Action<int> handlers = onGameOver;
        if (handlers != null)
            handlers(winnerFactionID);
    }

    void OnUnitDestroyed(Unit unit)
    {
        TurnControl turns = TurnControl.instance;
        if (turns == null)
            return;
        int mode = turns.turnMode;
        if (mode == 0 || (mode == 1 && turns.moveOrder == 0))
            return;
        Raise(onTurnEnded);
    }

    void OnHostileUnitHovered(Unit unit)
    {
        hoveredTile = unit.tile;
    }

    void ForgetHoveredTile()
    {
        hoveredTile = null;
    }

    // --- Static getters ------------------------------------------------------------------

    public static int GetGameState() { return gameState; }
    public static bool IsManualDeploymentEnabled() { return instance.enableManualDeployment; }
    public static bool IsMoveAfterAttackAllowed() { return instance.allowMoveAfterAttack; }
    public static bool IsCounterAttackEnabled() { return instance.enableCounterAttack; }
    public static bool UseAPForMove() { return instance.useAPForMove; }
    public static bool UseAPForAttack() { return instance.useAPForAttack; }
    public static bool AttackIgnoresSight() { return instance.attackIgnoresSight; }
    public static bool IsFogOfWarEnabled() { return instance.enableFogOfWar; }
    public static bool IsCoverEnabled() { return instance.enableCover; }
    public static bool IsFlankingEnabled() { return instance.enableFlanking; }

    public static float GetCounterAPMultiplier()
    {
        return instance.useAPForAttack ? instance.counterAPMultiplier : 0f;
    }

    public static float GetCounterDamageMultiplier() { return instance.counterDamageMultiplier; }
    public static float GetFullCoverPenalty() { return instance.fullCoverPenalty; }
    public static float GetHalfCoverPenalty() { return instance.halfCoverPenalty; }
    public static float GetFlankingAngle() { return instance.flankingAngle; }
    public static float GetFlankingBonus() { return instance.flankingBonus; }

    public static bool IsFullAPOnNewTurn()
    {
        return instance == null || instance.fullAPOnNewTurn;
    }

    public static float GetSightWidth() { return Mathf.Clamp(instance.sightWidth, 0f, 0.5f); }
    public static GameObject GetDefaultAttackEffect() { return instance.defaultAttackEffect; }
    public static bool IsUnitAutoSelectArmed() { return instance.unitAutoSelectArmed; }
    public static void ArmUnitAutoSelect() { instance.unitAutoSelectArmed = true; }

    // --- Counters, messages, hover and scenes --------------------------------------------

    public static void BeginAction() { instance.activeActionCount += 1; }
    public static void EndAction() { instance.activeActionCount -= 1; }
    public static void BeginTask() { instance.pendingTaskCount += 1; }
    public static void EndTask() { instance.pendingTaskCount -= 1; }

    public static void DisplayMessage(string message)
    {
        Action<string> handlers = onGameMessage;
        if (handlers != null)
            handlers(message);
    }

    public static void SetHoveredTile(Tile tile)
    {
        hoveredTile = tile;
        GridManager.MovePointerMarker(tile);
    }

    public static void ClearHoveredTile()
    {
        GridManager.ParkPointerMarker();
        hoveredTile = null;
    }

    public static void SetTimeScale(float scale)
    {
        Time.timeScale = scale;
    }

    public static void LoadNextScene()
    {
        if (!string.IsNullOrEmpty(instance.nextSceneName))
            LoadScene(instance.nextSceneName);
    }

    public static void ExitToMainMenu()
    {
        Raise(onGameRestarted);
        if (!string.IsNullOrEmpty(instance.mainMenuSceneName))
            LoadScene(instance.mainMenuSceneName);
    }

    public static void LoadScene(string sceneName)
    {
        Application.LoadLevel(sceneName);
    }
}
