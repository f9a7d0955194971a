using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Draws one sprite tinted by a colour.
    public sealed class SpriteRenderer : Renderer
    {
        public Sprite sprite
        {
            get { return GetSprite_INTERNAL(); }
            set { SetSprite_INTERNAL(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Sprite GetSprite_INTERNAL();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetSprite_INTERNAL(Sprite sprite);

        public Color color
        {
            get
            {
                Color value = new Color();
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
