using System.Collections;
using OrvixEngine;

// Button targets that load scenes by build index.
public class SceneLoader : MonoBehaviour
{
    public void LoadScene(int buildIndex)
    {
        Application.LoadLevel(buildIndex);
    }

    // A campaign starts with the card manager waiting for its first hand.
    public void StartCampaign(int buildIndex)
    {
        if (CardManager.instance != null)
            CardManager.instance.readyState = 2;
        else
            Debug.LogWarning("Starting a campaign without a card manager: the hand is not prepared");
        Application.LoadLevel(buildIndex);
    }
}

public class SceneButton : MonoBehaviour
{
    public void LoadScene(int buildIndex)
    {
        Application.LoadLevel(buildIndex);
    }
}

// The intro scene moves on to the title after a second.
public class IntroLoader : MonoBehaviour
{
    void Start()
    {
        StartCoroutine(LoadTitle());
    }

    IEnumerator LoadTitle()
    {
        yield return new WaitForSeconds(1.0f);
        Application.LoadLevel(1);
    }
}
