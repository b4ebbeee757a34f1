"""The Debian packages: scripts/package.sh builds them, in a build directory
and an output directory of this test's own, and prints their paths; lintian
reports nothing in any of them at its pedantic level; their control fields
and their files are those a Debian user expects; unpacked with `dpkg-deb -x`,
the program runs and tells the packages' version, its manual page renders
with `man -l`, and the Python module imports. Then the three are installed
with dpkg into a Debian root of their own, made by debootstrap from the
archive this machine's apt uses, where `python3 -c 'import kestravo'` works
and doc/library.md's example builds by pkg-config and by CMake and prints the
program's figures.

    python3 test_package.py PATH_TO_BUILT_kestravo   (the path is not used:
                                                      the packages are built anew)
"""
import fcntl
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from failures import report  # noqa: E402
import library_example  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = "./usr/share/doc/kestravo/"
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                           text=True).stdout.strip()
LIB = f"./usr/lib/{MULTIARCH}/"
PY = "./usr/lib/python3/dist-packages/kestravo/"
EXT = subprocess.run(["/usr/bin/python3", "-c", "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))"],
                     capture_output=True, text=True).stdout.strip()
FILES = {
    "./usr/bin/kestravo": "-rwxr-xr-x",
    LIB + "kestravo/kestravo-geodesy.so": "-rw-r--r--",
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
HEADERS = sorted(n for n in os.listdir(os.path.join(SOURCE, "include", "kestravo")) if n.endswith(".h"))
HEADERS.append("Version.h")  # made from Version.h.in
DEV_FILES = {
    **{f"./usr/include/kestravo/{h}": "-rw-r--r--" for h in HEADERS},
    LIB + "libkestravo.a": "-rw-r--r--",
    LIB + "pkgconfig/kestravo.pc": "-rw-r--r--",
    **{LIB + f"cmake/kestravo/{n}.cmake": "-rw-r--r--"
       for n in ("kestravoConfig", "kestravoConfigVersion", "kestravoTargets", "kestravoTargets-release")},
    "./usr/share/doc/libkestravo-dev/copyright": "-rw-r--r--",
    "./usr/share/doc/libkestravo-dev/library.md": "-rw-r--r--",
    "./usr/share/doc/libkestravo-dev/changelog.gz": "-rw-r--r--",
}
PYTHON_FILES = {
    PY + "__init__.py": "-rw-r--r--",
    PY + "__init__.pyi": "-rw-r--r--",
    PY + "py.typed": "-rw-r--r--",
    PY + f"_kestravo{EXT}": "-rw-r--r--",
    "./usr/share/doc/python3-kestravo/copyright": "-rw-r--r--",
    "./usr/share/doc/python3-kestravo/python.md": "-rw-r--r--",
    "./usr/share/doc/python3-kestravo/python-sweep.png": "-rw-r--r--",
    "./usr/share/doc/python3-kestravo/changelog.gz": "-rw-r--r--",
}
# Each package: its files, its section, and the dependencies it must have
# beside those dpkg-shlibdeps finds.
PACKAGES = {
    "kestravo": (FILES, "science"),
    "libkestravo-dev": (DEV_FILES, "libdevel"),
    "python3-kestravo": (PYTHON_FILES, "python"),
}
# The files shipped as they are in the source tree.
VERBATIM = {DOC + "README.md": "README.md",
            "./usr/share/lintian/overrides/kestravo": "cmake/debian/lintian-overrides",
            "./usr/share/bash-completion/completions/kestravo": "completions/kestravo.bash",
            "./usr/share/zsh/vendor-completions/_kestravo": "completions/_kestravo",
            "./usr/share/fish/vendor_completions.d/kestravo.fish": "completions/kestravo.fish",
            **{f"./usr/include/kestravo/{h}": f"include/kestravo/{h}" for h in HEADERS if h != "Version.h"},
            PY + "__init__.py": "python/kestravo/__init__.py", PY + "__init__.pyi": "python/kestravo/__init__.pyi",
            "./usr/share/doc/libkestravo-dev/library.md": "doc/library.md",
            "./usr/share/doc/python3-kestravo/python.md": "doc/python.md"}
VERBATIM.update({DOC + path: path for path in DOC_FILES})
SPLIT_WARNING = re.compile(rb'warnin([^g]|$)|"kestravo: warning: " as one$')


def shipped_forms(packed, source, root):
    """What a file shipped as it is in the source tree may be: the source's
    bytes; for the lintian overrides also without the override of the word
    "warnin" (and its comment) when the program holds no such word, which
    depends on how the compiler stored "kestravo: warning: "."""
    text = read(os.path.join(SOURCE, source), "rb")
    if not packed.endswith("/lintian/overrides/kestravo"):
        return [text]
    kept = [l for l in text.splitlines() if not SPLIT_WARNING.search(l)]
    return [text, b"\n".join(kept) + b"\n"]


# A whole run through redirected input: the typical run, the fallout screen
# once more from the menu, then quit.
with open(os.path.join(SOURCE, "tests", "scripts", "fixtures", "typical_run.keys"), "rb") as f:
    KEYS = f.read()


def run(*args, **kw):
    kw.setdefault("timeout", 300)
    return subprocess.run(args, capture_output=True, text=True, **kw)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(kestravo VERSION ([0-9.]+)", f.read()).group(1)


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def python_depends():
    """What dh_python3 and dh_numpy3 give a compiled module of Debian's Python:
    that version alone, and numpy of the C interface it was built against."""
    version = run("/usr/bin/python3", "-c", "import sys; print(*sys.version_info[:2])").stdout.split()
    major, minor = int(version[0]), int(version[1])
    numpy = {}
    with open("/usr/share/numpy3/versions") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                key, value = line.split()
                numpy[key] = value
    return [f"python3 (<< {major}.{minor + 1})", f"python3 (>= {major}.{minor}~)",
            f"python3-numpy (>= {numpy['api-min-version']})", f"python3-numpy-abi{numpy['abi']}"]


def check_fields(deb, name, section, version, arch, failures):
    field = lambda key: run("dpkg-deb", "-f", deb, key).stdout.rstrip("\n")
    for key, want in (("Package", name), ("Version", version), ("Architecture", arch),
                      ("Section", section), ("Priority", "optional")):
        if field(key) != want:
            failures.append(f"{name}: {key}: {field(key)!r}, expected {want!r}")
    maintainer = field("Maintainer")
    host = re.fullmatch(r"KESTRAVO developers <[^@<>\s]+@([^@<>\s]+)>", maintainer)
    if not host or host.group(1).split(".")[0] == "localhost":
        failures.append(f"{name}: Maintainer: {maintainer!r}")
    depends = [d.strip() for d in field("Depends").split(",") if d.strip()]
    names = [d.split()[0] for d in depends]
    wanted = python_depends() if name == "python3-kestravo" else []
    for dependency in wanted:
        if dependency not in depends:
            failures.append(f"{name}: Depends lacks {dependency}: {depends}")
    if name != "libkestravo-dev" and ("libc6" not in names or "libstdc++6" not in names):
        failures.append(f"{name}: Depends lacks libc6 or libstdc++6: {depends}")
    if name == "kestravo" and "libjs-leaflet" not in names:
        failures.append(f"kestravo: Depends lacks libjs-leaflet (the map page's): {depends}")
    # The program's private geodesy links GeographicLib's shared library.
    if name == "kestravo" and not any(n.startswith("libgeographiclib") for n in names):
        failures.append(f"kestravo: Depends lacks GeographicLib's library (the maps'): {depends}")
    # The static library needs GeographicLib's to link with.
    if name == "libkestravo-dev" and "libgeographiclib-dev" not in names:
        failures.append(f"libkestravo-dev: Depends lacks libgeographiclib-dev: {depends}")
    unversioned = [d for d in depends if d not in wanted and not re.fullmatch(r"\S+ \(>= [^)]+\)", d)]
    if unversioned:
        failures.append(f"{name}: Depends without a version: {unversioned}")
    description = field("Description").split("\n")
    if len(description) < 2 or not description[0].strip() or not any(l.strip(" .") for l in description[1:]):
        failures.append(f"{name}: Description lacks a summary or an extended description: {description}")
    if name != "kestravo":
        return
    # The command line and its formats, not only the screens.
    words = " ".join(" ".join(description).split())
    for format_name in ("command line", "JSON Lines", "CSV", "SVG", "GeoJSON", "KML", "HTML"):
        if format_name not in words:
            failures.append(f"Description does not name {format_name!r}")


def check_listing(deb, files, failures):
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
    for path, mode in files.items():
        if path not in listed:
            failures.append(f"{os.path.basename(deb)} lacks {path}")
        elif listed[path] != mode:
            failures.append(f"{path} has mode {listed[path]}, expected {mode}")
    for path in sorted(set(listed) - set(files)):
        failures.append(f"{os.path.basename(deb)} holds an unexpected file {path}")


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
    check_map(lambda *args: subprocess.run([binary, *args], stdin=subprocess.DEVNULL, capture_output=True,
                                           text=True, timeout=30), "unpacked", failures)


def check_map(kestravo, where, failures):
    """A map, whose geodesy the program loads from its private shared object."""
    drawn = kestravo("-y", "20", "-f", "geojson", "--at", "51.5,-0.12")
    try:
        areas = [f["properties"]["map_area_mi2"] for f in json.loads(drawn.stdout)["features"]
                 if "map_area_mi2" in f["properties"]]
    except (ValueError, KeyError, TypeError):
        areas = []
    if drawn.returncode != 0 or not areas or not all(a and a > 0 for a in areas):
        failures.append(f"kestravo -f geojson ({where}): status {drawn.returncode}, {drawn.stderr.strip()[-300:]!r}")


def check_manual_page(page, failures):
    env = {**os.environ, "MANPAGER": "cat", "MANWIDTH": "80", "LC_ALL": "C"}
    shown = run("man", "--warnings", "-l", page, env=env)
    if shown.returncode != 0 or shown.stderr.strip():
        failures.append(f"man -l: status {shown.returncode}, {shown.stderr.strip()!r}")
    text = " ".join(shown.stdout.split())
    for words in ("kestravo - text-mode calculator", "EXIT STATUS", "Ctrl+T"):
        if words not in text:
            failures.append(f"rendered manual page lacks {words!r}")


def check_library(root, failures):
    archive = os.path.join(root, LIB[2:], "libkestravo.a")
    sections = run("readelf", "-S", "-W", archive).stdout
    if ".debug_" in sections or ".comment" in sections:
        failures.append("libkestravo.a keeps debugging information or comments")
    with open(os.path.join(root, LIB[2:], "pkgconfig", "kestravo.pc")) as f:
        pc = f.read()
    if "prefix=/usr\n" not in pc or f"libdir=${{prefix}}/lib/{MULTIARCH}\n" not in pc:
        failures.append(f"kestravo.pc does not name /usr and the multiarch folder: {pc!r}")


def check_module(root, version, failures):
    module = os.path.join(root, PY[2:], f"_kestravo{EXT}")
    if ".symtab" in run("readelf", "-S", "-W", module).stdout:
        failures.append("the Python module is not stripped")
    env = {**os.environ, "PYTHONPATH": os.path.join(root, "usr/lib/python3/dist-packages")}
    shown = run("/usr/bin/python3", "-c", "import kestravo; print(kestravo.__version__)", env=env)
    if shown.returncode != 0 or shown.stdout.strip() != version:
        failures.append(f"the unpacked module: {shown.stdout.strip()!r} {shown.stderr.strip()[-300:]!r}")


def apt_archive(codename):
    """The URI of the Debian archive this machine's apt takes codename from."""
    sources = []
    folder = "/etc/apt/sources.list.d"
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".sources"):
            with open(os.path.join(folder, name)) as f:
                for stanza in f.read().split("\n\n"):
                    fields = dict(re.findall(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M))
                    if "deb" in fields.get("Types", "").split() and codename in fields.get("Suites", "").split():
                        sources += fields.get("URIs", "").split()
    if os.path.isfile("/etc/apt/sources.list"):
        with open("/etc/apt/sources.list") as f:
            sources += re.findall(rf"^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+{codename}\s", f.read(), re.M)
    return sources[0] if sources else None


# What the root needs beyond a minimal system to take the packages and build
# the example, from the archive: the packages' dependencies beyond those of a
# minimal system (dpkg -i refuses a package whose dependencies are not
# there), the compiler and the build tools.
ROOT_PACKAGES = "python3-numpy,libgeographiclib-dev,libjs-leaflet,g++,pkgconf,cmake,make"


def make_root(root, failures):
    """A minimal Debian root by debootstrap, of this machine's release. The
    packages it downloads are kept in a cache folder (by default under
    ~/.cache/kestravo) to be used again after debootstrap has checked them
    against the archive's signed index; the root itself is made anew."""
    with open("/etc/os-release") as f:
        codename = re.search(r"^VERSION_CODENAME=(\S+)", f.read(), re.M).group(1)
    archive = apt_archive(codename)
    if not archive:
        failures.append(f"no apt source of {codename} to make a root from")
        return False
    cache = os.environ.get("KESTRAVO_DEBOOTSTRAP_CACHE",
                           os.path.join(os.path.expanduser("~"), ".cache", "kestravo", f"debootstrap-{codename}"))
    os.makedirs(cache, exist_ok=True)
    # One debootstrap at a time writes into the cache.
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        made = subprocess.run(["nice", "-n", "10", "debootstrap", "--variant=minbase", f"--include={ROOT_PACKAGES}",
                               f"--cache-dir={cache}", codename, root, archive],
                              capture_output=True, text=True, timeout=1800)
    if made.returncode != 0:
        failures.append(f"debootstrap {codename} from {archive}: status {made.returncode}: "
                        f"{(made.stdout + made.stderr).strip()[-600:]}")
        return False
    return True


def check_clean_root(debs, version, tmp, failures):
    """The packages installed by dpkg into a root made for the test, and used
    there as a user of that system would."""
    if os.geteuid() != 0:
        print("skipped: the packages in a root of their own need root's chroot")
        return
    root = os.path.join(tmp, "clean-root")
    if not make_root(root, failures):
        return
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "HOME": "/root", "LC_ALL": "C.UTF-8"}
    inside = lambda *args: subprocess.run(["chroot", root, *args], capture_output=True, text=True,
                                          timeout=600, env=env)
    os.makedirs(os.path.join(root, "tmp", "debs"), exist_ok=True)
    for deb in debs:
        shutil.copy(deb, os.path.join(root, "tmp", "debs"))
    installed = inside("sh", "-c", "dpkg -i /tmp/debs/*.deb")
    if installed.returncode != 0:
        failures.append(f"dpkg -i in the root: {(installed.stdout + installed.stderr).strip()[-800:]}")
        return
    imported = inside("python3", "-c", "import kestravo; print(kestravo.__version__)")
    if imported.returncode != 0 or imported.stdout.strip() != version:
        failures.append(f"python3 -c 'import kestravo' in the root: {imported.stdout!r} {imported.stderr[-400:]!r}")
    program_json = inside("kestravo", "--yield", "20", "--wind", "15", "--format", "json").stdout
    check_map(lambda *args: inside("kestravo", *args), "in the root", failures)
    # The module's figures there are the program's.
    reach = inside("python3", "-c", "import kestravo; print(repr(float(kestravo.assess(20)['downwind_miles'][7])))")
    try:
        wanted = json.loads(program_json)["fallout_contours"][7]["downwind_miles"]
        if library_example.single(float(reach.stdout)) != library_example.single(wanted):
            failures.append(f"the module in the root: {reach.stdout.strip()}, the program: {wanted}")
    except (ValueError, KeyError, IndexError):
        failures.append(f"the module or the program in the root: {reach.stdout!r} {reach.stderr[-300:]!r}")
    command = library_example.write_project(os.path.join(root, "tmp", "example"))
    built = inside("sh", "-c", f"cd /tmp/example && {command} && ./example")
    if built.returncode != 0:
        failures.append(f"the example by pkg-config in the root: {built.stderr.strip()[-600:]}")
    else:
        library_example.check_output(built.stdout, program_json, "pkg-config in the root", failures)
    built = inside("sh", "-c", "cmake -S /tmp/example -B /tmp/example/build >/dev/null && "
                               "cmake --build /tmp/example/build >/dev/null && /tmp/example/build/example")
    if built.returncode != 0:
        failures.append(f"the example by CMake in the root: {(built.stdout + built.stderr).strip()[-600:]}")
    else:
        library_example.check_output(built.stdout, program_json, "CMake in the root", failures)
    command = library_example.write_place(os.path.join(root, "tmp", "example"))
    built = inside("sh", "-c", f"cd /tmp/example && {command} && ./place")
    if built.returncode != 0:
        failures.append(f"the place example by pkg-config in the root: {built.stderr.strip()[-600:]}")
    else:
        library_example.check_place_output(built.stdout, lambda options: inside("kestravo", *options).stdout,
                                           "the place example in the root", failures)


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
        built = run("nice", "-n", "10", os.path.join(SOURCE, "scripts", "package.sh"), env=env, timeout=1200)
        debs = built.stdout.splitlines()
        expected = [os.path.join(tmp, "dist", f"{name}_{version}_{arch}.deb") for name in PACKAGES]
        if built.returncode != 0 or [os.path.realpath(d) for d in debs] != [os.path.realpath(e) for e in expected]:
            print(built.stdout, built.stderr, sep="\n")
            print(f"FAIL: package.sh: status {built.returncode}, printed {debs!r}, expected {expected}")
            return 1

        # Nothing at lintian's pedantic level that an override does not explain.
        lint = run("lintian", "--pedantic", "--info", *debs)
        findings = [l for l in lint.stdout.splitlines() if re.match(r"[EWIP]: ", l)]
        if findings or lint.returncode != 0:
            print(lint.stdout)
            failures += [f"lintian: {l}" for l in findings] or [f"lintian: status {lint.returncode}"]

        root = os.path.join(tmp, "root")
        for deb, (name, (files, section)) in zip(debs, PACKAGES.items()):
            check_fields(deb, name, section, version, arch, failures)
            check_listing(deb, files, failures)
            run("dpkg-deb", "-x", deb, root).check_returncode()
        # A file the packages lack has been reported by check_listing.
        unpacked = lambda path: os.path.join(root, path[2:])
        there = lambda path: os.path.isfile(unpacked(path))
        for packed, source in VERBATIM.items():
            if there(packed) and read(unpacked(packed), "rb") not in shipped_forms(packed, source, root):
                failures.append(f"{packed} differs from {source}")
        for name in PACKAGES:
            doc = f"./usr/share/doc/{name}/"
            if there(doc + "copyright"):
                check_copyright(unpacked(doc + "copyright"), failures)
            if there(doc + "changelog.gz"):
                check_changelog(unpacked(doc + "changelog.gz"), version, tmp, failures)
        page = "./usr/share/man/man1/kestravo.1.gz"
        if there(page):
            check_gzipped(unpacked(page), failures, same_as="doc/kestravo.1")
            check_manual_page(unpacked(page), failures)
        if there("./usr/bin/kestravo"):
            check_program(unpacked("./usr/bin/kestravo"), version, failures)
        if there(LIB + "libkestravo.a") and there(LIB + "pkgconfig/kestravo.pc"):
            check_library(root, failures)
        if there(PY + f"_kestravo{EXT}"):
            check_module(root, version, failures)
        check_clean_root(debs, version, tmp, failures)

    return report("package", failures)


if __name__ == "__main__":
    sys.exit(main())
