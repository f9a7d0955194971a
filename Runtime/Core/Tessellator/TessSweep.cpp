#include "Runtime/Core/Tessellator/TessSweep.h"
#include "Runtime/Core/Tessellator/PolygonTessellator.h"
#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/TessGeometry.h"
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Runtime/Core/Tessellator/SweepDictionary.h"
#include "Runtime/Core/Tessellator/VertexPriorityQueue.h"
#include <cmath>

// Sweep line from left to right (increasing s, then t). The dictionary holds
// the regions crossing the sweep line, bottom to top; each region knows its
// upper edge and each such edge points back at its region. Processing a vertex
// closes the regions of its left-going edges and opens regions for its
// right-going edges, splitting edges at crossings and adding connections so
// that every inside face ends up monotone.
//
// Allocation failures anywhere in here throw TessAllocationFailure; the mesh is
// abandoned as a whole, so no operation has to undo a half-finished step.

bool IsWindingInside(int windingRule, int n)
{
    switch (windingRule)
    {
        case kTessWindingOdd: return (n & 1) != 0;
        case kTessWindingNonZero: return n != 0;
        case kTessWindingPositive: return n > 0;
        case kTessWindingNegative: return n < 0;
        case kTessWindingAbsGeqTwo: return n >= 2 || n <= -2;
        default: return false;
    }
}

static inline SweepRegion* RegionBelow(SweepRegion* r) { return r->node->prev->key; }
static inline SweepRegion* RegionAbove(SweepRegion* r) { return r->node->next->key; }

static inline void Require(int ok)
{
    if (!ok)
        throw TessAllocationFailure();
}
static inline TessHalfEdge* Require(TessHalfEdge* e)
{
    if (e == nullptr)
        throw TessAllocationFailure();
    return e;
}

static void AddWinding(TessHalfEdge* eDst, const TessHalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->twin->winding += eSrc->twin->winding;
}

class TessSweep
{
public:
    static const TessVertex* GetEvent(const PolygonTessellator* t) { return t->m_Event; }
    static int Run(PolygonTessellator* t);

private:
    static void RemoveDegenerateEdges(PolygonTessellator* t);
    static int BuildQueue(PolygonTessellator* t);
    static void BuildDictionary(PolygonTessellator* t);
    static void AddSentinel(PolygonTessellator* t, float smin, float smax, float tCoord);
    static void DestroyDictionary(PolygonTessellator* t);
    static void RemoveDegenerateFaces(PolygonTessellator* t);

    static SweepRegion* AddRegionBelow(PolygonTessellator* t, SweepRegion* regAbove, TessHalfEdge* eNewUp);
    static void DeleteRegion(PolygonTessellator* t, SweepRegion* reg);
    static void CloseRegion(PolygonTessellator* t, SweepRegion* reg);
    static void ReplaceTemporaryEdge(PolygonTessellator* t, SweepRegion* reg, TessHalfEdge* newEdge);
    static void ComputeWinding(PolygonTessellator* t, SweepRegion* reg);
    static SweepRegion* TopLeftRegion(PolygonTessellator* t, SweepRegion* reg);
    static SweepRegion* TopRightRegion(SweepRegion* reg);
    static void MergeVertices(PolygonTessellator* t, TessHalfEdge* e1, TessHalfEdge* e2);

    static void ProcessSweepEvent(PolygonTessellator* t, TessVertex* v);
    static TessHalfEdge* CloseLeftRegions(PolygonTessellator* t, SweepRegion* regFirst, SweepRegion* regLast);
    static void InsertRightEdges(PolygonTessellator* t, SweepRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                                 TessHalfEdge* eTopLeft, bool cleanUp);
    static void CloseRightVertex(PolygonTessellator* t, SweepRegion* regUp, TessHalfEdge* eBottomLeft);
    static void JoinLeftVertex(PolygonTessellator* t, TessVertex* v);
    static void JoinLeftDegenerate(PolygonTessellator* t, SweepRegion* regUp, TessVertex* v);
    static bool FixRightSplice(PolygonTessellator* t, SweepRegion* regUp);
    static bool FixLeftSplice(PolygonTessellator* t, SweepRegion* regUp);
    static bool ResolveIntersection(PolygonTessellator* t, SweepRegion* regUp);
    static void CleanDirtyRegions(PolygonTessellator* t, SweepRegion* regUp);
    static void IntersectionWeights(TessVertex* isect, const TessVertex* org, const TessVertex* dst);
};

