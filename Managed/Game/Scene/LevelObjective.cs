using OrvixEngine;
using Qorm;
using Object = OrvixEngine.Object;

// What wins the level: destroying a tagged unit (mode 0), reaching a preset
// object (mode 1) or being the last faction standing (mode 2).
public class LevelObjective : MonoBehaviour
{
    public int objectiveMode = 2;
    public Object objectiveTarget;
    public int targetID = 0;

    public static LevelObjective instance;

    public const string targetObjectiveText = "Reach the ";
    public const string unitObjectiveText = "Destroy the marked enemy";
    public const string lastStandingText = "Destroy every enemy";

    void Awake()
    {
        if (instance == null)
            instance = this;
        else if (instance != this)
            Destroy(gameObject);
    }

    public static int GetObjectiveMode() { return instance.objectiveMode; }

    public static string GetObjectiveText()
    {
        if (instance.objectiveMode == 1)
            return targetObjectiveText + (instance.objectiveTarget != null ? instance.objectiveTarget.name : "target");
        if (instance.objectiveMode == 0)
            return unitObjectiveText;
        return lastStandingText;
    }

    // A target that is gone (destroyed, or never set) matches no object.
    public static bool IsObjectiveMet(int objectID)
    {
        LevelObjective o = instance;
        if (o.objectiveMode == 0 || o.objectiveMode == 1)
        {
            if (o.objectiveTarget == null)
                return false;
            o.targetID = o.objectiveTarget.GetInstanceID();
            return objectID == o.targetID;
        }
        return FactionManager.GetFactionCount() == 1 &&
               FactionManager.IsPlayerFaction(FactionManager.GetFactionList()[0].factionID);
    }
}

// Draws the level's objective at start and shows its text.
public class ObjectivePicker : MonoBehaviour
{
    public Object presetTarget;
    public string objectiveTag = LevelContent.specialNamePart;
    public OrvixEngine.UI.Text objectiveLabel;

    void Start()
    {
        Pick(Random.Range(0, 3));
    }

    public void Pick(int draw)
    {
        LevelObjective objective = LevelObjective.instance;
        if (objective == null)
        {
            Debug.LogError("The objective picker finds no level objective");
            return;
        }
        if (draw == 0)
        {
            objective.objectiveMode = 2;
            RemoveTaggedUnit();
        }
        else if (draw == 1)
        {
            Unit tagged = FirstTaggedUnit();
            if (tagged != null)
            {
                objective.objectiveTarget = tagged;
                objective.objectiveMode = 0;
            }
            else
            {
                Debug.LogWarning("No unit carries the objective tag " + objectiveTag + ": the last faction standing wins");
                objective.objectiveMode = 2;
            }
        }
        else
        {
            objective.objectiveTarget = presetTarget;
            objective.objectiveMode = 1;
            RemoveTaggedUnit();
        }
        if (objectiveLabel != null)
            objectiveLabel.text = LevelObjective.GetObjectiveText();
    }

    Unit FirstTaggedUnit()
    {
        GameObject tagged = GameObject.FindGameObjectWithTag(objectiveTag);
        return tagged != null ? tagged.GetComponent<Unit>() : null;
    }

    public void RemoveTaggedUnit()
    {
        Unit tagged = FirstTaggedUnit();
        if (tagged == null)
            return;
        Debug.Log("The objective removes " + tagged.name);
        tagged.ApplyDamage(100000f, false, false, null);
    }
}

// Gives the renderers below this object one sorting order.
public class SortingOrderSetter : MonoBehaviour
{
    public int sortingOrder = 0;

    void Start()
    {
        for (int i = 0; i < transform.childCount; i++)
        {
            Transform child = transform.GetChild(i);
            Renderer own = child.GetComponent<Renderer>();
            if (own != null)
                own.sortingOrder = sortingOrder;
            if (child.childCount == 0)
                continue;
            Renderer first = child.GetChild(0).GetComponent<Renderer>();
            if (first != null)
                first.sortingOrder = sortingOrder;
            else
                Debug.LogWarning("The first child of " + child.name + " has no renderer to sort");
        }
    }
}

public class DebugLogger : MonoBehaviour
{
    void Start() { }
    void Update() { }

    public void LogLine()
    {
        Debug.Log("Debug logger called");
    }
}

