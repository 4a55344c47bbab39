#!/usr/bin/env bash
# Installs what is missing, builds, starts throw-away PostgreSQL servers on
# loopback and runs every test against SQLite and those servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
# A build of its own (build-test/), at -O1, a little quicker to compile; the
# program's own build/ stays as scripts/run.sh makes it.
BUILD_DIR=build-test bash scripts/build.sh -DDEPOSIT_BUILD_TESTS=ON -DDEPOSIT_LIGHT_OPTIMISATION=ON

PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PGUSER_NAME=postgres
[ "$(id -u)" -eq 0 ] || PGUSER_NAME=$(id -un)
free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
# Runs a command as the owner of the clusters (postgres when we are root).
as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
# new_cluster ROOT PORT: initdb into ROOT/data and writes ROOT/ctl.sh, which
# takes "start" or "stop" (fast) and waits for either to finish.
new_cluster() {
    local root=$1 port=$2
    chmod 755 "$root"
    [ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$root"
    as_pg "$PGBIN/initdb" -D "$root/data" -A trust -U "$PGUSER_NAME" -E UTF8 --locale=C.UTF-8 >/dev/null
    # One role the tests make is asked for its password (a password with
    # ';', quotes and blanks must reach the server whole); the rest is trust.
    as_pg sed -i '1i host all deposit_pw 127.0.0.1/32 scram-sha-256' "$root/data/pg_hba.conf"
    cat >"$root/ctl.sh" <<CTL
#!/usr/bin/env bash
set -euo pipefail
case "\$1" in
    start) cmd=("$PGBIN/pg_ctl" -D "$root/data" -l "$root/server.log" -w
                -o "-p $port -k $root -c listen_addresses=127.0.0.1 -c fsync=off" start) ;;
    stop) cmd=("$PGBIN/pg_ctl" -D "$root/data" -m fast -w stop) ;;
    *) echo "usage: \$0 start|stop" >&2; exit 2 ;;
esac
if [ "\$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "\${cmd[@]}" >/dev/null
else
    "\${cmd[@]}" >/dev/null
fi
CTL
    chmod 755 "$root/ctl.sh"
    bash "$root/ctl.sh" start
}

PGROOT=$(mktemp -d /tmp/deposit-pg.XXXXXX)
PORT=$(free_port)
# A second server only for the fault tests, which stop and start it.
FAULTROOT=$(mktemp -d /tmp/deposit-pgfault.XXXXXX)
FAULTPORT=$(free_port)
stop_pg() {
    for root in "$PGROOT" "$FAULTROOT"; do
        [ -x "$root/ctl.sh" ] && bash "$root/ctl.sh" stop >/dev/null 2>&1 || true
        rm -rf "$root"
    done
}
# A print system of the tests' own (CUPS on loopback, its folders in a temp
# root, anyone may add and stop queues): the printing tests add their queues,
# which write into files. Only as root, which cupsd needs; without it those
# tests skip.
CUPSROOT=$(mktemp -d /tmp/deposit-cups.XXXXXX)
CUPSPORT=$(free_port)
CUPS_PID=
start_cups() {
    [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/cupsd ] || return 0
    mkdir -p "$CUPSROOT"/{conf,spool,cache,state,log,tmp}
    chmod 755 "$CUPSROOT" "$CUPSROOT/conf" "$CUPSROOT/cache" "$CUPSROOT/state"
    chmod 1777 "$CUPSROOT/tmp"
    cat >"$CUPSROOT/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $CUPSROOT/conf
RequestRoot $CUPSROOT/spool
CacheDir $CUPSROOT/cache
StateDir $CUPSROOT/state
TempDir $CUPSROOT/tmp
AccessLog $CUPSROOT/log/access_log
ErrorLog $CUPSROOT/log/error_log
PageLog $CUPSROOT/log/page_log
SystemGroup root
CONF
    cat >"$CUPSROOT/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$CUPSPORT
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    /usr/sbin/cupsd -f -c "$CUPSROOT/conf/cupsd.conf" -s "$CUPSROOT/conf/cups-files.conf" &
    CUPS_PID=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$CUPSPORT") 2>/dev/null && { export CUPS_SERVER="127.0.0.1:$CUPSPORT"; return 0; }
        sleep 0.2
    done
    echo "cupsd did not start; the printing tests skip" >&2
}
stop_cups() {
    [ -n "$CUPS_PID" ] && kill "$CUPS_PID" 2>/dev/null && wait "$CUPS_PID" 2>/dev/null || true
    rm -rf "$CUPSROOT"
}
trap 'stop_cups; stop_pg' EXIT
new_cluster "$PGROOT" "$PORT"
new_cluster "$FAULTROOT" "$FAULTPORT"
start_cups
as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$PORT" -U "$PGUSER_NAME" -d postgres -qc "CREATE DATABASE deposit_odbc" >/dev/null

export DEPOSIT_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$PORT;User ID=$PGUSER_NAME;Password=;Initial Catalog=postgres"
export DEPOSIT_TEST_ODBC="Provider=ODBC;Dialect=postgresql;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$PORT;Database=deposit_odbc;UID=$PGUSER_NAME;"
export DEPOSIT_TEST_PG_FAULTS="Provider=PostgreSQL;Host=127.0.0.1;Port=$FAULTPORT;User ID=$PGUSER_NAME;Password=;Initial Catalog=postgres"
# The command that stops ("... stop") and starts ("... start") that server.
export DEPOSIT_TEST_PG_FAULTS_CTL="bash $FAULTROOT/ctl.sh"
export QT_QPA_PLATFORM=offscreen
cd build-test
ctest --output-on-failure -j2 --timeout 600 "$@"
