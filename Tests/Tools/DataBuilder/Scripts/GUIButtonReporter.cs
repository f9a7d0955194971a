using OrvixEngine;

namespace BuilderScripts
{
    // An OnGUI button in the built-in skin and a window beside it; a click
    // on the button is logged.
    public class GUIButtonReporter : MonoBehaviour
    {
        Rect m_Window = new Rect(160, 20, 120, 80);

        void OnGUI()
        {
            if (GUI.Button(new Rect(20, 20, 120, 40), "Tap me"))
                Debug.Log("Clicked the GUI button");
            m_Window = GUI.Window(1, m_Window, DrawWindow, "Window");
        }

        void DrawWindow(int id)
        {
            GUI.Label(new Rect(10, 30, 100, 20), "Inside");
        }
    }
}
