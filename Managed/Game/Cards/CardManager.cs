using OrvixEngine;

// The player's hand of cards, dealt and collected over the campaign. Only
// the registration is in place so far.
public class CardManager : MonoBehaviour
{
    public bool inputCaptured = false;
    public bool startingHandDealt = false;
    public int readyState = 0;

    public static CardManager instance;
    public static int maxCopies = 5;

    void Awake()
    {
        if (instance == null)
            instance = this;
    }

    public static CardManager GetInstance() { return instance; }
    public static void SetNotReady() { }
    public static void SetReady() { }
    public static void ArrangeHandNow() { }
    public static void InstantiatePoolNow() { }
    public static void Detach() { }
    public static void OnLevelCleared() { }
    public static void OnGameRestarted() { }
}
