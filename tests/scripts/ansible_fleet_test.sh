#!/usr/bin/env bash
# The Ansible role (deploy/ansible) for real, on a fleet of three Linux hosts on
# this machine, each a Wine prefix of its own with a generated installation,
# reached with ansible_connection=local and run in parallel forks:
#   agent-a  a plain installation
#   agent-b  one where System.pas is there (the tool leaves its workaround out)
#   agent-c  one where a folder stands under the name the System.pas swap
#            copies to, so its patch fails
# and a fourth, agent-w, a Wine prefix with a plain installation that plays a
# Windows host: the role takes its Windows tasks there, whose ansible.windows
# modules are stand-ins (ansible_windows_stand_ins/) doing their documented
# job in that prefix.
# The role is installed from a tarball, as ansible-galaxy takes it, and run
# through the example playbook: apply, apply again, a check run after a hand
# took the fix off one file of agent-a, absent, absent again. Run by CTest in
# the Wine tests' session, whose prefix each host's prefix is copied from.
# Usage: tests/scripts/ansible_fleet_test.sh BUILD_DIR QUILLMEND_CLI_EXE MAKE_SANDBOX_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
cli=$(realpath "$2")
make_sandbox=$(realpath "$3")
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
# shellcheck source=scripts/lib/wine-env.sh
source "$root/scripts/lib/wine-env.sh"
started=$SECONDS

