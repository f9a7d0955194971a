using System.Collections;
using OrvixEngine;

// Behaviours that scene objects and effect prefabs carry to animate
// themselves; nothing else in the game calls them.

public class FlashFlicker : MonoBehaviour
{
    public float jitter = 0.1f;
    Transform cachedTransform;
    Renderer cachedRenderer;
    static readonly Vector3 flashCentre = new Vector3(0f, 0f, 0.25f);

    void OnEnable()
    {
        cachedTransform = transform;
        cachedRenderer = GetComponent<Renderer>();
        if (cachedRenderer != null)
            cachedRenderer.enabled = true;
        StartCoroutine(Flicker());
    }

    public IEnumerator Flicker()
    {
        yield return null;
        while (true)
        {
            if (cachedRenderer == null)
            {
                yield return null;
                continue;
            }
            cachedTransform.localPosition = flashCentre + new Vector3(Random.Range(-jitter, jitter),
                                                                      Random.Range(-jitter, jitter),
                                                                      Random.Range(-jitter, jitter));
            cachedRenderer.enabled = !cachedRenderer.enabled;
            yield return new WaitForSeconds(0.05f);
        }
    }
}

// The texture and colour properties the scrolling effects drive.
public static class ScrollProperties
{
    public const string texture = "_MainTex";
    public const string colour = "_Color";

    // Moves the offset by speed and time and shows it on the material, when
    // there is one.
    public static Vector2 Scroll(Vector2 offset, Vector2 speed, float deltaTime, Material material)
    {
        offset += speed * deltaTime;
        if (material != null)
            material.SetTextureOffset(texture, offset);
        return offset;
    }
}

// A texture that scrolls, then fades out over a quarter of a second.
public class TextureScrollFade : MonoBehaviour
{
    public Vector2 scrollSpeed = new Vector2(1f, 0f);
    public Vector2 offset = new Vector2(0f, 0f);
    Material firstMaterial;

    void Awake()
    {
        Renderer r = GetComponent<Renderer>();
        Material[] materials = r != null ? r.materials : null;
        if (materials == null || materials.Length == 0)
        {
            Debug.LogWarning("The texture scroll of " + name + " has no renderer with a material");
            return;
        }
        firstMaterial = materials[0];
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        offset = ScrollProperties.Scroll(offset, scrollSpeed, deltaTime, firstMaterial);
    }

    void Start()
    {
        StartCoroutine(Fade());
    }

    public static Color FadeColour(float t)
    {
        return new Color(0.5f, 0.5f, 0.5f, Mathf.Max(0f, 1f - t) / 2f);
    }

    IEnumerator Fade()
    {
        float t = 0f;
        SetColour(FadeColour(0f));
        while (t < 1f)
        {
            SetColour(FadeColour(t));
            t += Time.fixedDeltaTime * 4f;
            yield return new WaitForSeconds(Time.fixedDeltaTime);
        }
        SetColour(FadeColour(1f));
    }

    void SetColour(Color c)
    {
        if (firstMaterial != null)
            firstMaterial.SetColor(ScrollProperties.colour, c);
    }
}

// A texture that scrolls for ever, on the renderer's own material.
public class TextureScroller : MonoBehaviour
{
    public Vector2 scrollSpeed = new Vector2(1f, 0f);
    public Vector2 offset = new Vector2(0f, 0f);
    Material ownMaterial;

    void Awake()
    {
        Renderer r = GetComponent<Renderer>();
        if (r == null)
        {
            Debug.LogWarning("The texture scroller of " + name + " has no renderer");
            return;
        }
        ownMaterial = r.material;
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        offset = ScrollProperties.Scroll(offset, scrollSpeed, deltaTime, ownMaterial);
    }
}

// Merges the meshes of its children into one mesh on its own filter, drawn
// with the first child's material; the children stop drawing.
public class MeshCombiner : MonoBehaviour
{
    void Start()
    {
        Combine();
    }

    public void Combine()
    {
        Transform t = transform;
        MeshFilter own = GetComponent<MeshFilter>();
        Renderer ownRenderer = GetComponent<Renderer>();
        if (own == null || ownRenderer == null)
        {
            Debug.LogError("The mesh combiner " + name + " needs a mesh filter and a renderer of its own");
            return;
        }
        Quaternion rotationAtStart = t.localRotation;
        for (int i = 0; i < t.childCount; i++)
            t.GetChild(i).position += t.position;
        t.position = Vector3.zero;
        t.rotation = Quaternion.identity;

        // The object's own filter is expected to be the one without a mesh:
        // one entry per filter but that one. A filter with a mesh beyond the
        // entries (the own filter holding one) gets none, and stops drawing
        // like the others.
        MeshFilter[] filters = GetComponentsInChildren<MeshFilter>();
        var entries = new CombineInstance[Mathf.Max(0, filters.Length - 1)];
        int next = 0;
        foreach (MeshFilter f in filters)
        {
            if (f.sharedMesh == null)
                continue;
            if (next < entries.Length)
            {
                entries[next].mesh = f.sharedMesh;
                entries[next].transform = f.transform.localToWorldMatrix;
                next++;
            }
            Renderer r = f.GetComponent<Renderer>();
            if (r != null)
                r.enabled = false;
        }
        var merged = new Mesh();
        merged.CombineMeshes(entries);
        own.mesh = merged;
        // The material of the second filter's renderer: the first child's.
        Renderer firstChild = filters.Length > 1 ? filters[1].GetComponent<Renderer>() : null;
        if (firstChild != null)
            ownRenderer.sharedMaterial = firstChild.sharedMaterial;
        else
            Debug.LogWarning("The mesh combiner " + name + " has no child renderer to take its material from");
        t.localRotation = rotationAtStart;
    }
}

