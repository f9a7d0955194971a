using System;

namespace OrvixEngine
{
    // Marks a script method that other peers may call by name.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute
    {
    }
}
