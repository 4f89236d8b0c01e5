#!/bin/sh
# Fails when a tracked C++ file under src/ or tests/ differs from what Debian's
# clang-format (14) makes of it with the repository's .clang-format. Names each such
# file with its first difference; `clang-format -i FILE` fixes one.
set -e
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "$CLANG_FORMAT is missing (sh scripts/install-deps.sh --test installs it)" >&2
    exit 1
fi
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
STATUS=0
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
    xargs -0 -r "$CLANG_FORMAT" --style=file --dry-run -Werror --ferror-limit=1 > "$OUT" 2>&1 || STATUS=1
if [ "$STATUS" -ne 0 ]; then
    grep 'clang-format-violations' "$OUT" >&2 || cat "$OUT" >&2
    echo "$(grep -c 'clang-format-violations' "$OUT") file(s) differ from .clang-format" >&2
    exit 1
fi
echo "format: $(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' | wc -l) files as .clang-format has them"