# Inside the build folder, as every Wine prefix of the tests: 1.3 GB a host.
TMPDIR=$build quillmend_test_begin ansible-fleet
hosts=(agent-a agent-b agent-c agent-w)
prefix() { echo "$work/$1/prefix"; }
stop_hosts() {
  local host
  for host in "${hosts[@]}"; do
    if [ -d "$(prefix "$host")" ]; then
      WINEPREFIX=$(prefix "$host") wineserver -k >/dev/null 2>&1
      WINEPREFIX=$(prefix "$host") wineserver -w >/dev/null 2>&1
    fi
  done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap stop_hosts EXIT

# The installation as the tool sees it, and the same under Linux.
rootdir='C:\RAD Studio\5.0'
install() { echo "$(prefix "$1")/drive_c/RAD Studio/5.0"; }
bpl() { echo "$(prefix "$1")/drive_c/windows/syswow64/vcl100.bpl"; }
exe_dir() { echo "$(prefix "$1")/drive_c/Program Files/Quillmend"; }

# --- the hosts ---
make_host() {  # make_host HOST [--system-pas]
  local host=$1 dir
  dir=$(prefix "$host")
  mkdir -p "$work/$host"
  # Other tests work in the session's prefix meanwhile: what they make in the
  # temporary folder, and vcl100.bpl with its backups, is no part of this host.
  # A file another test removes or rewrites while it is read is a warning
  # only (tar's exit status 1).
  mkdir -p "$dir" || return 1
  {
    tar -C "$build/wineprefix" --exclude='./drive_c/users/*/Temp/*' --exclude='./drive_c/windows/syswow64/vcl100.bpl*' \
      --warning=no-file-changed --warning=no-file-removed --ignore-failed-read -cf - .
    [ $? -le 1 ]
  } | tar -C "$dir" -xf - || return 1
  [ -f "$dir/system.reg" ] && [ -f "$dir/drive_c/windows/syswow64/kernel32.dll" ] || return 1
  quillmend_use_wine_prefix "$dir"
  # Wine's services first, so that they do not hold Ansible's pipes open.
  wineserver -p >/dev/null 2>&1
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  wine "$make_sandbox" "${@:2}" "$rootdir" </dev/null >"$work/$host/make_sandbox.txt" 2>&1
}
make_host agent-a & pid_a=$!
make_host agent-b --system-pas & pid_b=$!
make_host agent-c & pid_c=$!
make_host agent-w & pid_w=$!
# Every host's making ends before any failure ends the test, or a wineserver
# started after the clean-up would outlive it.
made=0
for pid in "$pid_a" "$pid_b" "$pid_c" "$pid_w"; do
  wait "$pid" && made=$((made + 1))
done
[ "$made" -eq 4 ] || { fail "$((4 - made)) of the four hosts could not be made"; quillmend_test_end; }
mkdir "$(install agent-c)/lib/Debug/System.dcu.patch.tmp"
echo "Four hosts made in $((SECONDS - started)) s"

# Names and contents of an installation's files, and of vcl100.bpl with its
# backups in the system folder.
contents() {  # contents HOST
  (cd "$(install "$1")" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
  (cd "$(dirname "$(bpl "$1")")" && find . -maxdepth 1 -iname 'vcl100.bpl*' -print0 | sort -z | xargs -0 -r sha256sum)
}
# Every file and folder of a host's prefix with its size, time stamps and
# mode, and the contents of the installation and of the copied exe. Not the
# temporary folder, which a check run on a Windows host may use.
snapshot() {  # snapshot HOST
  local dir
  dir=$(prefix "$1")
  find "$dir" \( -path "$dir/dosdevices" -o -path "$dir/drive_c/windows/temp" \) -prune -o \
    -printf '%P %y %s %T@ %C@ %m\n' | sort
  contents "$1"
  [ -d "$(exe_dir "$1")" ] && (cd "$(exe_dir "$1")" && sha256sum ./*)
}
for host in "${hosts[@]}"; do contents "$host" >"$work/$host/original.txt"; done

# --- the role, from a tarball, and the example playbook ---
fleet=$work/ansible
mkdir -p "$fleet/tmp"
tar -C "$root/deploy/ansible/roles" -czf "$fleet/quillmend.tar.gz" quillmend
printf -- '- src: %s\n  name: quillmend\n' "$fleet/quillmend.tar.gz" >"$fleet/requirements.yml"
cp "$root/deploy/ansible/site.yml" "$fleet/site.yml"
# The example playbook, then each host's facts written down for the checks.
cat >"$fleet/fleet.yml" <<'PLAY'
---
- name: The example playbook
  ansible.builtin.import_playbook: site.yml

- name: Each host's facts
  hosts: all
  gather_facts: false
  tasks:
    - name: Write quillmend_status down
      ansible.builtin.copy:
        content: "{{ quillmend_status | to_json }}"
        dest: "{{ fleet_dir }}/{{ inventory_hostname }}.status.json"
        mode: "0644"
      check_mode: false
      changed_when: false
PLAY
# Wine, or the answer of quillmend-cli while another Quillmend command runs
# on the host, as often as the host's file "busy" says.
cat >"$fleet/busy-wine" <<'WINE'
#!/usr/bin/env bash
busy=$(dirname "$WINEPREFIX")/busy
left=$(cat "$busy" 2>/dev/null || echo 0)
[ "$left" -gt 0 ] || exec wine "$@"
echo $((left - 1)) >"$busy"
printf '{"schemaVersion": 1, "command": "%s", "changed": false, "exitCode": 5, "error": "%s", "reason": null}\n' \
  "$2" "another Quillmend command is running"
exit 5
WINE
chmod +x "$fleet/busy-wine"
cat >"$fleet/inventory.ini" <<INVENTORY
[windows_agents]
agent-w ansible_facts_modules=ansible.windows.setup

[wine_agents]
agent-a quillmend_wineprefix=$(prefix agent-a)
agent-b quillmend_wineprefix=$(prefix agent-b) quillmend_root="${rootdir//\\/\\\\}"
agent-c quillmend_wineprefix=$(prefix agent-c)

[wine_agents:vars]
quillmend_wine=$fleet/busy-wine

[all:vars]
ansible_connection=local
ansible_python_interpreter=/usr/bin/python3
quillmend_exe=$cli
quillmend_retries=2
quillmend_retry_delay=1
fleet_dir=$fleet
INVENTORY
cat >"$fleet/ansible.cfg" <<CONFIG
[defaults]
inventory = $fleet/inventory.ini
roles_path = $fleet/roles
forks = 3
local_tmp = $fleet/tmp/local
remote_tmp = $fleet/tmp/remote
retry_files_enabled = false
nocolor = true
CONFIG
# Not TMPDIR: Wine finds a prefix's running wineserver through it.
export ANSIBLE_CONFIG=$fleet/ansible.cfg ANSIBLE_FORCE_COLOR=0
# agent-w's ansible.windows, and the prefix its stand-ins take for the host.
export ANSIBLE_COLLECTIONS_PATH=$here/ansible_windows_stand_ins QUILLMEND_TEST_WINDOWS_PREFIX
QUILLMEND_TEST_WINDOWS_PREFIX=$(prefix agent-w)
ansible-galaxy role install -r "$fleet/requirements.yml" >"$fleet/galaxy.txt" 2>&1 ||
  fail "ansible-galaxy cannot install the role from its tarball: $(cat "$fleet/galaxy.txt")"
[ -f "$fleet/roles/quillmend/meta/main.yml" ] || fail "the installed role has no meta/main.yml"

run=0
play() {  # play ARGUMENT...: the play's exit status in $rc, its output in $out
  run=$((run + 1))
  out=$fleet/run$run.txt
  rm -f "$fleet"/*.status.json
  local begun=$SECONDS
  (cd "$fleet" && ansible-playbook fleet.yml "$@") >"$out" 2>&1
  rc=$?
  echo "Run $run (ansible-playbook $*): exit status $rc, $((SECONDS - begun)) s"
}
# recap HOST: "changed failed" from the play's recap
recap() {
  sed -n "s/^$1 *: ok=[0-9]* *changed=\([0-9]*\) *unreachable=[0-9]* *failed=\([0-9]*\).*/\1 \2/p" "$out"
}
expect_recap() {  # expect_recap WHAT HOST CHANGED FAILED; CHANGED "some" is any but 0
  local got
  got=$(recap "$2")
  read -r changed failed <<<"$got"
  if [ -z "$got" ] || [ "$failed" != "$4" ] ||
    { [ "$3" = some ] && [ "$changed" = 0 ]; } || { [ "$3" != some ] && [ "$changed" != "$3" ]; }; then
    fail "$1: $2 should be changed=$3 failed=$4, recap says: ${got:-nothing}; $(grep -m 3 '^fatal:' "$out")"
  fi
}
# What the play said of the role's run of quillmend-cli on a host (the first
# task of that name the host ran; the second, status for the facts, never
# reports a change).
expect_run() {  # expect_run WHAT HOST changed|ok
  local said task="Run quillmend-cli under Wine"
  [ "$2" = agent-w ] && task="Run quillmend-cli on the Windows host"
  said=$(awk -v host="[$2]" -v task="TASK [quillmend : $task]" '
    index($0, task) == 1 { inside = 1; next }
    /^TASK / { inside = 0 }
    inside && /^[a-z]+: \[/ && index($0, host) { sub(/:.*/, ""); print; exit }' "$out")
  [ "$said" = "$3" ] || fail "$1: quillmend-cli's run on $2 should be reported $3, not ${said:-nothing}"
}
expect_facts() {  # expect_facts WHAT HOST JSON
  local got
  got=$(cat "$fleet/$2.status.json" 2>/dev/null)
  [ "$got" = "$3" ] || fail "$1: $2's quillmend_status is ${got:-missing}, not $3"
}
applied='{"default-handler": "applied", "system-pas": "applied"}'
only_default_handler='{"default-handler": "applied", "system-pas": "not applied"}'
none='{"default-handler": "not applied", "system-pas": "not applied"}'

# --- apply: a and b change, c fails with the tool's message, and so does the play ---
play
[ "$rc" -eq 2 ] || fail "first run: exit status $rc, not 2 (a host failed)"
expect_recap "first run" agent-a some 0
expect_recap "first run" agent-b some 0
expect_recap "first run" agent-c some 1
expect_run "first run" agent-a changed
expect_run "first run" agent-b changed
expect_recap "first run" agent-w some 0
expect_run "first run" agent-w changed
expect_facts "first run" agent-w "$applied"
grep -q '^fatal: \[agent-c\]: FAILED!.*quillmend-cli patch failed with exit code 1: Cannot copy file .*System.dcu.patch.tmp' "$out" ||
  fail "first run: agent-c's failure does not carry the tool's message: $(grep -A2 'agent-c' "$out")"
expect_facts "first run" agent-a "$applied"
expect_facts "first run" agent-b "$only_default_handler"

# --- apply again: nothing changes; agent-b waits out another command, agent-c
# gives up on it ---
echo 2 >"$work/agent-b/busy"
echo 100 >"$work/agent-c/busy"
play
[ "$rc" -eq 2 ] || fail "second run: exit status $rc, not 2 (agent-c fails)"
expect_recap "second run" agent-a 0 0
expect_recap "second run" agent-b 0 0
expect_recap "second run" agent-c 0 1
expect_recap "second run" agent-w 0 0
expect_run "second run" agent-b ok
[ "$(grep -c '^FAILED - RETRYING: \[agent-b\]: Run quillmend-cli under Wine' "$out")" -eq 2 ] ||
  fail "second run: agent-b was not tried again twice: $(grep RETRYING "$out")"
[ "$(cat "$work/agent-c/busy")" -eq 97 ] || fail "second run: agent-c was not tried three times"
grep -q '^fatal: \[agent-c\]: FAILED!.*quillmend-cli patch failed with exit code 5: another Quillmend command is running' "$out" ||
  fail "second run: agent-c's failure does not say that another command is running: $(grep '^fatal' "$out")"
rm -f "$work"/*/busy

# --- check mode after a hand put one file of agent-a and of agent-w back ---
for host in agent-a agent-w; do
  mv -f "$(install "$host")/lib/Controls.dcu.org" "$(install "$host")/lib/Controls.dcu"
done
# agent-c and agent-w without their copy of the exe: check mode runs status
# from a temporary one.
rm -rf "$(exe_dir agent-c)" "$(exe_dir agent-w)"
for host in "${hosts[@]}"; do snapshot "$host" >"$work/$host/before-check.txt"; done
play --check
[ "$rc" -eq 0 ] || fail "check run: exit status $rc, not 0"
expect_recap "check run" agent-a some 0
expect_recap "check run" agent-b 0 0
expect_recap "check run" agent-c some 0
expect_run "check run" agent-a changed
expect_run "check run" agent-b ok
expect_recap "check run" agent-w some 0
expect_run "check run" agent-w changed
expect_facts "check run" agent-w '{"default-handler": "partly applied", "system-pas": "applied"}'
expect_facts "check run" agent-a '{"default-handler": "partly applied", "system-pas": "applied"}'
expect_facts "check run" agent-b "$only_default_handler"
for host in "${hosts[@]}"; do
  snapshot "$host" >"$work/$host/after-check.txt"
  cmp -s "$work/$host/before-check.txt" "$work/$host/after-check.txt" ||
    fail "check run: files of $host changed: $(diff "$work/$host/before-check.txt" "$work/$host/after-check.txt" | head -n 20)"
done
leftovers=$(find "${TMPDIR:-/tmp}" "$(prefix agent-w)/drive_c/windows/temp" -maxdepth 1 -name 'ansible.*.quillmend' \
  -newer "$fleet/requirements.yml")
[ -z "$leftovers" ] || fail "check run: the temporary copy is still there: $leftovers"

# --- absent: a and b back to their original bytes; then nothing more to do ---
play -e quillmend_state=absent
[ "$rc" -eq 0 ] || fail "absent: exit status $rc, not 0"
expect_recap "absent" agent-a some 0
expect_recap "absent" agent-b some 0
expect_run "absent" agent-a changed
expect_run "absent" agent-b changed
expect_recap "absent" agent-w some 0
expect_run "absent" agent-w changed
for host in agent-a agent-b agent-w; do expect_facts "absent" "$host" "$none"; done
for host in agent-a agent-b agent-w; do
  contents "$host" >"$work/$host/absent.txt"
  cmp -s "$work/$host/original.txt" "$work/$host/absent.txt" ||
    fail "absent: $host is not back to its original bytes: $(diff "$work/$host/original.txt" "$work/$host/absent.txt")"
done
play -e quillmend_state=absent
[ "$rc" -eq 0 ] || fail "absent again: exit status $rc, not 0"
expect_recap "absent again" agent-a 0 0
expect_recap "absent again" agent-b 0 0
expect_recap "absent again" agent-w 0 0

echo "Ansible $(ansible --version | sed -n '1s/^ansible \[core \(.*\)\]$/core \1/p'); the fleet test took $((SECONDS - started)) s"
quillmend_test_end
