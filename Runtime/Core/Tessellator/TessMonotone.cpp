#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/TessGeometry.h"

// Every inside face is monotone in s after the sweep: its boundary is an upper
// and a lower chain between its leftmost and rightmost vertices. Walk both
// chains from the right, cutting off triangles as soon as they are convex.

int TessMesh::TriangulateMonotoneFace(TessFace* face)
{
    TessHalfEdge* up = face->anEdge;

    // Find the edge whose origin is the rightmost vertex; the edges run counter-clockwise.
    while (VertexLeq(up->Destination(), up->origin))
        up = up->LeftPrev();
    while (VertexLeq(up->origin, up->Destination()))
        up = up->leftNext;
    TessHalfEdge* lo = up->LeftPrev();

    while (up->leftNext != lo)
    {
        if (VertexLeq(up->Destination(), lo->origin))
        {
            // up's destination is further left: cut triangles at lo's origin.
            while (lo->leftNext != up
                   && (EdgeGoesLeft(lo->leftNext) || EdgeSide(lo->origin, lo->Destination(), lo->leftNext->Destination()) <= 0.0f))
            {
                TessHalfEdge* e = ConnectVertices(lo->leftNext, lo);
                if (e == nullptr)
                    return 0;
                lo = e->twin;
            }
            lo = lo->LeftPrev();
        }
        else
        {
            // lo's origin is further left: cut triangles at up's destination.
            while (lo->leftNext != up
                   && (EdgeGoesRight(up->LeftPrev()) || EdgeSide(up->Destination(), up->origin, up->LeftPrev()->origin) >= 0.0f))
            {
                TessHalfEdge* e = ConnectVertices(up, up->LeftPrev());
                if (e == nullptr)
                    return 0;
                up = e->twin;
            }
            up = up->leftNext;
        }
    }

    // What is left is a fan around the leftmost vertex.
    while (lo->leftNext->leftNext != up)
    {
        TessHalfEdge* e = ConnectVertices(lo->leftNext, lo);
        if (e == nullptr)
            return 0;
        lo = e->twin;
    }
    return 1;
}

int TessMesh::TriangulateInsideFaces()
{
    TessFace* next;
    for (TessFace* f = faceHead.next; f != &faceHead; f = next)
    {
        // New faces go in front of f, so saving next first visits each old face once.
        next = f->next;
        if (f->inside && !TriangulateMonotoneFace(f))
            return 0;
    }
    return 1;
}
