using OrvixEngine;

// Cycles through effect prefabs with immediate-mode GUI buttons, on a stage
// that zooms with a slider and a turntable that turns while rotation is on.
public class EffectViewer : MonoBehaviour
{
    public Transform stage;
    public Transform turntable;
    public GameObject[] effectPrefabs;
    public GameObject[] companionPrefabs;
    public GameObject currentInstance;
    public GameObject companion;
    public string[] rotationLabels = new string[] { "Rotation: off", "Rotation: on" };
    public int turnSpeed = 20;
    public int index;
    public int rotate = 1;
    public int zoom;
    public int lastZoom;
    public Vector3 stageStart;
    public bool hasCompanion;

    void Start()
    {
        if (stage == null || effectPrefabs == null || effectPrefabs.Length == 0)
        {
            Debug.LogWarning("The effect viewer " + name + " needs a stage and at least one effect prefab");
            enabled = false;
            return;
        }
        if (index < 0 || index >= effectPrefabs.Length)
            index = 0;
        if (rotationLabels == null || rotationLabels.Length < 2)
        {
            Debug.LogWarning("The effect viewer " + name + " needs two rotation labels; it shows its own");
            rotationLabels = new string[] { "Rotation: off", "Rotation: on" };
        }
        stageStart = stage.localPosition;
        hasCompanion = FindCompanion();
    }

    public bool FindCompanion()
    {
        companion = null;
        GameObject effect = effectPrefabs[index];
        if (companionPrefabs == null || effect == null)
            return false;
        foreach (GameObject candidate in companionPrefabs)
        {
            if (candidate != null && candidate.name == effect.name)
            {
                companion = candidate;
                return true;
            }
        }
        return false;
    }

    public void SpawnCurrent()
    {
        if (currentInstance != null)
            Destroy(currentInstance);
        currentInstance = effectPrefabs[index] != null ? (GameObject)Instantiate(effectPrefabs[index]) : null;
    }

    public void Previous()
    {
        index = index <= 0 ? effectPrefabs.Length - 1 : index - 1;
        SpawnCurrent();
        hasCompanion = FindCompanion();
    }

    public void Next()
    {
        index = index >= effectPrefabs.Length - 1 ? 0 : index + 1;
        SpawnCurrent();
        hasCompanion = FindCompanion();
    }

    public void ShowCompanion()
    {
        if (currentInstance != null)
            Destroy(currentInstance);
        currentInstance = (GameObject)Instantiate(companion);
    }

    public void ToggleRotation()
    {
        rotate = rotate == 1 ? 0 : 1;
    }

    void OnGUI()
    {
        GameObject effect = effectPrefabs[index];
        if (GUI.Button(new Rect(20, 0, 30, 30), "<"))
            Previous();
        if (GUI.Button(new Rect(50, 0, 200, 30), effect != null ? effect.name : ""))
            SpawnCurrent();
        if (GUI.Button(new Rect(250, 0, 30, 30), ">"))
            Next();
        if (hasCompanion && GUI.Button(new Rect(50, 30, 300, 70), "Show the companion"))
            ShowCompanion();
        if (GUI.Button(new Rect(300, 0, 200, 30), rotationLabels[rotate]))
            ToggleRotation();
        GUISkin skin = GUI.activeSkin;
        zoom = Mathf.RoundToInt(GUI.SlideVertical(new Rect(30, 100, 20, 200), zoom, 20f, 0f,
                                                  skin.verticalSliderStyle, skin.verticalSliderThumbStyle));
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        if (rotate == 1 && turntable != null)
            turntable.Rotate(new Vector3(0f, turnSpeed * deltaTime, 0f));
        Vector3 at = stage.localPosition;
        if (zoom > lastZoom)
        {
            lastZoom = zoom;
            at += new Vector3(0f, 0.05f, -0.3f);
        }
        else if (zoom < lastZoom)
        {
            lastZoom = zoom;
            at += new Vector3(0f, -0.05f, 0.3f);
        }
        if (zoom == 0)
        {
            at.y = stageStart.y;
            at.z = stageStart.z;
        }
        if (at.y < stageStart.y)
            at.y = stageStart.y;
        if (at.z > stageStart.z)
            at.z = stageStart.z;
        stage.localPosition = at;
    }
}
