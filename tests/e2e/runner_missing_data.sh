#!/usr/bin/env bash
# korvane copied elsewhere, as a person would, without what it loads: its data folder renamed, or
# the application library gone. Either way it names what is missing and exits with 1.
set -euo pipefail
build="${KORVANE_BUILD_DIR:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

expected_title="KORVANE — ошибка"
expected_text="Не удалось создать окно Qt Quick.

Убедитесь, что korvane запущен из папки Release вместе с app.so и папкой data (не копируйте только exe)."

# case name | how the copy is broken
cases=(
  "data folder renamed|mv data data.old"
  "library missing|rm data/app.so"
)
for case in "${cases[@]}"; do
  name="${case%%|*}"
  breakage="${case#*|}"
  copy="$work/${name// /_}"
  mkdir -p "$copy/data"
  cp "$build/korvane" "$copy/"
  cp "$build/data/app.so" "$copy/data/"
  (cd "$copy" && eval "$breakage")

  # started from another folder through a link, the way a menu or PATH starts it
  ln -s "$copy/korvane" "$work/korvane-link"
  status=0
  (cd / && timeout 30 "$work/korvane-link" --demo >"$copy/out.txt" 2>"$copy/err.txt") || status=$?
  rm "$work/korvane-link"

  if [ "$status" -ne 1 ]; then
    echo "FAIL ($name): exit code $status, expected 1" >&2
    cat "$copy/err.txt" >&2
    exit 1
  fi
  if ! grep -qxF "$expected_title" "$copy/err.txt" || ! grep -qF "$expected_text" "$copy/err.txt"; then
    echo "FAIL ($name): the error text is missing from standard error:" >&2
    cat "$copy/err.txt" >&2
    exit 1
  fi
  echo "ok: $name"
done
