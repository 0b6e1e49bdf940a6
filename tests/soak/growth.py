"""Judges the live counts of one monkey run: do they keep growing?

A monkey run logs "monkey: nodes alive N, engine objects M, at frame F in SCENE"
every 10 s of game time. The counts move with what is on screen (pop-ups, a
level's progress, the scene itself), so only counts taken in the same scene are
compared, and only once a visit to that scene has settled (its first sample is
dropped). A leak shows in two ways:

- floor: the count a scene comes back to rises over the run. Of each scene's
  samples in run order, the last quarter's lowest count may lie at most a
  margin above the first quarter's highest (a leak as steady as the run shows
  half its growth there, less the scene's own spread). (Lowest against lowest would
  be sharper, but a scene's resting count moves with its state: the title
  screen after the level map shows a few more sprites than at first start.)
  Judged on the nodes only: the engine objects also count the actions under
  way and the textures the last scene left in the cache until the next purge,
  which shifts a scene's resting count by dozens with where the player came from.
- steady rise: the run's last samples, all in one scene, rise at every sample and climb
  by more than a margin overall (a leak on every gesture in the scene the
  monkey stays in).
"""
import re

SAMPLE = re.compile(r"monkey: nodes alive (\d+), engine objects (\d+), at frame (\d+) in (\S+)")

# Samples a scene needs, once settled, before its floor is judged.
FLOOR_MIN_SAMPLES = 8
# The run's last samples that make a steady rise (2 minutes of game time).
RISE_SAMPLES = 12


# The least rise that counts as growth, in nodes and in engine objects.
NODE_MARGIN = 8
OBJECT_MARGIN = 24


def margin(base, least):
    """How far a count may lie above another before it is growth: a tenth, or at least `least`."""
    return max(least, base // 10)


def parse(log_text, objects=False):
    """The samples of a run's log, as (frame, count, scene) in run order: the nodes
    alive, or with objects=True the engine objects alive."""
    return [(int(f), int(o if objects else n), s) for n, o, f, s in SAMPLE.findall(log_text)]


def settled(samples):
    """The samples without the first of each visit to a scene."""
    out = []
    previous = None
    for sample in samples:
        if sample[2] == previous:
            out.append(sample)
        previous = sample[2]
    return out


def judge_log(log_text):
    """None when neither count keeps growing, else one line saying which grows where."""
    nodes = judge(parse(log_text), NODE_MARGIN, floor=True)
    if nodes:
        return "nodes: " + nodes
    objects = judge(parse(log_text, objects=True), OBJECT_MARGIN, floor=False)
    return "engine objects: " + objects if objects else None


def judge(samples, least=NODE_MARGIN, floor=True):
    """None when the count does not keep growing, else one line saying where it grows.
    floor=False judges only the steady rise at the end of the run."""
    kept = settled(samples) if floor else []
    by_scene = {}
    for frame, count, scene in kept:
        by_scene.setdefault(scene, []).append((frame, count))
    for scene, series in by_scene.items():
        if len(series) < FLOOR_MIN_SAMPLES:
            continue
        quarter = len(series) // 4
        early = max(c for _, c in series[:quarter])
        late_frame, late = min(series[-quarter:], key=lambda s: s[1])
        if late > early + margin(early, least):
            return (f"{scene}: every count from frame {series[-quarter][0]} on lies above the first ones "
                    f"(highest up to frame {series[quarter - 1][0]}: {early}; lowest from frame "
                    f"{series[-quarter][0]}: {late}, at frame {late_frame})")
    tail = samples[-RISE_SAMPLES:]
    if len(tail) == RISE_SAMPLES and len({s for _, _, s in tail}) == 1:
        counts = [c for _, c, _ in tail]
        if all(b > a for a, b in zip(counts, counts[1:])) and counts[-1] > counts[0] + margin(counts[0], least):
            return (f"{tail[0][2]}: the count rose at every sample from {counts[0]} at frame {tail[0][0]} "
                    f"to {counts[-1]} at frame {tail[-1][0]}")
    return None
