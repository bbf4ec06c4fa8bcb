# shellcheck shell=dash
# Sourced by the peer scripts (sh, with "local" as dash and bash have it): ends a fixture's servers
# and removes its throw-away accounts before the fixture deletes its folder, and clears what an
# interrupted run left behind (servers still running from the fixture's folder, accounts whose
# folder is gone), so that no server outlives its folder and no test account stays in /etc/passwd.

# Whether the process PID still runs; a zombie that nobody reaps has ended.
peer_running() {
  local state
  state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# The ids of the running processes whose command line holds TEXT, this shell's own excepted. One
# grep reads every command line; it takes TEXT on its input so that its own does not hold it.
peer_processes_with() {
  local file pid
  # shellcheck disable=SC2062 # the glob names the files to read
  for file in $(printf '%s\n' "$1" | grep -lsF -f - /proc/[0-9]*/cmdline); do
    pid=${file#/proc/}
    pid=${pid%/cmdline}
    if [ "$pid" != "$$" ] && peer_running "$pid"; then
      echo "$pid"
    fi
  done
}

# Ends the processes PID...: asks them to stop, waits up to 5 seconds until they are gone and kills
# those that are not, then waits for those too.
peer_end() {
  [ $# -gt 0 ] || return 0
  local tries alive pid
  kill "$@" 2>/dev/null || true
  tries=0
  while [ $tries -lt 100 ]; do
    alive=
    for pid in "$@"; do
      if peer_running "$pid"; then
        alive="$alive $pid"
      fi
    done
    [ -n "$alive" ] || return 0
    # shellcheck disable=SC2086
    set -- $alive
    if [ $tries -eq 50 ]; then
      kill -KILL "$@" 2>/dev/null || true
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "The processes $* did not end; end them by hand before the next run." >&2
  return 1
}

# Ends every running process whose command line holds TEXT: a fixture names a file of its folder
# that only its own servers are started with, which finds them even when an interrupted run left
# them running without their process id files.
peer_end_processes_with() {
  # shellcheck disable=SC2046
  peer_end $(peer_processes_with "$1")
}

# Ends the processes of the account NAME and removes the account.
peer_remove_account() {
  # shellcheck disable=SC2046
  peer_end $(ps -o pid= -U "$1" 2>/dev/null) || true
  userdel "$1" 2>/dev/null || userdel --force "$1" 2>/dev/null || true
}

# Removes the throw-away accounts whose names match the extended regular expression PATTERN and
# whose home is in FOLDER, or whose home's folder is gone: an account that an interrupted run of
# some fixture left behind, which no server of a running fixture can use any longer.
peer_remove_leftover_accounts() {
  local folder="${2%/}"
  grep -E "^($1):" /etc/passwd | cut -d: -f1,6 |
    while IFS=: read -r name home; do
      case "$home" in
        "$folder"/*) peer_remove_account "$name" ;;
        *) [ -d "$(dirname "$home")" ] || peer_remove_account "$name" ;;
      esac
    done
}
