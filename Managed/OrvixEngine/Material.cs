using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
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
    }
}
