#pragma once
// A scene's "navigation": the bake settings and the game objects whose meshes
// and box colliders are navigation ground, each with an area.
#include <functional>
#include <string>

#include "Tools/DataBuilder/Sources/SourceValue.h"

class NavMeshData;
class Object;

// The object a scene names by its local name ("id"), or null.
typedef std::function<Object*(const std::string& localName)> NavigationNameLookup;

// Bakes the scene's navigation into `out`. False with `object` (the part of
// the source at fault) and `problem` set; `out` is then untouched.
[[nodiscard]] bool BakeSceneNavigation(const SourceValue& navigation, const NavigationNameLookup& lookup, NavMeshData& out,
                                       std::string& object, std::string& problem);
