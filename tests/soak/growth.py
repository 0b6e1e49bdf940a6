"""Judges the live-object samples of one monkey run: does the count keep growing?

A monkey run logs "monkey: nodes alive N at frame F in SCENE" every 10 s of game
time. The count moves with what is on screen (pop-ups, a level's progress, the
scene itself), so only counts taken in the same scene are compared, and only
once a visit to that scene has settled (its first sample is dropped). A leak
shows in two ways:

- floor: the count a scene comes back to rises over the run. The samples of
  each scene are halved in run order; the late half's lowest count may lie at
  most a margin above the early half's highest. (Lowest against lowest would
  be sharper, but a scene's resting count moves with its state: the title
  screen after the level map holds more than at first start, and the engine
  objects counted include the textures the last scene left in the cache.)
- steady rise: the run's last samples, all in one scene, never fall and climb
  by more than a margin overall (a leak on every gesture in the scene the
  monkey stays in).
"""
import re

SAMPLE = re.compile(r"monkey: nodes alive (\d+) at frame (\d+) in (\S+)")

# Samples a scene needs, once settled, before its floor is judged.
FLOOR_MIN_SAMPLES = 8
# The run's last samples that make a steady rise (2 minutes of game time).
RISE_SAMPLES = 12


def margin(base):
    """How far a count may lie above another before it is growth."""
    return max(24, base // 10)


def parse(log_text):
    """The samples of a run's log, as (frame, count, scene) in run order."""
    return [(int(f), int(n), s) for n, f, s in SAMPLE.findall(log_text)]


def settled(samples):
    """The samples without the first of each visit to a scene."""
    out = []
    previous = None
    for sample in samples:
        if sample[2] == previous:
            out.append(sample)
        previous = sample[2]
    return out


def judge(samples):
    """None when the count does not keep growing, else one line saying where it grows."""
    kept = settled(samples)
    by_scene = {}
    for frame, count, scene in kept:
        by_scene.setdefault(scene, []).append((frame, count))
    for scene, series in by_scene.items():
        if len(series) < FLOOR_MIN_SAMPLES:
            continue
        half = len(series) // 2
        early = max(c for _, c in series[:half])
        late_frame, late = min(series[half:], key=lambda s: s[1])
        if late > early + margin(early):
            return (f"{scene}: every count after frame {series[half][0]} lies above the earlier ones "
                    f"(highest before: {early}; lowest after: {late}, at frame {late_frame})")
    tail = samples[-RISE_SAMPLES:]
    if len(tail) == RISE_SAMPLES and len({s for _, _, s in tail}) == 1:
        counts = [c for _, c, _ in tail]
        if all(b >= a for a, b in zip(counts, counts[1:])) and counts[-1] > counts[0] + margin(counts[0]):
            return (f"{tail[0][2]}: the count rose at every sample from {counts[0]} at frame {tail[0][0]} "
                    f"to {counts[-1]} at frame {tail[-1][0]}")
    return None
