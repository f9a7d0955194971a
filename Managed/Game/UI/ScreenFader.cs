using OrvixEngine;

// Covers and uncovers the battle screen and shows the level banner. Only the
// registration and the shared fade durations are in place so far.
public class ScreenFader : MonoBehaviour
{
    public float fadeInDuration = 0.5f;
    public float fadeOutDuration = 0.5f;
    public float bannerDelay = 0f;
    public float bannerSlideStep = 0.1f;

    public static ScreenFader instance;
    public static float sharedFadeInDuration = 0.5f;
    public static float sharedFadeOutDuration = 0.5f;

    void Awake()
    {
        instance = this;
        sharedFadeInDuration = fadeInDuration;
        sharedFadeOutDuration = fadeOutDuration;
    }

    public static void FadeIn() { }
    public static void FadeOut() { }
    public static void ShowLevelBanner() { }
    public static void PresentLevelBanner() { }
}
