using System;
using System.Collections.Generic;

namespace OrvixEngine
{
    // One managed object per control ID that must outlive a frame (a text
    // field's editor, for one), kept for the whole process.
    public class GUIStateCache
    {
        static Dictionary<int, object> s_Objects = new Dictionary<int, object>();

        public GUIStateCache()
        {
        }

        // An object of exactly that class, made (and replacing any other) when missing.
        public static object GetOrCreate(Type type, int controlID)
        {
            object found;
            if (s_Objects.TryGetValue(controlID, out found) && found != null && found.GetType() == type)
                return found;
            object made = Activator.CreateInstance(type);
            s_Objects[controlID] = made;
            return made;
        }

        // The stored object when the class accepts it; an unknown ID raises
        // the dictionary's key-not-found exception.
        public static object Query(Type type, int controlID)
        {
            object found = s_Objects[controlID];
            return type.IsInstanceOfType(found) ? found : null;
        }
    }
}
