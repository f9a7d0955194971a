using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.iOS;

namespace TestScripts
{
    // The notification classes over the shell's notification layer; each
    // group returns its failed expectations, one per line.
    public static class NotificationChecks
    {
        static void Raises(Expect check, string what, string message, Action action)
        {
            try
            {
                action();
                check.True(what + ": raises \"" + message + "\"", false);
            }
            catch (OrvixException e)
            {
                check.Equal(what + " message", message, e.Message);
            }
            catch (Exception e)
            {
                check.Equal(what + ": exception type", "OrvixException", e.GetType().Name);
            }
        }

        public static string LocalProperties()
        {
            Expect check = new Expect();
            LocalNotification n = new LocalNotification();
            DateTime reference = new DateTime(2001, 1, 1, 0, 0, 0);
            check.Equal("fire date never set", reference, n.fireDate);
            n.fireDate = new DateTime(2001, 1, 2, 0, 0, 0, DateTimeKind.Utc);
            check.Equal("a day later", reference.AddDays(1), n.fireDate);
            // The first and last dates read back within a second, not as an exception.
            n.fireDate = DateTime.MaxValue;
            check.True("the last date", DateTime.MaxValue - n.fireDate < TimeSpan.FromSeconds(1));
            n.fireDate = DateTime.SpecifyKind(DateTime.MinValue, DateTimeKind.Utc);
            check.True("the first date", n.fireDate - DateTime.MinValue < TimeSpan.FromSeconds(1));
            check.Equal("alert body unset", null, n.alertBody);
            n.alertBody = "wake up";
            check.Equal("alert body", "wake up", n.alertBody);
            n.alertBody = null;
            check.Equal("alert body cleared", null, n.alertBody);
            check.True("has action by default", n.hasAction);
            n.hasAction = false;
            check.False("has action cleared", n.hasAction);
            n.applicationIconBadgeNumber = 7;
            check.Equal("badge", 7, n.applicationIconBadgeNumber);
            n.repeatInterval = CalendarUnit.Day;
            check.Equal("repeat interval", CalendarUnit.Day, n.repeatInterval);
            check.Equal("no calendar: the current one", CalendarIdentifier.GregorianCalendar, n.repeatCalendar);
            n.repeatCalendar = CalendarIdentifier.JapaneseCalendar;
            n.repeatCalendar = (CalendarIdentifier)12;
            check.Equal("calendar 12 changes nothing", CalendarIdentifier.JapaneseCalendar, n.repeatCalendar);
            n.timeZone = "Europe/Paris";
            check.Equal("time zone", "Europe/Paris", n.timeZone);
            n.timeZone = "../../../../etc/passwd";
            check.Equal("a name outside the zone database", null, n.timeZone);
            check.Equal("default sound", "UILocalNotificationDefaultSoundName", LocalNotification.defaultSoundName);
            check.Equal("no user info: empty table", 0, n.userInfo.Count);
            return check.Report();
        }

        public static string UserInfo()
        {
            Expect check = new Expect();
            LocalNotification n = new LocalNotification();
            Hashtable inner = new Hashtable();
            inner["deep"] = "yes";
            ArrayList items = new ArrayList();
            items.Add(1);
            items.Add(null);
            items.Add("two");
            Dictionary<string, object> info = new Dictionary<string, object>();
            info["text"] = "hello";
            info["int"] = 42;
            info["long"] = 1L << 40;
            info["float"] = 1.5f;
            info["double"] = 2.25;
            info["bool"] = true;
            info["bytes"] = new byte[] { 1, 2, 255 };
            info["date"] = new DateTime(2010, 5, 6, 7, 8, 9, DateTimeKind.Utc);
            info["inner"] = inner;
            info["items"] = items;
            info["none"] = null;
            info["last"] = DateTime.MaxValue;
            n.userInfo = info;

            IDictionary back = n.userInfo;
            check.True("a hash table", back is Hashtable);
            check.Equal("entries (the null one left out)", 11, back.Count);
            check.Equal("text", "hello", (string)back["text"]);
            check.Equal("int", 42, (int)back["int"]);
            check.Equal("long keeps 64 bits", 1L << 40, (long)back["long"]);
            check.Equal("float", 1.5f, (float)back["float"]);
            check.Equal("double", 2.25, (double)back["double"]);
            check.Equal("bool", true, (bool)back["bool"]);
            object bytes = back["bytes"];
            check.True("bytes come back as a list, not an array", bytes is ArrayList);
            ArrayList byteList = bytes as ArrayList;
            check.Equal("byte count", 3, byteList != null ? byteList.Count : -1);
            check.True("boxed bytes", byteList != null && byteList[2] is byte && (byte)byteList[2] == 255);
            check.Equal("date", new DateTime(2010, 5, 6, 7, 8, 9).Ticks, ((DateTime)back["date"]).Ticks);
            check.Equal("nested", "yes", (string)((Hashtable)back["inner"])["deep"]);
            long last = ((DateTime)back["last"]).Ticks;
            check.True("the last date stays a date: " + last, last <= DateTime.MaxValue.Ticks && DateTime.MaxValue.Ticks - last < TimeSpan.TicksPerSecond);
            ArrayList list = (ArrayList)back["items"];
            check.Equal("nulls left out of lists", 2, list.Count);
            check.Equal("list text", "two", (string)list[1]);
            check.False("a read is a new table", ReferenceEquals(n.userInfo, n.userInfo));
            return check.Report();
        }

