using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A bundle being opened in the background; its bundle once done.
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void DisableCompatibilityChecks();
    }

    // An asset load from a bundle; the engine fills the three fields.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object asset
        {
            get { return m_AssetBundle.LoadAsset(m_Path, m_Type); }
        }

        public Object[] allAssets
        {
            get { return m_AssetBundle.LoadAssetWithSubAssets_Internal(m_Path, m_Type); }
        }
    }

    // The dependency information of a set of bundles.
    public sealed class AssetBundleManifest : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundles();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundlesWithVariant();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Hash128 GetAssetBundleHash(string assetBundleName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetDirectDependencies(string assetBundleName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllDependencies(string assetBundleName);
    }

    // A bundle of assets opened from bytes or a file.
    public sealed class AssetBundle : Object
    {
        const string kNullNameMessage = "The input asset name cannot be null.";
        const string kEmptyNameMessage = "The input asset name cannot be empty.";
        const string kNullTypeMessage = "The input type cannot be null.";

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromMemoryImmediate(byte[] binary);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Names are compared in lower case.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        // Retired loading calls: always null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        public Object Load(string name)
        {
            return null;
        }

        public T Load<T>(string name) where T : Object
        {
            return null;
        }

        public Object[] LoadAll()
        {
            return null;
        }

        public T[] LoadAll<T>() where T : Object
        {
            return null;
        }

        public string[] AllAssetNames()
        {
            return GetAllAssetNames();
        }

        static void CheckName(string name)
        {
            if (name == null)
                throw new NullReferenceException(kNullNameMessage);
            if (name.Length == 0)
                throw new ArgumentException(kEmptyNameMessage);
        }

        static void CheckType(Type type)
        {
            if (type == null)
                throw new NullReferenceException(kNullTypeMessage);
        }

        public Object LoadAsset(string name)
        {
            return LoadAsset(name, typeof(Object));
        }

        public T LoadAsset<T>(string name) where T : Object
        {
            return (T)LoadAsset(name, typeof(T));
        }

        public Object LoadAsset(string name, Type type)
        {
            CheckName(name);
            CheckType(type);
            return LoadAsset_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Object LoadAsset_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetAsync(string name)
        {
            return LoadAssetAsync(name, typeof(Object));
        }

        public AssetBundleRequest LoadAssetAsync<T>(string name)
        {
            return LoadAssetAsync(name, typeof(T));
        }

        public AssetBundleRequest LoadAssetAsync(string name, Type type)
        {
            CheckName(name);
            CheckType(type);
            return LoadAssetAsync_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AssetBundleRequest LoadAssetAsync_Internal(string name, Type type);

        public Object[] LoadAssetWithSubAssets(string name)
        {
            return LoadAssetWithSubAssets(name, typeof(Object));
        }

        public T[] LoadAssetWithSubAssets<T>(string name) where T : Object
        {
            return Resources.ConvertObjects<T>(LoadAssetWithSubAssets(name, typeof(T)));
        }

        public Object[] LoadAssetWithSubAssets(string name, Type type)
        {
            CheckName(name);
            CheckType(type);
            return LoadAssetWithSubAssets_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetWithSubAssetsAsync(string name)
        {
            return LoadAssetWithSubAssetsAsync(name, typeof(Object));
        }

        public AssetBundleRequest LoadAssetWithSubAssetsAsync<T>(string name)
        {
            return LoadAssetWithSubAssetsAsync(name, typeof(T));
        }

        public AssetBundleRequest LoadAssetWithSubAssetsAsync(string name, Type type)
        {
            CheckName(name);
            CheckType(type);
            return LoadAssetWithSubAssetsAsync_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AssetBundleRequest LoadAssetWithSubAssetsAsync_Internal(string name, Type type);

        // Every asset of the type: the empty name stands for the whole bundle.
        public Object[] LoadAllAssets()
        {
            return LoadAllAssets(typeof(Object));
        }

        public T[] LoadAllAssets<T>() where T : Object
        {
            return Resources.ConvertObjects<T>(LoadAllAssets(typeof(T)));
        }

        public Object[] LoadAllAssets(Type type)
        {
            CheckType(type);
            return LoadAssetWithSubAssets_Internal("", type);
        }

        public AssetBundleRequest LoadAllAssetsAsync()
        {
            return LoadAllAssetsAsync(typeof(Object));
        }

        public AssetBundleRequest LoadAllAssetsAsync<T>()
        {
            return LoadAllAssetsAsync(typeof(T));
        }

        public AssetBundleRequest LoadAllAssetsAsync(Type type)
        {
            CheckType(type);
            return LoadAssetWithSubAssetsAsync_Internal("", type);
        }

        // Afterwards the bundle is gone; with true every object loaded from it too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllScenePaths();
    }
}
