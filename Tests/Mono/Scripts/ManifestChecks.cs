using System;
using OrvixEngine;

namespace TestScripts
{
    // A manifest of three bundles ("base", "ui" with variant "ui.hd", and
    // "level" depending on "ui", which depends on "base"), made by the native test.
    public static class ManifestChecks
    {
        static string Joined(string[] names)
        {
            return names == null ? "null" : String.Join(",", names);
        }

        public static string Queries(AssetBundleManifest manifest)
        {
            var e = new Expect();
            e.Equal("all bundles, sorted", "base,level,ui.hd", Joined(manifest.GetAllAssetBundles()));
            e.Equal("with variants", "ui.hd", Joined(manifest.GetAllAssetBundlesWithVariant()));
            e.Equal("direct dependencies of level", "ui.hd", Joined(manifest.GetDirectDependencies("level")));
            e.Equal("all dependencies of level", "base,ui.hd", Joined(manifest.GetAllDependencies("level")));
            e.Equal("dependencies of an unknown bundle", "", Joined(manifest.GetAllDependencies("nope")));
            e.Equal("names compare exactly", "", Joined(manifest.GetDirectDependencies("LEVEL")));
            e.Equal("hash of level", "0000000000000000000000000000002a", manifest.GetAssetBundleHash("level").ToString());
            e.Equal("hash of an unknown bundle", "00000000000000000000000000000000",
                    manifest.GetAssetBundleHash("nope").ToString());
            return e.Report();
        }
    }
}
