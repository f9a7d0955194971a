/*
 * Builds and edits a half-edge mesh whose vertices, faces and edge pairs come from three pools and
 * sit in circular lists. The operations combine the link exchange in Splice with helpers that
 * relabel a whole origin ring or face loop. Order matters: an element being merged away is removed
 * while its ring is still separate, then the links are spliced, then a ring that was split off
 * gets its new element. Larger passes walk the lists to mark or delete edges and to join faces,
 * and a checker verifies the links without changing them.
 */
#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Runtime/Core/Tessellator/TessellatorSettings.h"
#include "Runtime/Core/Tessellator/VertexPriorityQueue.h"
#include <cstdint>

// The primitives below change links only; the public operations allocate every
// element they may need before touching the mesh, so a failed allocation leaves
// the mesh unchanged.

static TessEdgePair* PairOf(TessHalfEdge* e)
{
    // The first half sits at the start of the pair, so the lower address is also the address the
    // pool handed out, whichever half the caller holds.
    if (reinterpret_cast<uintptr_t>(e->twin) < reinterpret_cast<uintptr_t>(e))
        e = e->twin;
    return reinterpret_cast<TessEdgePair*>(e);
}

// Initialises a fresh pair as an isolated edge and links it into the edge list before eNext.
static TessHalfEdge* LinkNewEdgePair(TessEdgePair* pair, TessHalfEdge* eNext)
{
    TessHalfEdge* e = &pair->e;
    TessHalfEdge* eTwin = &pair->twin;

    // Insertion needs the first half of the neighbour, because next runs forwards through the
    // first halves and backwards through the twins.
    if (reinterpret_cast<uintptr_t>(eNext->twin) < reinterpret_cast<uintptr_t>(eNext))
        eNext = eNext->twin;

    // The twin's next field holds the previous pair of the list.
    TessHalfEdge* ePrev = eNext->twin->next;
    // ePrev is the twin half of the previous pair, so its own twin is the first half whose forward
    // link must now lead to e.
    eTwin->next = ePrev;
    ePrev->twin->next = e;
    e->next = eNext;
    eNext->twin->next = eTwin;

    // Each half is alone in its origin ring, and the loop e, eTwin, e runs round both sides of the
    // edge. Origins and faces stay null until the caller attaches them.
    e->twin = eTwin;
    e->originNext = e;
    e->leftNext = eTwin;
    e->origin = nullptr;
    e->leftFace = nullptr;
    e->region = nullptr;
    e->winding = 0;

    eTwin->twin = e;
    eTwin->originNext = eTwin;
    eTwin->leftNext = e;
    eTwin->origin = nullptr;
    eTwin->leftFace = nullptr;
    eTwin->region = nullptr;
    eTwin->winding = 0;
    return e;
}

// Takes the pair out of the edge list only. Both halves must already be out of the rings and loops
// of other edges, which would otherwise point into a freed item.
static void UnlinkAndFreeEdgePair(TessMesh* mesh, TessHalfEdge* e)
{
    TessEdgePair* pair = PairOf(e);
    e = &pair->e;
    TessHalfEdge* eNext = e->next;
    TessHalfEdge* ePrev = e->twin->next;
    eNext->twin->next = ePrev;
    ePrev->twin->next = eNext;
    mesh->edgePool->Free(pair);
}

// The basic ring exchange of a and b: swaps their origin-next links and the
// left-next links of the half-edges that precede them.
static void Splice(TessHalfEdge* a, TessHalfEdge* b)
{
    // Both old links are read before either is overwritten. A ring a, x, b, y becomes the two
    // rings a, y and b, x; the same call again joins them back. Origin and face fields are not
    // touched, so callers must relabel them.
    TessHalfEdge* aOnext = a->originNext;
    TessHalfEdge* bOnext = b->originNext;
    aOnext->twin->leftNext = b;
    bOnext->twin->leftNext = a;
    a->originNext = bOnext;
    b->originNext = aOnext;
}

// Leaves next and prev alone, which lets the list head be linked to itself before it is
// initialised here.
static void InitVertex(TessVertex* v)
{
    v->anEdge = nullptr;
    v->coords[0] = v->coords[1] = v->coords[2] = 0.0f;
    v->s = v->t = 0.0f;
    v->pqHandle = kTessInvalidHandle;
    v->n = -1;
    v->originalIndex = -1;
}

