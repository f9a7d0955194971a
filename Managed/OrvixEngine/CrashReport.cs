using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The crash reports earlier runs left, earliest first.
    public sealed class CrashReport
    {
        static List<CrashReport> internalReports;
        static object reportsLock = new object();

        readonly string id;
        public readonly string text;
        public readonly DateTime time;

        CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);

        // Only a report the folder lists can be removed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool RemoveReport(string id);

        static int Compare(CrashReport c1, CrashReport c2)
        {
            long t1 = c1.time.Ticks;
            long t2 = c2.time.Ticks;
            if (t1 > t2)
                return 1;
            if (t1 < t2)
                return -1;
            return 0;
        }

        static void PopulateReports()
        {
            lock (reportsLock)
            {
                if (internalReports != null)
                    return;
                string[] ids = GetReports();
                internalReports = new List<CrashReport>(ids.Length);
                foreach (string id in ids)
                {
                    double secondsSinceUnixEpoch;
                    string text;
                    GetReportData(id, out secondsSinceUnixEpoch, out text);
                    DateTime time = new DateTime(1970, 1, 1).AddSeconds(secondsSinceUnixEpoch);
                    internalReports.Add(new CrashReport(id, time, text));
                }
                internalReports.Sort(Compare);
            }
        }

        public static CrashReport[] reports
        {
            get
            {
                PopulateReports();
                lock (reportsLock)
                {
                    return internalReports.ToArray();
                }
            }
        }

        public static CrashReport lastReport
        {
            get
            {
                PopulateReports();
                lock (reportsLock)
                {
                    if (internalReports.Count > 0)
                        return internalReports[internalReports.Count - 1];
                }
                return null;
            }
        }

        public static void RemoveAll()
        {
            foreach (CrashReport report in reports)
                report.Remove();
        }

        // A report that cannot be deleted stays in the folder and the list.
        public void Remove()
        {
            if (RemoveReport(id))
            {
                lock (reportsLock)
                {
                    internalReports.Remove(this);
                }
            }
        }
    }
}
