using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine.iOS
{
    // Calendar units, as the platform numbers them.
    public enum CalendarUnit
    {
        Era = 2,
        Year = 4,
        Month = 8,
        Day = 16,
        Hour = 32,
        Minute = 64,
        Second = 128,
        Week = 256,
        Weekday = 512,
        WeekdayOrdinal = 1024,
        Quarter = 2048
    }

    // An index of the platform's calendar table.
    public enum CalendarIdentifier
    {
        GregorianCalendar = 0,
        BuddhistCalendar = 1,
        ChineseCalendar = 2,
        HebrewCalendar = 3,
        IslamicCalendar = 4,
        IslamicCivilCalendar = 5,
        JapaneseCalendar = 6,
        RepublicOfChinaCalendar = 7,
        PersianCalendar = 8,
        IndianCalendar = 9,
        ISO8601Calendar = 10
    }

    // Notification-type bits, as the platform numbers them.
    [Flags]
    public enum NotificationType
    {
        None = 0,
        Badge = 1,
        Sound = 2,
        Alert = 4
    }

    // One local notification. Each object owns its own native copy: reading
    // a scheduled or received notification hands out a new one.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class LocalNotification
    {
        IntPtr notificationWrapper;

        static long referenceDateTicks;

        static LocalNotification()
        {
            referenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
        }

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWrapper();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern double GetFireDate();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFireDate(double seconds);

        // Read back as the UTC reading of the date that was set, kind unspecified.
        // The seconds are a double: the first and last dates come back a little
        // past the range of dates, and are kept at its ends.
        public DateTime fireDate
        {
            get
            {
                double offset = GetFireDate() * 10000000.0;
                if (!(offset + referenceDateTicks > DateTime.MinValue.Ticks))
                    return DateTime.MinValue;
                if (offset + referenceDateTicks >= DateTime.MaxValue.Ticks)
                    return DateTime.MaxValue;
                return new DateTime((long)offset + referenceDateTicks);
            }
            set { SetFireDate((double)(value.ToUniversalTime().Ticks - referenceDateTicks) / 10000000.0); }
        }

        public extern string timeZone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CalendarUnit repeatInterval
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CalendarIdentifier repeatCalendar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool hasAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string alertLaunchImage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string soundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string defaultSoundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern IDictionary userInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // One received remote notification, read only.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RemoteNotification
    {
        IntPtr notificationWrapper;

        public RemoteNotification()
        {
        }

        ~RemoteNotification()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool hasAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string soundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern IDictionary userInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public sealed class NotificationServices
    {
        public NotificationServices()
        {
        }

        public static extern int localNotificationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int remoteNotificationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // "Index out of bounds." below 0 or from the count on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern LocalNotification GetLocalNotification(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RemoteNotification GetRemoteNotification(int index);

        public static LocalNotification[] localNotifications
        {
            get
            {
                int count = localNotificationCount;
                LocalNotification[] notifications = new LocalNotification[count];
                for (int i = 0; i < count; ++i)
                    notifications[i] = GetLocalNotification(i);
                return notifications;
            }
        }

        public static RemoteNotification[] remoteNotifications
        {
            get
            {
                int count = remoteNotificationCount;
                RemoteNotification[] notifications = new RemoteNotification[count];
                for (int i = 0; i < count; ++i)
                    notifications[i] = GetRemoteNotification(i);
                return notifications;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScheduleLocalNotification(LocalNotification notification);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PresentLocalNotificationNow(LocalNotification notification);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelLocalNotification(LocalNotification notification);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelAllLocalNotifications();

        public static extern LocalNotification[] scheduledLocalNotifications
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearLocalNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearRemoteNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterForNotifications(NotificationType notificationTypes, bool registerForRemote);

        public static void RegisterForNotifications(NotificationType notificationTypes)
        {
            RegisterForNotifications(notificationTypes, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnregisterForRemoteNotifications();

        public static extern NotificationType enabledNotificationTypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern byte[] deviceToken
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string registrationError
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
