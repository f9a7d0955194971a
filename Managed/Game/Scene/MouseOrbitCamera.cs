using OrvixEngine;

// A camera that orbits a target: the held left mouse button turns it round
// the target, the wheel changes the distance, and it glides to its orbit
// point (height and ground position smoothed apart) while looking at it.
public class MouseOrbitCamera : MonoBehaviour
{
    public Transform orbitTarget;
    public float orbitDistance = 10f;
    public float minDistance = 5f;
    public float maxDistance = 15f;
    public float startDistance;
    public float desiredDistance;
    public float yaw = 0f;
    public float pitch = 0f;
    public float yawSpeed = 5f;
    public float pitchSpeed = 5f;
    public float orbitZoomSpeed = 5f;
    public float minOrbitPitch = 15f;
    public float maxOrbitPitch = 70f;
    public float zoomSmoothTime = 0.025f;
    public float horizontalSmoothTime = 0.05f;
    public float verticalSmoothTime = 0.1f;
    public Vector3 orbitPosition = Vector3.zero;
    public Vector3 smoothedPosition = Vector3.zero;

    float distanceVelocity;
    float velocityX;
    float velocityY;
    float velocityZ;

    public const string yawAxis = "Mouse X";
    public const string pitchAxis = "Mouse Y";
    public const string zoomAxis = "Mouse ScrollWheel";

    void Start()
    {
        if (orbitTarget == null)
            return;
        orbitDistance = Vector3.Distance(orbitTarget.position, transform.position);
        if (maxDistance < orbitDistance)
            maxDistance = orbitDistance;
        startDistance = orbitDistance;
        ResetView();
    }

    void LateUpdate()
    {
        if (orbitTarget == null)
            return;
        HandleInput(Input.GetMouseButton(0), Input.GetAxis(yawAxis), Input.GetAxis(pitchAxis), Input.GetAxis(zoomAxis));
        UpdateOrbit(Time.deltaTime);
        ApplyPosition(Time.deltaTime);
    }

    public void HandleInput(bool held, float mouseX, float mouseY, float zoom)
    {
        if (held)
        {
            yaw += mouseX * yawSpeed;
            pitch -= mouseY * pitchSpeed;
        }
        pitch = ClampAngle(pitch, minOrbitPitch, maxOrbitPitch);
        if (zoom < -0.01f || zoom > 0.01f)
            desiredDistance = Mathf.Clamp(orbitDistance - zoom * orbitZoomSpeed, minDistance, maxDistance);
    }

    public void UpdateOrbit(float deltaTime)
    {
        orbitDistance = SmoothDamp(orbitDistance, desiredDistance, ref distanceVelocity, zoomSmoothTime, deltaTime);
        orbitPosition = OrbitPoint(pitch, yaw, orbitDistance);
    }

    public Vector3 OrbitPoint(float pitchAngle, float yawAngle, float distance)
    {
        return orbitTarget.position + Quaternion.FromEulerDegrees(pitchAngle, yawAngle, 0f) * new Vector3(0f, 0f, -distance);
    }

    public void ApplyPosition(float deltaTime)
    {
        smoothedPosition = new Vector3(
            SmoothDamp(smoothedPosition.x, orbitPosition.x, ref velocityX, horizontalSmoothTime, deltaTime),
            SmoothDamp(smoothedPosition.y, orbitPosition.y, ref velocityY, verticalSmoothTime, deltaTime),
            SmoothDamp(smoothedPosition.z, orbitPosition.z, ref velocityZ, horizontalSmoothTime, deltaTime));
        transform.position = smoothedPosition;
        transform.LookAt(orbitTarget.position, Vector3.up);
    }

    public void ResetView()
    {
        yaw = 0f;
        pitch = 0f;
        orbitDistance = startDistance;
        desiredDistance = orbitDistance;
    }

    public static float ClampAngle(float angle, float min, float max)
    {
        while (angle < -360f || angle > 360f)
        {
            if (angle < -360f)
                angle += 360f;
            if (angle > 360f)
                angle -= 360f;
        }
        return Mathf.Clamp(angle, min, max);
    }

    // A critically damped spring toward the target: it reaches it in about
    // the smoothing time and never overshoots it.
    public static float SmoothDamp(float current, float target, ref float velocity, float smoothTime, float deltaTime)
    {
        smoothTime = Mathf.Max(0.0001f, smoothTime);
        if (deltaTime <= 0f)
            return current;
        float omega = 2f / smoothTime;
        float x = omega * deltaTime;
        float exp = 1f / (1f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        float temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * exp;
        float result = target + (change + temp) * exp;
        if ((target - current > 0f) == (result > target))
        {
            result = target;
            velocity = (result - target) / deltaTime;
        }
        return result;
    }
}
