#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: Debian's server binaries, a fresh data directory
# under /tmp, a free loopback port, the unix socket beside the data, one database and one role with
# a random password. Sourced by scripts: `postgres_start` exports DOJOVA_TEST_DATABASE_URL and
# arranges for the cluster to be stopped and removed when the calling shell exits, whatever the
# outcome of the tests. Run directly, it wraps one command:
#   scripts/lib/postgres.sh ctest --test-dir build -R postgres
#
# The server refuses to run as root, and CI runs the scripts as root: there the cluster runs as the
# system user `dojova-pg` (created when missing), or `nobody` when no user can be created.

PG_TEST_USER_NAME="dojova-pg"
PG_TEST_DIR=""
PG_TEST_OWNER=""
PG_TEST_BIN=""
PG_TEST_PORT=""
PG_TEST_PID=""

pg_say() { printf '%s\n' "$*" >&2; }

# Newest installed server version's binaries (Debian keeps them out of PATH).
pg_find_bin() {
  local dir best=""
  for dir in /usr/lib/postgresql/*/bin; do
    if [ ! -x "$dir/initdb" ] || [ ! -x "$dir/pg_ctl" ]; then continue; fi
    if [ -z "$best" ] || [ "$(basename "$(dirname "$dir")")" -gt "$(basename "$(dirname "$best")")" ] 2>/dev/null; then
      best="$dir"
    fi
  done
  if [ -z "$best" ] && command -v initdb >/dev/null 2>&1; then best="$(dirname "$(command -v initdb)")"; fi
  [ -n "$best" ] && printf '%s\n' "$best"
}

# Runs a command as the cluster's owner (as is when we are not root), from a directory it can
# enter: the caller's may be private to root.
pg_as_owner() {
  if [ "$(id -u)" = 0 ]; then
    (cd "${PG_TEST_DIR:-/}" && runuser -u "$PG_TEST_OWNER" -- "$@")
  else
    "$@"
  fi
}

pg_pick_owner() {
  if [ "$(id -u)" != 0 ]; then
    PG_TEST_OWNER="$(id -un)"
    return 0
  fi
  if ! id -u "$PG_TEST_USER_NAME" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      --user-group "$PG_TEST_USER_NAME" >/dev/null 2>&1 || true
  fi
  if id -u "$PG_TEST_USER_NAME" >/dev/null 2>&1; then
    PG_TEST_OWNER="$PG_TEST_USER_NAME"
  else
    PG_TEST_OWNER="nobody"
  fi
}

pg_free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

pg_random_hex() { od -An -tx1 -N"$1" /dev/urandom | tr -d ' \n'; }

# Stops the cluster and removes its directory. Safe to call twice and when nothing started.
postgres_stop() {
  if [ -n "$PG_TEST_DIR" ] && [ -d "$PG_TEST_DIR" ]; then
    if [ -f "$PG_TEST_DIR/data/postmaster.pid" ]; then
      pg_as_owner "$PG_TEST_BIN/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate -w -t 20 stop \
        >/dev/null 2>&1 || true
    fi
    # pg_ctl gave up: end the postmaster we started (by its id, nothing else).
    if [ -n "$PG_TEST_PID" ] && kill -0 "$PG_TEST_PID" 2>/dev/null; then
      kill -KILL "$PG_TEST_PID" 2>/dev/null || true
    fi
    rm -rf "$PG_TEST_DIR"
  fi
  PG_TEST_DIR=""
  PG_TEST_PID=""
  unset DOJOVA_TEST_DATABASE_URL
}

# Starts the cluster; exports DOJOVA_TEST_DATABASE_URL. Returns non-zero with a message when it
# cannot, leaving nothing behind.
postgres_start() {
  PG_TEST_BIN="$(pg_find_bin)" || true
  if [ -z "$PG_TEST_BIN" ]; then
    pg_say "PostgreSQL: no server binaries (initdb, pg_ctl) found; install Debian's postgresql package (scripts/setup)."
    return 1
  fi
  pg_pick_owner
  PG_TEST_DIR="$(mktemp -d /tmp/dojova-pg.XXXXXX)" || return 1
  # Registered before anything starts so a failure half-way still cleans up.
  trap 'postgres_stop' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  chmod 0700 "$PG_TEST_DIR"
  if [ "$(id -u)" = 0 ]; then chown "$PG_TEST_OWNER" "$PG_TEST_DIR"; fi

  local log="$PG_TEST_DIR/server.log"
  if ! pg_as_owner "$PG_TEST_BIN/initdb" -D "$PG_TEST_DIR/data" --auth-local=peer \
    --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 --no-sync \
    >"$PG_TEST_DIR/initdb.log" 2>&1; then
    pg_say "PostgreSQL: initdb failed as user $PG_TEST_OWNER:"
    tail -n 20 "$PG_TEST_DIR/initdb.log" >&2
    postgres_stop
    return 1
  fi

  # Durability is pointless for a cluster that lives for one test run.
  local started=""
  for _ in 1 2 3; do
    PG_TEST_PORT="$(pg_free_port)"
    if pg_as_owner "$PG_TEST_BIN/pg_ctl" -D "$PG_TEST_DIR/data" -l "$log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -c port=$PG_TEST_PORT -c unix_socket_directories=$PG_TEST_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" \
      start >>"$PG_TEST_DIR/pg_ctl.log" 2>&1; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    pg_say "PostgreSQL: the server did not start (port $PG_TEST_PORT); its log:"
    tail -n 20 "$log" >&2 2>/dev/null || true
    postgres_stop
    return 1
  fi
  PG_TEST_PID="$(head -n 1 "$PG_TEST_DIR/data/postmaster.pid" 2>/dev/null || true)"

  # pg_ctl -w waits for the socket; wait until TCP answers too, which is what the tests use.
  local tries=0
  until pg_as_owner "$PG_TEST_BIN/pg_isready" -q -h 127.0.0.1 -p "$PG_TEST_PORT"; do
    tries=$((tries + 1))
    if [ $tries -ge 100 ]; then
      pg_say "PostgreSQL: the server does not accept connections on 127.0.0.1:$PG_TEST_PORT; its log:"
      tail -n 20 "$log" >&2 2>/dev/null || true
      postgres_stop
      return 1
    fi
    sleep 0.1
  done

  local password
  password="$(pg_random_hex 16)"
  # CREATEDB: suites that need a database of their own make one beside the shared one.
  if ! pg_as_owner "$PG_TEST_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$PG_TEST_DIR" -p "$PG_TEST_PORT" \
    -d postgres >"$PG_TEST_DIR/psql.log" 2>&1 <<SQL; then
CREATE ROLE dojova_test LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE dojova_test OWNER dojova_test;
SQL
    pg_say "PostgreSQL: could not create the test role and database:"
    tail -n 20 "$PG_TEST_DIR/psql.log" >&2
    postgres_stop
    return 1
  fi

  export DOJOVA_TEST_DATABASE_URL="postgresql://dojova_test:$password@127.0.0.1:$PG_TEST_PORT/dojova_test"
  pg_say "PostgreSQL: throw-away cluster on 127.0.0.1:$PG_TEST_PORT (data in $PG_TEST_DIR)"
}

# Run directly: start, run the command, stop; the command's status is the script's.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  if [ $# -eq 0 ]; then
    pg_say "usage: $0 COMMAND [ARGS...]   (runs COMMAND with DOJOVA_TEST_DATABASE_URL set)"
    exit 2
  fi
  postgres_start || exit 1
  # In the background, so a signal reaches our traps at once (bash defers them while a foreground
  # child runs); the command gets the signal too, then the cluster goes.
  "$@" &
  child=$!
  trap 'kill -TERM "$child" 2>/dev/null; exit 143' TERM
  trap 'kill -INT "$child" 2>/dev/null; exit 130' INT
  wait "$child"
  exit $?
fi