// Removes its object after a number of seconds (mode 0) or rounds of turns
// (mode 1), back into the object pool or destroyed.
public class TimedDestroy : MonoBehaviour
{
    public int durationMode = 1;
    public bool usePool = true;
    public float duration = 1f;
    public DurationTimer timer = new DurationTimer(0f, 0f);
    bool subscribed;

    void Start()
    {
        Debug.Log("Timed removal of " + transform.name);
        timer.Set(duration);
    }

    public void SetDuration(int turns)
    {
        duration = turns;
        timer.Set(turns);
    }

    // A pooled object is enabled again without starting again: each time it
    // comes out, its count begins anew.
    void OnEnable()
    {
        timer.Set(duration);
        if (durationMode != 0)
        {
            if (!subscribed)
                GameControl.onTurnEnded += OnTurnEnded;
            subscribed = true;
        }
        else
            StartCoroutine(RemoveAfterSeconds());
    }

    // Detached whatever the mode now is, so no handler outlives the object.
    void OnDisable()
    {
        if (subscribed)
            GameControl.onTurnEnded -= OnTurnEnded;
        subscribed = false;
    }

    public void OnTurnEnded()
    {
        Debug.Log("Timed removal counts a turn");
        timer.Iterate();
        if (timer.duration <= 0f)
            Remove();
    }

    IEnumerator RemoveAfterSeconds()
    {
        yield return new WaitForSeconds(duration);
        Remove();
    }

    void Remove()
    {
        if (usePool)
            ObjectPoolManager.Unspawn(gameObject);
        else
            Destroy(gameObject);
    }
}

public class FloatingBob : MonoBehaviour
{
    public float amplitude = 0f;
    public float frequency = 0f;
    public float phase;
    public float baseY;
    Transform cachedTransform;

    void Start()
    {
        cachedTransform = transform;
        baseY = cachedTransform.localPosition.y;
        phase = Random.Range(0f, 3.14159265f);
    }

    void Update()
    {
        Vector3 p = cachedTransform.localPosition;
        p.y = BobHeight(baseY, amplitude, frequency, phase, Time.time);
        cachedTransform.localPosition = p;
    }

    public static float BobHeight(float baseY, float amplitude, float frequency, float phase, float time)
    {
        return baseY + amplitude * (1f + Mathf.Sin(time * frequency + phase));
    }
}

public class RandomSwivel : MonoBehaviour
{
    public int axis = 0;
    public float minAngle = -30f;
    public float maxAngle = 30f;
    public Quaternion targetRotation = Quaternion.identity;
    public float turnSpeed;

    void Start()
    {
        StartCoroutine(Swivel());
    }

    IEnumerator Swivel()
    {
        yield return new WaitForSeconds(Random.Range(1f, 5f));
        while (true)
        {
            PickTarget();
            yield return new WaitForSeconds(Random.Range(3f, 5f));
        }
    }

    public void PickTarget()
    {
        turnSpeed = Random.Range(3, 6);
        targetRotation = RotationAbout(axis, Random.Range(minAngle, maxAngle));
    }

    // An angle about one axis only; an axis outside 0-2 turns about z.
    public static Quaternion RotationAbout(int axis, float angle)
    {
        if (axis == 0)
            return Quaternion.FromEulerDegrees(angle, 0f, 0f);
        if (axis == 1)
            return Quaternion.FromEulerDegrees(0f, angle, 0f);
        return Quaternion.FromEulerDegrees(0f, 0f, angle);
    }

    void Update()
    {
        transform.localRotation = Quaternion.Slerp(transform.localRotation, targetRotation, Time.deltaTime * turnSpeed);
    }
}

public class Spinner : MonoBehaviour
{
    public float speed = 15f;

    void Update()
    {
        transform.Rotate(new Vector3(0f, -1f, 0f) * Time.deltaTime * speed, Space.World);
    }
}

public class IDTag : MonoBehaviour
{
    public int tagID = -1;

    public int GetTagID() { return tagID; }
    public void SetTagID(int value) { tagID = value; }
}
