using OrvixEngine;
using TestScripts;

namespace GameChecks
{
    public static class ObjectPoolChecks
    {
        static GameObject s_Stranger;

        public static string SpawnAndReturn()
        {
            var expect = new Expect();
            var prefab = new GameObject("spark");
            GameObject first = ObjectPoolManager.Spawn(prefab, new Vector3(1f, 2f, 3f), Quaternion.identity);
            ObjectPool pool = ObjectPoolManager.instance.pools[0];
            expect.Equal("a new prefab's pool", 1, ObjectPoolManager.instance.pools.Count);
            expect.Equal("one parked", 1, pool.available.Count);
            expect.Equal("one handed out", 1, pool.active.Count);
            expect.True("the first parked one handed out", pool.active[0] == first && first != pool.available[0]);
            expect.True("active", first.activeSelf);
            expect.True("detached from the manager", first.transform.parent == null);
            expect.Exact("placed", new Vector3(1f, 2f, 3f), first.transform.position);

            ObjectPoolManager.Unspawn(first);
            expect.Equal("parked again", 2, pool.available.Count);
            expect.Equal("none handed out", 0, pool.active.Count);
            expect.False("inactive", first.activeSelf);
            expect.True("under the manager", first.transform.parent == ObjectPoolManager.GetTransform());

            GameObject third = null;
            for (int i = 0; i < 3; i++)
                third = ObjectPoolManager.Spawn(prefab);
            expect.Equal("a third one is made when none is parked", 3, pool.active.Count);
            expect.True("the made one is active", third != null && third.activeSelf);
            expect.True("no prefab, no instance", ObjectPoolManager.Spawn((GameObject)null) == null);
            return expect.Report();
        }

        public static string Capacity()
        {
            var expect = new Expect();
            var prefab = new GameObject("smoke");
            int index = ObjectPoolManager.New(prefab, 2000);
            expect.Equal("a pool for it", 0, ObjectPoolManager.instance.pools[index].available.Count);
            expect.Equal("the same pool again", index, ObjectPoolManager.New(prefab, 3));
            expect.Equal("filled up to 3", 3, ObjectPoolManager.instance.pools[index].available.Count);
            ObjectPoolManager.New(prefab, 2);
            expect.Equal("never emptied", 3, ObjectPoolManager.instance.pools[index].available.Count);
            return expect.Report();
        }

        // An object no pool handed out is destroyed (at the end of the frame).
        public static string UnspawnStranger()
        {
            s_Stranger = new GameObject("stranger");
            ObjectPoolManager.Unspawn(s_Stranger);
            return "";
        }

        public static string StrangerIsGone()
        {
            var expect = new Expect();
            expect.True("destroyed", s_Stranger == null);
            return expect.Report();
        }
    }
}
