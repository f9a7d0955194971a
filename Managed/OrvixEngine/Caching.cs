using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One cache of the bundle download cache: its name and two figures of its record.
    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }

    // The download cache of asset bundles: which versions are cached, their
    // use, cleaning, space, expiry and the backup flag.
    public sealed class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanCache();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanNamedCache(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeleteFromCache(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);

        // An integer version is the hash with the version in its last word.
        public static bool IsVersionCached(string url, int version)
        {
            return IsVersionCached(url, new Hash128(0, 0, 0, (uint)version));
        }

        public static bool IsVersionCached(string url, Hash128 hash)
        {
            return INTERNAL_CALL_IsVersionCached(url, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsVersionCached(string url, ref Hash128 hash);

        public static bool MarkAsUsed(string url, int version)
        {
            return MarkAsUsed(url, new Hash128(0, 0, 0, (uint)version));
        }

        public static bool MarkAsUsed(string url, Hash128 hash)
        {
            return INTERNAL_CALL_MarkAsUsed(url, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_MarkAsUsed(string url, ref Hash128 hash);

        public static void SetNoBackupFlag(string url, int version)
        {
            SetNoBackupFlag(url, new Hash128(0, 0, 0, (uint)version));
        }

        public static void SetNoBackupFlag(string url, Hash128 hash)
        {
            INTERNAL_CALL_SetNoBackupFlag(url, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetNoBackupFlag(string url, ref Hash128 hash);

        public static void ResetNoBackupFlag(string url, int version)
        {
            ResetNoBackupFlag(url, new Hash128(0, 0, 0, (uint)version));
        }

        public static void ResetNoBackupFlag(string url, Hash128 hash)
        {
            INTERNAL_CALL_ResetNoBackupFlag(url, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetNoBackupFlag(string url, ref Hash128 hash);

        public static extern CacheIndex[] index
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern long spaceFree
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int spaceAvailable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern long spaceOccupied
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int spaceUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Capped at 150 days, with an error.
        public static extern int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool ready
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
