using System;
using System.Collections.Generic;
using OrvixEngine.iOS;

namespace TestScripts
{
    // The scripts' device facts; each group returns its failed expectations.
    public static class DeviceChecks
    {
        static void Check(List<string> failures, bool condition, string what)
        {
            if (!condition)
                failures.Add(what);
        }

        // Whatever the platform: stable answers, texts never null, no advertising support (no identifier).
        public static string Values()
        {
            List<string> failures = new List<string>();
            Check(failures, Device.generation == Device.generation, "generation changed between calls");
            Check(failures, Device.systemVersion != null, "systemVersion null");
            string vendor = Device.vendorIdentifier;
            Check(failures, vendor != null && vendor == Device.vendorIdentifier, "vendor identifier unstable: " + vendor);
            Check(failures, Device.advertisingIdentifier == null, "advertising identifier '" + Device.advertisingIdentifier + "'");
            Check(failures, !Device.advertisingTrackingEnabled, "advertising tracking enabled");
            Check(failures, !LocationShortcuts.constantFalseA && !LocationShortcuts.constantFalseB, "constant flags");
            Check(failures, LocationShortcuts.isLocationEnabledByUser == OrvixEngine.Input.location.isEnabledByUser,
                  "location flag differs from the input's");
            Device.SetNoBackupFlag("/nonexistent/orvix/file");
            Device.ResetNoBackupFlag("/nonexistent/orvix/file");
            Device.SetNoBackupFlag(null);
            return string.Join("\n", failures.ToArray());
        }

        // Without a platform layer.
        public static string Defaults()
        {
            List<string> failures = new List<string>();
            Check(failures, Device.generation == DeviceGenerationCode.Unknown, "generation " + Device.generation);
            Check(failures, Device.systemVersion == "" && Device.vendorIdentifier == "", "texts not empty");
            return string.Join("\n", failures.ToArray());
        }

        public static string Generation()
        {
            return ((int)Device.generation).ToString();
        }

        public static string MarkForNoBackup(string path)
        {
            Device.SetNoBackupFlag(path);
            return "";
        }

        public static string UnmarkForNoBackup(string path)
        {
            Device.ResetNoBackupFlag(path);
            return "";
        }
    }
}
