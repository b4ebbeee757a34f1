"""Installation: `cmake --install` into a temporary prefix puts the program in
bin/, its manual page in share/man/man1/ and the shell completions where bash,
zsh and fish look for them, and the README in share/doc/kestravo/ with every
page and picture it links to where its links point; the program does not
load GeographicLib, and draws its maps with the geodesy it finds in its
private lib/kestravo/ (or says in one line that it cannot, once copied away
from it); the page renders with `man -l`, and `cpack` builds the Debian packages holding them. The library
installed there is found from outside the source tree: doc/library.md's
example is built against it by pkg-config and by CMake and prints the
program's own figures; a shared object made of the whole static library
exports the API's symbols alone; and Debian's Python imports the installed
module.

    python3 test_install.py PATH_TO_BUILT_kestravo
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from failures import missing_tool, report  # noqa: E402
import library_example  # noqa: E402

PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def attempt(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kw)


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        found = re.search(rf"^{name}:\w+=(.*)$", f.read(), re.M)
    return found.group(1) if found else None


def check_program(prefix, failures):
    installed = os.path.join(prefix, "bin", "kestravo")
    page = os.path.join(prefix, "share", "man", "man1", "kestravo.1")
    if not os.access(installed, os.X_OK):
        failures.append("bin/kestravo missing or not executable")
    for path in ("share/bash-completion/completions/kestravo", "share/zsh/vendor-completions/_kestravo",
                 "share/fish/vendor_completions.d/kestravo.fish"):
        if not os.path.isfile(os.path.join(prefix, path)):
            failures.append(path + " missing")
    if not os.path.isfile(page):
        failures.append("share/man/man1/kestravo.1 missing")
    elif not shutil.which("man"):
        missing_tool("man", failures, "the manual page's rendering")
    else:
        text = run("man", "-l", page, env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80"}).stdout
        for word in ("KESTRAVO", "EXIT STATUS", "Ctrl+C", "kilotons"):
            if word not in text:
                failures.append(f"rendered manual page lacks {word!r}")


def check_geodesy(prefix, libdir, failures):
    installed = os.path.join(prefix, "bin", "kestravo")
    if "GeographicLib" in run("readelf", "-d", installed).stdout:
        failures.append("bin/kestravo needs GeographicLib at every start, not only for the maps")
    drawn = attempt(installed, "-y", "20", "-f", "geojson", "--at", "51.5,-0.12", stdin=subprocess.DEVNULL)
    if drawn.returncode != 0 or not re.search(r'"map_area_mi2":[1-9]', drawn.stdout):
        failures.append(f"installed geojson: status {drawn.returncode}, {drawn.stderr.strip()[-300:]!r}")
    with tempfile.TemporaryDirectory() as away:
        alone = shutil.copy(installed, away)
        lost = attempt(alone, "-y", "20", "-f", "kml", "--at", "51.5,-0.12", stdin=subprocess.DEVNULL)
        wanted = f"kestravo: cannot load the map geodesy: no {away}/../{libdir}/kestravo/kestravo-geodesy.so\n"
        if (lost.returncode, lost.stdout, lost.stderr) != (1, "", wanted):
            failures.append(f"without its geodesy: status {lost.returncode}, {lost.stdout[:60]!r}, {lost.stderr!r}")
        plain = attempt(alone, "-y", "20", "-f", "json", stdin=subprocess.DEVNULL)
        if plain.returncode != 0 or not plain.stdout.startswith("{"):
            failures.append(f"without its geodesy, json: status {plain.returncode}, {plain.stderr!r}")


def check_example(prefix, libdir, binary, work, failures):
    """doc/library.md's examples, built by their pkg-config lines and the
    first by its CMakeLists.txt too, in a folder outside the source tree, run."""
    env = {**os.environ, "PKG_CONFIG_PATH": os.path.join(prefix, libdir, "pkgconfig")}
    program_json = run(binary, "--yield", "20", "--wind", "15", "--format", "json").stdout
    folder = os.path.join(work, "example")

    def shown(command, program, what):
        """What the example built by command prints; None when it is not built."""
        built = attempt("bash", "-c", command, cwd=folder, env=env)
        if built.returncode != 0:
            failures.append(f"{what} through pkg-config: {command!r} failed: {built.stderr.strip()[-500:]}")
            return None
        return attempt(os.path.join(folder, program)).stdout

    output = shown(library_example.write_project(folder), "example", "the example")
    if output is not None:
        library_example.check_output(output, program_json, "pkg-config", failures)
    output = shown(library_example.write_place(folder), "place", "the place example")
    if output is not None:
        library_example.check_place_output(output, lambda options: run(binary, *options).stdout,
                                           "the place example", failures)
    build = os.path.join(folder, "build")
    configured = attempt("cmake", "-S", folder, "-B", build, "-G", "Ninja", f"-DCMAKE_PREFIX_PATH={prefix}")
    built = configured if configured.returncode else attempt("cmake", "--build", build)
    if built.returncode != 0:
        failures.append(f"the example through CMake failed: {(built.stdout + built.stderr).strip()[-800:]}")
    else:
        shown = attempt(os.path.join(build, "example"))
        library_example.check_output(shown.stdout, program_json, "CMake", failures)


def check_exports(archive, work, failures):
    """A shared object holding every object of the static library exports the
    API (kestravo::api) and nothing else of the library; the standard
    library's instantiations it holds are the standard library's."""
    shared = os.path.join(work, "libwhole.so")
    linked = attempt("g++", "-shared", "-o", shared, "-Wl,--whole-archive", archive, "-Wl,--no-whole-archive")
    if linked.returncode != 0:
        failures.append(f"linking the whole library into a shared object: {linked.stderr.strip()[-500:]}")
        return
    symbols = run("nm", "-D", "--defined-only", "-C", shared).stdout.splitlines()
    names = [line.split(None, 2)[2] for line in symbols if len(line.split(None, 2)) == 3]
    api = [n for n in names if "kestravo::api::" in n]
    others = [n for n in names if "kestravo" in n and "kestravo::api::" not in n]
    if not any("kestravo::api::effects(" in n for n in api):
        failures.append(f"the shared object does not export kestravo::api::effects: {api}")
    if others:
        failures.append(f"exported beside the API: {others[:10]}")


def sanitizer_preload(build):
    """A module built with the sanitizers loads into Python only after their
    run-time libraries (leaks are Python's own business there)."""
    if cache_value(build, "KESTRAVO_SANITIZE") != "ON":
        return {}
    compiler = cache_value(build, "CMAKE_CXX_COMPILER")
    libraries = [run(compiler, f"-print-file-name={name}").stdout.strip() for name in ("libasan.so", "libubsan.so")]
    return {"LD_PRELOAD": " ".join(libraries), "ASAN_OPTIONS": "detect_leaks=0"}


def check_python(prefix, build, failures):
    directory = cache_value(build, "KESTRAVO_PYTHON_DIR")
    if not directory:
        return  # the configure left the module out
    package = os.path.join(prefix, directory, "kestravo")
    for name in ("__init__.py", "__init__.pyi", "py.typed"):
        if not os.path.isfile(os.path.join(package, name)):
            failures.append(f"{directory}/kestravo/{name} missing")
    env = {**os.environ, "PYTHONPATH": os.path.join(prefix, directory), **sanitizer_preload(build)}
    shown = attempt(PYTHON, "-c", "import kestravo; print(kestravo.__file__, kestravo.__version__)", env=env)
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    if shown.returncode != 0 or shown.stdout.split() != [os.path.join(package, "__init__.py"), version]:
        failures.append(f"the installed module: {shown.stdout.strip()!r} {shown.stderr.strip()[-300:]!r}")


def check_readme_links(docdir, failures):
    """Every page and picture the installed README links to is installed
    where the link points, and so are the links of the pages it links to."""
    pages = ["README.md"]
    for page in pages:
        path = os.path.join(docdir, page)
        if not os.path.isfile(path):
            failures.append(f"share/doc/kestravo/{page} missing")
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
            if re.match(r"[a-z]+:", target):
                continue  # a web address
            linked = os.path.normpath(os.path.join(os.path.dirname(page), target))
            if not os.path.isfile(os.path.join(docdir, linked)):
                failures.append(f"share/doc/kestravo/{page} links to {target}, which is not installed")
            elif linked.endswith(".md") and linked not in pages:
                pages.append(linked)


def main():
    binary = os.path.abspath(sys.argv[1])
    build = os.path.dirname(binary)
    failures = []
    with tempfile.TemporaryDirectory() as prefix, tempfile.TemporaryDirectory() as work:
        run("cmake", "--install", build, "--prefix", prefix)
        check_program(prefix, failures)
        libdir = cache_value(build, "CMAKE_INSTALL_LIBDIR")
        check_geodesy(prefix, libdir, failures)
        for path in ("include/kestravo/kestravo.h", "include/kestravo/Version.h", f"{libdir}/libkestravo.a",
                     f"{libdir}/pkgconfig/kestravo.pc", f"{libdir}/cmake/kestravo/kestravoConfig.cmake",
                     f"{libdir}/cmake/kestravo/kestravoConfigVersion.cmake",
                     f"{libdir}/cmake/kestravo/kestravoTargets.cmake"):
            if not os.path.isfile(os.path.join(prefix, path)):
                failures.append(path + " missing")
        check_readme_links(os.path.join(prefix, "share", "doc", "kestravo"), failures)
        # The internals stay inside: only the public headers are installed.
        headers = sorted(os.path.relpath(p, prefix) for p in glob.glob(f"{prefix}/include/**/*.h", recursive=True))
        strays = [h for h in headers if not h.startswith("include/kestravo/")]
        if strays:
            failures.append(f"headers installed beside include/kestravo/: {strays}")
        with open(os.path.join(prefix, libdir, "pkgconfig", "kestravo.pc")) as f:
            if f"prefix={prefix}\n" not in f.read():
                failures.append(f"kestravo.pc does not name the prefix {prefix}")
        check_example(prefix, libdir, binary, work, failures)
        check_exports(os.path.join(prefix, libdir, "libkestravo.a"), work, failures)
        check_python(prefix, build, failures)
    with tempfile.TemporaryDirectory() as out:
        run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
        debs = sorted(f for f in os.listdir(out) if f.endswith(".deb"))
        names = [d.split("_")[0] for d in debs]
        wanted = ["kestravo", "libkestravo-dev"] + (["python3-kestravo"] if cache_value(build, "KESTRAVO_PYTHON_DIR") else [])
        if names != sorted(wanted):
            failures.append(f"cpack made {debs}")
        listing = "".join(run("dpkg-deb", "-c", os.path.join(out, d)).stdout for d in debs)
        for path in ("./usr/bin/kestravo", "./usr/share/man/man1/kestravo.1",
                     "./usr/share/bash-completion/completions/kestravo", "/libkestravo.a", "/kestravo.pc",
                     "./usr/include/kestravo/kestravo.h"):
            if path not in listing:
                failures.append(f"packages lack {path}")
    return report("install", failures)


if __name__ == "__main__":
    sys.exit(main())
