"""The Debian package: scripts/package.sh builds it, in a build directory and
an output directory of this test's own, and prints its path last; lintian
reports no error and no warning; its control fields and its files are those
a Debian user expects; and unpacked with `dpkg-deb -x`, its program runs and
tells the package's version, and its manual page renders with `man -l`.

    python3 test_package.py PATH_TO_BUILT_kestravo   (the path is not used:
                                                      the package is built anew)
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from failures import report  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = "./usr/share/doc/kestravo/"
FILES = {
    "./usr/bin/kestravo": "-rwxr-xr-x",
    "./usr/share/man/man1/kestravo.1.gz": "-rw-r--r--",
    "./usr/share/bash-completion/completions/kestravo": "-rw-r--r--",
    "./usr/share/zsh/vendor-completions/_kestravo": "-rw-r--r--",
    "./usr/share/fish/vendor_completions.d/kestravo.fish": "-rw-r--r--",
    DOC + "copyright": "-rw-r--r--",
    DOC + "changelog.gz": "-rw-r--r--",
    DOC + "README.md": "-rw-r--r--",
    "./usr/share/lintian/overrides/kestravo": "-rw-r--r--",
}
# The README's pages and pictures, in doc/ beside it as in the source tree.
DOC_FILES = ["doc/model-notes.md", "doc/keys.md", "doc/maps.md", "doc/plume-20kt.svg", "doc/plume-20kt.png",
             "doc/plume-20kt-map.png", "doc/plume-sweep.svg", "doc/plume-sweep.png", "doc/plume-20kt.geojson"]
FILES.update({DOC + path: "-rw-r--r--" for path in DOC_FILES})
# The files shipped as they are in the source tree.
VERBATIM = {DOC + "README.md": "README.md",
            "./usr/share/lintian/overrides/kestravo": "cmake/debian/lintian-overrides",
            "./usr/share/bash-completion/completions/kestravo": "completions/kestravo.bash",
            "./usr/share/zsh/vendor-completions/_kestravo": "completions/_kestravo",
            "./usr/share/fish/vendor_completions.d/kestravo.fish": "completions/kestravo.fish"}
VERBATIM.update({DOC + path: path for path in DOC_FILES})
# A whole run through redirected input: the typical run, the fallout screen
# once more from the menu, then quit.
with open(os.path.join(SOURCE, "tests", "scripts", "fixtures", "typical_run.keys"), "rb") as f:
    KEYS = f.read()


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kw)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(kestravo VERSION ([0-9.]+)", f.read()).group(1)


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def check_fields(deb, version, arch, failures):
    field = lambda name: run("dpkg-deb", "-f", deb, name).stdout.rstrip("\n")
    for name, want in (("Package", "kestravo"), ("Version", version), ("Architecture", arch),
                       ("Section", "science"), ("Priority", "optional")):
        if field(name) != want:
            failures.append(f"{name}: {field(name)!r}, expected {want!r}")
    maintainer = field("Maintainer")
    host = re.fullmatch(r"KESTRAVO developers <[^@<>\s]+@([^@<>\s]+)>", maintainer)
    if not host or host.group(1).split(".")[0] == "localhost":
        failures.append(f"Maintainer: {maintainer!r}")
    depends = [d.strip() for d in field("Depends").split(",")]
    names = [d.split()[0] for d in depends if d]
    if "libc6" not in names or "libstdc++6" not in names or "libjs-leaflet" not in names:
        failures.append(f"Depends lacks libc6, libstdc++6 or libjs-leaflet (the map page's): {depends}")
    unversioned = [d for d in depends if not re.fullmatch(r"\S+ \(>= [^)]+\)", d)]
    if unversioned:
        failures.append(f"Depends without a version: {unversioned}")
    description = field("Description").split("\n")
    if len(description) < 2 or not description[0].strip() or not any(l.strip(" .") for l in description[1:]):
        failures.append(f"Description lacks a summary or an extended description: {description}")
    # The command line and its formats, not only the screens.
    words = " ".join(" ".join(description).split())
    for name in ("command line", "JSON Lines", "CSV", "SVG", "GeoJSON", "KML", "HTML"):
        if name not in words:
            failures.append(f"Description does not name {name!r}")


def check_listing(deb, failures):
    listed = {}
    for line in run("dpkg-deb", "-c", deb).stdout.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        if owner != "root/root":
            failures.append(f"{path} owned by {owner}")
        if mode.startswith("d"):
            if mode != "drwxr-xr-x":
                failures.append(f"directory {path} has mode {mode}")
        else:
            listed[path] = mode
    for path, mode in FILES.items():
        if path not in listed:
            failures.append(f"package lacks {path}")
        elif listed[path] != mode:
            failures.append(f"{path} has mode {listed[path]}, expected {mode}")
    for path in sorted(set(listed) - set(FILES)):
        failures.append(f"package holds an unexpected file {path}")


def check_copyright(path, failures):
    text = read(path)
    license_file = read(os.path.join(SOURCE, "LICENSE"))
    holder = re.search(r"Copyright \(c\) (.+)", license_file).group(1)
    if not text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
        failures.append("copyright is not in the machine-readable format")
    for line in ("Files: *", f"Copyright: {holder}", "License: Expat"):
        if line not in text.splitlines():
            failures.append(f"copyright lacks the line {line!r}")
    # The licence paragraph is LICENSE's text after the copyright line, each
    # line indented by one blank, empty lines as " .".
    paragraph = text.split("License: Expat\n", 1)[-1]
    unfolded = "\n".join("" if l == " ." else l[1:] for l in paragraph.rstrip("\n").split("\n"))
    if unfolded.split() != license_file.split(holder, 1)[1].split():
        failures.append("copyright's licence text differs from LICENSE")


def check_gzipped(path, failures, same_as=None):
    data = read(path, "rb")
    # gzip -n: no file name and a zero time stamp in the header.
    if data[:2] != b"\x1f\x8b" or data[3] & 0x08 or data[4:8] != b"\0\0\0\0":
        failures.append(f"{os.path.basename(path)} is not compressed with gzip -n")
        return b""
    plain = gzip.decompress(data)
    if same_as and plain != read(os.path.join(SOURCE, same_as), "rb"):
        failures.append(f"{os.path.basename(path)} differs from {same_as}")
    return plain


def check_changelog(path, version, tmp, failures):
    plain = os.path.join(tmp, "changelog")
    with open(plain, "wb") as f:
        f.write(check_gzipped(path, failures))
    parsed = run("dpkg-parsechangelog", "-l", plain, "-S", "Version")
    if parsed.returncode != 0 or parsed.stdout.strip() != version:
        failures.append(f"changelog's newest version: {parsed.stdout.strip()!r} {parsed.stderr.strip()}")


def check_program(binary, version, failures):
    sections = run("readelf", "-S", "-W", binary).stdout
    if ".symtab" in sections or ".debug_" in sections:
        failures.append("usr/bin/kestravo is not stripped")
    result = subprocess.run([binary], input=KEYS, capture_output=True, timeout=30)
    if result.returncode != 0 or b"EARLY FALLOUT FROM 20  KILOTONS" not in result.stdout:
        failures.append(f"usr/bin/kestravo: a run through redirected input gave status {result.returncode}")
    shown = subprocess.run([binary, "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=30)
    if shown.returncode != 0 or not shown.stdout.startswith(f"kestravo {version}\n"):
        failures.append(f"kestravo --version: status {shown.returncode}, output {shown.stdout[:60]!r}")


def check_manual_page(page, failures):
    env = {**os.environ, "MANPAGER": "cat", "MANWIDTH": "80", "LC_ALL": "C"}
    shown = run("man", "--warnings", "-l", page, env=env)
    if shown.returncode != 0 or shown.stderr.strip():
        failures.append(f"man -l: status {shown.returncode}, {shown.stderr.strip()!r}")
    text = " ".join(shown.stdout.split())
    for words in ("kestravo - text-mode calculator", "EXIT STATUS", "Ctrl+T"):
        if words not in text:
            failures.append(f"rendered manual page lacks {words!r}")


def main():
    version = project_version()
    arch = run("dpkg", "--print-architecture").stdout.strip()
    failures = []
    with tempfile.TemporaryDirectory(prefix="kestravo-package-test-") as tmp:
        # A build of its own, at a low priority and parallelism that leave
        # room for the timed tests that run beside it.
        env = {**os.environ,
               "KESTRAVO_PACKAGE_BUILD_DIR": os.path.join(tmp, "build"),
               "KESTRAVO_PACKAGE_DIST_DIR": os.path.join(tmp, "dist"),
               "CMAKE_BUILD_PARALLEL_LEVEL": "2"}
        built = run("nice", "-n", "10", os.path.join(SOURCE, "scripts", "package.sh"), env=env)
        lines = built.stdout.splitlines()
        deb = lines[-1] if lines else ""
        expected = os.path.join(tmp, "dist", f"kestravo_{version}_{arch}.deb")
        if built.returncode != 0 or os.path.realpath(deb) != os.path.realpath(expected):
            print(built.stdout, built.stderr, sep="\n")
            print(f"FAIL: package.sh: status {built.returncode}, last line {deb!r}, expected {expected}")
            return 1

        lint = run("lintian", "--info", "--display-info", deb)
        # Errors and warnings, and spelling notes that no override explains.
        findings = [l for l in lint.stdout.splitlines()
                    if re.match(r"[EW]: ", l) or re.match(r"I: \S+ (spelling-error|typo)", l)]
        if findings or lint.returncode != 0:
            print(lint.stdout)
            failures += [f"lintian: {l}" for l in findings] or [f"lintian: status {lint.returncode}"]

        check_fields(deb, version, arch, failures)
        check_listing(deb, failures)

        root = os.path.join(tmp, "root")
        run("dpkg-deb", "-x", deb, root).check_returncode()
        # A file the package lacks has been reported by check_listing.
        unpacked = lambda path: os.path.join(root, path[2:])
        there = lambda path: os.path.isfile(unpacked(path))
        for packed, source in VERBATIM.items():
            if there(packed) and read(unpacked(packed), "rb") != read(os.path.join(SOURCE, source), "rb"):
                failures.append(f"{packed} differs from {source}")
        if there(DOC + "copyright"):
            check_copyright(unpacked(DOC + "copyright"), failures)
        if there(DOC + "changelog.gz"):
            check_changelog(unpacked(DOC + "changelog.gz"), version, tmp, failures)
        page = "./usr/share/man/man1/kestravo.1.gz"
        if there(page):
            check_gzipped(unpacked(page), failures, same_as="doc/kestravo.1")
            check_manual_page(unpacked(page), failures)
        if there("./usr/bin/kestravo"):
            check_program(unpacked("./usr/bin/kestravo"), version, failures)

    return report("package", failures)


if __name__ == "__main__":
    sys.exit(main())