// Makes v the origin of every half-edge around eOrig's origin ring; v goes before vNext in the list.
static void AttachVertex(TessVertex* v, TessHalfEdge* eOrig, TessVertex* vNext)
{
    // The ring must already have its final shape, since the walk below relabels just what
    // originNext reaches. Passing the list head as vNext appends v at the end of the list.
    TessVertex* vPrev = vNext->prev;
    v->prev = vPrev;
    vPrev->next = v;
    v->next = vNext;
    vNext->prev = v;
    v->anEdge = eOrig;

    TessHalfEdge* e = eOrig;
    do
    {
        e->origin = v;
        e = e->originNext;
    }
    while (e != eOrig);
}

// Makes f the left face of every half-edge of eOrig's loop; f goes before fNext and copies its inside flag.
static void AttachFace(TessFace* f, TessHalfEdge* eOrig, TessFace* fNext)
{
    TessFace* fPrev = fNext->prev;
    f->prev = fPrev;
    fPrev->next = f;
    f->next = fNext;
    fNext->prev = f;
    f->anEdge = eOrig;
    f->n = -1;
    f->marked = 0;
    // A face split off an inside face is thereby inside too, while one placed before the list head
    // starts outside, as the head's flag is 0.
    f->inside = fNext->inside;

    TessHalfEdge* e = eOrig;
    do
    {
        e->leftFace = f;
        e = e->leftNext;
    }
    while (e != eOrig);
}

// Removes vDel; the half-edges of its ring take newOrigin.
static void RemoveVertex(TessMesh* mesh, TessVertex* vDel, TessVertex* newOrigin)
{
    // Must run before the ring is spliced into another one, or the walk would relabel the
    // half-edges of both. newOrigin is null when the vertex goes away together with its last edge.
    TessHalfEdge* eStart = vDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->origin = newOrigin;
        e = e->originNext;
    }
    while (e != eStart);

    vDel->prev->next = vDel->next;
    vDel->next->prev = vDel->prev;
    mesh->vertexPool->Free(vDel);
}

// Removes fDel; the half-edges of its loop take newFace.
static void RemoveFace(TessMesh* mesh, TessFace* fDel, TessFace* newFace)
{
    // As with vertices, the loop has to be intact and still separate here, because anEdge is the
    // only way into it.
    TessHalfEdge* eStart = fDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->leftFace = newFace;
        e = e->leftNext;
    }
    while (e != eStart);

    fDel->prev->next = fDel->next;
    fDel->next->prev = fDel->prev;
    mesh->facePool->Free(fDel);
}

TessMesh* CreateTessMesh(TessellatorSettings* settings)
{
    TessMesh* mesh = static_cast<TessMesh*>(settings->allocate(settings->userData, sizeof(TessMesh)));
    if (mesh == nullptr)
        return nullptr;

    // The clamped sizes are written back into the caller's settings, not just used locally.
    settings->meshEdgePoolSize = ClampTessPoolSize(settings->meshEdgePoolSize);
    settings->meshVertexPoolSize = ClampTessPoolSize(settings->meshVertexPoolSize);
    settings->meshFacePoolSize = ClampTessPoolSize(settings->meshFacePoolSize);

    mesh->edgePool = ItemPool::Create(settings, "Mesh Edges", sizeof(TessEdgePair), settings->meshEdgePoolSize);
    mesh->vertexPool = ItemPool::Create(settings, "Mesh Vertices", sizeof(TessVertex), settings->meshVertexPoolSize);
    mesh->facePool = ItemPool::Create(settings, "Mesh Faces", sizeof(TessFace), settings->meshFacePoolSize);
    // Creation does not stop at the first failure, so any mix of the three pools may exist here
    // and each is tested before it is destroyed.
    if (mesh->edgePool == nullptr || mesh->vertexPool == nullptr || mesh->facePool == nullptr)
    {
        if (mesh->edgePool) mesh->edgePool->Destroy();
        if (mesh->vertexPool) mesh->vertexPool->Destroy();
        if (mesh->facePool) mesh->facePool->Destroy();
        settings->release(settings->userData, mesh);
        return nullptr;
    }

    // An empty list is a head linked to itself. The heads keep a null anEdge, which
    // CheckInvariants relies on.
    TessVertex* v = &mesh->vertexHead;
    v->next = v->prev = v;
    InitVertex(v);

    TessFace* f = &mesh->faceHead;
    f->next = f->prev = f;
    f->anEdge = nullptr;
    f->n = -1;
    f->marked = 0;
    f->inside = 0;

    TessHalfEdge* e = &mesh->edgeHead.e;
    TessHalfEdge* eTwin = &mesh->edgeHead.twin;
    // Each half of the dummy pair links to itself, closing the forward and the backward direction
    // of the edge list separately.
    e->next = e;
    e->twin = eTwin;
    e->originNext = nullptr;
    e->leftNext = nullptr;
    e->origin = nullptr;
    e->leftFace = nullptr;
    e->region = nullptr;
    e->winding = 0;
    eTwin->next = eTwin;
    eTwin->twin = e;
    eTwin->originNext = nullptr;
    eTwin->leftNext = nullptr;
    eTwin->origin = nullptr;
    eTwin->leftFace = nullptr;
    eTwin->region = nullptr;
    eTwin->winding = 0;
    return mesh;
}