bool EdgeRegionOrder(void* context, SweepRegion* reg1, SweepRegion* reg2)
{
    const PolygonTessellator* tess = static_cast<const PolygonTessellator*>(context);
    const TessVertex* event = TessSweep::GetEvent(tess);
    const TessHalfEdge* e1 = reg1->upperEdge;
    const TessHalfEdge* e2 = reg2->upperEdge;

    if (e1->Destination() == event)
    {
        if (e2->Destination() == event)
        {
            // Both edges start at the event: compare their other ends, using the one further left as the reference.
            if (VertexLeq(e1->origin, e2->origin))
                return EdgeSide(e2->Destination(), e1->origin, e2->origin) <= 0.0f;
            return EdgeSide(e1->Destination(), e2->origin, e1->origin) >= 0.0f;
        }
        return EdgeSide(e2->Destination(), event, e2->origin) <= 0.0f;
    }
    if (e2->Destination() == event)
        return EdgeSide(e1->Destination(), event, e1->origin) >= 0.0f;

    // General case: compare the t of both edges at the event's s.
    const float t1 = EdgeGap(e1->Destination(), event, e1->origin);
    const float t2 = EdgeGap(e2->Destination(), event, e2->origin);
    return t1 >= t2;
}


// ---- region bookkeeping --------------------------------------------------------

SweepRegion* TessSweep::AddRegionBelow(PolygonTessellator* t, SweepRegion* regAbove, TessHalfEdge* eNewUp)
{
    SweepRegion* reg = static_cast<SweepRegion*>(t->m_RegionPool->Alloc());
    if (reg == nullptr)
        throw TessAllocationFailure();
    reg->upperEdge = eNewUp;
    reg->node = t->m_Dict->InsertNear(regAbove->node, reg);
    if (reg->node == nullptr)
    {
        t->m_RegionPool->Free(reg);
        throw TessAllocationFailure();
    }
    reg->windingNumber = 0;
    reg->inside = 0;
    reg->sentinel = 0;
    reg->dirty = 0;
    reg->temporary = 0;
    eNewUp->region = reg;
    return reg;
}

void TessSweep::DeleteRegion(PolygonTessellator* t, SweepRegion* reg)
{
    reg->upperEdge->region = nullptr;
    t->m_Dict->Delete(reg->node);
    t->m_RegionPool->Free(reg);
}

void TessSweep::CloseRegion(PolygonTessellator* t, SweepRegion* reg)
{
    TessHalfEdge* e = reg->upperEdge;
    TessFace* f = e->leftFace;
    f->inside = static_cast<unsigned char>(reg->inside);
    f->anEdge = e;
    DeleteRegion(t, reg);
}

void TessSweep::ReplaceTemporaryEdge(PolygonTessellator* t, SweepRegion* reg, TessHalfEdge* newEdge)
{
    Require(t->m_Mesh->DeleteEdge(reg->upperEdge));
    reg->temporary = 0;
    reg->upperEdge = newEdge;
    newEdge->region = reg;
}

void TessSweep::ComputeWinding(PolygonTessellator* t, SweepRegion* reg)
{
    reg->windingNumber = RegionAbove(reg)->windingNumber + reg->upperEdge->winding;
    reg->inside = IsWindingInside(t->m_WindingRule, reg->windingNumber);
}

// Goes up past the regions whose upper edges start where reg's does; a temporary
// upper edge found there is replaced by a real connection first.
SweepRegion* TessSweep::TopLeftRegion(PolygonTessellator* t, SweepRegion* reg)
{
    const TessVertex* org = reg->upperEdge->origin;
    do
    {
        reg = RegionAbove(reg);
    }
    while (reg->upperEdge->origin == org);

    if (reg->temporary)
    {
        TessHalfEdge* e = Require(t->m_Mesh->ConnectVertices(RegionBelow(reg)->upperEdge->twin, reg->upperEdge->leftNext));
        ReplaceTemporaryEdge(t, reg, e);
        reg = RegionAbove(reg);
    }
    return reg;
}

SweepRegion* TessSweep::TopRightRegion(SweepRegion* reg)
{
    const TessVertex* dst = reg->upperEdge->Destination();
    do
    {
        reg = RegionAbove(reg);
    }
    while (reg->upperEdge->Destination() == dst);
    return reg;
}

void TessSweep::MergeVertices(PolygonTessellator* t, TessHalfEdge* e1, TessHalfEdge* e2)
{
    Require(t->m_Mesh->SpliceRings(e1, e2));
}

// ---- event processing ----------------------------------------------------------

