using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // The bundle cache interface; each group returns its failed expectations.
    public static class CachingChecks
    {
        public static string Figures()
        {
            List<string> failures = new List<string>();
            string[] urls = { "http://example.invalid/a.bundle", "file:///tmp/none", "" };
            foreach (string url in urls)
            {
                if (Caching.IsVersionCached(url, 3) != Caching.IsVersionCached(url, new Hash128(0, 0, 0, 3)))
                    failures.Add("integer and hash versions differ for " + url);
                if (Caching.DeleteFromCache(url))
                    failures.Add("DeleteFromCache answered true");
                if (Caching.GetVersionFromCache(url) != -1)
                    failures.Add("GetVersionFromCache did not answer -1");
            }
            Caching.expirationDelay = 20000000;
            if (Caching.expirationDelay != 12960000)
                failures.Add("expiration delay not capped: " + Caching.expirationDelay);
            Caching.expirationDelay = 3600;
            if (Caching.expirationDelay != 3600)
                failures.Add("expiration delay not stored: " + Caching.expirationDelay);
            long free = Caching.spaceFree;
            if (free < int.MaxValue && Caching.spaceAvailable != free)
                failures.Add("spaceAvailable " + Caching.spaceAvailable + " spaceFree " + free);
            if (Caching.spaceUsed != (int)Caching.spaceOccupied)
                failures.Add("spaceUsed is not the low bits of spaceOccupied");
            CacheIndex[] index = Caching.index;
            if (index == null)
                failures.Add("no index array");
            else
            {
                foreach (CacheIndex entry in index)
                {
                    if (entry.name == null)
                        failures.Add("a cache without a name");
                }
            }
            return String.Join("\n", failures.ToArray());
        }
    }
}
