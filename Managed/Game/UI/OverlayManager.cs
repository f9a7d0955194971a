using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// One pooled hit-point display that follows a unit.
[System.Serializable]
public class UnitOverlayItem
{
    public const string textChildName = "Value";
    public const string cloneSuffix = " (overlay)";

    public GameObject rootObject;
    public Transform rectTransform;
    public Unit unit;
    public TextMesh valueText;
    // What was last written into valueText: a frame whose value did not change makes no new text.
    TextMesh shownOn;
    int shownValue;

    public UnitOverlayItem() { }

    public UnitOverlayItem(GameObject root)
    {
        rootObject = root;
    }

    public void Init()
    {
        rectTransform = rootObject.transform;
        foreach (Transform child in rectTransform)
        {
            if (child.name == textChildName)
                valueText = child.GetComponent<TextMesh>();
        }
    }

    public UnitOverlayItem Clone(string name)
    {
        var copy = (GameObject)Object.Instantiate(rootObject);
        copy.name = string.IsNullOrEmpty(name) ? rootObject.name + cloneSuffix : name;
        var item = new UnitOverlayItem(copy);
        item.Init();
        item.rectTransform.SetParent(rectTransform.parent);
        item.rectTransform.localScale = rectTransform.localScale;
        item.rectTransform.localRotation = Quaternion.identity;
        return item;
    }

    public void SetActive(bool on)
    {
        if (rootObject.activeSelf != on)
            rootObject.SetActive(on);
    }

    public void ShowValue(int value)
    {
        if (valueText == null || (ReferenceEquals(shownOn, valueText) && shownValue == value))
            return;
        valueText.text = value.ToString();
        shownOn = valueText;
        shownValue = value;
    }
}

// The battlefield's floating information: a hit-point number beside every
// unit, and the short texts the rules raise with TextOverlay, which rise and
// fade on the screen.
public class OverlayManager : MonoBehaviour
{
    public const int labelPoolSize = 10;
    public const int unitPoolSize = 20;
    public static readonly Color defaultTextColour = new Color(1f, 150f / 255f, 0f, 1f);
    public const float riseSpeed = 30f;
    public const float fadeRate = 1.5f;

    public Camera mainCamera;
    public List<UnitOverlayItem> unitOverlays = new List<UnitOverlayItem>();
    public List<Text> floatingLabels = new List<Text>();

    public static OverlayManager instance;

    void Awake()
    {
        BuildPools();
    }

    public void BuildPools()
    {
        instance = this;
        floatingLabels.RemoveAll(l => l == null);
        unitOverlays.RemoveAll(u => u == null || u.rootObject == null);
        if (floatingLabels.Count == 0)
            Debug.LogWarning("The overlay manager " + name + " has no floating label template; floating texts are not shown");
        else
        {
            Text template = floatingLabels[0];
            for (int i = 0; i < labelPoolSize; i++)
            {
                if (i > 0)
                    floatingLabels.Add(NewLabel(template));
                Text label = floatingLabels[i];
                label.text = "";
                label.transform.localScale = Vector3.one;
                label.gameObject.SetActive(false);
            }
        }
        if (unitOverlays.Count == 0)
            Debug.LogWarning("The overlay manager " + name + " has no unit overlay template; hit points are not shown");
        else
        {
            for (int i = 0; i < unitPoolSize; i++)
            {
                if (i == 0)
                    unitOverlays[0].Init();
                else
                    unitOverlays.Add(unitOverlays[0].Clone(""));
                unitOverlays[i].SetActive(false);
            }
        }
        mainCamera = Camera.main;
    }

    static Text NewLabel(Text template)
    {
        var copy = (GameObject)Instantiate(template.gameObject);
        copy.transform.SetParent(template.transform.parent);
        copy.transform.localScale = template.transform.localScale;
        return copy.GetComponent<Text>();
    }

    void OnEnable()
    {
        GameControl.onGameStarted += AssignAllUnits;
        GameControl.onGameOver += HideAllUnitOverlays;
        FactionManager.onUnitInserted += AssignNewUnit;
        TextOverlay.onTextOverlay += ShowFloatingText;
    }

    void OnDisable()
    {
        GameControl.onGameStarted -= AssignAllUnits;
        GameControl.onGameOver -= HideAllUnitOverlays;
        FactionManager.onUnitInserted -= AssignNewUnit;
        TextOverlay.onTextOverlay -= ShowFloatingText;
    }

    void GrowPool()
    {
        if (unitOverlays.Count == 0)
            return;
        while (unitOverlays.Count < FactionManager.GetTotalUnitCount())
        {
            UnitOverlayItem item = unitOverlays[0].Clone("");
            item.SetActive(false);
            unitOverlays.Add(item);
        }
    }

    public void AssignAllUnits()
    {
        if (unitOverlays.Count == 0)
            return;
        GrowPool();
        List<Unit> units = FactionManager.GetAllUnits();
        for (int j = 0; j < units.Count; j++)
        {
            if (j >= unitOverlays.Count)
                unitOverlays.Add(unitOverlays[0].Clone(""));
            unitOverlays[j].unit = units[j];
        }
        foreach (UnitOverlayItem item in unitOverlays)
            item.SetActive(item.unit != null);
    }

    public void AssignNewUnit(Unit unit)
    {
        GrowPool();
        foreach (UnitOverlayItem item in unitOverlays)
        {
            if (item.unit == null)
            {
                item.unit = unit;
                return;
            }
        }
    }

    public void HideAllUnitOverlays(int winnerFactionID)
    {
        foreach (UnitOverlayItem item in unitOverlays)
        {
            if (item.rootObject.activeSelf)
                item.SetActive(false);
        }
    }

    public static void UpdateUnitOverlays()
    {
        if (GameControl.gameState != 2 || instance == null)
            return;
        int hiddenLayer = LayerRegistry.GetHiddenUnitLayer();
        foreach (UnitOverlayItem item in instance.unitOverlays)
        {
            if (item.unit == null)
            {
                item.SetActive(false);
                continue;
            }
            item.rectTransform.position = item.unit.transform.position + new Vector3(0.5f, 0f, 0f);
            item.ShowValue(Mathf.RoundToInt(item.unit.hp));
            item.SetActive(item.unit.gameObject.layer != hiddenLayer);
        }
    }

    // A label is free while its text is empty: only the pool's fresh labels.
    // One keeps its text once its float has ended, so each floating text
    // past the first ten takes a new label.
    Text FreeLabel()
    {
        foreach (Text label in floatingLabels)
        {
            if (label != null && label.text == "")
                return label;
        }
        Text made = NewLabel(floatingLabels[0]);
        floatingLabels.Add(made);
        return made;
    }

    public void ShowFloatingText(TextOverlay o)
    {
        if (floatingLabels.Count == 0)
            return;
        Debug.Log("Floating text: " + o.text);
        Text label = FreeLabel();
        label.text = o.text;
        label.color = o.useColour ? o.colour : defaultTextColour;
        if (mainCamera == null)
            mainCamera = Camera.main;
        if (mainCamera != null)
            label.transform.localPosition = mainCamera.WorldToScreenPoint(o.position) / BattleHUD.GetUIScale();
        label.gameObject.SetActive(true);
        StartCoroutine(Float(label));
    }

    IEnumerator Float(Text label)
    {
        float t = 0f;
        while (t < 1f)
        {
            float dt = Time.deltaTime;
            label.transform.localPosition += new Vector3(0f, riseSpeed * dt, 0f);
            Color c = label.color;
            c.a = 1f - t;
            label.color = c;
            t += dt * fadeRate;
            yield return null;
        }
        label.gameObject.SetActive(false);
    }
}
