using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum DetailRenderMode
    {
        GrassBillboard = 0,
        VertexLit = 1,
        Grass = 2,
    }

    // A tree prototype: the prefab planted and how far it bends in the wind.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreePrototype
    {
        internal GameObject m_Prefab;
        internal float m_BendFactor;

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }

    // One detail layer: grass billboards from a texture, or small meshes.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        internal GameObject m_Prototype;
        internal Texture2D m_PrototypeTexture;
        internal Color m_HealthyColor = new Color(67f / 255f, 249f / 255f, 42f / 255f, 1f);
        internal Color m_DryColor = new Color(205f / 255f, 188f / 255f, 26f / 255f, 1f);
        internal float m_MinWidth = 1f;
        internal float m_MaxWidth = 2f;
        internal float m_MinHeight = 1f;
        internal float m_MaxHeight = 2f;
        internal float m_NoiseSpread = 0.1f;
        internal float m_BendFactor = 0.1f;
        internal int m_RenderMode = 2;
        internal int m_UsePrototypeMesh;

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        public DetailRenderMode renderMode { get { return (DetailRenderMode)m_RenderMode; } set { m_RenderMode = (int)value; } }
        public bool usePrototypeMesh { get { return m_UsePrototypeMesh != 0; } set { m_UsePrototypeMesh = value ? 1 : 0; } }
    }

    // One splat layer: a tiled texture with its normal map, specular colour and metallic value.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        internal Texture2D m_Texture;
        internal Texture2D m_NormalMap;
        internal Vector2 m_TileSize = new Vector2(15f, 15f);
        internal Vector2 m_TileOffset = new Vector2(0f, 0f);
        internal Vector4 m_SpecularMetallic = new Vector4(0f, 0f, 0f, 0f);

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Texture2D normalMap { get { return m_NormalMap; } set { m_NormalMap = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }

        public Color specular
        {
            get { return new Color(m_SpecularMetallic.x, m_SpecularMetallic.y, m_SpecularMetallic.z, 1f); }
            set
            {
                m_SpecularMetallic.x = value.r;
                m_SpecularMetallic.y = value.g;
                m_SpecularMetallic.z = value.b;
            }
        }

        public float metallic { get { return m_SpecularMetallic.w; } set { m_SpecularMetallic.w = value; } }
    }

    // A planted tree, in the terrain's normalised space; laid out as the engine's record.
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public float rotation;
        public Color32 color;
        public Color32 lightmapColor;
        public int index;
        internal float temporaryDistance;
    }

    // The heights, splat maps, details and trees of a terrain.
    public sealed class TerrainData : Object
    {
        public TerrainData()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Create(TerrainData terrainData);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool HasUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void AddUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveUser(GameObject user);

        public extern int heightmapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int heightmapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector3 heightmapScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector3 size
        {
            get
            {
                Vector3 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector3 value);

        public extern float thickness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetHeight(int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetInterpolatedHeight(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,] GetHeights(int xBase, int yBase, int width, int height);

        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new NullReferenceException();
            int width = heights.GetLength(1);
            int height = heights.GetLength(0);
            if (xBase + width > heightmapWidth || xBase + width < 0 || yBase + height < 0 || xBase < 0 || yBase < 0 ||
                yBase + height > heightmapHeight)
                throw new ArgumentException(String.Format(
                    "X or Y base out of bounds. Setting up to {0}x{1} while map size is {2}x{3}",
                    xBase + width, yBase + height, heightmapWidth, heightmapHeight));
            Internal_SetHeights(xBase, yBase, width, height, heights);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);

        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetSteepness(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetInterpolatedNormal(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetAdjustedSize(int size);

        public extern float wavingGrassStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float wavingGrassAmount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float wavingGrassSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Color wavingGrassTint
        {
            get
            {
                Color value;
                INTERNAL_get_wavingGrassTint(out value);
                return value;
            }
            set { INTERNAL_set_wavingGrassTint(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_wavingGrassTint(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_wavingGrassTint(ref Color value);

        public extern int detailWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);

        public extern int detailResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern int detailResolutionPerPatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void ResetDirtyDetails();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RefreshPrototypes();

        public extern DetailPrototype[] detailPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);

        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex,
                                            int[,] data);

        public extern TreeInstance[] treeInstances
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern TreeInstance GetTreeInstance(int index);

        public void SetTreeInstance(int index, TreeInstance instance)
        {
            INTERNAL_CALL_SetTreeInstance(this, index, ref instance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTreeInstance(TerrainData self, int index, ref TreeInstance instance);

        public extern int treeInstanceCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern TreePrototype[] treePrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveTreePrototype(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RecalculateTreePositions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveDetailPrototype(int index);

        public extern int alphamapLayers { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,,] GetAlphamaps(int x, int y, int width, int height);

        public extern int alphamapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int alphamapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int alphamapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int baseMapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map.GetLength(2) != alphamapLayers)
                throw new Exception(String.Format("Float array size wrong (layers should be {0})", alphamapLayers));
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RecalculateBasemapIfDirty();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void SetBasemapDirty(bool dirty);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetAlphamapTexture(int index);

        extern int alphamapTextureCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Texture2D[] alphamapTextures
        {
            get
            {
                int count = alphamapTextureCount;
                Texture2D[] textures = new Texture2D[count];
                for (int i = 0; i < count; i++)
                    textures[i] = GetAlphamapTexture(i);
                return textures;
            }
        }

        public extern SplatPrototype[] splatPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTree(ref TreeInstance tree);

        public int RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            return INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, ref Vector2 position, float radius,
                                                    int prototypeIndex);
    }
}