// The elements live in the pools, so destroying these frees them without walking the lists. A null
// mesh is accepted.
void DestroyTessMesh(TessellatorSettings* settings, TessMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->edgePool->Destroy();
    mesh->vertexPool->Destroy();
    mesh->facePool->Destroy();
    settings->release(settings->userData, mesh);
}

TessHalfEdge* TessMesh::AddLoopEdge()
{
    TessEdgePair* pair = static_cast<TessEdgePair*>(edgePool->Alloc());
    TessVertex* v1 = static_cast<TessVertex*>(vertexPool->Alloc());
    TessVertex* v2 = static_cast<TessVertex*>(vertexPool->Alloc());
    TessFace* f = static_cast<TessFace*>(facePool->Alloc());
    if (pair == nullptr || v1 == nullptr || v2 == nullptr || f == nullptr)
    {
        if (pair) edgePool->Free(pair);
        if (v1) vertexPool->Free(v1);
        if (v2) vertexPool->Free(v2);
        if (f) facePool->Free(f);
        return nullptr;
    }

    TessHalfEdge* e = LinkNewEdgePair(pair, &edgeHead.e);
    InitVertex(v1);
    InitVertex(v2);
    AttachVertex(v1, e, &vertexHead);
    AttachVertex(v2, e->twin, &vertexHead);
    // The loop of a lone edge holds both of its halves, so this one call sets the face on both
    // sides.
    AttachFace(f, e, &faceHead);
    return e;
}

int TessMesh::SpliceRings(TessHalfEdge* a, TessHalfEdge* b)
{
    // Splicing a half-edge with itself changes no link, yet the code below would still create a
    // vertex and a face for a split that did not happen.
    if (a == b)
        return 1;

    // Different origins mean two rings that the splice joins, so one vertex becomes surplus; equal
    // origins mean one ring that it splits, so one more is needed. Faces and loops follow the same
    // rule independently.
    const bool joiningVertices = b->origin != a->origin;
    const bool joiningLoops = b->leftFace != a->leftFace;

    TessVertex* newVertex = nullptr;
    TessFace* newFace = nullptr;
    if (!joiningVertices)
    {
        newVertex = static_cast<TessVertex*>(vertexPool->Alloc());
        if (newVertex == nullptr)
            return 0;
    }
    if (!joiningLoops)
    {
        newFace = static_cast<TessFace*>(facePool->Alloc());
        if (newFace == nullptr)
        {
            if (newVertex) vertexPool->Free(newVertex);
            return 0;
        }
    }

    if (joiningVertices)
        RemoveVertex(this, b->origin, a->origin);
    if (joiningLoops)
        RemoveFace(this, b->leftFace, a->leftFace);

    Splice(b, a);

    if (!joiningVertices)
    {
        // One ring became two: b's ring gets the new vertex, placed just before a's origin.
        InitVertex(newVertex);
        AttachVertex(newVertex, b, a->origin);
        // The old anEdge may have gone to b's ring, while a is certain to have stayed with this
        // vertex.
        a->origin->anEdge = a;
    }
    if (!joiningLoops)
    {
        // One loop became two: b's loop gets the new face, placed just before a's face.
        AttachFace(newFace, b, a->leftFace);
        a->leftFace->anEdge = a;
    }
    return 1;
}

