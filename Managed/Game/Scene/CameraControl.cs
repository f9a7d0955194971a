using OrvixEngine;

// The battle camera rig: a pivot whose position is the point looked at and
// whose rotation holds pitch and yaw, with the main camera as a child at a
// local z that is the zoom. Each frame it reads touches, mouse and keys,
// moves and turns the rig, eases the zoom and keeps the pivot inside its pan
// limits. It yields to the card layer while that holds the input.
public class CameraControl : MonoBehaviour
{
    public float panSpeed = 5f;
    public float zoomSpeed = 5f;
    public float rotateSpeed = 1f;
    public bool enableTouchPan = true;
    public bool enablePinchZoom = true;
    public bool enableTouchRotate = false;
    public bool enableMouseRotate = true;
    public bool enableKeyPan = true;
    public bool enableEdgeScroll = false;
    public int edgeScrollWidth = 10;
    public bool enableWheelZoom = true;
    public float minPosX = -10f;
    public float maxPosX = 10f;
    public float minPosZ = -10f;
    public float maxPosZ = 10f;
    public float limitExtendX = 0f;
    public float limitExtendZ = 0f;
    public float minZoom = 8f;
    public float maxZoom = 30f;
    public float minPitch = 10f;
    public float maxPitch = 89f;
    public bool avoidObstacles = false;
    public bool showBoundsGizmo = true;

    [System.NonSerialized] public Transform rigTransform;
    [System.NonSerialized] public Transform cameraTransform;
    [System.NonSerialized] public float frameDelta;
    [System.NonSerialized] public float zoomDistance;
    [System.NonSerialized] public Vector3 lastTouchPosition = noTouch;
    [System.NonSerialized] public Vector3 touchDragDirection = Vector3.zero;
    [System.NonSerialized] public float touchDragSpeed;
    [System.NonSerialized] public float pinchDelta;
    [System.NonSerialized] public float mouseStartX;
    [System.NonSerialized] public float mouseStartY;
    [System.NonSerialized] public float rotateStartYaw;
    [System.NonSerialized] public float rotateStartPitch;
    [System.NonSerialized] public bool obstacleHit;

    public static CameraControl instance;

    static readonly Vector3 noTouch = new Vector3(9999f, 9999f, 9999f);
    public const string horizontalAxis = "Horizontal";
    public const string verticalAxis = "Vertical";
    public const string wheelAxis = "Mouse ScrollWheel";

    void Awake()
    {
        rigTransform = transform;
        instance = this;
        Camera main = Camera.main;
        if (main != null)
            cameraTransform = main.transform;
        else
            Debug.LogError("The camera rig finds no main camera: it cannot zoom");
    }

    void Start()
    {
        minPitch = Mathf.Max(10f, minPitch);
        maxPitch = Mathf.Min(89f, maxPitch);
        minZoom = Mathf.Max(1f, minZoom);
        if (cameraTransform != null)
            zoomDistance = cameraTransform.localPosition.z;
    }

    public static void DisableCamera()
    {
        if (instance != null)
            instance.enabled = false;
    }

    public static void EnableCamera()
    {
        if (instance != null)
            instance.enabled = true;
    }

    public static void ExtendLimitsMax(bool extendX, bool extendZ)
    {
        if (extendX)
            instance.maxPosX += instance.limitExtendX;
        if (extendZ)
            instance.maxPosZ += instance.limitExtendZ;
    }

    public static void ExtendLimitsMin(bool extendX, bool extendZ)
    {
        if (extendX)
            instance.minPosX -= instance.limitExtendX;
        if (extendZ)
            instance.minPosZ -= instance.limitExtendZ;
    }

    // Panning keeps real-time speed when the game is sped up and a fixed
    // step when it is slowed or paused.
    public static float FrameDeltaFor(float timeScale, float deltaTime)
    {
        if (timeScale == 1f)
            return deltaTime;
        if (timeScale > 1f)
            return deltaTime / timeScale;
        return 0.015f;
    }

    // The constant offset the mouse rotation adds; a screen without a size
    // (no display) adds none rather than dividing by zero.
    public static float MouseOffsetTerm(float startAngle, int screenSize)
    {
        return screenSize > 0 ? 0.1f * startAngle / screenSize : 0f;
    }

