using OrvixEngine;
using OrvixEngine.UI;

// The pause menu: stops the game and the battlefield input; resume, restart,
// main menu, the sound switch and the two volume sliders.
public class PauseMenu : MonoBehaviour
{
    // The sliders report their first values while the level still loads.
    public const float sliderSettleTime = 0.5f;

    public GameObject panelObject;
    public Slider musicSlider;
    public Slider effectsSlider;
    public GameObject mainButtonsObject;
    public GameObject optionsPanel;
    public AudioClip clickClip;
    public Sprite soundOnSprite;
    public Sprite soundOffSprite;
    public bool soundOn = true;

    public static PauseMenu instance;
    public static bool isOn = true;

    void Awake()
    {
        Setup();
    }

    void Start()
    {
        Initialise();
    }

    public void Setup()
    {
        instance = this;
        panelObject = gameObject;
        transform.localPosition = Vector3.zero;
    }

    public void Initialise()
    {
        if (optionsPanel != null)
            optionsPanel.SetActive(false);
        Hide();
        if (musicSlider != null)
            musicSlider.value = GameAudioControl.musicVolume * 100f;
        if (effectsSlider != null)
            effectsSlider.value = GameAudioControl.sfxVolume * 100f;
    }

    public static void Show()
    {
        CardManager.inputCaptured = true;
        Time.timeScale = 0f;
        isOn = true;
        if (instance != null)
            instance.panelObject.SetActive(true);
    }

    public static void Hide()
    {
        CardManager.inputCaptured = false;
        Time.timeScale = GameSpeedToggle.IsFastMode() ? GameSpeedToggle.GetFastTimeScale() : 1f;
        isOn = false;
        if (instance != null)
            instance.panelObject.SetActive(false);
    }

    public void OnPauseButton()
    {
        GameAudioControl.PlaySound(clickClip);
        if (GameControl.gameState == 3)
            return;
        if (mainButtonsObject != null)
            mainButtonsObject.SetActive(true);
        if (isOn)
            Hide();
        else
            Show();
    }

    public void OnResume()
    {
        GameAudioControl.PlaySound(clickClip);
        Hide();
    }

    public void OnCloseOptions()
    {
        if (optionsPanel != null)
            optionsPanel.SetActive(false);
        GameAudioControl.PlaySound(clickClip);
        Hide();
    }

    public void OnSoundSwitch(Button pressed)
    {
        GameAudioControl.PlaySound(clickClip);
        Image image = pressed == null ? null : pressed.GetComponent<Image>();
        if (image != null)
            image.sprite = soundOn ? soundOffSprite : soundOnSprite;
        soundOn = !soundOn;
        float volume = soundOn ? 1f : 0f;
        GameAudioControl.SetMusicVolume(volume);
        GameAudioControl.SetSfxVolume(volume);
    }

    public void OnMusicSlider()
    {
        if (musicSlider != null && Time.timeSinceLevelLoad > sliderSettleTime)
            GameAudioControl.SetMusicVolume(musicSlider.value / 100f);
    }

    public void OnEffectsSlider()
    {
        if (effectsSlider != null && Time.timeSinceLevelLoad > sliderSettleTime)
            GameAudioControl.SetSfxVolume(effectsSlider.value / 100f);
    }

    public void OnMainMenu()
    {
        Time.timeScale = 1f;
        GameControl.ExitToMainMenu();
    }

    public void OnRestart()
    {
        StartCoroutine(GameControl.CreateRestartSequence());
    }
}
