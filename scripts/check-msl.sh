#!/usr/bin/env bash
# Checks the syntax and types of a Metal program: g++ parses it against the
# stand-in standard library in scripts/msl/. Exit status 0 when it passes;
# otherwise the compiler's messages are on stderr.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 FILE" >&2
  exit 2
fi
if [ ! -f "$1" ]; then
  echo "check-msl: no such file: $1" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec g++ -std=c++17 -fsyntax-only -Wno-attributes -x c++ -I "$here/msl" "$1"
