using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // The game's sound (effect pool, music queue, volumes, level tracks) and
    // the unit's support components: animation, sound, markers and the stun
    // indicator.
    public static class UnitSupportChecks
    {
        internal static GameAudioControl FreshAudio()
        {
            if (GameAudioControl.instance != null)
                Object.DestroyImmediate(GameAudioControl.instance.gameObject);
            GameAudioControl.instance = null;
            GameAudioControl.CreateInstance();
            return GameAudioControl.instance;
        }

        internal static AudioClip Track(int level)
        {
            return LevelContent.GetMusicClip(level);
        }

        static void RunUpdate(GameAudioControl audio)
        {
            typeof(GameAudioControl).GetMethod("Update", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(audio, null);
        }

        static void RaiseGameOver(int winner)
        {
            FieldInfo field = typeof(GameControl).GetField("onGameOver", BindingFlags.NonPublic | BindingFlags.Static);
            var handlers = (System.Action<int>)field.GetValue(null);
            if (handlers != null)
                handlers(winner);
        }

        public static string EffectPool()
        {
            var expect = new Expect();
            GameAudioControl audio = FreshAudio();
            expect.True("made on demand", audio != null);
            expect.Equal("five effect sources", GameAudioControl.sfxSourceCount, audio.sfxSources.Count);
            AudioClip[] clips = { Track(1), Track(5), Track(9), Track(1), Track(5) };
            foreach (AudioClip c in clips)
                expect.True("a track to play", c != null);
            for (int i = 0; i < clips.Length; i++)
            {
                GameAudioControl.PlaySound(clips[i]);
                expect.True("effect " + i + " on source " + i, audio.sfxSources[i].isPlaying && audio.sfxSources[i].clip == clips[i]);
            }
            GameAudioControl.PlaySound(Track(9));
            expect.True("a sixth effect replaces source 0", audio.sfxSources[0].clip == Track(9) && audio.sfxSources[0].isPlaying);
            expect.True("the others keep theirs", audio.sfxSources[1].clip == clips[1] && audio.sfxSources[4].clip == clips[4]);
            audio.sfxSources[2].Stop();
            GameAudioControl.PlaySound(Track(1));
            expect.True("a free source is taken first", audio.sfxSources[2].clip == Track(1) && audio.sfxSources[0].clip == Track(9));
            GameAudioControl.PlaySound(null);
            expect.True("no clip plays nothing", audio.sfxSources[0].clip == Track(9));

            GameAudioControl.SetSfxVolume(0.25f);
            expect.Exact("effects volume is the listener's", 0.25f, AudioListener.volume);
            GameAudioControl.SetSfxVolume(1f);
            return expect.Report();
        }

        public static string MusicQueue()
        {
            var expect = new Expect();
            int levelBefore = ChunkMapGenerator.levelNumber;
            ChunkMapGenerator.levelNumber = 1;
            GameAudioControl audio = FreshAudio();
            expect.True("a music source on its own", audio.musicSource != null && audio.musicSource.loop && audio.musicSource.ignoreListenerVolume);
            expect.True("the level track is queued", audio.musicPlaylist.Count == 1 && audio.musicPlaylist[0] == Track(1));
            RunUpdate(audio);
            expect.True("it plays", audio.musicSource.isPlaying && audio.musicSource.clip == Track(1));
            float playedFor = audio.musicSource.time;
            GameAudioControl.PlayMusic(Track(1));
            expect.True("the queued track keeps playing", audio.musicSource.isPlaying && audio.musicSource.time >= playedFor);
            GameAudioControl.PlayMusic(Track(5));
            expect.False("another track stops the music", audio.musicSource.isPlaying);
            expect.True("and queues alone", audio.musicPlaylist.Count == 1 && audio.musicPlaylist[0] == Track(5));
            RunUpdate(audio);
            expect.True("it starts on the next frame", audio.musicSource.isPlaying && audio.musicSource.clip == Track(5));

            var bands = new[] { new { level = 1, track = "MusicPlains" }, new { level = 4, track = "MusicPlains" },
                                new { level = 5, track = "MusicTundra" }, new { level = 8, track = "MusicTundra" },
                                new { level = 9, track = "MusicAshland" }, new { level = 14, track = "MusicAshland" } };
            foreach (var b in bands)
            {
                ChunkMapGenerator.levelNumber = b.level;
                UnitRig.RaiseControlEvent("onGameStarted");
                RunUpdate(audio);
                AudioClip playing = audio.musicSource.clip;
                expect.Equal("level " + b.level, b.track, playing != null ? playing.name : "none");
            }

            GameAudioControl.SetMusicVolume(0.5f);
            expect.Exact("music volume on the source", 0.5f, audio.musicSource.volume);
            GameAudioControl.SetSfxVolume(0.2f);
            expect.Exact("effects volume leaves the music", 0.5f, audio.musicSource.volume);
            GameAudioControl.SetMusicVolume(1f);
            GameAudioControl.SetSfxVolume(1f);
            ChunkMapGenerator.levelNumber = levelBefore;
            return expect.Report();
        }

        // Without music the component has no music source; the volume is
        // only kept. A second component gives way to the first.
        public static string NoMusicAndDuplicates()
        {
            var expect = new Expect();
            if (GameAudioControl.instance != null)
                Object.DestroyImmediate(GameAudioControl.instance.gameObject);
            var holder = new GameObject("quiet");
            holder.SetActive(false);
            GameAudioControl quiet = holder.AddComponent<GameAudioControl>();
            quiet.playMusic = false;
            holder.SetActive(true);
            expect.True("the instance", GameAudioControl.instance == quiet);
            expect.True("no music source", quiet.musicSource == null);
            GameAudioControl.SetMusicVolume(0.3f);
            expect.Exact("the volume is kept", 0.3f, GameAudioControl.GetMusicVolume());
            GameAudioControl.SetMusicVolume(1f);
            GameAudioControl second = new GameObject("second").AddComponent<GameAudioControl>();
            expect.True("the first stays the instance", GameAudioControl.instance == quiet && second != quiet);

            UnitRig.Factions(2, 1, 0, 0, 1);
            quiet.winClip = Track(1);
            quiet.loseClip = Track(9);
            RaiseGameOver(1);
            expect.True("a lost game plays the losing clip", quiet.sfxSources[0].clip == Track(9));
            RaiseGameOver(0);
            expect.True("a won game plays the winning clip", quiet.sfxSources[1].clip == Track(1));
            return expect.Report();
        }

        // A unit from the game's content: its model carries the animator
        // and the target relay.
        static Unit ContentUnit(string path)
        {
            var prefab = (GameObject)Resources.Load(path);
            var go = (GameObject)Object.Instantiate(prefab);
            return go.GetComponent<Unit>();
        }

        public static string Animation()
        {
            var expect = new Expect();
            Unit u = ContentUnit("Enemies/Plains/Sniper");
            UnitAnimation anim = u.GetComponent<UnitAnimation>();
            expect.True("registered in the unit", anim != null && u.animationComponent == anim);
            expect.True("its shot is a beam", u.attackEffect != null && u.attackEffect.GetComponent<ShootObject>().shootMode == ShootObject.beamMode);
            expect.True("the model's animator", anim.animator != null && anim.animator.gameObject == anim.model);
            expect.True("the animator runs an override", anim.animator.runtimeAnimatorController is AnimatorOverrideController);
            var overrides = (AnimatorOverrideController)anim.animator.runtimeAnimatorController;
            expect.True("attack replaced by the unit's clip", overrides[UnitAnimationNames.attack] == anim.attackClip);
            expect.True("an attack clip of some length", anim.attackClip != null && anim.attackClip.length > 0f);
            expect.Exact("attack lasts its clip", anim.attackClip.length, anim.PlayAttack());
            anim.PlayMove();
            expect.True("moving", anim.animator.GetBool(UnitAnimationNames.move));
            anim.StopMove();
            expect.False("stopped", anim.animator.GetBool(UnitAnimationNames.move));

            anim.destroyClip = null;
            expect.Exact("no destroy clip: no time", 0f, anim.PlayDestroy());

            var bare = new GameObject("bare");
            UnitAnimation none = bare.AddComponent<UnitAnimation>();
            expect.Exact("no animator: no time", 0f, none.PlayAttack());
            none.PlayMove();
            none.PlayHit();
            return expect.Report();
        }

        public static string SoundAndMarkers()
        {
            var expect = new Expect();
            FreshAudio();
            Unit u = ContentUnit("Enemies/Plains/Sniper");
            UnitSound sound = u.GetComponent<UnitSound>();
            UnitMarker marker = u.GetComponent<UnitMarker>();
            expect.True("sound registered", sound != null && u.soundComponent == sound);
            expect.True("marker registered", marker != null && u.markerComponent == marker);
            expect.True("both listen to the relay", sound.IsAttached() && marker.IsAttached());
            expect.True("the destroy sound lasts its clip", sound.destroySound != null && sound.PlayDestroy() == sound.destroySound.length);
            expect.True("a target marker of its own, under the unit",
                        marker.targetMarker != null && marker.targetMarker.transform.parent == u.transform);
            expect.True("stopped at first", marker.targetMarker.isStopped);

            Unit target = UnitRig.MakeUnit("target");
            target.transform.position = new Vector3(4f, 0f, 2f);
            u.attackTarget = target;
            UnitTargetRelay relay = u.transform.GetChild(0).GetComponent<UnitTargetRelay>();
            UnitRig.RunMessage(relay, "Start");
            relay.ReportTarget();
            expect.Exact("the target marker over the reported unit", new Vector3(4f, marker.markerHeight, 2f),
                         marker.targetMarker.transform.position);
            expect.True("and playing", marker.targetMarker.isPlaying && !marker.targetMarker.isStopped);
            marker.StopTargetMarker();

            // A model without a relay leaves them unattached.
            var plain = new GameObject("plain");
            plain.SetActive(false);
            plain.AddComponent<Unit>();
            new GameObject("model").transform.parent = plain.transform;
            UnitSound quiet = plain.AddComponent<UnitSound>();
            UnitMarker unmarked = plain.AddComponent<UnitMarker>();
            plain.SetActive(true);
            expect.False("no relay: the sound is not attached", quiet.IsAttached());
            expect.False("no relay: the marker is not attached", unmarked.IsAttached());
            expect.Exact("no destroy sound: no time", 0f, quiet.PlayDestroy());
            unmarked.PlaySelectMarker();
            unmarked.StopTargetMarker();
            return expect.Report();
        }

        public static string StunIndicator()
        {
            var expect = new Expect();
            Unit u = UnitRig.MakeUnit("soldier");
            u.transform.position = new Vector3(1f, 0f, 1f);
            StatusIndicator.instance = null;
            StatusIndicator.Show(u, 2);
            expect.Equal("no indicator in the scene: nothing", 0, u.transform.childCount);

            var holder = new GameObject("indicators");
            holder.SetActive(false);
            StatusIndicator status = holder.AddComponent<StatusIndicator>();
            var prefab = new GameObject("stun");
            prefab.AddComponent<global::StunIndicator>();
            status.indicatorPrefab = prefab;
            holder.SetActive(true);
            int before = u.transform.childCount;
            StatusIndicator.Show(u, 3);
            expect.Equal("one indicator under the unit", before + 1, u.transform.childCount);
            Transform shown = u.transform.GetChild(u.transform.childCount - 1);
            expect.Exact("above the unit", new Vector3(1.2f, 2.5f, 0.5f), shown.position);
            expect.Equal("told its turns", 3, shown.GetComponent<global::StunIndicator>().turns);

            Unit tall = UnitRig.MakeUnit("Warlord 1");
            StatusIndicator.Show(tall, 1);
            Transform tallShown = tall.transform.GetChild(tall.transform.childCount - 1);
            expect.Exact("a tall unit's indicator", new Vector3(0.25f, 2.5f, 0f), tallShown.position);
            return expect.Report();
        }
    }
}