int TessMesh::DeleteEdge(TessHalfEdge* eDel)
{
    TessHalfEdge* eDelTwin = eDel->twin;
    // Two different faces merge when the edge goes. With the same face on both sides, the edge is
    // a bridge or has a loose end, and the face may split.
    const bool joiningLoops = eDel->leftFace != eDel->RightFace();

    TessFace* newFace = nullptr;
    if (!joiningLoops && eDel->originNext != eDel)
    {
        newFace = static_cast<TessFace*>(facePool->Alloc());
        if (newFace == nullptr)
            return 0;
    }

    // The left face is the one dropped and the right face survives, so callers choose which face
    // to keep by the half they pass.
    if (joiningLoops)
        RemoveFace(this, eDel->leftFace, eDel->RightFace());

    if (eDel->originNext == eDel)
    {
        RemoveVertex(this, eDel->origin, nullptr);
    }
    else
    {
        // The face and the vertex may be anchored at the edge being removed, so both move to
        // neighbours that stay.
        eDel->RightFace()->anEdge = eDel->OriginPrev();
        eDel->origin->anEdge = eDel->originNext;
        // Splicing with the ring predecessor takes out one member: in a ring p, eDel, q, p then
        // leads to q and eDel leads to itself.
        Splice(eDel, eDel->OriginPrev());
        if (!joiningLoops)
            AttachFace(newFace, eDel, eDel->leftFace); // the face was split in two
    }

    // The origin end is detached by now. If the twin is alone as well, the pair forms a loop of
    // its own, and its last vertex and the face around it go too. A new face attached above to
    // such a loop is freed again here.
    if (eDelTwin->originNext == eDelTwin)
    {
        RemoveVertex(this, eDelTwin->origin, nullptr);
        RemoveFace(this, eDelTwin->leftFace, nullptr);
    }
    else
    {
        eDel->leftFace->anEdge = eDelTwin->OriginPrev();
        eDelTwin->origin->anEdge = eDelTwin->originNext;
        Splice(eDelTwin, eDelTwin->OriginPrev());
    }

    UnlinkAndFreeEdgePair(this, eDel);
    return 1;
}

TessHalfEdge* TessMesh::ExtendEdge(TessHalfEdge* eOrg)
{
    TessEdgePair* pair = static_cast<TessEdgePair*>(edgePool->Alloc());
    TessVertex* newVertex = static_cast<TessVertex*>(vertexPool->Alloc());
    if (pair == nullptr || newVertex == nullptr)
    {
        if (pair) edgePool->Free(pair);
        if (newVertex) vertexPool->Free(newVertex);
        return nullptr;
    }

    TessHalfEdge* eNew = LinkNewEdgePair(pair, eOrg);
    TessHalfEdge* eNewTwin = eNew->twin;

    // Puts the new edge into the ring at eOrg's destination. A left loop eOrg, x becomes eOrg,
    // eNew, eNewTwin, x, so the edge sticks into the face without dividing it and no new face is
    // needed.
    Splice(eNew, eOrg->leftNext);
    eNew->origin = eOrg->Destination();
    InitVertex(newVertex);
    AttachVertex(newVertex, eNewTwin, eNew->origin);
    eNew->leftFace = eNewTwin->leftFace = eOrg->leftFace;
    return eNew;
}

