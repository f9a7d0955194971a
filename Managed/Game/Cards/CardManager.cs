using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using Cards;
using Object = OrvixEngine.Object;

// The single owner of the campaign's card objects: it loads the card
// prefabs, instantiates every copy once into a pool, deals the starting hand
// at the first battle start, deals a further card by chance when an enemy
// falls, and lays the hand out as a fan in front of the camera. It survives
// level loads with its cards and goes away at a restart.
public class CardManager : MonoBehaviour
{
    [System.NonSerialized] public CardCollection hand;
    [System.NonSerialized] public CardCollection pool;
    [System.NonSerialized] public CardPrefabStock prefabStock;
    public int handLimit = 6;
    public float fanRadius = 8f;
    public int readyState = 0;
    public Vector3 spawnPosition = Vector3.zero;
    public Vector3 anchorLocalPosition = Vector3.zero;
    public Vector3 anchorLocalEuler = Vector3.zero;
    public float dealChance = 60f;
    public Vector3 cardScale = new Vector3(1000f, 1000f, 1f);
    public float dealEffectStep = 0f;

    public static CardManager instance;
    public static bool inputCaptured = false;
    public static bool startingHandDealt = false;

    public const string cardResourceFolder = "Cards";
    public const string anchorTag = "MainCamera";
    // The name the engine appends to an instantiated copy.
    public const string copySuffix = "(Clone)";
    const float fanStartDegrees = -12f;
    const float fanStepDegrees = 4f;
    const float fanRiseStep = 0.02f;

    void Awake()
    {
        if (instance != null)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
        hand = new CardCollection();
        pool = new CardCollection();
        prefabStock = new CardPrefabStock();
        LoadCardPrefabs();
        DontDestroyOnLoad(gameObject);
    }

    void OnLevelWasLoaded(int level)
    {
        Subscribe();
    }

    // Every level load subscribes, also where no level-cleared event came
    // between (menus, a restart's scenes): the handlers are attached once.
    public void Subscribe()
    {
        if (instance != this)
            return;
        enabled = true;
        Unsubscribe();
        Unit.onUnitDestroyed += OnUnitDestroyed;
        GameControl.onLevelCleared += OnLevelCleared;
        GameControl.onGameStarted += OnGameStarted;
        GameControl.onGameRestarted += OnGameRestarted;
    }

    public void Unsubscribe()
    {
        if (instance != this)
            return;
        Unit.onUnitDestroyed -= OnUnitDestroyed;
        GameControl.onLevelCleared -= OnLevelCleared;
        GameControl.onGameStarted -= OnGameStarted;
        GameControl.onGameRestarted -= OnGameRestarted;
    }

    void OnDestroy()
    {
        Unsubscribe();
        if (instance == this)
            instance = null;
    }

    public void LoadCardPrefabs()
    {
        foreach (Object loaded in Resources.LoadAll(cardResourceFolder))
        {
            var prefab = loaded as GameObject;
            if (prefab == null)
            {
                Debug.LogError("The card folder holds " + loaded.name + ", which is not a game object: it is left out");
                continue;
            }
            for (int i = 0; i < CardPrefabStock.maxCopies; i++)
                prefabStock.Add(prefab);
        }
        readyState = 2;
    }

    public void OnGameStarted()
    {
        GameControl.BeginAction();
        GameObject anchor = GameObject.FindGameObjectWithTag(anchorTag);
        if (anchor != null)
            transform.parent = anchor.transform;
        transform.localPosition = anchorLocalPosition;
        transform.localRotation = Quaternion.FromEulerDegrees(anchorLocalEuler);
        if (readyState == 2 && !startingHandDealt)
        {
            startingHandDealt = true;
            InstantiatePool();
            DealStartingHand();
        }
        else if (startingHandDealt)
        {
            ArrangeHand();
        }
        GameControl.EndAction();
    }

    public static void SetNotReady() { instance.readyState = 1; }
    public static void SetReady() { instance.readyState = 2; }
    public static CardManager GetInstance() { return instance; }
    public static void ArrangeHandNow() { instance.ArrangeHand(); }
    public static void InstantiatePoolNow() { instance.InstantiatePool(); }

    public void InstantiatePool()
    {
        foreach (GameObject prefab in prefabStock.prefabs)
        {
            var copy = (GameObject)Instantiate(prefab, spawnPosition, Quaternion.identity);
            copy.transform.localScale = cardScale;
            CardDrag.handCardScale = cardScale;
            pool.AddCard(copy.GetComponent<Card>());
        }
    }

    // The object name of a card less the engine's copy suffix.
    public static string PrefabNameOf(string objectName)
    {
        if (objectName.EndsWith(copySuffix))
            return objectName.Substring(0, objectName.Length - copySuffix.Length);
        return objectName;
    }

    static bool IsOfType(Card card, string typeName)
    {
        return card != null && card.name == typeName + copySuffix;
    }

