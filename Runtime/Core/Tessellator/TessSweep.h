#pragma once

struct TessHalfEdge;
struct DictNode;
class PolygonTessellator;

// The part of the plane between two edges that are consecutive on the sweep line.
struct SweepRegion
{
    TessHalfEdge* upperEdge; // destination to the left (passed), origin to the right
    DictNode* node;          // its place in the sweep dictionary
    int windingNumber;
    int inside;              // the winding rule applied to windingNumber
    int sentinel;            // one of the two artificial regions bounding everything
    int dirty;               // the edges above and below may need ordering or intersection checks
    int temporary;           // the upper edge is a temporary connection, replaced once a real edge can take its place
};

// Thrown inside a sweep when an allocation fails; PolygonTessellator::Tessellate
// catches it, so it never leaves the tessellator.
struct TessAllocationFailure
{
};

// True when region a is at or below region b on the sweep line at the current event.
bool EdgeRegionOrder(void* tessellator, SweepRegion* a, SweepRegion* b);

// Winding rule test shared by the sweep and the tests.
bool IsWindingInside(int windingRule, int windingNumber);
