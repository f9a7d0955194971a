using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;

// The bottom strip of the deployment phase: the units still waiting (the next
// one placed first), their count, stepping through them, and one action that
// deploys the rest automatically or ends the faction's deployment.
public class DeploymentPanel : MonoBehaviour
{
    public const string doneText = "Done";
    public const string autoDeployText = "Auto Deploy";
    const int slotCount = 5;

    public Transform panelTransform;
    public List<ButtonView> buttons = new List<ButtonView>();
    public ButtonView actionButton = new ButtonView();
    public Text countLabel;
    public GameObject panelObject;

    public static DeploymentPanel instance;
    public static bool isOn = true;

    void Awake()
    {
        Setup();
    }

    void Start()
    {
        Place();
    }

    public void Setup()
    {
        instance = this;
        panelObject = gameObject;
        foreach (ButtonView b in buttons)
            b.Init();
        actionButton.Init();
        if (buttons.Count < slotCount)
            Debug.LogWarning("The deployment panel " + name + " has " + buttons.Count + " unit slots of " + slotCount);
        if (countLabel == null)
            Debug.LogWarning("The deployment panel " + name + " has no count label");
    }

    public void Place()
    {
        Hide();
        if (panelTransform != null)
            panelTransform.position = new Vector3(Screen.width / 2, 0f, 0f);
    }

    void OnEnable()
    {
        FactionManager.onDeploymentChanged += OnDeploymentChanged;
    }

    void OnDisable()
    {
        FactionManager.onDeploymentChanged -= OnDeploymentChanged;
    }

    void OnDeploymentChanged(int unused)
    {
        Refresh();
    }

    public static void Show()
    {
        isOn = true;
        if (instance == null)
            return;
        instance.panelObject.SetActive(true);
        instance.Refresh();
    }

    public static void Hide()
    {
        isOn = false;
        if (instance != null)
            instance.panelObject.SetActive(false);
    }

    public void OnPrevious()
    {
        FactionManager.PreviousDeployUnit();
        Refresh();
    }

    public void OnNext()
    {
        FactionManager.NextDeployUnit();
        Refresh();
    }

    public void OnAction()
    {
        if (FactionManager.IsDeploymentDone())
        {
            FactionManager.EndDeployment();
            return;
        }
        FactionManager.AutoDeploy(-1);
        Refresh();
    }

    // At most five of the waiting units, read from the current one onwards:
    // the current unit and the next ones in front, the last ones of the cycle
    // behind (with five or more: r0, r1, r2, r[n-2], r[n-1]).
    public static List<Unit> PickShown(List<Unit> list, int k)
    {
        int n = list.Count;
        var shown = new List<Unit>();
        if (n == 0)
            return shown;
        k = ((k % n) + n) % n;
        int front = Mathf.Min(3, n / 2 + 1);
        int back = n < 5 ? 1 : 2;
        for (int i = 0; i < Mathf.Min(slotCount, n); i++)
        {
            if (i < front)
                shown.Add(list[(k + i) % n]);
            else
            {
                shown.Add(list[(k + n - back) % n]);
                back -= 1;
            }
        }
        return shown;
    }

    // Which slot shows entry i of the picked units: the last one always goes
    // to the far slot once there are three or more.
    static int SlotOf(int i, int count)
    {
        return count >= 3 && count < slotCount && i == count - 1 ? slotCount - 1 : i;
    }

    public void Refresh()
    {
        List<Unit> list = FactionManager.GetDeployList();
        if (countLabel != null)
            countLabel.text = list.Count.ToString();
        List<Unit> shown = PickShown(list, FactionManager.GetDeployingUnitIndex());
        var used = new bool[slotCount];
        for (int i = 0; i < shown.Count; i++)
        {
            int slot = SlotOf(i, shown.Count);
            used[slot] = true;
            if (slot >= buttons.Count)
                continue;
            buttons[slot].SetIcon(shown[i].icon);
            buttons[slot].SetActive(true);
        }
        for (int s = 0; s < slotCount && s < buttons.Count; s++)
        {
            if (!used[s])
                buttons[s].SetActive(false);
        }
        actionButton.SetLabel(FactionManager.IsDeploymentDone() ? doneText : autoDeployText);
    }
}