    public void DealStartingHand()
    {
        foreach (KeyValuePair<string, int> entry in LevelContent.StartingHand())
        {
            int wanted = entry.Value;
            foreach (Card card in pool.cards)
            {
                if (wanted <= 0)
                    break;
                if (!IsOfType(card, entry.Key))
                    continue;
                wanted -= 1;
                hand.AddCard(card);
                card.transform.parent = transform;
            }
        }
        foreach (Card card in hand.cards)
            pool.RemoveCard(card);
        ArrangeHand();
    }

    // The fan: 4 degrees apart from -12, each card a little above the last.
    public void ArrangeHand()
    {
        List<Card> cards = hand.cards;
        for (int i = 0; i < cards.Count; i++)
        {
            inputCaptured = true;
            float a = fanStartDegrees + fanStepDegrees * i;
            float radians = a * 0.017453292f;
            Vector3 target = transform.position +
                             new Vector3(fanRadius * Mathf.Sin(radians), fanRiseStep * i, fanRadius * Mathf.Cos(radians));
            cards[i].MoveTo(target, Quaternion.FromEulerDegrees(90f, a, 0f), cards[i].transform.localScale);
        }
        StartCoroutine(WaitForHandToSettle());
    }

    public IEnumerator WaitForHandToSettle()
    {
        while (true)
        {
            bool anyMoving = false;
            foreach (Card card in hand.cards)
                if (card != null && card.moving)
                    anyMoving = true;
            yield return new WaitForSeconds(0.1f);
            if (!anyMoving)
                break;
        }
        inputCaptured = false;
    }

    // A chance deal on every fallen enemy while the hand has room.
    public void OnUnitDestroyed(Unit unit)
    {
        if (FactionManager.IsPlayerFaction(unit.factionID) || hand.Count() >= handLimit)
            return;
        if (DealsOnRoll(Random.Range(0, 100)))
            StartCoroutine(DealSequence(unit));
    }

    public bool DealsOnRoll(int roll)
    {
        return dealChance >= (float)roll;
    }

    public IEnumerator DealSequence(Unit unit)
    {
        yield return new WaitForSeconds(1f);
        GameObject dealEffect = BattleHUD.GetCardDealEffect();
        if (dealEffectStep <= 0f)
            Debug.LogError("The card deal effect needs a positive step; the card is dealt without its flight");
        else if (dealEffect != null)
        {
            Vector3 start = unit != null ? unit.transform.position : spawnPosition;
            Vector3 end = start + new Vector3(0f, 2f, 3f);
            dealEffect.transform.position = start;
            dealEffect.SetActive(true);
            float t = 0f;
            while (t <= 1f)
            {
                dealEffect.transform.position = Vector3.Lerp(start, end, t);
                t += dealEffectStep;
                yield return null;
            }
            dealEffect.SetActive(false);
        }
        StartCoroutine(DrawCard());
        yield return null;
    }

    // The card type a roll of 0..100 gives at a level: the smallest threshold
    // not below the roll.
    public static string ChooseCardType(int level, int roll)
    {
        int bestDifference = int.MaxValue;
        string chosen = null;
        foreach (KeyValuePair<int, string> entry in LevelContent.CardTable(level))
        {
            int difference = entry.Key - roll;
            if (difference >= 0 && difference < bestDifference)
            {
                bestDifference = difference;
                chosen = entry.Value;
            }
        }
        return chosen;
    }

    public IEnumerator DrawCard()
    {
        string typeName = ChooseCardType(ChunkMapGenerator.levelNumber, Random.Range(0, 101));
        AddCardToHand(FindFreeCard(typeName));
        yield return null;
    }

    // The last pool card of the type that no unit still holds: a played
    // card stays lent to its unit for its duration and is not dealt again
    // from under it.
    public Card FindFreeCard(string typeName)
    {
        Card found = null;
        foreach (Card card in pool.cards)
            if (IsOfType(card, typeName) && !CardHolder.IsLent(card))
                found = card;
        return found;
    }

    public static void ReturnCard(Card card)
    {
        instance.AddCardToHand(card);
    }

    public void AddCardToHand(Card card)
    {
        if (card == null)
        {
            Debug.LogWarning("No card to add to the hand: nothing is dealt");
            return;
        }
        pool.RemoveCard(card);
        card.transform.parent = transform;
        card.transform.localScale = cardScale;
        CardDrag.handCardScale = cardScale;
        hand.AddCard(card);
        ArrangeHand();
    }

    public static void Detach()
    {
        instance.transform.parent = null;
    }

    public static void OnLevelCleared()
    {
        GameControl.BeginTask();
        instance.Unsubscribe();
        Detach();
        GameControl.EndTask();
    }

    // A restart ends the campaign of cards: the manager goes with the hand
    // (its children) and the pool's cards, which are root objects that
    // would otherwise outlive every later scene.
    public static void OnGameRestarted()
    {
        startingHandDealt = false;
        inputCaptured = false;
        CardManager manager = instance;
        manager.Unsubscribe();
        foreach (Card card in manager.pool.cards)
            if (card != null && card.transform.parent != manager.transform)
                Destroy(card.gameObject);
        Destroy(manager.gameObject);
    }
}
