#!/usr/bin/python3
"""thermstudy with the pictures: a grid and a Monte Carlo of the block of
tests/data/study run through Debian's python3-matplotlib, which must leave
NAME_index.png, NAME_probability.png and the worst case's report with the
study's section (its summary, its pictures, one table row per case).  Exit
77 (skipped) without matplotlib.

    tests/study/study_pictures_test.py THERMSTUDY
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK = os.path.join(HERE, "..", "data", "study", "block.member.toml")


def main():
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("SKIPPED: no python3-matplotlib")
        return 77
    thermstudy = sys.argv[1]
    failed = []

    def check(ok, what):
        if not ok:
            failed.append(what)
            print("FAILED:", what)

    with tempfile.TemporaryDirectory(prefix="study_pictures_") as work:
        shutil.copy(BLOCK, work)
        with open(os.path.join(work, "s.toml"), "w") as f:
            f.write('member = "block.member.toml"\n'
                    '[[grid]]\nkey = "ambient.mean"\nvalues = [13.0, 15.0]\n'
                    '[[random]]\nkey = "concrete.ft28"\nlaw = "normal"\nmean = 2.9\ncov = 0.1\n'
                    '[monte_carlo]\nsamples = 4\nseed = 3\n')
        env = dict(os.environ, THERMRUN_PYTHON="/usr/bin/python3")
        r = subprocess.run([thermstudy, "s.toml", "-j", "2"], cwd=work, env=env, capture_output=True, text=True)
        check(r.returncode == 0, "thermstudy ended with %d: %s" % (r.returncode, r.stderr[-2000:]))
        for picture in ("s_index.png", "s_probability.png"):
            path = os.path.join(work, picture)
            check(os.path.exists(path) and open(path, "rb").read(8) == b"\x89PNG\r\n\x1a\n", "no picture " + picture)
        with open(os.path.join(work, "s.csv"), newline="") as f:
            cases = list(csv.DictReader(f))
        check(len(cases) == 10, "%d cases, not 2 x (1 + 4)" % len(cases))
        report = os.path.join(work, "s.report.html")
        check(os.path.exists(report), "no report of the worst case")
        if os.path.exists(report):
            page = open(report, encoding="utf-8").read()
            study = page[page.find('<h2 id="study">'):]
            check(page.find('<h2 id="study">') > 0, "no study section")
            check("probability of cracking" in study, "the study's summary is not in the section")
            check('alt="study: index"' in study and 'alt="study: probability"' in study, "the study's pictures")
            check(study.count("<tr>") == 1 + 10, "the table of the cases has %d rows" % (study.count("<tr>") - 1))
            worst = [l for l in open(os.path.join(work, "s.sum")) if l.strip().startswith("worst ")]
            check(bool(worst) and worst[0].split()[1].rstrip(":") in page, "the report is not the worst case's")
    print("%d passed, %d failed" % (1 if not failed else 0, 1 if failed else 0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
