#pragma once
#include "Runtime/Core/Math/Vector2.h"

class Collider2D;

// One hit of a 2D query. For casts the centroid is where the cast shape
// stood at impact; for line and ray casts it is the hit point.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction; // 0..1 along the query segment (the distance for an infinite ray)
    Collider2D* collider;
};

