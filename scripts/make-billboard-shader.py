#!/usr/bin/env python3
"""Writes Assets/Shaders/Billboard.shader: the billboard program in each of
its keyword variants (the level-of-detail cross-fade, facing the camera's
position), which differ only in their defines."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets", "Shaders", "Billboard.shader")

HEADER = """// Billboard assets: the outline of the asset in its batch slot stands on
// the instance's base, faces the camera across its tangent (or, with
// BILLBOARD_FACE_CAMERA_POS, turns to the camera's position) and shows the
// atlas image nearest the direction the camera looks from; the tree wind
// sways its upper part. Lit as a plane facing the camera; a level-of-detail
// cross-fade dithers pixels away.
Shader "Nature/Billboard" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Images (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
        _WindQuality ("Wind quality (0: none)", Range(0, 5)) = 0
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
"""

FOOTER = """            }
        }
    }
    Fallback Off
}
"""

PROGRAM = r"""#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _WindEnabled;
uniform highp vec4 _ST_WindVector;
uniform highp vec4 _ST_WindGlobal;
uniform highp vec4 _ST_WindBranchAdherences;
uniform highp vec4 _BillboardTangent;
uniform highp vec4 _BillboardNormal;
uniform highp float _CameraXZAngle;
uniform highp vec4 _InstanceData;
uniform highp vec4 _TreeInfo0;
uniform highp vec4 _TreeInfo1;
uniform highp vec4 _TreeInfo2;
uniform highp vec4 _TreeInfo3;
uniform highp vec4 _TreeSize0;
uniform highp vec4 _TreeSize1;
uniform highp vec4 _TreeSize2;
uniform highp vec4 _TreeSize3;
uniform highp vec4 _ImageTexCoords0;
uniform highp vec4 _ImageTexCoords1;
uniform highp vec4 _ImageTexCoords2;
uniform highp vec4 _ImageTexCoords3;
uniform highp vec4 _ImageTexCoords4;
uniform highp vec4 _ImageTexCoords5;
uniform highp vec4 _ImageTexCoords6;
uniform highp vec4 _ImageTexCoords7;
uniform highp vec4 _ImageTexCoords8;
uniform highp vec4 _ImageTexCoords9;
uniform highp vec4 _ImageTexCoords10;
uniform highp vec4 _ImageTexCoords11;
uniform highp vec4 _ImageTexCoords12;
uniform highp vec4 _ImageTexCoords13;
uniform highp vec4 _ImageTexCoords14;
uniform highp vec4 _ImageTexCoords15;
uniform highp vec4 _ImageTexCoords16;
uniform highp vec4 _ImageTexCoords17;
uniform highp vec4 _ImageTexCoords18;
uniform highp vec4 _ImageTexCoords19;
uniform highp vec4 _ImageTexCoords20;
uniform highp vec4 _ImageTexCoords21;
uniform highp vec4 _ImageTexCoords22;
uniform highp vec4 _ImageTexCoords23;
uniform highp vec4 _ImageTexCoords24;
uniform highp vec4 _ImageTexCoords25;
uniform highp vec4 _ImageTexCoords26;
uniform highp vec4 _ImageTexCoords27;
uniform highp vec4 _ImageTexCoords28;
uniform highp vec4 _ImageTexCoords29;
uniform highp vec4 _ImageTexCoords30;
uniform highp vec4 _ImageTexCoords31;
out mediump vec2 uv;
out mediump vec3 normal;
// The uniforms go one by one: the programs' other forms take no uniform arrays.
highp vec4 TreeInfo(int slot) {
    return slot == 0 ? _TreeInfo0 :
        slot == 1 ? _TreeInfo1 :
        slot == 2 ? _TreeInfo2 : _TreeInfo3;
}
highp vec4 TreeSize(int slot) {
    return slot == 0 ? _TreeSize0 :
        slot == 1 ? _TreeSize1 :
        slot == 2 ? _TreeSize2 : _TreeSize3;
}
highp vec4 ImageTexCoords(int k) {
    return k == 0 ? _ImageTexCoords0 :
        k == 1 ? _ImageTexCoords1 :
        k == 2 ? _ImageTexCoords2 :
        k == 3 ? _ImageTexCoords3 :
        k == 4 ? _ImageTexCoords4 :
        k == 5 ? _ImageTexCoords5 :
        k == 6 ? _ImageTexCoords6 :
        k == 7 ? _ImageTexCoords7 :
        k == 8 ? _ImageTexCoords8 :
        k == 9 ? _ImageTexCoords9 :
        k == 10 ? _ImageTexCoords10 :
        k == 11 ? _ImageTexCoords11 :
        k == 12 ? _ImageTexCoords12 :
        k == 13 ? _ImageTexCoords13 :
        k == 14 ? _ImageTexCoords14 :
        k == 15 ? _ImageTexCoords15 :
        k == 16 ? _ImageTexCoords16 :
        k == 17 ? _ImageTexCoords17 :
        k == 18 ? _ImageTexCoords18 :
        k == 19 ? _ImageTexCoords19 :
        k == 20 ? _ImageTexCoords20 :
        k == 21 ? _ImageTexCoords21 :
        k == 22 ? _ImageTexCoords22 :
        k == 23 ? _ImageTexCoords23 :
        k == 24 ? _ImageTexCoords24 :
        k == 25 ? _ImageTexCoords25 :
        k == 26 ? _ImageTexCoords26 :
        k == 27 ? _ImageTexCoords27 :
        k == 28 ? _ImageTexCoords28 :
        k == 29 ? _ImageTexCoords29 :
        k == 30 ? _ImageTexCoords30 : _ImageTexCoords31;
}
// The wind leans the quad's upper part along the wind: the higher above
// the base (over the wind's global height, to its exponent), the further,
// by the swaying distance at the billboard's phase plus the steady lean the
// wind's adherence gives. The base's place shifts the phase, so billboards
// sharing one wind do not sway in step.
highp vec2 WindSway(highp vec3 base, highp float height, highp float phase) {
    if (_WindEnabled <= 0.0)
        return vec2(0.0);
    highp float reach = pow(max(height * _ST_WindGlobal.z, 0.0), _ST_WindGlobal.w);
    highp float t = phase + 0.1 * (base.x + base.z);
    highp float swing = sin(t) + 0.5 * sin(0.37 * t);
    return _ST_WindVector.xz * ((_ST_WindGlobal.y * swing + _ST_WindBranchAdherences.x) * reach);
}
void main() {
    // A batched vertex carries its instance (scale x, scale y, rotation,
    // wind phase) with a positive scale; a single one has zeros there and
    // takes the drawing's instance data, its scale being in the matrix.
    highp vec4 instance = _glesMultiTexCoord1.x > 0.0 ? _glesMultiTexCoord1 : _InstanceData;
    int slot = int(_glesColor.a * 255.0 + 0.5) & 3;
    highp vec4 info = TreeInfo(slot);
    highp vec4 size = TreeSize(slot);
    highp vec2 corner = _glesMultiTexCoord0.xy;
    highp vec3 base = (_Object2World * vec4(_glesVertex.xyz, 1.0)).xyz;
#ifdef ORVIX_FACE_CAMERA_POS
    // Each billboard turns to the camera's position, not to its plane.
    highp vec2 look = base.xz - _WorldSpaceCameraPos.xz;
    highp float lookLength = length(look);
    highp vec3 tangent = lookLength > 0.0001 ? vec3(-look.y, 0.0, look.x) / lookLength : _BillboardTangent.xyz;
    highp float cameraAngle = atan(-tangent.x, tangent.z);
    cameraAngle += cameraAngle < 0.0 ? 6.2831855 : 0.0;
    normal = vec3(-tangent.z, 0.0, tangent.x);
#else
    highp vec3 tangent = _BillboardTangent.xyz;
    highp float cameraAngle = _CameraXZAngle;
    normal = -_BillboardNormal.xyz;
#endif
    // The tangent points to the camera's left: the image's left edge goes the other way.
    highp vec3 across = -tangent * (size.x * (corner.x - 0.5) * instance.x);
    highp float up = (size.z + size.y * corner.y) * instance.y;
    highp vec3 local = _glesVertex.xyz + across + vec3(0.0, up, 0.0);
    // The sway is in world units; a single billboard's matrix scales x and z alike.
    highp float scaleX = max(length(_Object2World[0].xyz), 0.00001);
    local.xz += WindSway(base, up * length(_Object2World[1].xyz), instance.w) / scaleX;
    gl_Position = glstate_matrix_mvp * vec4(local, 1.0);
    // Image i shows the object to a camera whose angle less the
    // billboard's turn is i 2 pi / n: the nearest one is taken.
    highp float turn = cameraAngle - instance.z;
    turn -= floor(turn / 6.2831855) * 6.2831855;
    int count = max(int(info.x + 0.5), 1);
    int image = int(floor(turn * info.y + 0.5)) % count;
    highp vec4 area = ImageTexCoords(clamp(int(info.z + 0.5) + image, 0, 31));
    // A rotated image (negative size) lies a quarter turn round in the atlas.
    uv = area.z < 0.0 ? area.xy + abs(area.zw) * vec2(1.0 - corner.y, corner.x) : area.xy + area.zw * corner;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
#ifdef ORVIX_LOD_CROSSFADE
uniform highp vec4 orvix_LODFade;
#endif
in mediump vec2 uv;
in mediump vec3 normal;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    if (albedo.a < _Cutoff)
        discard;
#ifdef ORVIX_LOD_CROSSFADE
    // Keeps the share of the pixels the fade asks for, in a 4 x 4 ordered
    // dither: a 2 x 2 pattern (0 2 / 3 1) within each cell of another.
    ivec2 c = ivec2(gl_FragCoord.xy) & 3;
    ivec2 lo = c & 1;
    ivec2 hi = c >> 1;
    int rank = 4 * (((lo.x ^ lo.y) << 1) | lo.y) + (((hi.x ^ hi.y) << 1) | hi.y);
    if ((float(rank) + 0.5) / 16.0 >= orvix_LODFade.x)
        discard;
#endif
    mediump vec3 n = normalize(normal);
    mediump float lambert = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    fragColor = vec4(albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0))), 1.0);
}
#endif"""

# (keywords, defines) of each variant
VARIANTS = [
    ([], []),
    (["LOD_FADE_CROSSFADE"], ["ORVIX_LOD_CROSSFADE"]),
    (["BILLBOARD_FACE_CAMERA_POS"], ["ORVIX_FACE_CAMERA_POS"]),
    (["LOD_FADE_CROSSFADE", "BILLBOARD_FACE_CAMERA_POS"], ["ORVIX_LOD_CROSSFADE", "ORVIX_FACE_CAMERA_POS"]),
]


def main():
    parts = [HEADER]
    for keywords, defines in VARIANTS:
        tag = " Keywords { %s }" % " ".join('"%s"' % k for k in keywords) if keywords else ""
        text = "!!GLES3#version 300 es\n" + "".join("#define %s 1\n" % d for d in defines) + PROGRAM
        parts.append('                SubProgram "gles3" {%s "%s" }\n' % (tag, text))
    parts.append(FOOTER)
    with open(OUT, "w") as out:
        out.write("".join(parts))


if __name__ == "__main__":
    main()
