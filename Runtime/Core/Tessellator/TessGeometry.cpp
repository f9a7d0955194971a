#include "Runtime/Core/Tessellator/TessGeometry.h"
#include <utility>

float EdgeGap(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0.0f)
    {
        if (gapL < gapR)
            return (v->t - u->t) + (u->t - w->t) * (gapL / (gapL + gapR));
        return (v->t - w->t) + (w->t - u->t) * (gapR / (gapL + gapR));
    }
    return 0.0f;
}

float EdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0.0f)
        return (v->t - w->t) * gapL + (v->t - u->t) * gapR;
    return 0.0f;
}

float TransposedEdgeGap(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0.0f)
    {
        if (gapL < gapR)
            return (v->s - u->s) + (u->s - w->s) * (gapL / (gapL + gapR));
        return (v->s - w->s) + (w->s - u->s) * (gapR / (gapL + gapR));
    }
    return 0.0f;
}

float TransposedEdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0.0f)
        return (v->s - w->s) * gapL + (v->s - u->s) * gapR;
    return 0.0f;
}

// Weighted position between x and y: the weights a and b are distances from
// the two ends, so the result stays between x and y even when a and b are
// wildly different in size.
static float Interpolate(float a, float x, float b, float y)
{
    a = a < 0.0f ? 0.0f : a;
    b = b < 0.0f ? 0.0f : b;
    if (a <= b)
    {
        if (b == 0.0f)
            return (x + y) / 2.0f;
        return x + (y - x) * (a / (a + b));
    }
    return y + (x - y) * (b / (a + b));
}

void ComputeEdgeIntersection(const TessVertex* o1, const TessVertex* d1,
                             const TessVertex* o2, const TessVertex* d2, TessVertex* v)
{
    // s: order the ends by the vertex order, then interpolate within the overlap
    // of the two s ranges.
    if (!VertexLeq(o1, d1)) std::swap(o1, d1);
    if (!VertexLeq(o2, d2)) std::swap(o2, d2);
    if (!VertexLeq(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }

    if (!VertexLeq(o2, d1))
    {
        // No overlap: take the midpoint of the gap.
        v->s = (o2->s + d1->s) / 2.0f;
    }
    else if (VertexLeq(d1, d2))
    {
        // o2 and d1 are the interior ends.
        float z1 = EdgeGap(o1, o2, d1);
        float z2 = EdgeGap(o2, d1, d2);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = Interpolate(z1, o2->s, z2, d1->s);
    }
    else
    {
        // Segment 2 lies within segment 1's s range.
        float z1 = EdgeSide(o1, o2, d1);
        float z2 = -EdgeSide(o1, d2, d1);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = Interpolate(z1, o2->s, z2, d2->s);
    }

    // t: the same with the transposed order.
    if (!TransposedLeq(o1, d1)) std::swap(o1, d1);
    if (!TransposedLeq(o2, d2)) std::swap(o2, d2);
    if (!TransposedLeq(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }

    if (!TransposedLeq(o2, d1))
    {
        v->t = (o2->t + d1->t) / 2.0f;
    }
    else if (TransposedLeq(d1, d2))
    {
        float z1 = TransposedEdgeGap(o1, o2, d1);
        float z2 = TransposedEdgeGap(o2, d1, d2);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = Interpolate(z1, o2->t, z2, d1->t);
    }
    else
    {
        float z1 = TransposedEdgeSide(o1, o2, d1);
        float z2 = -TransposedEdgeSide(o1, d2, d1);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = Interpolate(z1, o2->t, z2, d2->t);
    }
}
