using System;
using System.Collections.Generic;
using System.Reflection;

namespace OrvixEngine
{
    // The data builder's hint when a source names a script class that is not
    // there: the script classes of the same name, in any case and any
    // namespace, of the assemblies it looked in ("EventSystem" is
    // "OrvixEngine.EventSystems.EventSystem").
    internal static class ScriptClassHints
    {
        // `assemblyFiles`: the file names searched, separated by commas. The
        // full names found, quoted and separated by " or ", or empty.
        static string SameNameElsewhere(string fullName, string assemblyFiles)
        {
            if (String.IsNullOrEmpty(fullName) || assemblyFiles == null)
                return string.Empty;
            int dot = fullName.LastIndexOf('.');
            string name = dot < 0 ? fullName : fullName.Substring(dot + 1);
            string[] files = assemblyFiles.Split(',');
            List<string> found = new List<string>();
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (Array.IndexOf(files, FileName(assembly)) < 0)
                    continue;
                Type[] types;
                try
                {
                    types = assembly.GetTypes();
                }
                catch (ReflectionTypeLoadException partial)
                {
                    types = partial.Types;
                }
                foreach (Type type in types)
                {
                    if (type == null || type.IsNested || type.IsAbstract || type.IsGenericTypeDefinition ||
                        type.FullName == fullName ||
                        !String.Equals(type.Name, name, StringComparison.OrdinalIgnoreCase))
                        continue;
                    bool script = typeof(MonoBehaviour).IsAssignableFrom(type) ||
                                  typeof(ScriptableObject).IsAssignableFrom(type);
                    if (!script)
                        continue;
                    string quoted = "\"" + type.FullName + "\"";
                    if (!found.Contains(quoted))
                        found.Add(quoted);
                }
            }
            found.Sort(StringComparer.Ordinal);
            return String.Join(" or ", found.ToArray());
        }

        // The file the assembly was loaded from, as the scripting manager lists it.
        static string FileName(Assembly assembly)
        {
            try
            {
                if (!String.IsNullOrEmpty(assembly.Location))
                    return System.IO.Path.GetFileName(assembly.Location);
            }
            catch (Exception)
            {
            }
            return assembly.GetName().Name + ".dll";
        }
    }
}