TessHalfEdge* TessSweep::CloseLeftRegions(PolygonTessellator* t, SweepRegion* regFirst, SweepRegion* regLast)
{
    SweepRegion* regPrev = regFirst;
    TessHalfEdge* ePrev = regFirst->upperEdge;
    while (regPrev != regLast)
    {
        regPrev->temporary = 0;
        SweepRegion* reg = RegionBelow(regPrev);
        TessHalfEdge* e = reg->upperEdge;
        if (e->origin != ePrev->origin)
        {
            if (!reg->temporary)
            {
                // The last left-going edge of this vertex.
                CloseRegion(t, regPrev);
                break;
            }
            // A temporary edge below: replace it by one that reaches this vertex.
            e = Require(t->m_Mesh->ConnectVertices(ePrev->LeftPrev(), e->twin));
            ReplaceTemporaryEdge(t, reg, e);
        }

        // Relink so that e follows ePrev around their common origin.
        if (ePrev->originNext != e)
        {
            Require(t->m_Mesh->SpliceRings(e->OriginPrev(), e));
            Require(t->m_Mesh->SpliceRings(ePrev, e));
        }
        CloseRegion(t, regPrev);
        ePrev = reg->upperEdge;
        regPrev = reg;
    }
    return ePrev;
}

void TessSweep::InsertRightEdges(PolygonTessellator* t, SweepRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                                 TessHalfEdge* eTopLeft, bool cleanUp)
{
    TessHalfEdge* e = eFirst;
    do
    {
        AddRegionBelow(t, regUp, e->twin);
        e = e->originNext;
    }
    while (e != eLast);

    if (eTopLeft == nullptr)
        eTopLeft = RegionBelow(regUp)->upperEdge->RightPrev();

    SweepRegion* regPrev = regUp;
    TessHalfEdge* ePrev = eTopLeft;
    bool firstTime = true;
    for (;;)
    {
        SweepRegion* reg = RegionBelow(regPrev);
        e = reg->upperEdge->twin;
        if (e->origin != ePrev->origin)
            break;

        if (e->originNext != ePrev)
        {
            // Put e right after ePrev around the vertex.
            Require(t->m_Mesh->SpliceRings(e->OriginPrev(), e));
            Require(t->m_Mesh->SpliceRings(ePrev->OriginPrev(), e));
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = IsWindingInside(t->m_WindingRule, reg->windingNumber);

        regPrev->dirty = 1;
        if (!firstTime && FixRightSplice(t, regPrev))
        {
            // The two edges coincide: fold the upper one into the lower one.
            AddWinding(e, ePrev);
            DeleteRegion(t, regPrev);
            Require(t->m_Mesh->DeleteEdge(ePrev));
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = 1;
    if (cleanUp)
        CleanDirtyRegions(t, regPrev);
}

void TessSweep::IntersectionWeights(TessVertex* isect, const TessVertex* org, const TessVertex* dst)
{
    const float d1 = std::fabs(org->s - isect->s) + std::fabs(org->t - isect->t);
    const float d2 = std::fabs(dst->s - isect->s) + std::fabs(dst->t - isect->t);
    float w0 = 0.25f;
    float w1 = 0.25f;
    if (d1 + d2 > 0.0f)
    {
        w0 = 0.5f * d2 / (d1 + d2);
        w1 = 0.5f * d1 / (d1 + d2);
    }
    for (int i = 0; i < 3; ++i)
        isect->coords[i] += w0 * org->coords[i] + w1 * dst->coords[i];
}

bool TessSweep::FixRightSplice(PolygonTessellator* t, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->upperEdge;
    TessHalfEdge* eLo = regLo->upperEdge;

    if (VertexLeq(eUp->origin, eLo->origin))
    {
        if (EdgeSide(eLo->Destination(), eUp->origin, eLo->origin) > 0.0f)
            return false;

        // eUp's origin is on or below eLo.
        if (!VertexEq(eUp->origin, eLo->origin))
        {
            Require(t->m_Mesh->SplitEdgeAtVertex(eLo->twin));
            Require(t->m_Mesh->SpliceRings(eUp, eLo->OriginPrev()));
            regUp->dirty = regLo->dirty = 1;
        }
        else if (eUp->origin != eLo->origin)
        {
            // Same position, two vertices: merge them; eUp's origin is still queued.
            t->m_Queue->Delete(eUp->origin->pqHandle);
            MergeVertices(t, eLo->OriginPrev(), eUp);
        }
    }
    else
    {
        if (EdgeSide(eUp->Destination(), eLo->origin, eUp->origin) < 0.0f)
            return false;

        // eLo's origin is on or above eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = 1;
        Require(t->m_Mesh->SplitEdgeAtVertex(eUp->twin));
        Require(t->m_Mesh->SpliceRings(eLo->OriginPrev(), eUp));
    }
    return true;
}

bool TessSweep::FixLeftSplice(PolygonTessellator* t, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->upperEdge;
    TessHalfEdge* eLo = regLo->upperEdge;

    if (VertexLeq(eUp->Destination(), eLo->Destination()))
    {
        if (EdgeSide(eUp->Destination(), eLo->Destination(), eUp->origin) < 0.0f)
            return false;

        // eLo's destination is on or above eUp: split eUp there.
        RegionAbove(regUp)->dirty = regUp->dirty = 1;
        TessHalfEdge* e = Require(t->m_Mesh->SplitEdgeAtVertex(eUp));
        Require(t->m_Mesh->SpliceRings(eLo->twin, e));
        e->leftFace->inside = static_cast<unsigned char>(regUp->inside);
    }
    else
    {
        if (EdgeSide(eLo->Destination(), eUp->Destination(), eLo->origin) > 0.0f)
            return false;

        // eUp's destination is on or below eLo: split eLo there.
        regUp->dirty = regLo->dirty = 1;
        TessHalfEdge* e = Require(t->m_Mesh->SplitEdgeAtVertex(eLo));
        Require(t->m_Mesh->SpliceRings(eUp->leftNext, eLo->twin));
        e->RightFace()->inside = static_cast<unsigned char>(regUp->inside);
    }
    return true;
}

bool TessSweep::ResolveIntersection(PolygonTessellator* t, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->upperEdge;
    TessHalfEdge* eLo = regLo->upperEdge;
    TessVertex* orgUp = eUp->origin;
    TessVertex* orgLo = eLo->origin;
    TessVertex* dstUp = eUp->Destination();
    TessVertex* dstLo = eLo->Destination();
    TessVertex* event = t->m_Event;

    if (orgUp == orgLo)
        return false; // right endpoints are the same

    const float tMinUp = orgUp->t < dstUp->t ? orgUp->t : dstUp->t;
    const float tMaxLo = orgLo->t > dstLo->t ? orgLo->t : dstLo->t;
    if (tMinUp > tMaxLo)
        return false; // t ranges do not overlap

    if (VertexLeq(orgUp, orgLo))
    {
        if (EdgeSide(dstLo, orgUp, orgLo) > 0.0f)
            return false;
    }
    else
    {
        if (EdgeSide(dstUp, orgLo, orgUp) < 0.0f)
            return false;
    }

    // The edges cross (or touch) right of the event.
    TessVertex isect;
    ComputeEdgeIntersection(dstUp, orgUp, dstLo, orgLo, &isect);

    // Rounding may put the point left of the event or right of the nearer origin: clamp it.
    if (VertexLeq(&isect, event))
    {
        isect.s = event->s;
        isect.t = event->t;
    }
    TessVertex* orgMin = VertexLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (VertexLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (VertexEq(&isect, orgUp) || VertexEq(&isect, orgLo))
    {
        // Easy case: the crossing is at one of the right endpoints.
        FixRightSplice(t, regUp);
        return false;
    }

    if ((!VertexEq(dstUp, event) && EdgeSide(dstUp, event, &isect) >= 0.0f)
        || (!VertexEq(dstLo, event) && EdgeSide(dstLo, event, &isect) <= 0.0f))
    {
        // Through rounding, the new edges would pass on the wrong side of the event.
        if (dstLo == event)
        {
            // Splice dstLo into eUp and process the event's edges again.
            Require(t->m_Mesh->SplitEdgeAtVertex(eUp->twin));
            Require(t->m_Mesh->SpliceRings(eLo->twin, eUp));
            regUp = TopLeftRegion(t, regUp);
            eUp = RegionBelow(regUp)->upperEdge;
            CloseLeftRegions(t, RegionBelow(regUp), regLo);
            InsertRightEdges(t, regUp, eUp->OriginPrev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == event)
        {
            // Splice dstUp into eLo and process the event's edges again.
            Require(t->m_Mesh->SplitEdgeAtVertex(eLo->twin));
            Require(t->m_Mesh->SpliceRings(eUp->leftNext, eLo->OriginPrev()));
            regLo = regUp;
            regUp = TopRightRegion(regUp);
            TessHalfEdge* e = RegionBelow(regUp)->upperEdge->RightPrev();
            regLo->upperEdge = eLo->OriginPrev();
            eLo = CloseLeftRegions(t, regLo, nullptr);
            InsertRightEdges(t, regUp, eLo->originNext, eUp->RightPrev(), e, true);
            return true;
        }

        // Split the offending edges at a vertex placed exactly at the event;
        // CloseRightVertex merges those vertices into the event.
        if (EdgeSide(dstUp, event, &isect) >= 0.0f)
        {
            RegionAbove(regUp)->dirty = regUp->dirty = 1;
            Require(t->m_Mesh->SplitEdgeAtVertex(eUp->twin));
            eUp->origin->s = event->s;
            eUp->origin->t = event->t;
        }
        if (EdgeSide(dstLo, event, &isect) <= 0.0f)
        {
            regUp->dirty = regLo->dirty = 1;
            Require(t->m_Mesh->SplitEdgeAtVertex(eLo->twin));
            eLo->origin->s = event->s;
            eLo->origin->t = event->t;
        }
        return false;
    }

    // General case: split both edges and join them at a new vertex at the crossing.
    Require(t->m_Mesh->SplitEdgeAtVertex(eUp->twin));
    Require(t->m_Mesh->SplitEdgeAtVertex(eLo->twin));
    Require(t->m_Mesh->SpliceRings(eLo->OriginPrev(), eUp));
    TessVertex* v = eUp->origin;
    v->s = isect.s;
    v->t = isect.t;
    v->pqHandle = t->m_Queue->Insert(v);
    if (v->pqHandle == kTessInvalidHandle)
    {
        t->m_Queue->Destroy();
        t->m_Queue = nullptr;
        throw TessAllocationFailure();
    }
    v->originalIndex = -1;
    v->coords[0] = v->coords[1] = v->coords[2] = 0.0f;
    IntersectionWeights(v, orgUp, dstUp);
    IntersectionWeights(v, orgLo, dstLo);

    RegionAbove(regUp)->dirty = regUp->dirty = regLo->dirty = 1;
    return false;
}

void TessSweep::CleanDirtyRegions(PolygonTessellator* t, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    for (;;)
    {
        // Find the lowest dirty region (it may be regUp or regLo).
        while (regLo != nullptr && regLo->dirty)
        {
            regUp = regLo;
            regLo = RegionBelow(regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = RegionAbove(regUp);
            if (regUp == nullptr || !regUp->dirty)
                return; // nothing is dirty any more
        }
        if (regLo == nullptr)
            return;
        regUp->dirty = 0;
        TessHalfEdge* eUp = regUp->upperEdge;
        TessHalfEdge* eLo = regLo->upperEdge;

        if (eUp->Destination() != eLo->Destination())
        {
            // Check that the edge ordering holds at the left end.
            if (FixLeftSplice(t, regUp))
            {
                // A temporary edge that the splice made unnecessary goes away.
                if (regLo->temporary)
                {
                    DeleteRegion(t, regLo);
                    Require(t->m_Mesh->DeleteEdge(eLo));
                    regLo = RegionBelow(regUp);
                    eLo = regLo->upperEdge;
                }
                else if (regUp->temporary)
                {
                    DeleteRegion(t, regUp);
                    Require(t->m_Mesh->DeleteEdge(eUp));
                    regUp = RegionAbove(regLo);
                    eUp = regUp->upperEdge;
                }
            }
        }
        if (eUp->origin != eLo->origin)
        {
            if (eUp->Destination() != eLo->Destination() && !regUp->temporary && !regLo->temporary
                && (eUp->Destination() == t->m_Event || eLo->Destination() == t->m_Event))
            {
                // One edge reaches the event: intersection checks are only safe in this case.
                if (ResolveIntersection(t, regUp))
                    return; // the walk was restarted by a recursive call
            }
            else
            {
                // Both edges are old: only the ordering at the right end needs checking.
                FixRightSplice(t, regUp);
            }
        }
        if (eUp->origin == eLo->origin && eUp->Destination() == eLo->Destination())
        {
            // A two-edge loop: merge the edges.
            AddWinding(eLo, eUp);
            DeleteRegion(t, regUp);
            Require(t->m_Mesh->DeleteEdge(eUp));
            regUp = RegionAbove(regLo);
        }
    }
}

void TessSweep::CloseRightVertex(PolygonTessellator* t, SweepRegion* regUp, TessHalfEdge* eBottomLeft)
{
    TessHalfEdge* eTopLeft = eBottomLeft->originNext;
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->upperEdge;
    TessHalfEdge* eLo = regLo->upperEdge;
    bool degenerate = false;

    if (eUp->Destination() != eLo->Destination())
        ResolveIntersection(t, regUp);

    // The event may now lie exactly on eUp's or eLo's origin (from a split at the event).
    if (VertexEq(eUp->origin, t->m_Event))
    {
        Require(t->m_Mesh->SpliceRings(eTopLeft->OriginPrev(), eUp));
        regUp = TopLeftRegion(t, regUp);
        eTopLeft = RegionBelow(regUp)->upperEdge;
        CloseLeftRegions(t, RegionBelow(regUp), regLo);
        degenerate = true;
    }
    if (VertexEq(eLo->origin, t->m_Event))
    {
        Require(t->m_Mesh->SpliceRings(eBottomLeft, eLo->OriginPrev()));
        eBottomLeft = CloseLeftRegions(t, regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        InsertRightEdges(t, regUp, eBottomLeft->originNext, eTopLeft, eTopLeft, true);
        return;
    }

    // Connect the event to the nearer of the two origins with a temporary edge.
    TessHalfEdge* eNew = VertexLeq(eLo->origin, eUp->origin) ? eLo->OriginPrev() : eUp;
    eNew = Require(t->m_Mesh->ConnectVertices(eBottomLeft->LeftPrev(), eNew));

    InsertRightEdges(t, regUp, eNew, eNew->originNext, eNew->originNext, false);
    eNew->twin->region->temporary = 1;
    CleanDirtyRegions(t, regUp);
}

void TessSweep::JoinLeftDegenerate(PolygonTessellator* t, SweepRegion* regUp, TessVertex* v)
{
    TessHalfEdge* e = regUp->upperEdge;
    if (VertexEq(e->origin, v))
    {
        // e's origin is still queued: merge v into it and wait for it.
        MergeVertices(t, e, v->anEdge);
        return;
    }

    if (!VertexEq(e->Destination(), v))
    {
        // v lies on e: split e there and take v into the split.
        Require(t->m_Mesh->SplitEdgeAtVertex(e->twin));
        if (regUp->temporary)
        {
            // The unused part of a temporary edge goes away.
            Require(t->m_Mesh->DeleteEdge(e->originNext));
            regUp->temporary = 0;
        }
        Require(t->m_Mesh->SpliceRings(v->anEdge, e));
        ProcessSweepEvent(t, v);
        return;
    }

    // v coincides with e's destination, which is processed already: add v's
    // right-going edges to that vertex.
    regUp = TopRightRegion(regUp);
    SweepRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopRight = reg->upperEdge->twin;
    TessHalfEdge* eTopLeft = eTopRight->originNext;
    TessHalfEdge* eLast = eTopLeft;
    if (reg->temporary)
    {
        DeleteRegion(t, reg);
        Require(t->m_Mesh->DeleteEdge(eTopRight));
        eTopRight = eTopLeft->OriginPrev();
    }
    Require(t->m_Mesh->SpliceRings(v->anEdge, eTopRight));
    if (!EdgeGoesLeft(eTopLeft))
        eTopLeft = nullptr;
    InsertRightEdges(t, regUp, eTopRight->originNext, eLast, eTopLeft, true);
}

void TessSweep::JoinLeftVertex(PolygonTessellator* t, TessVertex* v)
{
    // Find the region containing v, keyed by a region whose upper edge is v's first edge reversed.
    SweepRegion key;
    key.upperEdge = v->anEdge->twin;
    SweepRegion* regUp = t->m_Dict->Search(&key)->key;
    if (regUp == nullptr)
        return;
    SweepRegion* regLo = RegionBelow(regUp);
    if (regLo == nullptr)
        return;
    TessHalfEdge* eUp = regUp->upperEdge;
    TessHalfEdge* eLo = regLo->upperEdge;

    if (EdgeSide(eUp->Destination(), v, eUp->origin) == 0.0f)
    {
        JoinLeftDegenerate(t, regUp, v);
        return;
    }

    // Connect to the upper or lower edge's destination, whichever is further right.
    SweepRegion* reg = VertexLeq(eLo->Destination(), eUp->Destination()) ? regUp : regLo;
    if (regUp->inside || reg->temporary)
    {
        TessHalfEdge* eNew;
        if (reg == regUp)
        {
            eNew = Require(t->m_Mesh->ConnectVertices(v->anEdge->twin, eUp->leftNext));
        }
        else
        {
            TessHalfEdge* tempEdge = Require(t->m_Mesh->ConnectVertices(eLo->DestNext(), v->anEdge));
            eNew = tempEdge->twin;
        }
        if (reg->temporary)
        {
            ReplaceTemporaryEdge(t, reg, eNew);
        }
        else
        {
            ComputeWinding(t, AddRegionBelow(t, regUp, eNew));
        }
        ProcessSweepEvent(t, v);
    }
    else
    {
        // v is outside: no connection needed, just add its right-going edges.
        InsertRightEdges(t, regUp, v->anEdge, v->anEdge, nullptr, true);
    }
}

void TessSweep::ProcessSweepEvent(PolygonTessellator* t, TessVertex* v)
{
    t->m_Event = v;

    // Is v touched by any edge that is already in the dictionary?
    TessHalfEdge* e = v->anEdge;
    while (e->region == nullptr)
    {
        e = e->originNext;
        if (e == v->anEdge)
        {
            // All of v's edges go right and none has been processed.
            JoinLeftVertex(t, v);
            return;
        }
    }

    // Close the regions of the left-going edges, then add the right-going ones.
    SweepRegion* regUp = TopLeftRegion(t, e->region);
    SweepRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopLeft = reg->upperEdge;
    TessHalfEdge* eBottomLeft = CloseLeftRegions(t, reg, nullptr);

    if (eBottomLeft->originNext == eTopLeft)
        CloseRightVertex(t, regUp, eBottomLeft); // no right-going edges
    else
        InsertRightEdges(t, regUp, eBottomLeft->originNext, eTopLeft, eTopLeft, true);
}

// ---- set-up and tear-down ----------------------------------------------------------

void TessSweep::RemoveDegenerateEdges(PolygonTessellator* t)
{
    TessMesh* mesh = t->m_Mesh;
    TessHalfEdge* eHead = &mesh->edgeHead.e;
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TessHalfEdge* eLnext = e->leftNext;

        if (VertexEq(e->origin, e->Destination()) && e->leftNext->leftNext != e)
        {
            // Zero-length edge in a loop of three or more: merge its ends and drop it.
            MergeVertices(t, eLnext, e);
            Require(mesh->DeleteEdge(e));
            e = eLnext;
            eLnext = e->leftNext;
        }
        if (eLnext->leftNext == e)
        {
            // A loop of one or two edges encloses nothing.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->twin)
                    eNext = eNext->next;
                Require(mesh->DeleteEdge(eLnext));
            }
            if (e == eNext || e == eNext->twin)
                eNext = eNext->next;
            Require(mesh->DeleteEdge(e));
        }
    }
}

int TessSweep::BuildQueue(PolygonTessellator* t)
{
    TessMesh* mesh = t->m_Mesh;
    int vertexCount = 0;
    for (TessVertex* v = mesh->vertexHead.next; v != &mesh->vertexHead; v = v->next)
        ++vertexCount;

    const int extra = t->m_Settings.extraVertices > 8 ? t->m_Settings.extraVertices : 8;
    t->m_Queue = VertexPriorityQueue::Create(&t->m_Settings, vertexCount + extra);
    if (t->m_Queue == nullptr)
        return 0;

    TessVertex* v;
    for (v = mesh->vertexHead.next; v != &mesh->vertexHead; v = v->next)
    {
        v->pqHandle = t->m_Queue->Insert(v);
        if (v->pqHandle == kTessInvalidHandle)
            break;
    }
    if (v != &mesh->vertexHead || !t->m_Queue->Init())
    {
        t->m_Queue->Destroy();
        t->m_Queue = nullptr;
        return 0;
    }
    return 1;
}

// Sentinel padding: the bounding box's own extent, or a fallback when the
// extent is zero or too small to move the sentinel off the input at this
// magnitude, so the sentinels never touch an input vertex.
static float SentinelPad(float extent, float other, float lo, float hi)
{
    float pad = extent > 0.0f ? extent : (other > 0.0f ? other : 1.0f);
    if (!(lo - pad < lo) || !(hi + pad > hi))
    {
        const float alo = std::fabs(lo);
        const float ahi = std::fabs(hi);
        pad = alo > ahi ? alo : ahi;
    }
    return pad;
}

void TessSweep::AddSentinel(PolygonTessellator* t, float smin, float smax, float tCoord)
{
    SweepRegion* reg = static_cast<SweepRegion*>(t->m_RegionPool->Alloc());
    if (reg == nullptr)
        throw TessAllocationFailure();
    TessHalfEdge* e = t->m_Mesh->AddLoopEdge();
    if (e == nullptr)
    {
        t->m_RegionPool->Free(reg);
        throw TessAllocationFailure();
    }
    e->origin->s = smax;
    e->origin->t = tCoord;
    e->Destination()->s = smin;
    e->Destination()->t = tCoord;
    t->m_Event = e->Destination();

    reg->upperEdge = e;
    reg->windingNumber = 0;
    reg->inside = 0;
    reg->temporary = 0;
    reg->sentinel = 1;
    reg->dirty = 0;
    reg->node = t->m_Dict->Insert(reg);
    if (reg->node == nullptr)
    {
        t->m_RegionPool->Free(reg);
        throw TessAllocationFailure();
    }
    e->region = reg;
}

void TessSweep::BuildDictionary(PolygonTessellator* t)
{
    t->m_Dict = SweepDictionary::Create(&t->m_Settings, t, EdgeRegionOrder);
    if (t->m_Dict == nullptr)
        throw TessAllocationFailure();

    const float w = t->m_BoundsMax[0] - t->m_BoundsMin[0];
    const float h = t->m_BoundsMax[1] - t->m_BoundsMin[1];
    const float padS = SentinelPad(w, h, t->m_BoundsMin[0], t->m_BoundsMax[0]);
    const float padT = SentinelPad(h, w, t->m_BoundsMin[1], t->m_BoundsMax[1]);
    const float smin = t->m_BoundsMin[0] - padS;
    const float smax = t->m_BoundsMax[0] + padS;
    const float tmin = t->m_BoundsMin[1] - padT;
    const float tmax = t->m_BoundsMax[1] + padT;

    AddSentinel(t, smin, smax, tmin);
    AddSentinel(t, smin, smax, tmax);
}

void TessSweep::DestroyDictionary(PolygonTessellator* t)
{
    SweepRegion* reg;
    while ((reg = t->m_Dict->Minimum()->key) != nullptr)
        DeleteRegion(t, reg); // the sentinels and at most one temporary edge
    t->m_Dict->Destroy();
    t->m_Dict = nullptr;
}

void TessSweep::RemoveDegenerateFaces(PolygonTessellator* t)
{
    TessMesh* mesh = t->m_Mesh;
    TessFace* fNext;
    for (TessFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = fNext)
    {
        fNext = f->next;
        TessHalfEdge* e = f->anEdge;
        if (e->leftNext->leftNext == e)
        {
            // A face of two edges: fold one edge's windings into the other around the origin.
            AddWinding(e->originNext, e);
            Require(mesh->DeleteEdge(e));
        }
    }
}

int TessSweep::Run(PolygonTessellator* t)
{
    RemoveDegenerateEdges(t);
    if (!BuildQueue(t))
        return 0;
    BuildDictionary(t);

    TessVertex* v;
    while ((v = t->m_Queue->ExtractMin()) != nullptr)
    {
        // Vertices at the same position become one before the event is processed.
        for (;;)
        {
            TessVertex* vNext = t->m_Queue->Minimum();
            if (vNext == nullptr || !VertexEq(vNext, v))
                break;
            vNext = t->m_Queue->ExtractMin();
            MergeVertices(t, v->anEdge, vNext->anEdge);
        }
        ProcessSweepEvent(t, v);
    }

    t->m_Event = t->m_Dict->Minimum()->key->upperEdge->origin;
    DestroyDictionary(t);
    t->m_Queue->Destroy();
    t->m_Queue = nullptr;

    RemoveDegenerateFaces(t);
    return 1;
}

int PolygonTessellator::SweepContours()
{
    return TessSweep::Run(this);
}

// Releases the sweep state of an abandoned run: every live region is in the
// dictionary, so returning them to the pool keeps the pool reusable.
void PolygonTessellator::AbandonRun()
{
    if (m_Dict != nullptr)
    {
        for (DictNode* node = m_Dict->Minimum(); node->key != nullptr; node = node->next)
            m_RegionPool->Free(node->key);
        m_Dict->Destroy();
        m_Dict = nullptr;
    }
    if (m_Queue != nullptr)
    {
        m_Queue->Destroy();
        m_Queue = nullptr;
    }
    if (m_Mesh != nullptr)
    {
        DestroyTessMesh(&m_Settings, m_Mesh);
        m_Mesh = nullptr;
    }
    m_Event = nullptr;
}
