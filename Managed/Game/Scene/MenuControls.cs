using System;
using System.Collections;
using OrvixEngine;
using Qorm;
using Object = OrvixEngine.Object;

// Small behaviours that menus and the battle wire to buttons: the title's
// scene loads (its buttons' click events call them), pause and resume, a
// follower and the attack-target relay.

public class LoadSceneButton : MonoBehaviour
{
    public const int menuSceneIndex = 2;

    public void LoadScene()
    {
        Application.LoadLevel(menuSceneIndex);
    }
}

public class TitleMenu : MonoBehaviour
{
    public const int firstBattleSceneIndex = 3;
    public const int menuSceneIndex = 2;
    public const int extraSceneIndex = 6;
    public const float startFadeSeconds = 4f;

    public void StartGame()
    {
        StartCoroutine(StartGameSequence());
    }

    public IEnumerator StartGameSequence()
    {
        ScreenFader.FadeOut();
        yield return new WaitForSeconds(startFadeSeconds);
        Application.LoadLevel(firstBattleSceneIndex);
    }

    public void LoadExtra()
    {
        Application.LoadLevel(extraSceneIndex);
    }

    public void LoadMenus()
    {
        Application.LoadLevel(menuSceneIndex);
    }
}

public class ResumeButton : MonoBehaviour
{
    public AudioClip clickSound;

    public void Resume()
    {
        Debug.Log("Resuming the game");
        CardManager.inputCaptured = false;
        Time.timeScale = GameSpeedToggle.IsFastMode() ? GameSpeedToggle.GetFastTimeScale() : 1f;
        Transform parent = transform.parent;
        Transform menu = parent != null ? parent.parent : null;
        if (menu != null)
            menu.gameObject.SetActive(false);
        else
            Debug.LogWarning("The resume button " + name + " sits in no pause menu: nothing to close");
        GameAudioControl.PlaySound(clickSound);
    }
}

public class PauseButton : MonoBehaviour
{
    public Component pauseMenu;
    public AudioClip clickSound;

    public void Pause()
    {
        Time.timeScale = 0f;
        CardManager.inputCaptured = true;
        if (pauseMenu != null)
            pauseMenu.gameObject.SetActive(true);
        else
            Debug.LogWarning("The pause button " + name + " has no pause menu to open");
        GameAudioControl.PlaySound(clickSound);
        BattleHUD.HideIntroPanel();
    }
}

public class FollowTarget : MonoBehaviour
{
    public Transform target;
    static readonly Vector3 followOffset = new Vector3(0f, 2f, 1.5f);

    void Update()
    {
        if (target != null)
            transform.position = target.position + followOffset;
    }
}

// Sits on the first child of a unit; animation or scene data reach
// ReportTarget by name.
public class UnitTargetRelay : MonoBehaviour
{
    public Unit ownerUnit;
    public event Action<Unit> onTargetReported;

    void Start()
    {
        ownerUnit = transform.parent != null ? transform.parent.GetComponent<Unit>() : null;
    }

    public void ReportTarget()
    {
        Action<Unit> handlers = onTargetReported;
        Unit target = ownerUnit != null ? ownerUnit.attackTarget : null;
        if (handlers != null && target != null)
            handlers(target);
        else if (target == null)
            Debug.Log("The unit has no attack target to report");
    }
}

// The game's speed: normal or fast. The engine's UI library has no image
// yet: the tint the button shows is kept in buttonTint.
public class GameSpeedToggle : MonoBehaviour
{
    public AudioClip clickSound;
    public bool fastMode = false;
    public float fastTimeScale = 2f;
    public Color buttonTint = Color.white;

    public static GameSpeedToggle instance;
    static readonly Color fastTint = new Color(0.5f, 0.5f, 0.5f, 1f);

    void Awake()
    {
        if (instance == null)
            instance = this;
        else if (instance != this)
            Destroy(gameObject);
    }

    public void Toggle()
    {
        GameAudioControl.PlaySound(clickSound);
        if (fastMode)
        {
            buttonTint = Color.white;
            Time.timeScale = 1f;
            fastMode = false;
        }
        else
        {
            fastMode = true;
            buttonTint = fastTint;
            Time.timeScale = fastTimeScale;
        }
    }

    public static bool IsFastMode() { return instance != null && instance.fastMode; }
    public static float GetFastTimeScale() { return instance != null ? instance.fastTimeScale : 2f; }
}
