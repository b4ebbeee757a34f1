"""Installation: `cmake --install` into a temporary prefix puts the program in
bin/, its manual page in share/man/man1/ and the shell completions where bash,
zsh and fish look for them, and the README in share/doc/kestravo/ with every
page and picture it links to where its links point; the page renders with
`man -l`, and `cpack` builds a Debian package holding them."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from failures import missing_tool, report  # noqa: E402


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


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
    with tempfile.TemporaryDirectory() as prefix:
        run("cmake", "--install", build, "--prefix", prefix)
        installed = os.path.join(prefix, "bin", "kestravo")
        page = os.path.join(prefix, "share", "man", "man1", "kestravo.1")
        if not os.access(installed, os.X_OK):
            failures.append("bin/kestravo missing or not executable")
        for path in ("share/bash-completion/completions/kestravo", "share/zsh/vendor-completions/_kestravo",
                     "share/fish/vendor_completions.d/kestravo.fish"):
            if not os.path.isfile(os.path.join(prefix, path)):
                failures.append(path + " missing")
        check_readme_links(os.path.join(prefix, "share", "doc", "kestravo"), failures)
        if not os.path.isfile(page):
            failures.append("share/man/man1/kestravo.1 missing")
        elif not shutil.which("man"):
            missing_tool("man", failures, "the manual page's rendering")
        else:
            text = run("man", "-l", page, env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80"}).stdout
            for word in ("KESTRAVO", "EXIT STATUS", "Ctrl+C", "kilotons"):
                if word not in text:
                    failures.append(f"rendered manual page lacks {word!r}")
    with tempfile.TemporaryDirectory() as out:
        run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        if len(debs) != 1:
            failures.append(f"cpack made {debs}")
        else:
            listing = run("dpkg-deb", "-c", os.path.join(out, debs[0])).stdout
            for path in ("./usr/bin/kestravo", "./usr/share/man/man1/kestravo.1",
                         "./usr/share/bash-completion/completions/kestravo"):
                if path not in listing:
                    failures.append(f"package lacks {path}")
    return report("install", failures)


if __name__ == "__main__":
    sys.exit(main())
