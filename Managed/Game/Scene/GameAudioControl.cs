using System.Collections.Generic;
using OrvixEngine;

// The game's one sound component: it outlives scene loads, plays the level's
// music on its own looping source and short effects on a pool of five
// sources, so that up to five effects overlap (a sixth cuts off source 0).
// It also keeps the music and effects volumes.
public class GameAudioControl : MonoBehaviour
{
    public static GameAudioControl instance;
    public static float musicVolume = 1f;
    public static float sfxVolume = 1f;

    public const int sfxSourceCount = 5;
    public const string objectName = "GameAudio";
    public const string sfxSourceName = "SfxSource";

    public List<AudioSource> sfxSources = new List<AudioSource>();
    public List<AudioClip> musicPlaylist = new List<AudioClip>();
    public AudioSource musicSource;
    public AudioClip winClip;
    public AudioClip loseClip;
    public AudioClip abilityCastClip;
    public bool playMusic = true;
    public bool shuffleMusic = false;
    public int playlistIndex = 0;

    GameObject thisObject;
    Transform thisTransform;
    bool subscribed;

    void Awake()
    {
        if (instance != null && instance != this)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
        thisObject = gameObject;
        thisTransform = transform;
        DontDestroyOnLoad(thisObject);

        musicPlaylist = new List<AudioClip>();
        PlayMusic(LevelContent.GetMusicClip(ChunkMapGenerator.levelNumber));
        if (playMusic && musicPlaylist.Count > 0)
        {
            musicSource = thisObject.AddComponent<AudioSource>();
            musicSource.loop = true;
            musicSource.playOnAwake = true;
            musicSource.volume = musicVolume;
            // The effects volume is the listener's: the music keeps its own.
            musicSource.ignoreListenerVolume = true;
        }

        sfxSources = new List<AudioSource>();
        for (int i = 0; i < sfxSourceCount; i++)
        {
            var child = new GameObject(sfxSourceName + (i + 1));
            AudioSource source = child.AddComponent<AudioSource>();
            source.playOnAwake = false;
            source.loop = false;
            child.transform.parent = thisTransform;
            child.transform.localPosition = Vector3.zero;
            sfxSources.Add(source);
        }
        AudioListener.volume = sfxVolume;
    }

    void OnDestroy()
    {
        Unsubscribe();
        if (instance == this)
            instance = null;
    }

    void OnEnable()
    {
        if (instance != this || subscribed)
            return;
        GameControl.onGameStarted += OnGameStarted;
        GameControl.onGameOver += OnGameOver;
        GameControl.onGameRestarted += OnGameRestarted;
        FactionAbilityManager.onAbilityCast += OnAbilityCast;
        UnitAbilityManager.onUnitAbilityCast += OnAbilityCast;
        subscribed = true;
    }

    void OnDisable()
    {
        Unsubscribe();
    }

    void Unsubscribe()
    {
        if (!subscribed)
            return;
        GameControl.onGameStarted -= OnGameStarted;
        GameControl.onGameOver -= OnGameOver;
        GameControl.onGameRestarted -= OnGameRestarted;
        FactionAbilityManager.onAbilityCast -= OnAbilityCast;
        UnitAbilityManager.onUnitAbilityCast -= OnAbilityCast;
        subscribed = false;
    }

    void OnGameStarted()
    {
        PlayMusic(LevelContent.GetMusicClip(ChunkMapGenerator.levelNumber));
    }

    void OnGameOver(int winnerFactionID)
    {
        AudioClip clip = FactionManager.IsPlayerFaction(winnerFactionID) ? winClip : loseClip;
        if (clip != null)
            PlayOn(clip);
    }

    // The next scene's component becomes the instance.
    void OnGameRestarted()
    {
        Unsubscribe();
        if (instance == this)
            instance = null;
        Destroy(thisObject);
    }

    void OnAbilityCast()
    {
        if (abilityCastClip != null)
            PlayOn(abilityCastClip);
    }

    void Update()
    {
        if (musicSource == null || musicSource.isPlaying || musicPlaylist.Count == 0)
            return;
        AudioClip next;
        if (shuffleMusic)
            next = musicPlaylist[Random.Range(0, musicPlaylist.Count)];
        else
        {
            if (playlistIndex >= musicPlaylist.Count)
                playlistIndex = 0;
            next = musicPlaylist[playlistIndex];
            playlistIndex = (playlistIndex + 1) % musicPlaylist.Count;
        }
        musicSource.clip = next;
        musicSource.Play();
    }

    public static void CreateInstance()
    {
        if (instance != null)
            return;
        new GameObject(objectName).AddComponent<GameAudioControl>();
    }

    public static void PlaySound(AudioClip clip)
    {
        CreateInstance();
        if (instance != null)
            instance.PlayOn(clip);
    }

    // The first idle source, or source 0 when all five are busy.
    public AudioSource PickSource()
    {
        if (sfxSources.Count == 0)
            return null;
        foreach (AudioSource source in sfxSources)
            if (source != null && !source.isPlaying)
                return source;
        return sfxSources[0];
    }

    void PlayOn(AudioClip clip)
    {
        if (clip == null)
            return;
        AudioSource source = PickSource();
        if (source == null)
            return;
        source.clip = clip;
        source.Play();
    }

    // The queued clip keeps playing; another one stops the current track and
    // starts on the next frame. None queues nothing.
    public static void PlayMusic(AudioClip clip)
    {
        if (instance == null || clip == null)
            return;
        GameAudioControl audio = instance;
        if (audio.musicPlaylist.Count == 0)
        {
            audio.musicPlaylist.Add(clip);
            return;
        }
        if (audio.musicPlaylist[0] == clip)
            return;
        if (audio.musicSource != null)
            audio.musicSource.Stop();
        audio.musicPlaylist = new List<AudioClip>();
        audio.musicPlaylist.Add(clip);
    }

    public static void SetSfxVolume(float value)
    {
        sfxVolume = value;
        AudioListener.volume = value;
    }

    public static void SetMusicVolume(float value)
    {
        musicVolume = value;
        if (instance != null && instance.musicSource != null)
            instance.musicSource.volume = value;
    }

    public static float GetMusicVolume() { return musicVolume; }
    public static float GetSfxVolume() { return sfxVolume; }
}
