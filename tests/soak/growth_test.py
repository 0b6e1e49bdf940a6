"""Tests of the soak's growth judgement (run by CTest as Soak.GrowthJudgement)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import growth  # noqa: E402


def samples(*visits):
    """(scene, [counts]) visits in order, one sample every 600 frames."""
    out = []
    for scene, counts in visits:
        for count in counts:
            out.append((600 * (len(out) + 1), count, scene))
    return out


class GrowthTest(unittest.TestCase):
    def test_parse_reads_the_programs_lines_in_order(self):
        log = ("pellowick: starting in HouseCleaning\n"
               "monkey: nodes alive 76, engine objects 169, at frame 600 in HouseCleaning\n"
               "temp: X= 1 and Y=2\n"
               "monkey: nodes alive 72, engine objects 363, at frame 1230 in LevelSelect\n")
        self.assertEqual(growth.parse(log), [(600, 76, "HouseCleaning"), (1230, 72, "LevelSelect")])
        self.assertEqual(growth.parse(log, objects=True),
                         [(600, 169, "HouseCleaning"), (1230, 363, "LevelSelect")])

    def test_a_steady_scene_and_one_that_changes_with_its_state_pass(self):
        self.assertIsNone(growth.judge(samples(("HouseCleaning", [76, 81, 81, 82, 81, 76] * 4))))
        # The title screen at first start and after the level map: a few sprites more, no leak.
        self.assertIsNone(growth.judge(samples(
            ("Splash", [37, 31, 36, 36, 37, 30, 36, 36, 31]), ("LevelSelect", [72, 72]),
            ("Splash", [37, 30, 40, 40, 40, 40, 40, 40, 40]))))

    def test_a_scene_whose_every_late_count_lies_above_the_early_ones_fails(self):
        # Five nodes more at each visit of the level map, judged on the title screen between.
        visits = []
        for k in range(8):
            visits.append(("Splash", [36 + 5 * k, 37 + 5 * k, 31 + 5 * k]))
            visits.append(("LevelSelect", [72 + 5 * k]))
        verdict = growth.judge(samples(*visits))
        self.assertIsNotNone(verdict)
        self.assertTrue(verdict.startswith("Splash: "), verdict)

    def test_a_log_is_judged_on_nodes_then_on_a_steady_rise_of_engine_objects(self):
        def log(rows):
            return "".join(f"monkey: nodes alive {n}, engine objects {o}, at frame {600 * (i + 1)} in {s}\n"
                           for i, (n, o, s) in enumerate(rows))
        # The title's engine objects move by dozens with the cache: no growth while the nodes hold.
        calm = [(36, 128, "Splash")] * 6 + [(72, 317, "LevelSelect")] + [(40, 175, "Splash")] * 6
        self.assertIsNone(growth.judge_log(log(calm)))
        # Objects that rise at every sample at the end grow, though the nodes hold.
        rising = calm + [(40, 175 + 6 * k, "Splash") for k in range(12)]
        verdict = growth.judge_log(log(rising))
        self.assertIsNotNone(verdict)
        self.assertTrue(verdict.startswith("engine objects: Splash: "), verdict)
        # Nodes are named when they grow.
        piling = calm + [(40 + 2 * k, 175 + 2 * k, "Splash") for k in range(12)]
        self.assertTrue(growth.judge_log(log(piling)).startswith("nodes: "), growth.judge_log(log(piling)))

    def test_a_count_that_rises_at_every_sample_at_the_end_fails(self):
        rising = list(range(80, 80 + 12 * 2, 2))
        verdict = growth.judge(samples(("Splash", [36, 37]), ("RoadCleaning", rising)), floor=False)
        self.assertIsNotNone(verdict)
        self.assertIn("rose at every sample", verdict)
        # The same rise within the margin, or with a fall among it, is no growth.
        self.assertIsNone(growth.judge(samples(("RoadCleaning", list(range(80, 88)) + [88] * 4))))
        bumpy = rising[:6] + [rising[5] - 1] + rising[7:]
        self.assertIsNone(growth.judge(samples(("Splash", [36, 37]), ("RoadCleaning", bumpy)), floor=False))
        # Nor is a rise that spans two scenes.
        self.assertIsNone(growth.judge(samples(("Splash", rising[:6]), ("RoadCleaning", rising[6:])), floor=False))

    def test_the_first_sample_of_a_visit_is_not_judged(self):
        # A scene caught just as it opened is not its resting count.
        visits = []
        for k in range(5):
            visits.append(("LevelSelect", [10, 72, 72]))
            visits.append(("Splash", [36]))
        self.assertIsNone(growth.judge(samples(*visits)))

    def test_few_samples_are_not_judged(self):
        self.assertIsNone(growth.judge(samples(("Photo", [19, 19, 90]))))
        self.assertIsNone(growth.judge([]))
        self.assertIsNone(growth.judge_log(""))


if __name__ == "__main__":
    unittest.main()
