// The test board's error shader: magenta through the fixed-function path.
Shader "Hidden/InternalErrorShader" {
    SubShader {
        Pass { Color (1, 0, 1, 1) }
    }
    Fallback Off
}