        public static string UnconvertibleUserInfo()
        {
            Expect check = new Expect();
            LocalNotification n = new LocalNotification();
            Hashtable good = new Hashtable();
            good["kept"] = 1;
            n.userInfo = good;

            Hashtable intKey = new Hashtable();
            intKey[5] = "five";
            Raises(check, "an integer key", "Invalid key/value type.", () => n.userInfo = intKey);
            Hashtable badValue = new Hashtable();
            badValue["v"] = new Vector3(1, 2, 3);
            Raises(check, "a value of another class", "Invalid key/value type.", () => n.userInfo = badValue);
            Hashtable mixedBytes = new Hashtable();
            mixedBytes["b"] = new ArrayList(new object[] { (byte)1, 2 });
            Raises(check, "a byte list with a non-byte", "Invalid key/value type.", () => n.userInfo = mixedBytes);
            Hashtable itself = new Hashtable();
            itself["me"] = itself;
            Raises(check, "a table that holds itself", "Invalid key/value type.", () => n.userInfo = itself);
            check.Equal("the user info stays as it was", 1, (int)n.userInfo["kept"]);
            return check.Report();
        }

        public static string Scheduling()
        {
            Expect check = new Expect();
            NotificationServices.CancelAllLocalNotifications();
            LocalNotification n = new LocalNotification();
            n.alertBody = "later";
            n.fireDate = DateTime.UtcNow.AddHours(1);
            NotificationServices.ScheduleLocalNotification(n);
            LocalNotification[] first = NotificationServices.scheduledLocalNotifications;
            LocalNotification[] second = NotificationServices.scheduledLocalNotifications;
            check.Equal("one scheduled", 1, first.Length);
            check.False("reads are distinct objects", ReferenceEquals(first[0], second[0]));
            first[0].alertBody = "changed";
            check.Equal("changing a copy leaves the scheduled one", "later",
                        NotificationServices.scheduledLocalNotifications[0].alertBody);
            NotificationServices.CancelLocalNotification(second[0]);
            check.Equal("cancelled through a copy", 0, NotificationServices.scheduledLocalNotifications.Length);
            try
            {
                NotificationServices.ScheduleLocalNotification(null);
                check.True("null raises", false);
            }
            catch (NullReferenceException)
            {
            }
            check.Equal("no token before registering", null, NotificationServices.deviceToken);
            check.Equal("no error before registering", null, NotificationServices.registrationError);
            return check.Report();
        }

        public static string ReceivedBounds()
        {
            Expect check = new Expect();
            int count = NotificationServices.localNotificationCount;
            Raises(check, "local at the count", "Index out of bounds.", () => NotificationServices.GetLocalNotification(count));
            Raises(check, "local at -1", "Index out of bounds.", () => NotificationServices.GetLocalNotification(-1));
            int remote = NotificationServices.remoteNotificationCount;
            Raises(check, "remote at the count", "Index out of bounds.", () => NotificationServices.GetRemoteNotification(remote));
            check.Equal("the array has the count", count, NotificationServices.localNotifications.Length);
            if (count > 0)
            {
                LocalNotification a = NotificationServices.GetLocalNotification(0);
                LocalNotification b = NotificationServices.GetLocalNotification(0);
                check.False("two reads, two objects", ReferenceEquals(a, b));
                check.Equal("same content", a.alertBody, b.alertBody);
                a.alertBody = "mine";
                check.False("independent", b.alertBody == "mine");
            }
            return check.Report();
        }

        // "body|hasAction|badge|sound|sorted user keys" of each received remote notification.
        public static string RemoteSummary()
        {
            List<string> lines = new List<string>();
            foreach (RemoteNotification n in NotificationServices.remoteNotifications)
            {
                List<string> keys = new List<string>();
                foreach (object key in n.userInfo.Keys)
                    keys.Add((string)key);
                keys.Sort(StringComparer.Ordinal);
                lines.Add(n.alertBody + "|" + n.hasAction + "|" + n.applicationIconBadgeNumber + "|" + n.soundName + "|" +
                          string.Join(",", keys.ToArray()));
            }
            return string.Join("\n", lines.ToArray());
        }

        public static string LocalBodies()
        {
            List<string> bodies = new List<string>();
            foreach (LocalNotification n in NotificationServices.localNotifications)
                bodies.Add(n.alertBody);
            return string.Join(",", bodies.ToArray());
        }

        public static string ClearAll()
        {
            NotificationServices.ClearLocalNotifications();
            NotificationServices.ClearRemoteNotifications();
            return NotificationServices.localNotificationCount + "," + NotificationServices.remoteNotificationCount;
        }

        public static string Registration()
        {
            byte[] token = NotificationServices.deviceToken;
            string error = NotificationServices.registrationError;
            return (token == null ? "null" : BitConverter.ToString(token)) + "|" + (error ?? "null") + "|" +
                   (int)NotificationServices.enabledNotificationTypes;
        }

        public static string RegisterAlertAndBadge()
        {
            NotificationServices.RegisterForNotifications(NotificationType.Alert | NotificationType.Badge);
            return Registration();
        }
    }
}
