#pragma once
#include "Platform/UIKit/Application/UIView.h"

// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape
// right, 4 landscape left (the platform's values); the engine's 5 asks for
// automatic rotation.


// 0-4 stay, anything above 4 becomes portrait.
int ConvertToIosScreenOrientation(int orientation);
int ConvertToOrvixScreenOrientation(int orientation);
// 1 identity, 2 half turn, 3 quarter turn, 4 quarter turn back; others identity.
CGAffineTransform TransformForOrientation(int orientation);
// The rotation that takes content shown in `from` to `to`.
CGAffineTransform TransformBetweenOrientations(int from, int to);
// The orientation after turning content in `orientation` by the transform's
// angle (a multiple of a quarter turn). Codes outside 1-4 print
// "rotation unhandled: %d\n" with the angle and stay.
int OrientationAfterTransform(int orientation, const CGAffineTransform& transform);