// A viewer for browsing prefabs in a test scene: the arrow keys step
// through eight categories and the prefabs of each, showing one instance;
// two GUI windows hold the instructions and what is shown.
public class PrefabShowcase : MonoBehaviour
{
    public GameObject[] categoryPrefabs0 = new GameObject[0];
    public GameObject[] categoryPrefabs1 = new GameObject[0];
    public GameObject[] categoryPrefabs2 = new GameObject[0];
    public GameObject[] categoryPrefabs3 = new GameObject[0];
    public GameObject[] categoryPrefabs4 = new GameObject[0];
    public GameObject[] categoryPrefabs5 = new GameObject[0];
    public GameObject[] categoryPrefabs6 = new GameObject[0];
    public GameObject[] categoryPrefabs7 = new GameObject[0];
    public int categoryIndex = -1;
    public int itemIndex = -1;
    public string categoryName = "";
    public string itemName = "";
    public GameObject shownInstance;

    public const int categoryCount = 8;

    GameObject[] Category(int index)
    {
        switch (index)
        {
            case 0: return categoryPrefabs0;
            case 1: return categoryPrefabs1;
            case 2: return categoryPrefabs2;
            case 3: return categoryPrefabs3;
            case 4: return categoryPrefabs4;
            case 5: return categoryPrefabs5;
            case 6: return categoryPrefabs6;
            default: return categoryPrefabs7;
        }
    }

    void Start()
    {
        for (int i = 0; i < categoryCount; i++)
        {
            GameObject[] prefabs = Category(i);
            if (prefabs != null && prefabs.Length > 0)
            {
                categoryIndex = 0;
                itemIndex = 0;
                ShowCurrentPrefab();
                return;
            }
        }
    }

    void Update()
    {
        HandleKeys(Input.GetKeyUp(KeyCode.UpArrow), Input.GetKeyUp(KeyCode.DownArrow),
                   Input.GetKeyUp(KeyCode.LeftArrow), Input.GetKeyUp(KeyCode.RightArrow));
    }

    public void HandleKeys(bool up, bool down, bool left, bool right)
    {
        if (categoryIndex < 0 || itemIndex < 0)
            return;
        if (up)
        {
            categoryIndex += 1;
            itemIndex = 0;
            ShowCurrentPrefab();
        }
        if (down)
        {
            categoryIndex -= 1;
            itemIndex = 0;
            ShowCurrentPrefab();
        }
        if (left)
        {
            itemIndex -= 1;
            ShowCurrentPrefab();
        }
        if (right)
        {
            itemIndex += 1;
            ShowCurrentPrefab();
        }
    }

    void OnGUI()
    {
        GUI.Window(0, new Rect(Screen.width - 260, 5, 250, 80), DrawInstructions, "Prefab showcase");
        GUI.Window(1, new Rect(Screen.width - 260, Screen.height - 85, 250, 80), DrawCurrent, "Showing");
    }

    void DrawInstructions(int id)
    {
        GUI.Label(new Rect(15, 25, 240, 20), "Up / Down: change category");
        GUI.Label(new Rect(15, 45, 240, 20), "Left / Right: change prefab");
    }

    void DrawCurrent(int id)
    {
        GUI.Label(new Rect(12, 25, 280, 20), CategoryLine());
        GUI.Label(new Rect(12, 50, 280, 20), "Prefab: " + itemName);
    }

    public string CategoryLine()
    {
        GameObject[] prefabs = categoryIndex >= 0 ? Category(categoryIndex) : null;
        int count = prefabs != null ? prefabs.Length : 0;
        return categoryName + ", item " + itemIndex + " of " + count;
    }

    // An empty category shows nothing (there is no prefab to pick).
    public void ShowCurrentPrefab()
    {
        if (categoryIndex > categoryCount - 1)
            categoryIndex = 0;
        if (categoryIndex < 0)
            categoryIndex = categoryCount - 1;
        GameObject[] prefabs = Category(categoryIndex) ?? new GameObject[0];
        categoryName = "Category " + (categoryIndex + 1);
        if (itemIndex >= prefabs.Length)
            itemIndex = 0;
        if (itemIndex < 0)
            itemIndex = Mathf.Max(0, prefabs.Length - 1);
        if (shownInstance != null)
            Destroy(shownInstance);
        shownInstance = null;
        GameObject prefab = prefabs.Length > 0 ? prefabs[itemIndex] : null;
        itemName = prefab != null ? prefab.name : "";
        if (prefab != null)
            shownInstance = (GameObject)Instantiate(prefab);
    }
}
