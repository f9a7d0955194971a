using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine.iOS
{
    // The platform's ad types; no other value is available.
    public enum ADBannerType
    {
        Banner = 0,
        MediumRectangle = 1
    }

    // Where the platform layer places a banner. Bits 0-1: vertical place (0 top,
    // 1 bottom, 2 centre); bits 2-3: horizontal place (0 left, 1 right, 2
    // centre); 3 in either field keeps that coordinate of the last position
    // set by a script. A plain banner is centred horizontally and reads bit 0
    // alone. Manual: the position set by a script.
    public enum ADBannerLayout
    {
        Top = 0,
        Bottom = 1,
        TopLeft = 0,
        TopRight = 4,
        TopCenter = 8,
        BottomLeft = 1,
        BottomRight = 5,
        BottomCenter = 9,
        CenterLeft = 2,
        CenterRight = 6,
        Center = 10,
        Manual = -1
    }

    // A banner (or medium rectangle) over the game view. It owns one native
    // banner from construction to finalisation; it starts hidden. Events come
    // once per frame from the player loop and do not say which banner raised them.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ADBannerView
    {
        ADBannerLayout cachedLayout;
        IntPtr bannerHandle;

        public delegate void BannerWasClickedHandler();
        public delegate void BannerWasLoadedHandler();

        static BannerWasClickedHandler s_BannerWasClicked;
        static BannerWasLoadedHandler s_BannerWasLoaded;

        public ADBannerView(ADBannerType type, ADBannerLayout layout)
        {
            bannerHandle = Native_CreateBanner((int)type, (int)layout);
        }

        ~ADBannerView()
        {
            Native_DestroyBanner(bannerHandle);
        }

        public static event BannerWasClickedHandler BannerWasClicked
        {
            add { s_BannerWasClicked = (BannerWasClickedHandler)Delegate.Combine(s_BannerWasClicked, value); }
            remove { s_BannerWasClicked = (BannerWasClickedHandler)Delegate.Remove(s_BannerWasClicked, value); }
        }

        public static event BannerWasLoadedHandler BannerWasLoaded
        {
            add { s_BannerWasLoaded = (BannerWasLoadedHandler)Delegate.Combine(s_BannerWasLoaded, value); }
            remove { s_BannerWasLoaded = (BannerWasLoadedHandler)Delegate.Remove(s_BannerWasLoaded, value); }
        }

        public static bool IsAvailable(ADBannerType type)
        {
            return Native_BannerTypeAvailable((int)type);
        }

        public bool loaded
        {
            get { return Native_BannerAdLoaded(bannerHandle); }
        }

        public bool visible
        {
            get { return Native_BannerAdVisible(bannerHandle); }
            set { Native_ShowBanner(bannerHandle, value); }
        }

        // What a script last assigned; the platform is not asked.
        public ADBannerLayout layout
        {
            get { return cachedLayout; }
            set
            {
                cachedLayout = value;
                Native_LayoutBanner(bannerHandle, (int)cachedLayout);
            }
        }

        // Top-left corner in pixels. The platform keeps a moved banner centred
        // horizontally, so only the y of a set position is kept.
        public Vector2 position
        {
            get
            {
                Vector2 fractions = new Vector2(0f, 0f);
                Native_BannerPosition(bannerHandle, out fractions);
                return NormalizedToPixels(fractions);
            }
            set
            {
                Vector2 fractions = new Vector2((float)((double)value.x / Screen.width), (float)((double)value.y / Screen.height));
                Native_MoveBanner(bannerHandle, fractions);
            }
        }

        public Vector2 size
        {
            get
            {
                Vector2 fractions = new Vector2(0f, 0f);
                Native_BannerSize(bannerHandle, out fractions);
                return NormalizedToPixels(fractions);
            }
        }

        Vector2 NormalizedToPixels(Vector2 v)
        {
            return new Vector2(v.x * Screen.width, v.y * Screen.height);
        }

        static void Native_MoveBanner(IntPtr handle, Vector2 position)
        {
            INTERNAL_CALL_Native_MoveBanner(handle, ref position);
        }

        // Called by name from the player loop.
        static void FireBannerWasClicked()
        {
            if (s_BannerWasClicked != null)
                s_BannerWasClicked();
        }

        static void FireBannerWasLoaded()
        {
            if (s_BannerWasLoaded != null)
                s_BannerWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Native_CreateBanner(int type, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ShowBanner(IntPtr handle, bool show);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Native_MoveBanner(IntPtr handle, ref Vector2 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_LayoutBanner(IntPtr handle, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerTypeAvailable(int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_BannerPosition(IntPtr handle, out Vector2 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_BannerSize(IntPtr handle, out Vector2 size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerAdLoaded(IntPtr handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_BannerAdVisible(IntPtr handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_DestroyBanner(IntPtr handle);
    }

    // A full-screen ad, loaded and then shown on demand. Where the platform
    // has none its handle is 0: never loaded, Show only logs.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ADInterstitialAd
    {
        IntPtr interstitialHandle;

        public delegate void InterstitialWasLoadedHandler();

        static InterstitialWasLoadedHandler s_InterstitialWasLoaded;

        const string kNotLoadedMessage = "ADInterstitialAd is not loaded yet.";

        public ADInterstitialAd(bool autoReload)
        {
            CreateInterstitial(autoReload);
        }

        public ADInterstitialAd()
        {
            CreateInterstitial(false);
        }

        ~ADInterstitialAd()
        {
            Native_DestroyInterstitial(interstitialHandle);
        }

        public static event InterstitialWasLoadedHandler InterstitialWasLoaded
        {
            add { s_InterstitialWasLoaded = (InterstitialWasLoadedHandler)Delegate.Combine(s_InterstitialWasLoaded, value); }
            remove { s_InterstitialWasLoaded = (InterstitialWasLoadedHandler)Delegate.Remove(s_InterstitialWasLoaded, value); }
        }

        public static bool isAvailable
        {
            get { return Native_InterstitialAvailable(); }
        }

        public bool loaded
        {
            get { return Native_InterstitialAdLoaded(interstitialHandle); }
        }

        void CreateInterstitial(bool autoReload)
        {
            interstitialHandle = Native_CreateInterstitial(autoReload);
        }

        public void Show()
        {
            if (loaded)
                Native_ShowInterstitial(interstitialHandle);
            else
                Debug.Log(kNotLoadedMessage);
        }

        public void ReloadAd()
        {
            Native_ReloadInterstitial(interstitialHandle);
        }

        // Called by name from the player loop.
        static void FireInterstitialWasLoaded()
        {
            if (s_InterstitialWasLoaded != null)
                s_InterstitialWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Native_CreateInterstitial(bool autoReload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ShowInterstitial(IntPtr handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_ReloadInterstitial(IntPtr handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_InterstitialAdLoaded(IntPtr handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Native_InterstitialAvailable();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Native_DestroyInterstitial(IntPtr handle);
    }
}