    void Update()
    {
        float dt = Time.deltaTime;
        frameDelta = FrameDeltaFor(Time.timeScale, dt);
        if (CardManager.inputCaptured)
            return;

        if (enableTouchPan)
            TouchPan();
        if (enablePinchZoom)
            PinchZoom(dt);
        if (enableTouchRotate && Input.touchCount == 2)
            TouchRotate();
        if (enableMouseRotate)
            MouseRotate();

        Quaternion yawOnly = Quaternion.FromEulerDegrees(0f, rigTransform.eulerAngles.y, 0f);
        Vector3 right = yawOnly * new Vector3(1f, 0f, 0f);
        Vector3 forward = yawOnly * new Vector3(0f, 0f, 1f);
        if (enableKeyPan)
        {
            if (Input.GetButton(horizontalAxis))
                rigTransform.Translate(right * panSpeed * frameDelta * Input.GetAxisRaw(horizontalAxis), Space.World);
            if (Input.GetButton(verticalAxis))
                rigTransform.Translate(forward * panSpeed * frameDelta * Input.GetAxisRaw(verticalAxis), Space.World);
        }
        if (enableEdgeScroll)
        {
            Vector3 mouse = Input.mousePosition;
            rigTransform.Translate(right * panSpeed * frameDelta * EdgeFactor(mouse.x, Screen.width), Space.World);
            rigTransform.Translate(forward * panSpeed * frameDelta * EdgeFactor(mouse.y, Screen.height), Space.World);
        }
        if (enableWheelZoom)
            ApplyWheel(Input.GetAxis(wheelAxis));
        ApplyZoom(dt);
        ClampPivot();
    }

    void TouchPan()
    {
        Quaternion yawOnly = Quaternion.FromEulerDegrees(0f, rigTransform.eulerAngles.y, 0f);
        if (Input.touchCount == 1)
        {
            Touch touch = Input.GetTouch(0);
            if (touch.phase == TouchPhase.Moved)
            {
                var cur = new Vector3(touch.position.x, touch.position.y, 0f);
                if (lastTouchPosition != noTouch)
                {
                    Vector3 d = cur - lastTouchPosition;
                    var ground = new Vector3(d.x, 0f, d.y);
                    touchDragSpeed = 0.1f * ground.length;
                    touchDragDirection = -ground.normalized;
                }
                lastTouchPosition = cur;
            }
        }
        else
        {
            lastTouchPosition = noTouch;
        }
        Vector3 step = yawOnly * touchDragDirection * touchDragSpeed * panSpeed * frameDelta;
        OverlayManager.UpdateUnitOverlays();
        rigTransform.Translate(rigTransform.InverseTransformDirection(step), Space.Self);
        touchDragSpeed *= 1f - 10f * frameDelta;
    }

    void PinchZoom(float dt)
    {
        if (Input.touchCount == 2)
        {
            Touch t0 = Input.GetTouch(0);
            Touch t1 = Input.GetTouch(1);
            if (t0.phase == TouchPhase.Moved && t1.phase == TouchPhase.Moved)
            {
                Vector2 prev0 = t0.position - t0.deltaPosition;
                Vector2 prev1 = t1.position - t1.deltaPosition;
                var prevDiff = new Vector3(prev0.x - prev1.x, prev0.y - prev1.y, 0f);
                var curDiff = new Vector3(t0.position.x - t1.position.x, t0.position.y - t1.position.y, 0f);
                if (Mathf.Abs(Vector3.Dot(prevDiff.normalized, curDiff.normalized)) > 0.7f)
                    pinchDelta = curDiff.length - prevDiff.length;
            }
        }
        zoomDistance += dt * zoomSpeed * pinchDelta;
        pinchDelta *= 1f - 15f * dt;
    }

    void TouchRotate()
    {
        Vector2 a = Input.GetTouch(0).deltaPosition.normalized;
        Vector2 b = Input.GetTouch(1).deltaPosition.normalized;
        Vector2 avg = (a + b) / 2f;
        Vector3 euler = rigTransform.eulerAngles;
        float pitch = Mathf.Clamp(euler.x - avg.y * rotateSpeed, minPitch, maxPitch);
        float yaw = euler.y + avg.x * rotateSpeed;
        rigTransform.rotation = Quaternion.FromEulerDegrees(pitch, yaw, 0f);
    }

