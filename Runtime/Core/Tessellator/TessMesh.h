#pragma once

struct TessellatorSettings;
class ItemPool;
struct TessHalfEdge;
struct SweepRegion;

// Half-edge mesh of the tessellator. Every element comes from one of the mesh's
// pools; the three dummy heads close the circular lists of vertices, faces and
// edge pairs.

struct TessVertex
{
    TessVertex* next;     // circular list through the mesh's vertex head
    TessVertex* prev;
    TessHalfEdge* anEdge; // one half-edge whose origin this is
    float coords[3];      // original coordinates
    float s, t;           // projected coordinates
    int pqHandle;         // handle in the vertex queue, kTessInvalidHandle when not queued
    int n;                // output number, -1 when not numbered
    int originalIndex;    // input order; -1 for vertices made by the sweep
};

struct TessFace
{
    TessFace* next; // circular list through the mesh's face head
    TessFace* prev;
    TessHalfEdge* anEdge; // one half-edge whose left face this is (the face's first edge)
    int n;                // output number
    unsigned char marked;
    unsigned char inside;
};

struct TessHalfEdge
{
    TessHalfEdge* next;       // edge list: runs one way through the first halves, the other way through the twins
    TessHalfEdge* twin;       // same edge, opposite direction
    TessHalfEdge* originNext; // next half-edge counter-clockwise around the origin
    TessHalfEdge* leftNext;   // next half-edge counter-clockwise around the left face
    TessVertex* origin;
    TessFace* leftFace;
    SweepRegion* region;      // the sweep region whose upper edge this is, or null
    int winding;              // change of winding number crossing from the right face to the left face

    TessVertex* Destination() const { return twin->origin; }
    TessFace* RightFace() const { return twin->leftFace; }
    TessHalfEdge* OriginPrev() const { return twin->leftNext; }
    TessHalfEdge* LeftPrev() const { return originNext->twin; }
    TessHalfEdge* DestPrev() const { return leftNext->twin; }
    TessHalfEdge* RightPrev() const { return twin->originNext; }
    TessHalfEdge* DestNext() const { return RightPrev()->twin; }
    TessHalfEdge* RightNext() const { return OriginPrev()->twin; }
};

// One pool item: both halves of an edge, the first at the lower address.
struct TessEdgePair
{
    TessHalfEdge e;
    TessHalfEdge twin;
};

struct TessMesh
{
    TessVertex vertexHead; // dummy, never a real vertex
    TessFace faceHead;     // dummy, never inside
    TessEdgePair edgeHead; // dummy pair heading the edge list
    ItemPool* edgePool;
    ItemPool* vertexPool;
    ItemPool* facePool;

    // Every operation below returns null or 0 when an allocation fails; in that
    // case the mesh is left as it was.

    // A new edge with two new vertices and one new face on both its sides.
    TessHalfEdge* AddLoopEdge();
    // Exchanges the origin rings and the face loops of a and b (joins or splits them).
    int SpliceRings(TessHalfEdge* a, TessHalfEdge* b);
    // Removes the edge pair, merging or splitting faces and dropping isolated vertices.
    int DeleteEdge(TessHalfEdge* e);
    // A new edge from e's destination to a new vertex, after e around e's left face.
    TessHalfEdge* ExtendEdge(TessHalfEdge* e);
    // Splits e at a new vertex; e ends there and the returned edge runs on to e's old destination.
    TessHalfEdge* SplitEdgeAtVertex(TessHalfEdge* e);
    // A new edge from a's destination to b's origin.
    TessHalfEdge* ConnectVertices(TessHalfEdge* a, TessHalfEdge* b);
    // Edges between an inside and an outside face get winding +/-value; others get 0 or are deleted.
    int MarkBoundaryEdges(int value, bool keepOnlyBoundary);
    // Merges neighbouring inside faces while they stay convex and within maxVertices.
    int JoinConvexFaces(int maxVertices);
    // Cuts every inside (monotone) face into counter-clockwise triangles.
    int TriangulateInsideFaces();
    int TriangulateMonotoneFace(TessFace* face);

    // Consistency of every link; for tests and debugging.
    bool CheckInvariants() const;
};

TessMesh* CreateTessMesh(TessellatorSettings* settings);
void DestroyTessMesh(TessellatorSettings* settings, TessMesh* mesh);
