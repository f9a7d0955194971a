using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;

// A stack of short notices: a new line appears at the anchor, older ones
// slide up, each shrinks away after its time. Runs on unscaled time so that
// it keeps working while the game is paused.
public class MessageFeed : MonoBehaviour
{
    public const float lineSpacing = 20f;
    public const float slideDuration = 0.15f;
    public const float fullSizeTime = 1.25f;
    public const float shrinkDuration = 0.5f;
    public const float shrinkWaitTime = 0.75f;

    public GameObject template;
    public Transform templateTransform;
    public List<GameObject> lines = new List<GameObject>();

    public static MessageFeed instance;

    void Awake()
    {
        Register();
        Prepare();
    }

    public void Register()
    {
        instance = this;
    }

    public void Prepare()
    {
        if (template == null)
        {
            Debug.LogWarning("The message feed " + name + " has no line template; messages are not shown");
            return;
        }
        templateTransform = template.transform;
        template.SetActive(false);
    }

    void OnEnable()
    {
        GameControl.onGameMessage += ShowLine;
    }

    void OnDisable()
    {
        GameControl.onGameMessage -= ShowLine;
    }

    public static void Show(string message)
    {
        if (instance != null)
            instance.ShowLine(message);
    }

    public void ShowLine(string message)
    {
        if (template == null)
            return;
        if (templateTransform == null)
            templateTransform = template.transform;
        Vector3 anchor = templateTransform.localPosition;
        int n = lines.Count;
        foreach (GameObject line in lines)
        {
            MoveTo(line, slideDuration, anchor + new Vector3(0f, lineSpacing * n, 0f));
            n -= 1;
        }
        var copy = (GameObject)Instantiate(template);
        copy.transform.SetParent(templateTransform.parent);
        copy.transform.localPosition = anchor;
        copy.transform.localScale = templateTransform.localScale;
        Text text = copy.GetComponent<Text>();
        if (text != null)
            text.text = message;
        copy.SetActive(true);
        lines.Add(copy);
        StartCoroutine(Life(copy));
    }

    IEnumerator Life(GameObject line)
    {
        float timer = 0f;
        while (timer < fullSizeTime)
        {
            timer += Time.unscaledDeltaTime;
            yield return null;
        }
        ScaleTo(line, shrinkDuration, new Vector3(0.01f, 0.01f, 0.01f));
        timer = 0f;
        while (timer < shrinkWaitTime)
        {
            timer += Time.unscaledDeltaTime;
            yield return null;
        }
        Debug.Log("Message line done");
        lines.Remove(line);
        if (line != null)
            Destroy(line);
    }

    public void MoveTo(GameObject line, float duration, Vector3 target)
    {
        StartCoroutine(Tween(line, duration, target, false));
    }

    public void ScaleTo(GameObject line, float duration, Vector3 target)
    {
        StartCoroutine(Tween(line, duration, target, true));
    }

    // A line destroyed while it moves ends the tween quietly.
    IEnumerator Tween(GameObject line, float duration, Vector3 target, bool scale)
    {
        if (line == null)
            yield break;
        Transform t = line.transform;
        Vector3 start = scale ? t.localScale : t.localPosition;
        float time = 0f;
        while (time < duration)
        {
            if (t == null)
                yield break;
            Vector3 v = Vector3.Lerp(start, target, time / duration);
            if (scale)
                t.localScale = v;
            else
                t.localPosition = v;
            time += Time.unscaledDeltaTime;
            yield return null;
        }
        if (t == null)
            yield break;
        if (scale)
            t.localScale = target;
        else
            t.localPosition = target;
    }
}