TessHalfEdge* TessMesh::SplitEdgeAtVertex(TessHalfEdge* eOrg)
{
    TessHalfEdge* extended = ExtendEdge(eOrg);
    if (extended == nullptr)
        return nullptr;
    // The extension runs from the old destination to the new vertex; its twin has the direction
    // wanted here. Splitting A to B at V leaves eOrg as A to V and eNew as V to B.
    TessHalfEdge* eNew = extended->twin;

    // Move eOrg's destination onto the new vertex.
    Splice(eOrg->twin, eOrg->twin->OriginPrev());
    Splice(eOrg->twin, eNew);

    // Splice moved the links only, so the origin is set by hand. The old destination may still be
    // anchored at eOrg's twin, which no longer starts there, hence the new anchor below.
    eOrg->twin->origin = eNew->origin;
    eNew->Destination()->anEdge = eNew->twin;
    // ExtendEdge gave both halves eOrg's left face, but after the splices this half borders the
    // right one.
    eNew->twin->leftFace = eOrg->RightFace();
    // Both pieces separate the same two faces, so crossing either must change the winding number
    // equally.
    eNew->winding = eOrg->winding;
    eNew->twin->winding = eOrg->twin->winding;
    return eNew;
}

TessHalfEdge* TessMesh::ConnectVertices(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    // Linking two loops merges their faces into eOrg's, while linking two corners of one loop cuts
    // it in two and needs a new face.
    const bool joiningLoops = eDst->leftFace != eOrg->leftFace;

    TessEdgePair* pair = static_cast<TessEdgePair*>(edgePool->Alloc());
    TessFace* newFace = nullptr;
    if (pair != nullptr && !joiningLoops)
    {
        newFace = static_cast<TessFace*>(facePool->Alloc());
        if (newFace == nullptr)
        {
            edgePool->Free(pair);
            return nullptr;
        }
    }
    if (pair == nullptr)
        return nullptr;

    TessHalfEdge* eNew = LinkNewEdgePair(pair, eOrg);
    TessHalfEdge* eNewTwin = eNew->twin;

    if (joiningLoops)
        RemoveFace(this, eDst->leftFace, eOrg->leftFace);

    // In a loop a, b, c, d, connecting a to d gives the triangle a, eNew, d and leaves b, c,
    // eNewTwin. The triangle gets the new face and the rest keeps the old one.
    Splice(eNew, eOrg->leftNext);
    Splice(eNewTwin, eDst);

    eNew->origin = eOrg->Destination();
    eNewTwin->origin = eDst->origin;
    eNew->leftFace = eNewTwin->leftFace = eOrg->leftFace;

    // Make sure the old face points at an edge that stays on it.
    eOrg->leftFace->anEdge = eNewTwin;

    if (!joiningLoops)
        AttachFace(newFace, eNew, eOrg->leftFace);
    return eNew;
}

int TessMesh::MarkBoundaryEdges(int value, bool keepOnlyBoundary)
{
    TessHalfEdge* eHead = &edgeHead.e;
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        // Read ahead, because e may be freed below.
        eNext = e->next;
        if (e->RightFace()->inside != e->leftFace->inside)
        {
            // Positive when the inside lies to the left of e. With value 1, an edge with the
            // inside on its right gets -1.
            e->winding = e->leftFace->inside ? value : -value;
        }
        else if (!keepOnlyBoundary)
        {
            e->winding = 0;
        }
        else if (!DeleteEdge(e))
        {
            // Stops midway: edges visited earlier stay marked or deleted.
            return 0;
        }
    }
    return 1;
}

// Counts steps round the loop, so a vertex that the loop passes twice counts twice. The cost grows
// with the size of the face.
static int CountFaceVertices(const TessFace* f)
{
    const TessHalfEdge* e = f->anEdge;
    int n = 0;
    do
    {
        ++n;
        e = e->leftNext;
    }
    while (e != f->anEdge);
    return n;
}

// The sum is twice the signed area: (0,0), (1,0), (0,1) gives 1, and swapping the last two gives
// -1. Collinear points give 0 and pass, so straight corners are allowed.
static bool CounterClockwiseOrStraight(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t) >= 0.0f;
}

