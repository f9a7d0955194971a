using System;
using System.Globalization;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.iOS;

namespace TestScripts
{
    // The scripts' advertising classes; the native tests install the platform
    // layer (or leave the default) and read back what each probe did.
    public static class AdvertisingChecks
    {
        static ADBannerView s_Banner;
        static ADInterstitialAd s_Interstitial;
        static int s_Clicked;
        static int s_Loaded;
        static int s_InterstitialLoaded;

        static string Show(Vector2 v)
        {
            return v.x.ToString("R", CultureInfo.InvariantCulture) + "," + v.y.ToString("R", CultureInfo.InvariantCulture);
        }

        static void RunFinalizer(object target)
        {
            target.GetType().GetMethod("Finalize", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(target, null);
            GC.SuppressFinalize(target);
        }

        public static string Availability()
        {
            return ADBannerView.IsAvailable(ADBannerType.Banner) + "," + ADBannerView.IsAvailable(ADBannerType.MediumRectangle) +
                   "," + ADBannerView.IsAvailable((ADBannerType)2) + "," + ADBannerView.IsAvailable((ADBannerType)(-1)) + "," +
                   ADInterstitialAd.isAvailable;
        }

        // layout before and after setting it | visible | position | size
        public static string BannerMembers()
        {
            s_Banner = new ADBannerView(ADBannerType.MediumRectangle, ADBannerLayout.BottomCenter);
            string text = (int)s_Banner.layout + ",";
            s_Banner.layout = ADBannerLayout.Center;
            text += (int)s_Banner.layout + "|";
            s_Banner.visible = true;
            text += s_Banner.visible + "," + s_Banner.loaded + "|";
            s_Banner.position = new Vector2(100f, 192f);
            text += Show(s_Banner.position) + "|" + Show(s_Banner.size);
            return text;
        }

        public static string FinalizeBanner()
        {
            RunFinalizer(s_Banner);
            s_Banner = null;
            return "";
        }

        public static string MakeInterstitial()
        {
            s_Interstitial = new ADInterstitialAd(true);
            return s_Interstitial.loaded.ToString();
        }

        public static string ShowInterstitial()
        {
            s_Interstitial.Show();
            return s_Interstitial.loaded.ToString();
        }

        public static string ReloadInterstitial()
        {
            s_Interstitial.ReloadAd();
            return "";
        }

        public static string FinalizeInterstitial()
        {
            RunFinalizer(s_Interstitial);
            s_Interstitial = null;
            return "";
        }

        static void OnClicked() { ++s_Clicked; }
        static void OnLoaded() { ++s_Loaded; }
        static void OnInterstitialLoaded() { ++s_InterstitialLoaded; }

        public static string Listen()
        {
            ADBannerView.BannerWasClicked += OnClicked;
            ADBannerView.BannerWasLoaded += OnLoaded;
            ADInterstitialAd.InterstitialWasLoaded += OnInterstitialLoaded;
            return "";
        }

        public static string StopListening()
        {
            ADBannerView.BannerWasClicked -= OnClicked;
            ADBannerView.BannerWasLoaded -= OnLoaded;
            ADInterstitialAd.InterstitialWasLoaded -= OnInterstitialLoaded;
            return "";
        }

        public static string EventCounts()
        {
            return s_Clicked + "," + s_Loaded + "," + s_InterstitialLoaded;
        }

        // Without advertising: nothing made, nothing loaded, nothing placed.
        public static string Defaults()
        {
            Expect check = new Expect();
            ADBannerView banner = new ADBannerView(ADBannerType.Banner, ADBannerLayout.Top);
            banner.visible = true;
            banner.layout = ADBannerLayout.Bottom;
            banner.position = new Vector2(10f, 10f);
            check.False("banner loaded", banner.loaded);
            check.False("banner visible", banner.visible);
            check.Equal("banner layout as set", ADBannerLayout.Bottom, banner.layout);
            check.Equal("banner position", "0,0", Show(banner.position));
            check.Equal("banner size", "0,0", Show(banner.size));
            ADInterstitialAd interstitial = new ADInterstitialAd();
            check.False("interstitial loaded", interstitial.loaded);
            interstitial.ReloadAd();
            interstitial.Show();
            RunFinalizer(interstitial);
            RunFinalizer(banner);
            return check.Report();
        }
    }
}
