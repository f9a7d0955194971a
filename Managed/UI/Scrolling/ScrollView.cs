using OrvixEngine;

namespace OrvixEngine.UI
{
    public enum MovementKind
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2
    }

    internal static class ScrollArithmetic
    {
        // How far elastic content stays behind a pointer that pulls it
        // overStretch past an edge: about 0.55 of a small overshoot, never the
        // whole view. A view of no size has nothing to stretch.
        internal static float RubberBand(float overStretch, float viewSize)
        {
            if (viewSize == 0f)
                return 0f;
            return (1f - 1f / (Mathf.Abs(overStretch) * 0.55f / viewSize + 1f)) * viewSize * Mathf.Sign(overStretch);
        }

        // Released content keeps `deceleration` of its speed per second and stops
        // below 1 unit per second.
        internal static float DecayedVelocity(float velocity, float deceleration, float deltaTime)
        {
            velocity *= Mathf.Pow(deceleration, deltaTime);
            return Mathf.Abs(velocity) < 1f ? 0f : velocity;
        }

        // The wheel's down is positive, the UI's up is: y is negated. A view that
        // moves on one axis only takes the larger part of the delta on that axis.
        internal static Vector2 WheelDelta(Vector2 scrollDelta, bool horizontal, bool vertical)
        {
            Vector2 delta = scrollDelta;
            delta.y *= -1f;
            if (vertical && !horizontal)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0f;
            }
            if (horizontal && !vertical)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0f;
            }
            return delta;
        }
    }
}
