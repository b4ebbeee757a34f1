"""The docs made from the program cannot drift: `scripts/docs.sh --check`
finds the README's examples, the plume drawings' SVG and the GeoJSON map in
doc/ as the built program makes them now; and an example changed by hand is
made again, everything around it kept.

    python3 test_docs.py PATH_TO_BUILT_kestravo
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from failures import report  # noqa: E402


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    env = {**os.environ, "KESTRAVO": binary}
    checked = subprocess.run([os.path.join(SOURCE, "scripts", "docs.sh"), "--check"], env=env,
                             capture_output=True, text=True, timeout=300)
    if checked.returncode != 0:
        failures.append("scripts/docs.sh --check (run scripts/docs.sh and commit what it makes):\n" +
                        checked.stderr.strip())

    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    # A figure of the JSON example and a line of the fallout page, as an
    # edit by hand or an older program would have left them.
    tampered = readme.replace('      "wind_factor": 1.0,\n', '      "wind_factor": 1,\n', 1)
    tampered = tampered.replace("    1 R/HR tip ", "    1 R/HR tip (old) ", 1)
    if tampered.count("\n") != readme.count("\n") or tampered == readme:
        failures.append("the README lacks the JSON example's wind_factor line or the fallout page's 1 R/HR row")
    with tempfile.TemporaryDirectory() as tmp:
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        os.symlink(binary, os.path.join(bin_dir, "kestravo"))
        old, new = os.path.join(tmp, "old.md"), os.path.join(tmp, "new.md")
        with open(old, "w", encoding="utf-8") as f:
            f.write(tampered)
        made = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "readme_examples.py"), old, new],
                              env={**os.environ, "PATH": bin_dir + os.pathsep + os.environ["PATH"]},
                              capture_output=True, text=True, timeout=300)
        if made.returncode != 0:
            failures.append("readme_examples.py: status %d, %s" % (made.returncode, made.stderr.strip()))
        else:
            with open(new, encoding="utf-8") as f:
                if f.read() != readme:
                    failures.append("the examples edited by hand were not made again as the README has them")
    return report("docs", failures)


if __name__ == "__main__":
    sys.exit(main())
