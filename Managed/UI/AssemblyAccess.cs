using System.Runtime.CompilerServices;

// The test scripts check the widgets' internal arithmetic directly.
[assembly: InternalsVisibleTo("TestScripts")]
