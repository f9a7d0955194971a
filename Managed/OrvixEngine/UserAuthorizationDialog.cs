namespace OrvixEngine
{
    // Asks the user whether the game may use the camera, the microphone or
    // both. The engine adds it while a script's authorization request is
    // pending and removes it once the request is answered; the buttons answer
    // through Application.ReplyToUserAuthorizationRequest.
    //
    // The window is placed at start-up. Drawing it (OnGUI and the window's
    // content) comes with the immediate-mode GUI's drawing classes; the
    // dialog's styles, its questions and its answers are here for it.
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

        // Read by the window's drawing, which comes with the GUI drawing classes.
#pragma warning disable 414
        Texture2D image;
        Rect windowRect;
#pragma warning restore 414
        // Made once per dialog, not once per GUI pass.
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

        // The four styles the window is drawn with.
        internal sealed class DialogSkin
        {
            internal readonly GUIStyle box = new GUIStyle();
            internal readonly GUIStyle button = new GUIStyle();
            internal readonly GUIStyle label = new GUIStyle();
            internal readonly GUIStyle window = new GUIStyle();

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
            }
        }
    }
}
