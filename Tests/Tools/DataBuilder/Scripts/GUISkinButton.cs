using OrvixEngine;

namespace BuilderScripts
{
    // Draws one button with the skin asset it is given (the built-in skin
    // when none), and logs the skin's name, its button style's name and its
    // hide flags (the skin the engine draws itself hides) once.
    public class GUISkinButton : MonoBehaviour
    {
        public GUISkin skin;
        bool m_Reported;

        void OnGUI()
        {
            if (skin != null)
                GUI.activeSkin = skin;
            if (!m_Reported)
            {
                m_Reported = true;
                Debug.Log("Skin " + GUI.activeSkin.name + ", button style " + GUI.activeSkin.buttonStyle.name + ", hide flags " +
                          (int)GUI.activeSkin.hideFlags);
            }
            GUI.Button(new Rect(20, 20, 120, 40), "Skinned");
        }
    }
}
