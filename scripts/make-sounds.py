#!/usr/bin/env python3
"""Synthesizes the game's music tracks and sound effects as 16-bit mono WAV
files under Assets/Sounds, and writes the AudioClip asset file that names
them. Everything is made from sine, square and noise tones here; run it again
after changing a sound."""
import json
import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets")
SOUNDS = os.path.join(ROOT, "Sounds")


def note_hz(semitone):
    """Frequency of a semitone counted from A4 (440 Hz)."""
    return 440.0 * 2.0 ** (semitone / 12.0)


def envelope(i, n, attack=0.01, release=0.1):
    t = i / RATE
    length = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(hz, seconds, shape="sine", volume=0.5, slide=0.0, attack=0.01, release=0.1):
    """A tone whose frequency slides by `slide` Hz over its length."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = hz + slide * i / max(1, n)
        phase += 2.0 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.5
        elif shape == "saw":
            v = ((phase / (2.0 * math.pi)) % 1.0) * 2.0 - 1.0
            v *= 0.6
        else:
            v = math.sin(phase)
        out.append(v * volume * envelope(i, n, attack, release))
    return out


def noise(seconds, volume=0.5, seed=1, release=0.2):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    return [rng.uniform(-1.0, 1.0) * volume * envelope(i, n, 0.002, release) * (1.0 - i / n) for i in range(n)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def write(name, samples):
    path = os.path.join(SOUNDS, name + ".wav")
    frames = bytearray()
    for v in samples:
        frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def music(root, scale, tempo, shape, seed):
    """Four bars of a bass line and an arpeggio over four chords."""
    rng = random.Random(seed)
    beat = 60.0 / tempo
    chords = [0, 5, 3, 4]
    bass = []
    lead = []
    for bar in range(4):
        degree = chords[bar % 4]
        bass.extend(tone(note_hz(root - 24 + scale[degree % len(scale)]), beat * 4, "sine", 0.35, release=0.05))
        for step in range(8):
            pick = scale[(degree + rng.choice([0, 2, 4, 7])) % len(scale)]
            lead.extend(tone(note_hz(root + pick), beat / 2, shape, 0.12, attack=0.005, release=beat / 3))
    return mix(bass, lead)


def main():
    os.makedirs(SOUNDS, exist_ok=True)
    minor = [0, 2, 3, 5, 7, 8, 10]
    major = [0, 2, 4, 5, 7, 9, 11]
    tracks = {
        "MusicPlains": music(-9, major, 112, "sine", 1),
        "MusicTundra": music(-7, minor, 90, "square", 2),
        "MusicAshland": music(-11, minor, 132, "saw", 3),
    }
    effects = {
        "Select": tone(880, 0.08, "square", 0.3, release=0.03),
        "Move": mix(noise(0.25, 0.25, 4, 0.1), tone(110, 0.25, "sine", 0.3)),
        "Attack": tone(1400, 0.22, "saw", 0.4, slide=-1100),
        "Hit": mix(noise(0.2, 0.5, 5, 0.1), tone(180, 0.2, "square", 0.3, slide=-100)),
        "Destroy": mix(noise(0.9, 0.6, 6, 0.6), tone(90, 0.9, "sine", 0.4, slide=-60, release=0.5)),
        "Click": tone(1200, 0.04, "square", 0.25, release=0.02),
        "Ability": tone(440, 0.4, "sine", 0.4, slide=660),
        "Card": concat(tone(660, 0.08, "sine", 0.3), tone(990, 0.12, "sine", 0.3)),
        "Win": concat(*[tone(note_hz(n), 0.18, "square", 0.25) for n in (3, 7, 10, 15)]),
        "Lose": concat(*[tone(note_hz(n), 0.25, "sine", 0.35) for n in (3, 2, 1, -2)]),
    }
    for name, samples in list(tracks.items()) + list(effects.items()):
        write(name, samples)

    clips = [{"class": "AudioClip", "id": name, "name": name, "source": "Sounds/" + name + ".wav"}
             for name in effects]
    with open(os.path.join(SOUNDS, "Effects.asset.json"), "w") as f:
        json.dump({"objects": clips}, f, indent=2)
        f.write("\n")
    music_folder = os.path.join(ROOT, "Resources", "Music")
    os.makedirs(music_folder, exist_ok=True)
    for theme in ("Plains", "Tundra", "Ashland"):
        with open(os.path.join(music_folder, theme + ".asset.json"), "w") as f:
            json.dump({"objects": [{"class": "AudioClip", "name": "Music" + theme,
                                    "source": "Sounds/Music" + theme + ".wav"}]}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
