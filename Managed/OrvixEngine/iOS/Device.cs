using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine.iOS
{
    // Device generations as the platform layer numbers them from the model.
    public enum DeviceGenerationCode
    {
        Unknown = 0,
        iPhone3GS = 3,
        iPhone4 = 8,
        iPodTouch4Gen = 9,
        iPad2Gen = 10,
        iPhone4S = 11,
        iPad3Gen = 12,
        iPhone5 = 13,
        iPodTouch5Gen = 14,
        iPadMini1Gen = 15,
        iPad4Gen = 16,
        iPhone5C = 17,
        iPhone5S = 18,
        iPadAir1 = 19,
        iPadMini2Gen = 20,
        iPhone6 = 21,
        iPhone6Plus = 22,
        iPadMini3Gen = 23,
        iPadAir2 = 24,
        iPhoneUnknown = 10001,
        iPadUnknown = 10002,
        iPodTouchUnknown = 10003
    }

    public sealed class Device
    {
        public Device()
        {
        }

        public static extern DeviceGenerationCode generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string systemVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string vendorIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string advertisingIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool advertisingTrackingEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string path);
    }

    // Shortcuts to the input's location service, and two flags nothing reads.
    public sealed class LocationShortcuts
    {
        public LocationShortcuts()
        {
        }

        public static bool constantFalseA { get { return false; } }
        public static bool constantFalseB { get { return false; } }

        public static bool isLocationEnabledByUser { get { return Input.location.isEnabledByUser; } }

        public static void StartLocation(float desiredAccuracyInMeters, float updateDistanceInMeters)
        {
            Input.location.Start(desiredAccuracyInMeters, updateDistanceInMeters);
        }

        public static void StartLocation(float desiredAccuracyInMeters)
        {
            Input.location.Start(desiredAccuracyInMeters);
        }

        public static void StartLocation()
        {
            Input.location.Start();
        }

        public static void StopLocation()
        {
            Input.location.Stop();
        }
    }
}
