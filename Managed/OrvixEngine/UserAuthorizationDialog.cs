namespace OrvixEngine
{
    // Asks the user whether the game may use the camera, the microphone or
    // both. The engine adds it while a script's authorization request is
    // pending and removes it once the request is answered; the buttons answer
    // through Application.ReplyToUserAuthorizationRequest.
    //
    // The window is placed at start-up and drawn in every GUI pass with the
    // dialog's own skin.
    public class UserAuthorizationDialog : MonoBehaviour
    {
        const int kWindowWidth = 385;
        const int kWindowHeight = 155;

        internal const string kTitle = "Authorization request";
        internal const string kScreenTooSmall =
            "The screen is too small to show the authorization dialog (385 x 155 pixels are needed): the request is denied.";
        internal const string kContentStyleName = "box";
        internal const string kDenyLabel = "Deny";
        internal const string kAlwaysAllowLabel = "Always allow";
        internal const string kAllowLabel = "Allow";

        const string kImageName = "AuthorizationDialog/question.png";
        const string kBoxBackgroundName = "AuthorizationDialog/box.png";
        const string kButtonBackgroundName = "AuthorizationDialog/button.png";
        const string kButtonHoverBackgroundName = "AuthorizationDialog/button hover.png";
        const string kButtonActiveBackgroundName = "AuthorizationDialog/button active.png";
        const string kWindowBackgroundName = "AuthorizationDialog/window.png";

        Texture2D image;
        Rect windowRect;
        // Made once per dialog, not once per GUI pass, and destroyed with it.
        DialogSkin m_Skin;

        // The buttons from left to right.
        internal enum Answer
        {
            Deny = 0,
            AllowAndRemember = 1,
            Allow = 2
        }

        void Awake()
        {
            image = Resources.GetBuiltinResource<Texture2D>(kImageName);
            int width = Screen.width;
            int height = Screen.height;
            if (width < kWindowWidth || height < kWindowHeight)
            {
                Debug.LogError(kScreenTooSmall);
                Application.ReplyToUserAuthorizationRequest(false, false);
            }
            windowRect = new Rect(width / 2 - 192, height / 2 - 77, kWindowWidth, kWindowHeight);
        }

        void OnDestroy()
        {
            if (m_Skin != null)
                Destroy(m_Skin.guiSkin);
        }

        void OnGUI()
        {
            GUISkin kept = GUI.activeSkin;
            GUI.activeSkin = skin.guiSkin;
            windowRect = GUI.Window(0, windowRect, DrawWindow, kTitle);
            GUI.activeSkin = kept;
        }

        void DrawWindow(int id)
        {
            // Any other mode leaves the window empty rather than half laid out.
            string question = QuestionFor((int)Application.GetUserAuthorizationRequestMode());
            if (question == null)
                return;

            GUIAutoLayout.FillGap();
            GUI.backgroundColor = new Color(0.9f, 0.9f, 0.9f, 0.7f);
            GUIAutoLayout.OpenRow(kContentStyleName);
            GUIAutoLayout.FillGap();
            GUIAutoLayout.OpenColumn();
            GUIAutoLayout.FillGap();
            GUIAutoLayout.Label(image);
            GUIAutoLayout.FillGap();
            GUIAutoLayout.CloseColumn();
            GUIAutoLayout.FillGap();
            GUIAutoLayout.OpenColumn();
            GUIAutoLayout.FillGap();
            GUIAutoLayout.Label(question);
            GUIAutoLayout.FillGap();
            GUIAutoLayout.CloseColumn();
            GUIAutoLayout.FillGap();
            GUIAutoLayout.CloseRow();
            GUIAutoLayout.FillGap();
            GUI.backgroundColor = Color.white;

            GUIAutoLayout.OpenRow();
            if (GUIAutoLayout.Button(kDenyLabel))
                Reply(Answer.Deny);
            GUIAutoLayout.FillGap();
            if (GUIAutoLayout.Button(kAlwaysAllowLabel))
                Reply(Answer.AllowAndRemember);
            GUIAutoLayout.Gap(5);
            if (GUIAutoLayout.Button(kAllowLabel))
                Reply(Answer.Allow);
            GUIAutoLayout.CloseRow();
            GUIAutoLayout.FillGap();
        }

        // The question for a request mode (1 camera, 2 microphone, 3 both);
        // null for any other mode, for which the window shows no content.
        internal static string QuestionFor(int mode)
        {
            switch (mode)
            {
                case 3: return "The game would like to use your camera and microphone.";
                case 1: return "The game would like to use your camera.";
                case 2: return "The game would like to use your microphone.";
                default: return null;
            }
        }

        internal static void Reply(Answer answer)
        {
            switch (answer)
            {
                case Answer.Deny: Application.ReplyToUserAuthorizationRequest(false, false); break;
                case Answer.AllowAndRemember: Application.ReplyToUserAuthorizationRequest(true, true); break;
                case Answer.Allow: Application.ReplyToUserAuthorizationRequest(true, false); break;
            }
        }

        DialogSkin skin
        {
            get
            {
                if (m_Skin == null)
                    m_Skin = new DialogSkin();
                return m_Skin;
            }
        }

        // The four styles the window is drawn with, and the skin holding them.
        internal sealed class DialogSkin
        {
            internal readonly GUIStyle box = new GUIStyle();
            internal readonly GUIStyle button = new GUIStyle();
            internal readonly GUIStyle label = new GUIStyle();
            internal readonly GUIStyle window = new GUIStyle();
            internal readonly GUISkin guiSkin = ScriptableObject.CreateInstance<GUISkin>();

            static readonly Color kGrey = new Color(0.9f, 0.9f, 0.9f, 1f);
            static readonly Color kWhite = new Color(1f, 1f, 1f, 1f);

            internal DialogSkin()
            {
                box.normal.background = Resources.GetBuiltinResource<Texture2D>(kBoxBackgroundName);
                box.normal.textColor = kGrey;
                box.border = new RectOffset(6, 6, 6, 6);
                box.padding = new RectOffset(6, 6, 4, 4);
                box.margin = new RectOffset(4, 4, 4, 4);

                button.normal.background = Resources.GetBuiltinResource<Texture2D>(kButtonBackgroundName);
                button.normal.textColor = kGrey;
                button.hover.background = Resources.GetBuiltinResource<Texture2D>(kButtonHoverBackgroundName);
                button.hover.textColor = kWhite;
                button.active.background = Resources.GetBuiltinResource<Texture2D>(kButtonActiveBackgroundName);
                button.active.textColor = kGrey;
                button.border = new RectOffset(6, 6, 6, 6);
                button.padding = new RectOffset(8, 8, 4, 4);
                button.margin = new RectOffset(4, 4, 4, 4);

                label.normal.textColor = kGrey;
                label.padding = new RectOffset(6, 6, 4, 4);
                label.margin = new RectOffset(4, 4, 4, 4);
                label.alignment = TextAnchor.UpperLeft;

                window.normal.background = Resources.GetBuiltinResource<Texture2D>(kWindowBackgroundName);
                window.normal.textColor = kWhite;
                window.border = new RectOffset(8, 8, 18, 8);
                window.padding = new RectOffset(8, 8, 20, 5);
                window.alignment = TextAnchor.UpperCenter;
                window.contentOffset = new Vector2(0f, -18f);

                guiSkin.hideFlags = HideFlags.HideAndDontSave;
                guiSkin.boxStyle = box;
                guiSkin.buttonStyle = button;
                guiSkin.labelStyle = label;
                guiSkin.windowStyle = window;
            }
        }
    }
}
