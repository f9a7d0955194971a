#!/usr/bin/env python3
"""Writes the battle scenes of the second and third level bands
(Assets/Scenes/Battle2 and Battle3) from the first band's Battle1: the same
managers, board, units and screen, under the band's own sky and light. Run it
again after changing Battle1."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets")

BANDS = {
    "Battle2": {"theme": "Tundra", "sky": [0.55, 0.68, 0.85, 1], "horizon": [0.9, 0.93, 0.97, 1],
                "ground": [0.7, 0.72, 0.76, 1], "ambient": [0.45, 0.5, 0.58, 1], "sun": [0.85, 0.9, 1.0, 1]},
    "Battle3": {"theme": "Ashland", "sky": [0.3, 0.12, 0.08, 1], "horizon": [0.75, 0.38, 0.2, 1],
                "ground": [0.18, 0.12, 0.1, 1], "ambient": [0.42, 0.3, 0.26, 1], "sun": [1.0, 0.7, 0.45, 1]},
}


def sky_material(name, band):
    return {"class": "Material", "id": name.lower(), "name": "Sky" + band["theme"], "fields": {
        "m_Shader": {"asset": "Shaders/Skybox-Procedural.shader"},
        "m_SavedProperties": {"m_Colors": [[{"name": "_SkyColor"}, band["sky"]],
                                           [{"name": "_HorizonColor"}, band["horizon"]],
                                           [{"name": "_GroundColor"}, band["ground"]]],
                              "m_Floats": [[{"name": "_SunSize"}, 0.03]]}}}


def tint_sun(objects, colour):
    for o in objects:
        if o.get("name") == "Sun":
            for c in o.get("components", []):
                if c.get("class") == "Light":
                    c.setdefault("fields", {})["m_Color"] = colour
        tint_sun(o.get("children", []), colour)


def main():
    with open(os.path.join(ROOT, "Scenes", "Battle1.scene.json")) as f:
        source = f.read()
    skies = []
    for name, band in BANDS.items():
        scene = json.loads(source)
        scene["renderSettings"]["m_SkyboxMaterial"] = {"asset": "Materials/Skies.asset.json", "ref": name.lower()}
        scene["renderSettings"]["m_AmbientSkyColor"] = band["ambient"]
        tint_sun(scene["gameObjects"], band["sun"])
        with open(os.path.join(ROOT, "Scenes", name + ".scene.json"), "w") as f:
            json.dump(scene, f, indent=2)
            f.write("\n")
        skies.append(sky_material(name, band))
    with open(os.path.join(ROOT, "Materials", "Skies.asset.json"), "w") as f:
        json.dump({"objects": skies}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
