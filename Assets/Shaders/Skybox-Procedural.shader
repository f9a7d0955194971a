// A one-pass sky: ground, horizon and zenith colours blended by the view
// direction's height, with a disc where the render settings' sun is. The sky
// sphere's texture coordinate is its unit position, so it is the direction.
Shader "Skybox/Procedural" {
    Properties {
        _SkyColor ("Zenith", Color) = (0.3, 0.5, 0.8, 1)
        _HorizonColor ("Horizon", Color) = (0.75, 0.82, 0.9, 1)
        _GroundColor ("Ground", Color) = (0.35, 0.33, 0.3, 1)
        _SunSize ("Sun Size", Float) = 0.03
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" "PreviewType" = "Skybox" }
        Pass {
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 direction;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    direction = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _SkyColor;
uniform lowp vec4 _HorizonColor;
uniform lowp vec4 _GroundColor;
uniform mediump float _SunSize;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in highp vec3 direction;
out lowp vec4 fragColor;
void main() {
    highp vec3 d = normalize(direction);
    // Above the horizon the zenith colour takes over quickly; below, the
    // ground colour does within a few degrees, so the horizon stays a line.
    lowp vec3 sky = mix(_HorizonColor.rgb, _SkyColor.rgb, pow(clamp(d.y, 0.0, 1.0), 0.5));
    lowp vec3 ground = mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-d.y * 8.0, 0.0, 1.0));
    lowp vec3 c = d.y >= 0.0 ? sky : ground;
    // Without a sun the light colour is zero and no disc shows.
    highp float toSun = dot(d, normalize(_WorldSpaceLightPos0.xyz + vec3(0.0, 0.0, 1e-6)));
    mediump float disc = smoothstep(1.0 - _SunSize * _SunSize, 1.0 - _SunSize * _SunSize * 0.5, toSun);
    fragColor = vec4(c + _LightColor0.rgb * disc, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