int TessMesh::JoinConvexFaces(int maxVertices)
{
    for (TessFace* f = faceHead.next; f != &faceHead; f = f->next)
    {
        if (!f->inside)
            continue;

        TessHalfEdge* eCur = f->anEdge;
        // The start is remembered as a vertex because the starting edge may itself be deleted by a
        // merge. Its ends survive, since an edge between two different faces has other edges at
        // both ends.
        const TessVertex* vStart = eCur->origin;
        for (;;)
        {
            TessHalfEdge* eNext = eCur->leftNext;
            TessHalfEdge* eTwin = eCur->twin;
            bool merged = false;

            // An edge with this face on both sides (a spike left by joining
            // zero-area triangles) joins nothing: deleting it would split the
            // face and free the edge the walk goes on from.
            if (eTwin->leftFace != nullptr && eTwin->leftFace != f && eTwin->leftFace->inside)
            {
                const int curCount = CountFaceVertices(f);
                const int twinCount = CountFaceVertices(eTwin->leftFace);
                // The two ends of the shared edge are counted in both faces, so two triangles give
                // 3 + 3 - 2 = 4 vertices. The corner tests look at those two ends only, as the
                // merge changes no other corner.
                if (curCount + twinCount - 2 <= maxVertices
                    && CounterClockwiseOrStraight(eCur->LeftPrev()->origin, eCur->origin, eTwin->leftNext->leftNext->origin)
                    && CounterClockwiseOrStraight(eTwin->LeftPrev()->origin, eTwin->origin, eCur->leftNext->leftNext->origin))
                {
                    // This edge starts at the same vertex and takes eCur's place in the merged
                    // loop, so the walk goes on to test the edges gained from the neighbour.
                    eNext = eTwin->leftNext;
                    // DeleteEdge drops the left face of its argument. Passing the twin removes the
                    // neighbour and keeps f, which the outer loop still needs for its next step.
                    if (!DeleteEdge(eTwin))
                        return 0;
                    merged = true;
                }
            }

            // After a merge eCur has been freed, so merged must be tested before eCur is read.
            if (!merged && eCur->leftNext->origin == vStart)
                break;
            eCur = eNext;
        }
    }
    return 1;
}

bool TessMesh::CheckInvariants() const
{
    const TessFace* fHead = &faceHead;
    const TessVertex* vHead = &vertexHead;
    const TessHalfEdge* eHead = &edgeHead.e;

    for (const TessFace* f = fHead->next; f != fHead; f = f->next)
    {
        if (f->next->prev != f || f->prev->next != f || f->anEdge == nullptr)
            return false;
        const TessHalfEdge* e = f->anEdge;
        do
        {
            if (e->twin == e || e->twin->twin != e) return false;
            // Stepping forward round the loop and then back must return to e; the next test does
            // the same round the origin ring.
            if (e->leftNext->originNext->twin != e) return false;
            if (e->originNext->twin->leftNext != e) return false;
            if (e->leftFace != f) return false;
            e = e->leftNext;
        }
        while (e != f->anEdge);
    }
    if (fHead->prev->next != fHead || fHead->anEdge != nullptr)
        return false;

    for (const TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (v->next->prev != v || v->prev->next != v || v->anEdge == nullptr)
            return false;
        const TessHalfEdge* e = v->anEdge;
        do
        {
            if (e->twin == e || e->twin->twin != e) return false;
            if (e->leftNext->originNext->twin != e) return false;
            if (e->originNext->twin->leftNext != e) return false;
            if (e->origin != v) return false;
            e = e->originNext;
        }
        while (e != v->anEdge);
    }
    if (vHead->prev->next != vHead || vHead->anEdge != nullptr)
        return false;

    const TessHalfEdge* ePrev = eHead;
    // Checks that the backward chain through the twins mirrors the forward one pair by pair, and
    // that no listed edge lacks an origin or a face.
    for (const TessHalfEdge* e = ePrev->next; e != eHead; ePrev = e, e = e->next)
    {
        if (e->twin->next != ePrev->twin) return false;
        if (e->origin == nullptr || e->Destination() == nullptr) return false;
        if (e->leftFace == nullptr || e->RightFace() == nullptr) return false;
        if (e->leftNext->originNext->twin != e) return false;
        if (e->originNext->twin->leftNext != e) return false;
    }
    // ePrev is now the last pair, or the head if the list is empty, and the head's twin must lead
    // back to it.
    if (edgeHead.twin.next != ePrev->twin)
        return false;
    return true;
}
