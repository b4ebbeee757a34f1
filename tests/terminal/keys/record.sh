#!/usr/bin/env bash
# Records the key bytes of real terminals into tests/terminal/fixtures/keys/
# (see record.py). Needs the packages scripts/install-deps.sh installs.
#   tests/terminal/keys/record.sh [xterm] [urxvt] [st] [screen] [tmux]
set -euo pipefail
cd "$(dirname "$0")/../../.."
scripts/install-deps.sh record
exec python3 tests/terminal/keys/record.py "$@"
