#!/usr/bin/env bash
# The Ansible role's checks that need no host (deploy/ansible): the example
# playbook's syntax for both kinds of host, with the role's Windows tasks among
# the tasks it reads; ansible-lint with the production profile, warnings
# counting as failures; and the options of the Windows tasks against the
# documentation of their modules, which ansible-lint cannot read.
# Usage: tests/scripts/ansible_role_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deploy=$(cd "$here/../../deploy/ansible" && pwd)
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
quillmend_test_begin ansible-role
export ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_NOCOLOR=1 XDG_CACHE_HOME=$work/cache
cd "$deploy" || exit 1

ansible-playbook --syntax-check -i inventory.ini site.yml >"$work/syntax.txt" 2>&1 ||
  fail "syntax check: $(cat "$work/syntax.txt")"
ansible-playbook --list-tasks -i inventory.ini site.yml >"$work/tasks.txt" 2>&1 ||
  fail "list of tasks: $(cat "$work/tasks.txt")"
# Each Windows task file is read: the Windows play lists its tasks.
for task in "Copy quillmend-cli.exe to the Windows host" "Run quillmend-cli on the Windows host" \
  "Copy quillmend-cli.exe to the temporary folder"; do
  sed -n '/^  play #1 (windows_agents)/,/^  play #2/p' "$work/tasks.txt" | grep -qF "quillmend : $task" ||
    fail "the syntax check does not read the task \"$task\": $(cat "$work/tasks.txt")"
done

ansible-lint --strict site.yml roles/quillmend >"$work/lint.txt" 2>&1 ||
  fail "ansible-lint: $(grep -v '^WARNING  Unable to load module ansible.windows' "$work/lint.txt")"

python3 "$here/ansible_module_options.py" roles/quillmend >"$work/options.txt" 2>&1 ||
  fail "the Windows tasks' options: $(cat "$work/options.txt")"

echo "$(sed -n '1p' <(ansible --version)), $(ansible-lint --nocolor --version | sed -n '1p'):" \
  "syntax check, ansible-lint and the options of $(tail -n 1 "$work/options.txt" | cut -d' ' -f1) Windows tasks"
quillmend_test_end
