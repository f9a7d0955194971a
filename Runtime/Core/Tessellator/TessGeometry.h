#pragma once
#include "Runtime/Core/Tessellator/TessMesh.h"

// Exact predicates of the sweep, on the projected (s, t) coordinates. Every
// decision of the sweep goes through these few functions so that they agree
// with each other; no tolerance is used anywhere.

// u <= v: u.s < v.s, or u.s == v.s and u.t <= v.t.
inline bool VertexLeq(const TessVertex* u, const TessVertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}
inline bool VertexEq(const TessVertex* u, const TessVertex* v)
{
    return u->s == v->s && u->t == v->t;
}
// Transposed order: t first, then s.
inline bool TransposedLeq(const TessVertex* u, const TessVertex* v)
{
    return u->t < v->t || (u->t == v->t && u->s <= v->s);
}

inline bool EdgeGoesLeft(const TessHalfEdge* e) { return VertexLeq(e->Destination(), e->origin); }
inline bool EdgeGoesRight(const TessHalfEdge* e) { return VertexLeq(e->origin, e->Destination()); }

// For u <= v <= w: signed t distance from v to the segment u-w at v.s (0 for a vertical segment).
float EdgeGap(const TessVertex* u, const TessVertex* v, const TessVertex* w);
// Same sign as EdgeGap, cheaper; positive when v lies above the segment u-w.
float EdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w);
float TransposedEdgeGap(const TessVertex* u, const TessVertex* v, const TessVertex* w);
float TransposedEdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w);

// A point inside the intersection of the bounding boxes of segments o1-d1 and
// o2-d2, at their crossing where they cross; writes v->s and v->t only.
void ComputeEdgeIntersection(const TessVertex* o1, const TessVertex* d1,
                             const TessVertex* o2, const TessVertex* d2, TessVertex* v);
