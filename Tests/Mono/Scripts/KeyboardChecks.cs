using System;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // The script keyboard over the shell's one on-screen keyboard.
    public static class KeyboardChecks
    {
        static TouchScreenKeyboard s_Keyboard;

        public static string Open()
        {
            s_Keyboard = TouchScreenKeyboard.Open("start");
            return s_Keyboard.text + "|" + s_Keyboard.active + "|" + TouchScreenKeyboard.visible + "|" + s_Keyboard.done;
        }

        public static string State()
        {
            return s_Keyboard.text + "|" + s_Keyboard.active + "|" + s_Keyboard.done + "|" + s_Keyboard.wasCanceled;
        }

        public static string Reactivate()
        {
            s_Keyboard.active = false;
            string hidden = s_Keyboard.active + "|" + TouchScreenKeyboard.visible;
            s_Keyboard.active = true;
            return hidden + "|" + s_Keyboard.active + "|" + s_Keyboard.text;
        }

        public static string SetText()
        {
            s_Keyboard.text = "set";
            return s_Keyboard.text;
        }

        public static string Area()
        {
            Rect area = TouchScreenKeyboard.area;
            return area.x + "," + area.y + "," + area.width + "," + area.height;
        }

        public static string HideInput()
        {
            bool before = TouchScreenKeyboard.hideInput;
            TouchScreenKeyboard.hideInput = true;
            bool after = TouchScreenKeyboard.hideInput;
            TouchScreenKeyboard.hideInput = false;
            return before + "|" + after;
        }

        // What the finalizer does: the record goes, the keyboard stays.
        public static string Destroyed()
        {
            MethodInfo destroy = typeof(TouchScreenKeyboard).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance);
            destroy.Invoke(s_Keyboard, null);
            destroy.Invoke(s_Keyboard, null);
            s_Keyboard.active = false;
            s_Keyboard.text = "ignored";
            return "[" + s_Keyboard.text + "]|" + s_Keyboard.active + "|" + s_Keyboard.done + "|" + TouchScreenKeyboard.visible;
        }

        public static string Supported()
        {
            return TouchScreenKeyboard.isSupported + "|" + (int)Application.platform;
        }
    }
}
