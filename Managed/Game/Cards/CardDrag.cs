using OrvixEngine;
using Qorm;
using Cards;

// Turns a touch on a hand card into a play: the card follows the pointer,
// shrinks flat over the hand, and dropped away from the hand while usable it
// is played for the acting unit; otherwise it flies back to its place.
public class CardDrag : MonoBehaviour
{
    [System.NonSerialized] public Card card;
    [System.NonSerialized] public Vector3 returnPosition;
    [System.NonSerialized] public Quaternion returnRotation;
    [System.NonSerialized] public bool dragging;
    [System.NonSerialized] public bool overHand;
    [System.NonSerialized] public float dragDepth;

    public static Vector3 handZoneScale = new Vector3(0.25f, 0.35f, 0.35f);
    public static float handZoneRadius = 9f;
    public static float handLift = 1.4f;
    public static float boardLift = 0.9f;
    public static Vector3 handCardScale = Vector3.one;

    // Screens lower than this many inches lift the card a little more, so
    // that the finger does not hide it.
    const float smallScreenInches = 3.1f;
    const float smallScreenExtraLift = 0.2f;

    void Awake()
    {
        card = GetComponent<Card>();
    }

    public static float HandLiftFor(float screenHeightPixels, float dotsPerInch)
    {
        bool small = dotsPerInch > 0f && screenHeightPixels / dotsPerInch < smallScreenInches;
        return small ? handLift + smallScreenExtraLift : handLift;
    }

    static Camera CardCamera()
    {
        GameObject holder = GameObject.FindGameObjectWithTag(CardManager.anchorTag);
        return holder == null ? null : holder.GetComponent<Camera>();
    }

    // The pointer's world point at the drag depth, and its distance from the
    // card's parent (the hand). A card without a parent measures from the
    // spawn position, where the pool parks its cards.
    bool PointerPoint(out Vector3 point, out float handDistance)
    {
        point = Vector3.zero;
        handDistance = 0f;
        Camera view = CardCamera();
        if (view == null)
            return false;
        Vector3 mouse = Input.mousePosition;
        point = view.ScreenToWorldPoint(new Vector3(mouse.x, mouse.y, dragDepth));
        Vector3 handCentre = transform.parent != null ? transform.parent.position
                             : (CardManager.instance != null ? CardManager.instance.spawnPosition : Vector3.zero);
        handDistance = Vector3.Distance(point, handCentre);
        return true;
    }

    void OnMouseDown()
    {
        BeginDrag();
    }

    public bool BeginDrag()
    {
        if (CardManager.inputCaptured || !FactionManager.IsPlayerTurn())
            return false;
        Camera main = Camera.main;
        dragDepth = (main != null ? main.transform.position.y : 0f) - transform.position.y;
        dragging = true;
        returnPosition = transform.position;
        CardManager.inputCaptured = true;
        returnRotation = transform.rotation;
        return true;
    }

    void Update()
    {
        if (dragging)
        {
            Vector3 p;
            float d;
            if (PointerPoint(out p, out d))
                FollowPointer(p, d);
        }
        else if (overHand)
        {
            if (transform.parent == null && CardManager.instance != null)
                returnPosition = CardManager.instance.spawnPosition;
            ReturnToHand();
        }
    }

    public void FollowPointer(Vector3 p, float handDistance)
    {
        if (handDistance < handZoneRadius)
        {
            if (!overHand)
            {
                EnterHandZone();
                overHand = true;
            }
            transform.position = p + new Vector3(0f, 0f, HandLiftFor(Screen.height, Screen.dpi));
        }
        else
        {
            if (overHand)
            {
                LeaveHandZone();
                overHand = false;
            }
            transform.position = p + new Vector3(0f, 0f, boardLift);
        }
    }

    void OnMouseUp()
    {
        Vector3 p;
        float d;
        if (PointerPoint(out p, out d))
            Drop(d);
        else
            Drop(0f);
    }

    // Released at a hand distance: played when away from the hand with a
    // selected unit and a usable card; a card that cannot be used returns.
    public void Drop(float handDistance)
    {
        CardManager manager = CardManager.instance;
        if (manager != null && manager.readyState == 2 && dragging)
        {
            bool usable = card.CanUse();
            if (handDistance >= handZoneRadius && GameControl.selectedUnit != null && usable)
            {
                GameControl.LockSelectedUnit();
                Unit acting = GameControl.actingUnit;
                PlayCard(acting != null ? acting.GetCardHolder() : null);
            }
            else if (!usable)
            {
                overHand = true;
            }
        }
        CardManager.inputCaptured = false;
        dragging = false;
    }

    public void EnterHandZone()
    {
        card.MoveTo(transform.position, Quaternion.FromEulerDegrees(90f, 0f, 0f), handZoneScale);
    }

    public void LeaveHandZone()
    {
        card.MoveTo(transform.position, transform.rotation, handCardScale);
    }

    public void ReturnToHand()
    {
        card.MoveTo(returnPosition, returnRotation, handCardScale);
        overHand = false;
    }

    public void PlayCard(CardHolder holder)
    {
        Unit acting = GameControl.actingUnit;
        Debug.Log("Card " + card.name + " played for " + (acting != null ? acting.name : "no unit"));
        if (card.hasUseAction)
            card.Use();
        if (holder != null)
        {
            if (card.boostsDamage)
                holder.AddDamageCard(card);
            if (card.boostsShield)
                holder.AddShieldCard(card);
        }
        else if (card.boostsDamage || card.boostsShield)
        {
            Debug.LogWarning("The acting unit holds no cards: " + card.name + " lends it nothing");
        }
        if (card.boostsShared)
            CardHolder.AddSharedCard(card);
        if (card.effect != null && card.effect.transform != null && GameControl.actingUnit != null)
            StartCoroutine(card.UseAt(GameControl.actingUnit.transform.position));
        if (!card.hasUseAction && GameControl.selectedUnit != null)
            GameControl.SelectUnit(GameControl.selectedUnit);

        CardManager manager = CardManager.instance;
        transform.parent = null;
        transform.position = manager.spawnPosition;
        card.StopMoving();
        manager.hand.RemoveCard(card);
        manager.pool.AddCard(card);
        CardManager.ArrangeHandNow();
    }
}
