# Shared by the project's scripts: paths, quiet command runner, logs.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${DOJOVA_BUILD_DIR:-$ROOT/build}"
LOG_DIR="$ROOT/build-logs"
mkdir -p "$LOG_DIR"

say() { printf '%s\n' "$*" >&2; }

# Runs a command with its output in a log; shows the log's tail only when it fails.
quietly() {
  local name="$1"
  shift
  local log="$LOG_DIR/$name.log"
  if ! "$@" >"$log" 2>&1; then
    say "✗ $name failed (full log: $log):"
    tail -n 60 "$log" >&2
    return 1
  fi
}

jobs_count() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$((n > 2 ? n : 2))"
}
