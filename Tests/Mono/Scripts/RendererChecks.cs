using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of renderers, mesh filters, meshes and materials on game
    // objects made by the checks themselves.
    public static class RendererChecks
    {
        static MeshRenderer MakeRenderer(string name)
        {
            GameObject go = new GameObject(name, typeof(MeshFilter), typeof(MeshRenderer));
            return go.GetComponent<MeshRenderer>();
        }

        // renderer.material makes the renderer's own instance once.
        public static string Instances()
        {
            Expect e = new Expect();
            MeshRenderer renderer = MakeRenderer("Instances");
            e.True("a new renderer has one empty slot", renderer.sharedMaterial == null);
            e.Equal("one slot", 1, renderer.sharedMaterials.Length);

            Material first = renderer.material;
            e.True("material of an empty slot is a copy of the default", first != null);
            e.Equal("instance name", "Standard (Instance)", first != null ? first.name : "");
            e.True("second access returns the same instance", object.ReferenceEquals(first, renderer.material));
            e.True("sharedMaterial is then that instance", object.ReferenceEquals(first, renderer.sharedMaterial));

            // A shared material is copied with its runtime values; the copy is the renderer's.
            Material shared = new Material(first);
            shared.name = "Tile";
            shared.SetColor("_Color", new Color(0.25f, 0.5f, 0.75f, 1f));
            shared.SetTextureOffset("_MainTex", new Vector2(0.5f, 0.25f));
            renderer.sharedMaterial = shared;
            e.True("sharedMaterial is stored as given", object.ReferenceEquals(shared, renderer.sharedMaterial));
            Material own = renderer.material;
            e.False("material of a shared material is a copy", object.ReferenceEquals(shared, own));
            e.Equal("copy name", "Tile (Instance)", own.name);
            e.True("the copy replaced slot 0", object.ReferenceEquals(own, renderer.sharedMaterial));
            e.Exact("the copy keeps the colour", new Vector4(0.25f, 0.5f, 0.75f, 1f), AsVector(own.color));
            e.Exact("the copy keeps the offset", new Vector4(0.5f, 0.25f, 0f, 0f), AsVector(own.GetTextureOffset("_MainTex")));
            own.color = Color.red;
            e.Exact("the shared material keeps its colour", new Vector4(0.25f, 0.5f, 0.75f, 1f), AsVector(shared.color));

            // Setting material stores the material itself in slot 0.
            renderer.material = shared;
            e.True("material set stores as given", object.ReferenceEquals(shared, renderer.sharedMaterial));
            e.Equal("still one slot", 1, renderer.sharedMaterials.Length);
            renderer.material = null;
            e.True("material set to null empties slot 0", renderer.sharedMaterial == null);

            // An instance belongs to the renderer it was made for.
            MeshRenderer other = MakeRenderer("Other");
            other.sharedMaterial = own;
            e.False("another renderer copies the instance", object.ReferenceEquals(own, other.material));
            e.Equal("copy of a copy", "Tile (Instance) (Instance)", other.sharedMaterial.name);
            return e.Report();
        }

        // materials and sharedMaterials give new arrays; setting them replaces every slot.
        public static string MaterialArrays()
        {
            Expect e = new Expect();
            MeshRenderer renderer = MakeRenderer("Arrays");
            Material a = new Material(renderer.material);
            a.name = "A";
            Material b = new Material(a);
            b.name = "B";
            renderer.sharedMaterials = new Material[] { a, b, null };
            Material[] shared = renderer.sharedMaterials;
            e.Equal("three slots", 3, shared.Length);
            e.True("slots in order", object.ReferenceEquals(a, shared[0]) && object.ReferenceEquals(b, shared[1]) && shared[2] == null);
            shared[0] = null;
            e.True("the array is a copy", object.ReferenceEquals(a, renderer.sharedMaterial));

            Material[] own = renderer.materials;
            e.Equal("instances per slot", 3, own.Length);
            e.Equal("names", "A (Instance)|B (Instance)|Standard (Instance)", own[0].name + "|" + own[1].name + "|" + own[2].name);
            Material[] again = renderer.materials;
            bool same = true;
            for (int i = 0; i < 3; ++i)
                same &= object.ReferenceEquals(own[i], again[i]);
            e.True("instances are made once", same);
            e.True("the slots hold the instances", object.ReferenceEquals(own[1], renderer.sharedMaterials[1]));

            renderer.materials = new Material[0];
            e.Equal("an empty array leaves no slots", 0, renderer.sharedMaterials.Length);
            e.True("no slots: no shared material", renderer.sharedMaterial == null);
            try
            {
                renderer.materials = null;
                e.True("a null array raises", false);
            }
            catch (NullReferenceException ex)
            {
                e.Equal("null array message", "material array is null", ex.Message);
            }

            // A destroyed material reads as none.
            renderer.sharedMaterial = b;
            OrvixEngine.Object.DestroyImmediate(b);
            e.True("destroyed material reads as none", renderer.sharedMaterial == null);
            e.True("and its slot is kept", renderer.sharedMaterials.Length == 1);
            return e.Report();
        }

        // Colours and texture offsets and scales of a material.
        public static string Properties()
        {
            Expect e = new Expect();
            Material m = new Material(MakeRenderer("Properties").material);
            Color c = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            m.SetColor("_TintColor", c);
            e.Exact("colour by name", AsVector(c), AsVector(m.GetColor("_TintColor")));
            e.Exact("colour by ID", AsVector(c), AsVector(m.GetColor(Shader.PropertyToID("_TintColor"))));
            e.Equal("IDs are stable", Shader.PropertyToID("_TintColor"), Shader.PropertyToID("_TintColor"));
            e.Exact("a colour nothing holds", new Vector4(0f, 0f, 0f, 0f), AsVector(m.GetColor("_Nothing")));
            m.color = Color.green;
            e.Exact("color is _Color", AsVector(Color.green), AsVector(m.GetColor("_Color")));

            m.SetTextureOffset("_MainTex", new Vector2(0.25f, -2f));
            m.SetTextureScale("_MainTex", new Vector2(3f, 4f));
            e.Exact("offset", new Vector4(0.25f, -2f, 0f, 0f), AsVector(m.GetTextureOffset("_MainTex")));
            e.Exact("scale", new Vector4(3f, 4f, 0f, 0f), AsVector(m.GetTextureScale("_MainTex")));
            e.Exact("offset nothing holds", new Vector4(0f, 0f, 0f, 0f), AsVector(m.GetTextureOffset("_BumpMap")));
            e.Exact("scale nothing holds", new Vector4(1f, 1f, 0f, 0f), AsVector(m.GetTextureScale("_BumpMap")));
            m.SetTextureScale("_DetailTex", new Vector2(2f, 2f));
            e.Exact("offset of a scaled texture", new Vector4(0f, 0f, 0f, 0f), AsVector(m.GetTextureOffset("_DetailTex")));

            Material gone = new Material(m);
            OrvixEngine.Object.DestroyImmediate(gone);
            e.Throws<NullReferenceException>("a destroyed material", () => gone.SetColor("_Color", c));
            e.Throws<NullReferenceException>("a copy of null", () => new Material((Material)null));
            return e.Report();
        }

        // Property blocks from scripts: set replaces, add appends, getters
        // give defaults for what nothing holds.
        public static string MaterialBlocks()
        {
            Expect e = new Expect();
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            e.Exact("a float nothing holds", 0f, block.GetFloat("_BlockFloat"));
            e.Exact("a vector nothing holds", new Vector4(0f, 0f, 0f, 0f), block.GetVector("_BlockVector"));
            e.True("a matrix nothing holds", block.GetMatrix("_BlockMatrix") == Matrix4x4.identity);
            e.True("a texture nothing holds", block.GetTexture("_BlockTexture") == null);

            block.SetFloat("_Color", 2f);
            block.SetFloat(Shader.PropertyToID("_Color"), 3f);
            e.Exact("a name and its ID are one entry", 3f, block.GetFloat("_Color"));
            block.AddFloat("_Twice", 1f);
            block.AddFloat("_Twice", 2f);
            e.Exact("the first of two added", 1f, block.GetFloat("_Twice"));
            block.SetVector("_BlockVector", new Vector4(1f, 2f, 3f, 4f));
            e.Exact("a vector", new Vector4(1f, 2f, 3f, 4f), block.GetVector("_BlockVector"));
            block.SetColor("_BlockColor", new Color(0.5f, 0.5f, 0.5f, 1f));
            e.Exact("a colour in gamma space", new Vector4(0.5f, 0.5f, 0.5f, 1f), block.GetVector("_BlockColor"));
            block.SetFloat("_BlockVector", 9f);
            e.Exact("a float over a vector changes nothing", new Vector4(1f, 2f, 3f, 4f), block.GetVector("_BlockVector"));
            block.SetTexture("_BlockTexture", null);

            block.Clear();
            e.Exact("cleared", 0f, block.GetFloat("_Twice"));
            e.Exact("cleared vector", new Vector4(0f, 0f, 0f, 0f), block.GetVector("_BlockVector"));
            return e.Report();
        }

        // A renderer keeps its own copy of a block set on it.
        public static string RendererBlocks()
        {
            Expect e = new Expect();
            MeshRenderer renderer = MakeRenderer("Blocks");
            int id = Shader.PropertyToID("_RendererFloat");
            MaterialPropertyBlock dest = new MaterialPropertyBlock();
            dest.SetFloat(id, 7f);
            renderer.GetPropertyBlock(dest);
            e.Exact("a renderer without a block empties dest", 0f, dest.GetFloat(id));

            MaterialPropertyBlock source = new MaterialPropertyBlock();
            source.SetFloat(id, 2f);
            source.SetVector("_RendererVector", new Vector4(1f, 2f, 3f, 4f));
            renderer.SetPropertyBlock(source);
            source.SetFloat(id, 5f);
            renderer.GetPropertyBlock(dest);
            e.Exact("the value when it was set", 2f, dest.GetFloat(id));
            e.Exact("with the rest of the block", new Vector4(1f, 2f, 3f, 4f), dest.GetVector("_RendererVector"));
            dest.SetFloat(id, 9f);
            MaterialPropertyBlock again = new MaterialPropertyBlock();
            renderer.GetPropertyBlock(again);
            e.Exact("dest is a copy", 2f, again.GetFloat(id));

            renderer.SetPropertyBlock(null);
            renderer.GetPropertyBlock(again);
            e.Exact("null clears the renderer's block", 0f, again.GetFloat(id));

            string message = "";
            try
            {
                renderer.GetPropertyBlock(null);
            }
            catch (NullReferenceException ex)
            {
                message = ex.Message;
            }
            e.Equal("a null dest", "dest property block is null", message);
            return e.Report();
        }

        // Keywords and passes of a material from scripts.
        public static string MaterialKeywords()
        {
            Expect e = new Expect();
            Material m = new Material(MakeRenderer("Keywords").material);
            m.shaderKeywords = new string[] { "KEY_B", "", "KEY_A", "KEY_B" };
            string[] keywords = m.shaderKeywords;
            e.Equal("keyword count", 2, keywords.Length);
            e.Equal("sorted first", "KEY_A", keywords[0]);
            e.Equal("sorted second", "KEY_B", keywords[1]);
            m.DisableKeyword("KEY_A");
            e.False("disabled", m.IsKeywordEnabled("KEY_A"));
            m.EnableKeyword("KEY_C");
            e.True("enabled", m.IsKeywordEnabled("KEY_C"));
            e.False("a pass past the count", m.SetPass(m.passCount));
            m.renderQueue = 2450;
            e.Equal("custom queue", 2450, m.renderQueue);
            m.globalIlluminationFlags = MaterialGlobalIlluminationFlags.BakedEmissive;
            e.Equal("GI flags", MaterialGlobalIlluminationFlags.BakedEmissive, m.globalIlluminationFlags);
            e.Equal("a missing tag", "fallback", m.GetTag("NoSuchTag", true, "fallback"));
            return e.Report();
        }

        // enabled, sortingOrder, and the mesh filter's meshes.
        public static string ComponentState()
        {
            Expect e = new Expect();
            MeshRenderer renderer = MakeRenderer("Mesh Holder");
            e.True("enabled by default", renderer.enabled);
            renderer.enabled = false;
            e.False("disabled", renderer.enabled);
            renderer.enabled = true;
            e.True("enabled again", renderer.enabled);

            renderer.sortingOrder = -5;
            e.Equal("order", -5, renderer.sortingOrder);
            renderer.sortingOrder = 40000;
            e.Equal("order keeps 16 bits", -25536, renderer.sortingOrder);

            MeshFilter filter = renderer.GetComponent<MeshFilter>();
            e.True("no mesh yet", filter.sharedMesh == null);
            Mesh own = filter.mesh;
            e.True("mesh makes one", own != null);
            e.Equal("named after the filter", "Mesh Holder", own != null ? own.name : "");
            e.True("made once", object.ReferenceEquals(own, filter.mesh));
            e.True("and shared from then on", object.ReferenceEquals(own, filter.sharedMesh));

            Mesh made = new Mesh();
            made.name = "Made";
            e.Equal("a new mesh is named as set", "Made", made.name);
            filter.mesh = made;
            e.True("mesh set stores the mesh", object.ReferenceEquals(made, filter.sharedMesh));
            filter.sharedMesh = null;
            e.True("shared mesh cleared", filter.sharedMesh == null);
            filter.sharedMesh = made;
            OrvixEngine.Object.DestroyImmediate(made);
            e.True("a destroyed mesh reads as none", filter.sharedMesh == null);
            return e.Report();
        }

        // Shadow, probe, lightmap and sorting settings.
        // Before any pass was set a mesh draw reports and draws nothing,
        // without raising even for a null mesh.
        public static string DrawMeshNow()
        {
            Expect e = new Expect();
            try
            {
                Graphics.DrawMeshNow(new Mesh(), Matrix4x4.identity);
                Graphics.DrawMeshNow(null, Vector3.zero, Quaternion.identity, 1);
            }
            catch (Exception ex)
            {
                e.True("no exception, got " + ex.GetType().Name, false);
            }
            return e.Report();
        }

        public static string LightingState()
        {
            Expect e = new Expect();
            MeshRenderer renderer = MakeRenderer("Lighting");
            renderer.shadowCastingMode = OrvixEngine.Rendering.ShadowCastingMode.TwoSided;
            e.True("two-sided casts shadows", renderer.castShadows);
            renderer.castShadows = true;
            e.Equal("castShadows true is mode On", OrvixEngine.Rendering.ShadowCastingMode.On, renderer.shadowCastingMode);
            renderer.castShadows = false;
            e.Equal("castShadows false is Off", OrvixEngine.Rendering.ShadowCastingMode.Off, renderer.shadowCastingMode);
            renderer.receiveShadows = false;
            e.False("receiveShadows", renderer.receiveShadows);
            renderer.useLightProbes = true;
            e.True("useLightProbes", renderer.useLightProbes);
            renderer.reflectionProbeUsage = OrvixEngine.Rendering.ReflectionProbeUsage.Simple;
            e.Equal("reflectionProbeUsage", OrvixEngine.Rendering.ReflectionProbeUsage.Simple, renderer.reflectionProbeUsage);
            renderer.probeAnchor = renderer.transform;
            e.True("probeAnchor", object.ReferenceEquals(renderer.transform, renderer.probeAnchor));

            e.Equal("no lightmap", -1, renderer.lightmapIndex);
            renderer.lightmapIndex = 3;
            e.Equal("lightmap 3", 3, renderer.lightmapIndex);
            renderer.lightmapIndex = 70000;
            e.Equal("too large a lightmap index stores none", -1, renderer.lightmapIndex);
            renderer.lightmapIndex = 65535;
            e.Equal("65535 is refused too and stores none", -1, renderer.lightmapIndex);
            e.Equal("no realtime lightmap", -1, renderer.realtimeLightmapIndex);
            renderer.lightmapScaleOffset = new Vector4(0.5f, 0.25f, 0.125f, 0f);
            e.Exact("scale-offset", new Vector4(0.5f, 0.25f, 0.125f, 0f), renderer.lightmapScaleOffset);
            e.Exact("realtime scale-offset untouched", new Vector4(1f, 1f, 0f, 0f), renderer.realtimeLightmapScaleOffset);

            e.Equal("layer 0 is Default", "Default", renderer.sortingLayerName);
            renderer.sortingLayerName = "No Such Layer";
            e.Equal("an unknown name selects layer 0", 0, renderer.sortingLayerID);

            renderer.transform.position = new Vector3(1, 2, 3);
            e.Exact("localToWorld follows the transform", new Vector4(1, 2, 3, 1), renderer.localToWorldMatrix.GetColumn(3));
            e.Exact("worldToLocal inverts it", new Vector4(-1, -2, -3, 1), renderer.worldToLocalMatrix.GetColumn(3));
            e.False("not static-batched", renderer.isPartOfStaticBatch);
            renderer.GetComponent<MeshFilter>().sharedMesh = new Mesh();
            renderer.SetSubsetIndex(2, 0);
            e.Equal("SetSubsetIndex grows the slots", 3, renderer.sharedMaterials.Length);
            e.True("then static-batched", renderer.isPartOfStaticBatch);
            e.Equal("batch index is the mesh drawn", renderer.GetComponent<MeshFilter>().sharedMesh.GetInstanceID(), renderer.staticBatchIndex);
            e.Exact("a batch without root draws at identity", new Vector4(0, 0, 0, 1), renderer.localToWorldMatrix.GetColumn(3));
            Mesh streams = new Mesh();
            renderer.additionalVertexStreams = streams;
            e.True("additional streams", object.ReferenceEquals(streams, renderer.additionalVertexStreams));
            renderer.additionalVertexStreams = null;
            e.True("additional streams cleared", renderer.additionalVertexStreams == null);
            return e.Report();
        }

        static Vector4 AsVector(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        static Vector4 AsVector(Vector2 v)
        {
            return new Vector4(v.x, v.y, 0f, 0f);
        }
    }
}
