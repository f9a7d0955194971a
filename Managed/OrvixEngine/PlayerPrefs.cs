using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A write the platform's preference store refused.
    public class PlayerPrefsStoreException : Exception
    {
        public PlayerPrefsStoreException(string error) : base(error)
        {
        }
    }

    // Small typed settings kept across runs by the platform's preference
    // store. An at sign in a key is stored as an underscore. A read of one
    // kind never converts a value stored as another: it gives the default.
    public sealed class PlayerPrefs
    {
        const string kStoreFailedMessage = "Could not store preference value";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetFloat(string key, float value);

        // The name is the stored interface's; scripts call SetString.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetSetString(string key, string value);

        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PlayerPrefsStoreException(kStoreFailedMessage);
        }

        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PlayerPrefsStoreException(kStoreFailedMessage);
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsStoreException(kStoreFailedMessage);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        public static int GetInt(string key)
        {
            return GetInt(key, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        public static float GetFloat(string key)
        {
            return GetFloat(key, 0.0f);
        }

        // A null default comes back as the empty string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, String.Empty);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteAll();

        // Writes the store out now; a failure is logged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Save();
    }
}
