using System.Collections;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// Shows the faction manager's shared counter and pulses when a card changes
// it: a highlight colour, the font grown to the pulse size and back, then the
// normal colour.
public class SharedCounterLabel : MonoBehaviour
{
    public Unit watchedUnit;
    public Text counterText;
    public Color normalColour = Color.white;
    public Color firstHighlightColour = Color.yellow;
    public Color secondHighlightColour = Color.red;
    public float pulseRate;
    public float pulseStepTime;
    public int pulseFontSize;

    [System.NonSerialized] public Faction faction;
    [System.NonSerialized] public int baseFontSize;

    public static SharedCounterLabel instance;

    void Awake()
    {
        instance = this;
        counterText = GetComponent<Text>();
    }

    void Start()
    {
        if (watchedUnit != null)
            faction = FactionManager.GetFaction(watchedUnit.factionID);
        if (counterText == null)
            return;
        baseFontSize = counterText.fontSize;
        counterText.text = FactionManager.sharedCounter.ToString();
    }

    public static void RefreshCounter(bool second)
    {
        if (instance != null)
            instance.Refresh(second);
    }

    public void Refresh(bool second)
    {
        if (counterText == null || faction == null)
            return;
        counterText.text = FactionManager.sharedCounter.ToString();
        StartCoroutine(Pop(second));
    }

    // Each phase ends after its own ticks, when its interpolation has reached
    // its end, whatever another pulse on the same text did meanwhile.
    public IEnumerator Pop(bool second)
    {
        counterText.color = second ? secondHighlightColour : firstHighlightColour;
        Debug.Log("Shared counter pulse");
        if (pulseRate <= 0f || pulseStepTime <= 0f)
        {
            // Without a positive step the interpolation never reaches its end:
            // the pulse jumps to its end sizes at once.
            Debug.LogWarning("The counter pulse needs a positive rate and step time; it ends at once");
            counterText.fontSize = pulseFontSize;
            counterText.fontSize = baseFontSize;
            counterText.color = normalColour;
            yield break;
        }
        float step = pulseRate / pulseStepTime;
        float f;
        int i = 0;
        do
        {
            f = Mathf.Clamp01(step * i);
            counterText.fontSize = (int)Mathf.Lerp(baseFontSize, pulseFontSize, f);
            i += 1;
            yield return new WaitForSeconds(pulseStepTime);
        } while (f < 1f);
        i = 0;
        do
        {
            f = Mathf.Clamp01(step * i);
            counterText.fontSize = (int)Mathf.Lerp(pulseFontSize, baseFontSize, f);
            i += 1;
            yield return new WaitForSeconds(pulseStepTime);
        } while (f < 1f);
        counterText.color = normalColour;
    }
}
