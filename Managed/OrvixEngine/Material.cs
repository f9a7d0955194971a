using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a material takes part in global illumination; stored with the material.
    [Flags]
    public enum MaterialGlobalIlluminationFlags
    {
        None = 0,
        RealtimeEmissive = 1,
        BakedEmissive = 2,
        EmissiveIsBlack = 4
    }

    // Named property values for a shader. Property names are strings or the
    // integers Shader.PropertyToID gives for them.
    public class Material : Object
    {
        // A copy of the source's name, shader and saved properties.
        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithMaterial(Material mono, Material source);

        // A new material on a shader made from the text.
        public Material(string contents)
        {
            Internal_CreateWithString(this, contents);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithString(Material mono, string contents);

        // A new material on the shader, named after it.
        public Material(Shader shader)
        {
            Internal_CreateWithShader(this, shader);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithShader(Material mono, Shader shader);

        // The shader; the error shader when none is set.
        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The main colour ("_Color").
        public Color color
        {
            get { return GetColor("_Color"); }
            set { SetColor("_Color", value); }
        }

        public void SetColor(string propertyName, Color color)
        {
            SetColor(Shader.PropertyToID(propertyName), color);
        }

        public void SetColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);

        public Color GetColor(string propertyName)
        {
            return GetColor(Shader.PropertyToID(propertyName));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(int nameID);

        public void SetFloat(string propertyName, float value)
        {
            SetFloat(Shader.PropertyToID(propertyName), value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(int nameID, float value);

        public float GetFloat(string propertyName)
        {
            return GetFloat(Shader.PropertyToID(propertyName));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(int nameID);

        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);

        public Vector2 GetTextureOffset(string propertyName)
        {
            Vector2 offset;
            Internal_GetTextureOffset(this, propertyName, out offset);
            return offset;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);

        public void SetTextureScale(string propertyName, Vector2 scale)
        {
            INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public Vector2 GetTextureScale(string propertyName)
        {
            Vector2 scale;
            Internal_GetTextureScale(this, propertyName, out scale);
            return scale;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);

        // A new material on a shader made from the text.
        public static Material Create(string scriptContents)
        {
            return new Material(scriptContents);
        }

        public Vector2 mainTextureOffset
        {
            get { return GetTextureOffset("_MainTex"); }
            set { SetTextureOffset("_MainTex", value); }
        }

        public Vector2 mainTextureScale
        {
            get { return GetTextureScale("_MainTex"); }
            set { SetTextureScale("_MainTex", value); }
        }

        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }

        public void SetVector(int nameID, Vector4 vector) { SetColor(nameID, new Color(vector.x, vector.y, vector.z, vector.w)); }

        public Vector4 GetVector(string propertyName)
        {
            Color c = GetColor(propertyName);
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public Vector4 GetVector(int nameID)
        {
            Color c = GetColor(nameID);
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public void SetInt(string propertyName, int value) { SetFloat(propertyName, (float)value); }

        public void SetInt(int nameID, int value) { SetFloat(nameID, (float)value); }

        public int GetInt(string propertyName) { return (int)GetFloat(propertyName); }

        public int GetInt(int nameID) { return (int)GetFloat(nameID); }

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { SetMatrix(Shader.PropertyToID(propertyName), matrix); }

        public void SetMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);

        public Matrix4x4 GetMatrix(string propertyName) { return GetMatrix(Shader.PropertyToID(propertyName)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Matrix4x4 GetMatrix(int nameID);

        // The main texture ("_MainTex").
        public Texture mainTexture
        {
            get { return GetTexture("_MainTex"); }
            set { SetTexture("_MainTex", value); }
        }

        public void SetTexture(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int nameID, Texture texture);

        // Null, or a released buffer, stores no buffer under the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        public Texture GetTexture(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(int nameID);

        public bool HasProperty(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasProperty(int nameID);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Lerp(Material start, Material end, float t);

        public extern int passCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetPass(int pass);

        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyPropertiesFromMaterial(Material mat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void EnableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsKeywordEnabled(string keyword);

        public extern string[] shaderKeywords
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern MaterialGlobalIlluminationFlags globalIlluminationFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