    void MouseRotate()
    {
        if (Input.GetMouseButtonDown(1))
        {
            Vector3 mouse = Input.mousePosition;
            mouseStartX = mouse.x;
            mouseStartY = mouse.y;
            rotateStartYaw = rigTransform.eulerAngles.y;
            rotateStartPitch = rigTransform.eulerAngles.x;
        }
        if (!Input.GetMouseButton(1))
            return;
        Vector3 at = Input.mousePosition;
        Vector2 angles = MouseAngles(at.x, at.y, Screen.width, Screen.height);
        rigTransform.rotation = Quaternion.FromEulerDegrees(angles.x, angles.y, 0f);
    }

    // The rig's pitch (x) and yaw (y) for a mouse position while the right
    // button is held: one degree per pixel from where the button went down.
    // Past a pitch limit the anchor moves, so the first pixel back turns back.
    public Vector2 MouseAngles(float mouseX, float mouseY, int screenWidth, int screenHeight)
    {
        float yaw = rotateStartYaw + (mouseX - mouseStartX) + MouseOffsetTerm(rotateStartYaw, screenWidth);
        float t = (mouseStartY - mouseY) - MouseOffsetTerm(rotateStartPitch, screenHeight);
        float pitch = t + rotateStartPitch;
        if (pitch > maxPitch)
        {
            rotateStartPitch -= pitch - maxPitch;
            pitch = maxPitch;
        }
        else if (pitch < minPitch)
        {
            rotateStartPitch += minPitch - pitch;
            pitch = minPitch;
        }
        return new Vector2(pitch, yaw);
    }

    public static float EdgeFactor(float position, int size)
    {
        return EdgeFactor(position, size, instance != null ? instance.edgeScrollWidth : 10);
    }

    public static float EdgeFactor(float position, int size, int band)
    {
        if (position <= 0f)
            return -3f;
        if (position <= band)
            return -1f;
        if (position >= size)
            return 3f;
        if (position > size - band)
            return 1f;
        return 0f;
    }

    public void ApplyWheel(float w)
    {
        if (w != 0f)
            zoomDistance += zoomSpeed * w;
    }

    void ApplyZoom(float dt)
    {
        if (avoidObstacles)
        {
            ApplyObstacleZoom(dt);
            return;
        }
        zoomDistance = Mathf.Clamp(zoomDistance, -maxZoom, -minZoom);
        if (cameraTransform == null)
            return;
        Vector3 local = cameraTransform.localPosition;
        cameraTransform.localPosition = new Vector3(local.x, local.y, Mathf.Lerp(local.z, zoomDistance, 4f * dt));
    }

    // The obstacle mode keeps the zoom as a positive distance behind the
    // pivot and eases the camera to -distance, or in front of a hit obstacle.
    void ApplyObstacleZoom(float dt)
    {
        zoomDistance = Mathf.Clamp(zoomDistance, minZoom, maxZoom);
        if (cameraTransform == null)
            return;
        Vector3 origin = rigTransform.position;
        Vector3 target = rigTransform.TransformPoint(new Vector3(0f, 0f, -zoomDistance));
        Vector3 direction = target - origin;
        RaycastHit hit;
        obstacleHit = Physics.Raycast(origin, direction.normalized, out hit, direction.length);
        Vector3 local = cameraTransform.localPosition;
        float z = obstacleHit ? Mathf.Lerp(local.z, -0.85f * Vector3.Distance(origin, hit.point), 50f * dt)
                              : Mathf.Lerp(local.z, -zoomDistance, 4f * dt);
        cameraTransform.localPosition = new Vector3(local.x, local.y, z);
    }

    public void ClampPivot()
    {
        Vector3 p = rigTransform.position;
        rigTransform.position = new Vector3(Mathf.Clamp(p.x, minPosX, maxPosX), p.y, Mathf.Clamp(p.z, minPosZ, maxPosZ));
    }

    // The pan limits at the pivot's height, for the editor; a player
    // draws no gizmos.
    void OnDrawGizmos()
    {
        if (!showBoundsGizmo)
            return;
        float y = transform.position.y;
        Gizmos.color = Color.green;
        Vector3 a = new Vector3(minPosX, y, maxPosZ);
        Vector3 b = new Vector3(maxPosX, y, maxPosZ);
        Vector3 c = new Vector3(maxPosX, y, minPosZ);
        Vector3 d = new Vector3(minPosX, y, minPosZ);
        Gizmos.DrawLine(a, b);
        Gizmos.DrawLine(b, c);
        Gizmos.DrawLine(c, d);
        Gizmos.DrawLine(d, a);
    }
}
