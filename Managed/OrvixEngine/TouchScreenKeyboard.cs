using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum TouchScreenKeyboardType
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public int keyboardType;
        public int autocorrection;
        public int multiline;
        public int secure;
        public int alert;
    }

    // One use of the on-screen keyboard. There is one platform keyboard: the
    // static members and the state flags describe it, whichever object opened it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TouchScreenKeyboard
    {
        internal IntPtr m_Ptr;

        public TouchScreenKeyboard(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments =
                new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = Convert.ToInt32(keyboardType);
            arguments.autocorrection = autocorrection ? 1 : 0;
            arguments.multiline = multiline ? 1 : 0;
            arguments.secure = secure ? 1 : 0;
            arguments.alert = alert ? 1 : 0;
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void TouchScreenKeyboard_InternalConstructorHelper(ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments,
                                                                  string text, string textPlaceholder);

        public static bool isSupported
        {
            get
            {
                switch ((int)Application.platform)
                {
                    case 8:
                    case 11:
                    case 21:
                    case 22:
                    case 23:
                    case 26:
                        return true;
                    default:
                        return false;
                }
            }
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline)
        {
            return Open(text, keyboardType, autocorrection, multiline, false, false, "");
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType, bool autocorrection)
        {
            return Open(text, keyboardType, autocorrection, false, false, false, "");
        }

        public static TouchScreenKeyboard Open(string text, TouchScreenKeyboardType keyboardType)
        {
            return Open(text, keyboardType, true, false, false, false, "");
        }

        public static TouchScreenKeyboard Open(string text)
        {
            return Open(text, TouchScreenKeyboardType.Default, true, false, false, false, "");
        }

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool done
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool wasCanceled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Rect area
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
