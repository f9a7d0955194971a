using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum ParticleRenderMode
    {
        Billboard = 0,
        Stretch = 1,
        SortedBillboard = 2,
        StretchTail = 3,
        HorizontalBillboard = 4,
        VerticalBillboard = 5
    }

    // Draws the particles of the legacy emitter beside it.
    public sealed class ParticleRenderer : Renderer
    {
        public extern ParticleRenderMode particleRenderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float lengthScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float velocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float cameraVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxParticleSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int uvAnimationXTile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int uvAnimationYTile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float uvAnimationCycles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public int uvAnimationXTileAlias
        {
            get { return uvAnimationXTile; }
            set { uvAnimationXTile = value; }
        }

        public float maxParticleSizeAlias
        {
            get { return maxParticleSize; }
            set { maxParticleSize = value; }
        }

        public extern Rect[] uvTiles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Kept so older scripts still compile; they store nothing.
        public int retiredProperty1 { get { return 0; } set { } }
        public int retiredProperty2 { get { return 0; } set { } }
        public int retiredProperty3 { get { return 0; } set { } }
    }
}
