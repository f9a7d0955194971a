using System.Collections;
using OrvixEngine;
using Qorm;
using Object = OrvixEngine.Object;

// The player's healing charges: fallen AI units drop them by chance, and on
// the player's turn one heals the selected unit, once a turn. It outlives
// scene loads within a game and goes at a restart. The engine's UI library
// has no text or button yet: the counter is a LabelText on the first child
// and the button's state is `interactable`.
public class HealItem : MonoBehaviour
{
    public LabelText chargeLabel;
    public AudioClip useSound;
    public int charges = 0;
    public int healAmount = 0;
    public int dropChance = 0;
    public bool usedThisTurn = false;
    public bool interactable = false;
    public Vector3 homeLocalPosition;
    [System.NonSerialized] public int baseFontSize = 14;

    public static HealItem instance;

    public const string battleCanvasTag = "BattleCanvas";
    const int pulseFontSize = 200;
    static readonly Color pulseColour = new Color(0f, 1f, 0f, 1f);

    void Awake()
    {
        if (instance != null)
        {
            Destroy(gameObject);
            return;
        }
        DontDestroyOnLoad(gameObject);
        instance = this;
        homeLocalPosition = transform.localPosition;
    }

    void Start()
    {
        chargeLabel = transform.childCount > 0 ? transform.GetChild(0).GetComponent<LabelText>() : null;
        if (chargeLabel != null)
            baseFontSize = chargeLabel.fontSize;
    }

    void OnLevelWasLoaded(int level)
    {
        if (instance == this)
            Subscribe();
    }

    void OnDestroy()
    {
        Unsubscribe();
        if (instance == this)
            instance = null;
    }

    // Attached once however many loads subscribe it.
    public void Subscribe()
    {
        if (instance != this)
            return;
        Unsubscribe();
        GameControl.onGameStarted += OnGameStarted;
        GameControl.onTurnEnded += OnTurnEnded;
        GameControl.onLevelCleared += OnLevelCleared;
        GameControl.onGameRestarted += OnGameRestarted;
        Unit.onUnitDestroyed += OnUnitDestroyed;
    }

    public void Unsubscribe()
    {
        if (instance != this)
            return;
        GameControl.onGameStarted -= OnGameStarted;
        GameControl.onTurnEnded -= OnTurnEnded;
        GameControl.onLevelCleared -= OnLevelCleared;
        GameControl.onGameRestarted -= OnGameRestarted;
        Unit.onUnitDestroyed -= OnUnitDestroyed;
    }

    public void OnGameStarted()
    {
        GameControl.BeginAction();
        GameObject canvas = GameObject.FindGameObjectWithTag(battleCanvasTag);
        if (canvas != null)
            transform.parent = canvas.transform;
        else
            Debug.LogWarning("The heal item finds no battle canvas: it stays where it is");
        transform.localPosition = homeLocalPosition;
        GameControl.EndAction();
    }

    public void AddCharges(int n)
    {
        StartCoroutine(PulseLabel());
        if (charges == 0)
            interactable = true;
        charges += n;
        ShowCharges();
    }

    void ShowCharges()
    {
        if (chargeLabel != null)
            chargeLabel.text = charges.ToString();
    }

    // No selected unit: there is no one to heal and the charge is kept.
    public void Use()
    {
        if (usedThisTurn || charges <= 0 || !FactionManager.IsPlayerTurn())
            return;
        Unit u = GameControl.selectedUnit;
        if (u == null)
        {
            Debug.LogWarning("No unit is selected to heal: the charge is kept");
            return;
        }
        if (useSound != null)
            GameAudioControl.PlaySound(useSound);
        u.hp = Mathf.Min(u.hp + healAmount, u.fullHP);
        charges -= 1;
        usedThisTurn = true;
        interactable = false;
        ShowCharges();
        GameControl.LockSelectedUnit();
    }

    public void OnTurnEnded()
    {
        usedThisTurn = false;
        interactable = charges != 0;
    }

    public void OnUnitDestroyed(Unit unit)
    {
        if (unit == null || !unit.isAIControlled)
            return;
        if (DropsOnRoll(Random.Range(0, 101)))
            AddCharges(1);
    }

    public bool DropsOnRoll(int roll)
    {
        return roll <= dropChance;
    }

    public void OnLevelCleared()
    {
        GameControl.BeginTask();
        Unsubscribe();
        transform.parent = null;
        GameControl.EndTask();
    }

    public void OnGameRestarted()
    {
        Unsubscribe();
        Destroy(gameObject);
    }

    // The counter grows to the pulse size and back in six frames each way,
    // green meanwhile. Each pulse starts from the label's own size, so pulses
    // that overlap do not leave it grown.
    public IEnumerator PulseLabel()
    {
        if (chargeLabel == null)
            yield break;
        chargeLabel.color = pulseColour;
        for (int i = 0; i <= 5; i++)
        {
            chargeLabel.fontSize = (int)Mathf.Lerp(baseFontSize, pulseFontSize, 0.2f * i);
            yield return null;
        }
        for (int i = 0; i <= 5; i++)
        {
            chargeLabel.fontSize = (int)Mathf.Lerp(pulseFontSize, baseFontSize, 0.2f * i);
            yield return null;
        }
        chargeLabel.color = Color.white;
    }
}
