#pragma once

class Camera;
class Object;
struct CameraRay;
struct Ray;

// Picking through a camera for scripts' mouse messages: the game object a
// ray hits first within a distance, on the layers of a mask.

// The ray a pick casts; false when nothing may be cast at all (distance
// below float epsilon, or a direction no longer than 1e-5). The direction
// comes out unit length.
[[nodiscard]] bool PrepareCameraPick(const CameraRay& ray, float distance, Ray& outRay);

// The layers a camera picks on: its culling mask and its event mask both,
// never the "Ignore Raycast" layer (2).
int GetCameraPickLayers(const Camera& camera);

// 3D physics through the raycast module, with a ray and mask made by
// PrepareCameraPick: the game object of the nearest hit collider's rigidbody,
// or of the collider when it has none. Null without the module or a hit.
Object* CameraRaycastTry(const Ray& ray, float distance, int layerMask);
