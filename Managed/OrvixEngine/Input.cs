using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Key codes 1-569 of the input manager; a mouse button b is Mouse0 + b.
    public enum KeyCode
    {
        None = 0,
        Backspace = 8,
        Tab = 9,
        Return = 13,
        Escape = 27,
        Space = 32,
        Alpha0 = 48, Alpha1 = 49, Alpha2 = 50, Alpha3 = 51, Alpha4 = 52,
        Alpha5 = 53, Alpha6 = 54, Alpha7 = 55, Alpha8 = 56, Alpha9 = 57,
        A = 97, B = 98, C = 99, D = 100, E = 101, F = 102, G = 103, H = 104, I = 105, J = 106, K = 107, L = 108, M = 109,
        N = 110, O = 111, P = 112, Q = 113, R = 114, S = 115, T = 116, U = 117, V = 118, W = 119, X = 120, Y = 121, Z = 122,
        Delete = 127,
        UpArrow = 273,
        DownArrow = 274,
        RightArrow = 275,
        LeftArrow = 276,
        LeftShift = 304,
        Mouse0 = 323, Mouse1 = 324, Mouse2 = 325, Mouse3 = 326, Mouse4 = 327, Mouse5 = 328, Mouse6 = 329
    }

    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4
    }

    public enum DeviceOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        FaceUp = 5,
        FaceDown = 6
    }

    public enum IMECompositionMode
    {
        Auto = 0,
        On = 1,
        Off = 2
    }

    public enum LocationServiceStatus
    {
        Stopped = 0,
        Initializing = 1,
        Running = 2,
        Failed = 3
    }

    // A touch of the frame, laid out as the platform layer's touch record.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        int m_FingerId;
        Vector2 m_Position;
        Vector2 m_RawPosition;
        Vector2 m_PositionDelta;
        float m_TimeDelta;
        int m_TapCount;
        TouchPhase m_Phase;

        public int fingerId { get { return m_FingerId; } }
        public Vector2 position { get { return m_Position; } }
        public Vector2 rawPosition { get { return m_RawPosition; } }
        public Vector2 deltaPosition { get { return m_PositionDelta; } }
        public float deltaTime { get { return m_TimeDelta; } }
        public int tapCount { get { return m_TapCount; } }
        public TouchPhase phase { get { return m_Phase; } }
    }

    // One accelerometer sample of the frame.
    [StructLayout(LayoutKind.Sequential)]
    public struct AccelerationEvent
    {
        Vector3 m_Acceleration;
        float m_TimeDelta;

        public Vector3 acceleration { get { return m_Acceleration; } }
        public float deltaTime { get { return m_TimeDelta; } }
    }

    // The last location fix; all zero before the first.
    [StructLayout(LayoutKind.Sequential)]
    public struct LocationInfo
    {
        double m_Timestamp;
        float m_Latitude;
        float m_Longitude;
        float m_Altitude;
        float m_HorizontalAccuracy;
        float m_VerticalAccuracy;

        public float latitude { get { return m_Latitude; } }
        public float longitude { get { return m_Longitude; } }
        public float altitude { get { return m_Altitude; } }
        public float horizontalAccuracy { get { return m_HorizontalAccuracy; } }
        public float verticalAccuracy { get { return m_VerticalAccuracy; } }
        public double timestamp { get { return m_Timestamp; } }
    }

    // The device's one gyroscope; every index reads it.
    public sealed class Gyroscope
    {
        int m_GyroIndex;

        internal Gyroscope(int index)
        {
            m_GyroIndex = index;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 rotationRate_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 rotationRateUnbiased_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 gravity_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 userAcceleration_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion attitude_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool getEnabled_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setEnabled_Internal(int idx, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float getUpdateInterval_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setUpdateInterval_Internal(int idx, float interval);

        public Vector3 rotationRate { get { return rotationRate_Internal(m_GyroIndex); } }
        public Vector3 rotationRateUnbiased { get { return rotationRateUnbiased_Internal(m_GyroIndex); } }
        public Vector3 gravity { get { return gravity_Internal(m_GyroIndex); } }
        public Vector3 userAcceleration { get { return userAcceleration_Internal(m_GyroIndex); } }
        public Quaternion attitude { get { return attitude_Internal(m_GyroIndex); } }

        public bool enabled
        {
            get { return getEnabled_Internal(m_GyroIndex); }
            set { setEnabled_Internal(m_GyroIndex, value); }
        }

        public float updateInterval
        {
            get { return getUpdateInterval_Internal(m_GyroIndex); }
            set { setUpdateInterval_Internal(m_GyroIndex, value); }
        }
    }

    public sealed class LocationService
    {
        public extern bool isEnabledByUser
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern LocationServiceStatus status
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Logs a note when the service is not running, and answers the last fix anyway.
        public extern LocationInfo lastData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);

        public void Start(float desiredAccuracyInMeters)
        {
            Start(desiredAccuracyInMeters, 10f);
        }

        public void Start()
        {
            Start(10f, 10f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();
    }

    public sealed class Compass
    {
        public extern float magneticHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float trueHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float headingAccuracy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 rawVector { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern double timestamp { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Reads true only once the first heading arrived.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // The player's input of the current frame.
    public sealed class Input
    {
        static Gyroscope m_MainGyro;
        static LocationService locationServiceInstance;
        static Compass compassInstance;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int mainGyroIndex_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyUpInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyUpString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyDownInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyDownString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButton(string buttonName);

        public static extern bool compensateSensors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isGyroAvailable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static Gyroscope gyro
        {
            get
            {
                if (m_MainGyro == null)
                    m_MainGyro = new Gyroscope(mainGyroIndex_Internal());
                return m_MainGyro;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonUp(string buttonName);

        public static bool GetKey(string name) { return GetKeyString(name); }
        public static bool GetKey(KeyCode key) { return GetKeyInt((int)key); }
        public static bool GetKeyDown(string name) { return GetKeyDownString(name); }
        public static bool GetKeyDown(KeyCode key) { return GetKeyDownInt((int)key); }
        public static bool GetKeyUp(string name) { return GetKeyUpString(name); }
        public static bool GetKeyUp(KeyCode key) { return GetKeyUpInt((int)key); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetJoystickNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetInputAxes();

        public static extern Vector3 mousePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Vector2 mouseScrollDelta
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static bool mousePresent
        {
            get { return false; }
        }

        public static extern bool simulateMouseWithTouches
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool anyKey
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool anyKeyDown
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string inputString
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Vector3 acceleration
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static AccelerationEvent[] accelerationEvents
        {
            get
            {
                int count = accelerationEventCount;
                AccelerationEvent[] events = new AccelerationEvent[count];
                for (int i = 0; i < count; ++i)
                    events[i] = GetAccelerationEvent(i);
                return events;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AccelerationEvent GetAccelerationEvent(int index);

        public static extern int accelerationEventCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] result = new Touch[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetTouch(i);
                return result;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool eatKeyPressOnTextFieldFocus
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static bool touchSupported
        {
            get { return true; }
        }

        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static LocationService location
        {
            get
            {
                if (locationServiceInstance == null)
                    locationServiceInstance = new LocationService();
                return locationServiceInstance;
            }
        }

        public static Compass compass
        {
            get
            {
                if (compassInstance == null)
                    compassInstance = new Compass();
                return compassInstance;
            }
        }

        public static extern DeviceOrientation deviceOrientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // There is no tracked device here: the identity and the origin.
        public static Quaternion GetRotation(int deviceID)
        {
            return Quaternion.identity;
        }

        public static Vector3 GetPosition(int deviceID)
        {
            return Vector3.zero;
        }

        public static extern IMECompositionMode imeCompositionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string compositionString
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool imeIsSelected
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static Vector2 compositionCursorPos
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_compositionCursorPos(out value);
                return value;
            }
            set
            {
                INTERNAL_set_compositionCursorPos(ref value);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_compositionCursorPos(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
    }
}
