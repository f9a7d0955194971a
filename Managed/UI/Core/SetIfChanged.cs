using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // Assigns a field only when the new value differs, and says whether it did,
    // so that setting a property to its current value triggers nothing.
    public static class SetIfChanged
    {
        public static bool SetColor(ref Color field, Color value)
        {
            if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
                return false;
            field = value;
            return true;
        }

        public static bool SetValue<T>(ref T field, T value) where T : struct
        {
            if (EqualityComparer<T>.Default.Equals(field, value))
                return false;
            field = value;
            return true;
        }

        // Engine objects compare by the engine's equality, under which a
        // destroyed object equals null.
        public static bool SetReference<T>(ref T field, T value) where T : class
        {
            if ((field == null && value == null) || (field != null && field.Equals(value)))
                return false;
            field = value;
            return true;
        }
    }
}
