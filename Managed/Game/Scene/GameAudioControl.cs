using OrvixEngine;

// Music and sound effects of the battle; it outlives scene loads. Only its
// creation is in place so far.
public class GameAudioControl : MonoBehaviour
{
    public static GameAudioControl instance;

    void Awake()
    {
        if (instance == null)
            instance = this;
    }

    public static void CreateInstance()
    {
        if (instance != null)
            return;
        new GameObject("GameAudio").AddComponent<GameAudioControl>();
    }

    public static void PlaySound(Object clip) { }

    public static float musicVolume = 1f;
    public static float sfxVolume = 1f;
    public static void SetMusicVolume(float value) { musicVolume = value; }
    public static void SetSfxVolume(float value) { sfxVolume = value; AudioListener.volume = value; }
}
