using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;

// Covers and uncovers the battle screen and shows the level banner. A cleared
// level is covered while the fader holds one of the game control's pending
// tasks, so the next scene loads only behind a covered screen.
public class ScreenFader : MonoBehaviour
{
    public const string bannerPrefix = "Level ";
    public const string bannerFallback = "Battle";
    public const int bannerFontSize = 70;

    public List<Graphic> fadeGraphics = new List<Graphic>();
    public Text bannerText;
    public Graphic bannerHolder;
    public float fadeInDuration = 0.5f;
    public float fadeOutDuration = 0.5f;
    public float fadeStartTime = 0f;
    public bool fadingIn = false;
    public bool fadingOut = false;
    public float bannerDelay = 0f;
    public float bannerSlideStep = 0.1f;
    public float bannerTime = float.PositiveInfinity;
    public bool holdingTask = false;

    public static ScreenFader instance;
    public static float sharedFadeInDuration = 0.5f;
    public static float sharedFadeOutDuration = 0.5f;

    void Awake()
    {
        instance = this;
        sharedFadeInDuration = fadeInDuration;
        sharedFadeOutDuration = fadeOutDuration;
        bannerTime = float.PositiveInfinity;
        fadeGraphics.RemoveAll(g => g == null);
    }

    void OnEnable()
    {
        GameControl.onLevelCleared += OnLevelCleared;
    }

    void OnDisable()
    {
        GameControl.onLevelCleared -= OnLevelCleared;
    }

    void Update()
    {
        if (fadingIn || fadingOut)
            FadeStep();
        if (Time.time >= bannerTime)
        {
            bannerTime = float.PositiveInfinity;
            PresentLevelBanner();
        }
    }

    // A zero or negative duration completes the fade at once.
    static float Progress(float start, float duration)
    {
        return duration > 0f ? (Time.time - start) / duration : 1f;
    }

    void FadeStep()
    {
        if (fadingOut)
        {
            float t = Progress(fadeStartTime, fadeOutDuration);
            SetAlpha(Mathf.Lerp(0f, 1f, t));
            if (t >= 1f)
            {
                fadingOut = false;
                if (holdingTask)
                {
                    GameControl.EndTask();
                    holdingTask = false;
                }
            }
        }
        else if (fadingIn)
        {
            float t = Progress(fadeStartTime, fadeInDuration);
            SetAlpha(Mathf.Lerp(1f, 0f, t));
            if (t >= 1f)
            {
                fadingIn = false;
                foreach (Graphic g in fadeGraphics)
                    g.enabled = false;
            }
        }
    }

    void SetAlpha(float alpha)
    {
        foreach (Graphic g in fadeGraphics)
        {
            Color c = g.color;
            c.a = alpha;
            g.color = c;
        }
    }

    public static void FadeIn()
    {
        if (instance == null)
            return;
        Uncover();
        instance.bannerTime = Time.time + instance.bannerDelay + sharedFadeInDuration;
    }

    // The uncovering fade alone, for the deployment that comes before the
    // battle: the player places units on a visible board, and the banner
    // waits for the battle's own FadeIn.
    public static void Uncover()
    {
        if (instance == null)
            return;
        instance.fadingIn = true;
        instance.fadeStartTime = Time.time;
    }

    public static void FadeOut()
    {
        if (instance == null)
            return;
        instance.fadingOut = true;
        instance.fadeStartTime = Time.time;
        foreach (Graphic g in instance.fadeGraphics)
            g.enabled = true;
    }

    public static string BannerText()
    {
        return ChunkMapGenerator.instance == null ? bannerFallback : bannerPrefix + ChunkMapGenerator.levelNumber;
    }

    public static void ShowLevelBanner()
    {
        if (instance == null || instance.bannerText == null)
            return;
        instance.bannerText.enabled = true;
        instance.bannerText.text = BannerText();
    }

    public static void PresentLevelBanner()
    {
        if (instance == null || instance.bannerText == null || instance.bannerHolder == null)
        {
            Debug.LogWarning("The level banner needs its text and its holder");
            return;
        }
        Transform banner = instance.bannerText.transform;
        banner.SetParent(instance.bannerHolder.transform);
        banner.localScale = Vector3.one;
        instance.bannerText.fontSize = bannerFontSize;
        instance.StartCoroutine(instance.SlideBanner());
    }

    IEnumerator SlideBanner()
    {
        Transform banner = bannerText.transform;
        Vector2 start = new Vector2(banner.localPosition.x, banner.localPosition.y);
        float t = 0f;
        while (banner != null && Vector2.Distance(new Vector2(banner.localPosition.x, banner.localPosition.y), Vector2.zero) > 0.01f)
        {
            Vector2 p = Vector2.Lerp(start, Vector2.zero, t);
            banner.localPosition = new Vector3(p.x, p.y, 0f);
            t += bannerSlideStep;
            yield return null;
        }
    }

    void OnLevelCleared()
    {
        GameControl.BeginTask();
        holdingTask = true;
        FadeOut();
    }
}
