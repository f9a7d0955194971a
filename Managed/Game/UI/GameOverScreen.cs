using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The end-of-battle screen: who won, and the ways on (next scene, restart,
// main menu).
public class GameOverScreen : MonoBehaviour
{
    public const string victoryText = "Victory!";
    public const string defeatText = "Defeat";
    public const string winnerPrefix = "Player ";
    public const string winnerSuffix = " wins";

    public Text resultText;
    public GameObject panelObject;

    public static GameOverScreen instance;
    public static bool isOn = true;

    void Awake()
    {
        Setup();
    }

    public void Setup()
    {
        instance = this;
        panelObject = gameObject;
        transform.localPosition = Vector3.zero;
        if (resultText == null)
            Debug.LogWarning("The game-over screen " + name + " has no result text");
        Hide();
    }

    public static string ResultText(int winnerFactionID)
    {
        Faction winner = FactionManager.GetFaction(winnerFactionID);
        if (winner == null || !winner.isPlayerFaction)
            return defeatText;
        if (FactionManager.GetPlayerFactionCount() == 1)
            return victoryText;
        return winnerPrefix + winnerFactionID + winnerSuffix;
    }

    public static void Show(int winnerFactionID)
    {
        string result = ResultText(winnerFactionID);
        isOn = true;
        if (instance == null)
            return;
        if (instance.resultText != null)
            instance.resultText.text = result;
        instance.panelObject.SetActive(true);
    }

    public static void Hide()
    {
        isOn = false;
        if (instance != null)
            instance.panelObject.SetActive(false);
    }

    public void OnContinue()
    {
        Time.timeScale = 1f;
        GameControl.LoadNextScene();
    }

    public void OnRestart()
    {
        Time.timeScale = 1f;
        StartCoroutine(GameControl.CreateRestartSequence());
    }

    public void OnMainMenu()
    {
        Time.timeScale = 1f;
        GameControl.ExitToMainMenu();
    }
}
