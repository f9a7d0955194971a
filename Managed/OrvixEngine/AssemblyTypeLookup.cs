using System;
using System.Reflection;

namespace OrvixEngine
{
    internal static class AssemblyTypeLookup
    {
        // The type of that name in the loaded assembly of that name (simple or full);
        // null when there is none or the lookup fails. Only assemblies already
        // loaded are searched: a name from data never loads code.
        internal static Type FindTypeInAssembly(string typeName, string assemblyName)
        {
            try
            {
                foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
                {
                    if (assembly.GetName().Name == assemblyName || assembly.FullName == assemblyName)
                        return assembly.GetType(typeName);
                }
            }
            catch (Exception)
            {
            }
            return null;
        }
    }
}
