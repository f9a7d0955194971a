using System.Collections.Generic;
using OrvixEngine;

// Reusable instances of one prefab: parked ones inactive under the manager,
// handed-out ones tracked until they come back.
public class ObjectPool
{
    public GameObject prefab;
    public List<GameObject> available = new List<GameObject>();
    public List<GameObject> active = new List<GameObject>();
    public int cap = 1000;

    public ObjectPool(GameObject prefab)
    {
        this.prefab = prefab;
    }

    // Parks new instances until the pool holds count of them; a count above
    // the cap makes none.
    public void Prepopulate(int count)
    {
        if (count > cap)
            return;
        for (int i = available.Count + active.Count; i < count; i++)
        {
            var instance = (GameObject)Object.Instantiate(prefab);
            Park(instance);
            available.Add(instance);
        }
    }

    public GameObject Spawn(Vector3 position, Quaternion rotation)
    {
        GameObject instance;
        if (available.Count > 0)
        {
            instance = available[0];
            available.RemoveAt(0);
            instance.transform.parent = null;
            instance.transform.position = position;
            instance.transform.rotation = rotation;
            instance.SetActive(true);
        }
        else
        {
            instance = Object.Instantiate(prefab, position, rotation) as GameObject;
        }
        active.Add(instance);
        return instance;
    }

    // False when this pool did not hand the object out.
    public bool Unspawn(GameObject instance)
    {
        if (!active.Remove(instance))
            return false;
        Park(instance);
        available.Add(instance);
        return true;
    }

    public void DestroyAll()
    {
        foreach (GameObject instance in available)
            if (instance != null)
                Object.Destroy(instance);
        foreach (GameObject instance in active)
            if (instance != null)
                Object.Destroy(instance);
    }

    static void Park(GameObject instance)
    {
        instance.SetActive(false);
        instance.transform.parent = ObjectPoolManager.GetTransform();
    }
}

// The scene's pools, one per prefab. Every operation but Register and
// ClearAll makes the manager when no scene holds one.
public class ObjectPoolManager : MonoBehaviour
{
    public List<ObjectPool> pools = new List<ObjectPool>();

    public static ObjectPoolManager instance;

    void Awake()
    {
        Register(this);
    }

    public static void Register(ObjectPoolManager manager)
    {
        if (instance == null)
            instance = manager;
    }

    static ObjectPoolManager Manager()
    {
        if (instance == null)
            instance = new GameObject("ObjectPoolManager").AddComponent<ObjectPoolManager>();
        return instance;
    }

    public static Transform GetTransform()
    {
        return Manager().transform;
    }

    public static GameObject Spawn(GameObject prefab)
    {
        return Spawn(prefab, Vector3.zero, Quaternion.identity);
    }

    public static GameObject Spawn(GameObject prefab, Vector3 position, Quaternion rotation)
    {
        if (prefab == null)
        {
            Debug.Log("ObjectPoolManager: nothing to spawn (no prefab)");
            return null;
        }
        int index = FindPool(prefab);
        if (index < 0)
            index = New(prefab, 2);
        return Manager().pools[index].Spawn(position, rotation);
    }

    public static Transform Spawn(Transform prefab)
    {
        return Spawn(prefab, Vector3.zero, Quaternion.identity);
    }

    public static Transform Spawn(Transform prefab, Vector3 position, Quaternion rotation)
    {
        GameObject instance = Spawn(prefab != null ? prefab.gameObject : null, position, rotation);
        return instance != null ? instance.transform : null;
    }

    public static void Unspawn(Component c)
    {
        Unspawn(c.gameObject);
    }

    public static void Unspawn(GameObject obj)
    {
        foreach (ObjectPool pool in Manager().pools)
            if (pool.Unspawn(obj))
                return;
        Object.Destroy(obj);
    }

    public static int New(Component prefab, int count)
    {
        return New(prefab.gameObject, count);
    }

    // The index of the prefab's pool, holding at least count instances.
    public static int New(GameObject prefab, int count)
    {
        List<ObjectPool> pools = Manager().pools;
        int index = FindPool(prefab);
        if (index >= 0)
        {
            pools[index].Prepopulate(count);
            return index;
        }
        var pool = new ObjectPool(prefab);
        pool.Prepopulate(count);
        pools.Add(pool);
        return pools.Count - 1;
    }

    public static void ClearAll()
    {
        if (instance == null)
            return;
        foreach (ObjectPool pool in instance.pools)
            pool.DestroyAll();
        instance.pools = new List<ObjectPool>();
    }

    static int FindPool(GameObject prefab)
    {
        List<ObjectPool> pools = Manager().pools;
        for (int i = 0; i < pools.Count; i++)
            if (pools[i].prefab == prefab)
                return i;
        return -1;
    }
}
