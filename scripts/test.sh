#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL server on
# loopback and runs every test against SQLite and that server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
bash scripts/build.sh -DDEPOSIT_BUILD_TESTS=ON

PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PGROOT=$(mktemp -d /tmp/deposit-pg.XXXXXX)
chmod 755 "$PGROOT"
as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres:postgres "$PGROOT"
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
PGUSER_NAME=postgres
[ "$(id -u)" -eq 0 ] || PGUSER_NAME=$(id -un)
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
as_pg "$PGBIN/initdb" -D "$PGROOT/data" -A trust -U "$PGUSER_NAME" -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w \
    -o "-p $PORT -k $PGROOT -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
stop_pg() {
    as_pg "$PGBIN/pg_ctl" -D "$PGROOT/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PGROOT"
}
trap stop_pg EXIT
as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$PORT" -U "$PGUSER_NAME" -d postgres -qc "CREATE DATABASE deposit_odbc" >/dev/null

export DEPOSIT_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$PORT;User ID=$PGUSER_NAME;Password=;Initial Catalog=postgres"
export DEPOSIT_TEST_ODBC="Provider=ODBC;Dialect=postgresql;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$PORT;Database=deposit_odbc;UID=$PGUSER_NAME;"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j2 --timeout 600 "$@"
