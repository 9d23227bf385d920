# Sourced by scripts that need a throwaway PostgreSQL cluster: pg_cluster_init makes
# one in a temporary folder (local logins trusted) and picks a free loopback port,
# pg_cluster_run starts it there, pg_cluster_stop removes it. Between init and run the
# caller may edit "$cluster/data" with "${as_postgres[@]}". Sets pgbin, cluster, port.
# pg_cluster_init DIR keeps the cluster in DIR instead: one made there earlier is
# reused, and pg_cluster_stop only stops it.

pg_cluster_init() {
    pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -x "$pgbin/initdb" ] || { echo "PostgreSQL server programs not found" >&2; return 1; }

    cluster_kept=${1:-}
    if [ -n "$cluster_kept" ]; then
        cluster=$cluster_kept
        mkdir -p "$cluster"
    else
        cluster=$(mktemp -d /tmp/pldr-pg.XXXXXX)
    fi
    as_postgres=()
    if [ "$(id -u)" -eq 0 ]; then
        # The server refuses to run as root.
        chown postgres: "$cluster"
        as_postgres=(runuser -u postgres --)
    fi

    port=""
    local candidate
    for candidate in $(seq 55432 55531); do
        if ! (echo >"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
            port=$candidate
            break
        fi
    done
    [ -n "$port" ] || { echo "no free loopback port for PostgreSQL" >&2; return 1; }

    [ -f "$cluster/data/PG_VERSION" ] && return 0
    "${as_postgres[@]}" "$pgbin/initdb" -D "$cluster/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
}

pg_cluster_run() {
    "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w \
        -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null
}

pg_cluster_stop() {
    [ -n "${cluster:-}" ] || return 0
    if [ -n "${cluster_kept:-}" ]; then
        "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$cluster/data" -m fast stop >/dev/null 2>&1 || true
        return 0
    fi
    "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$cluster"
}
