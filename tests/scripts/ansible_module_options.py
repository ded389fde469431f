#!/usr/bin/env python3
"""The options of a role's ansible.windows tasks against their modules' own
documentation (ansible-doc): every option known, by name or alias, every
required one given, and a literal value of the documented type and among the
documented choices. ansible-lint validates the options of Python modules only;
these are PowerShell modules, run on a Windows host.

Usage: ansible_module_options.py ROLE_DIR
"""

import json
import pathlib
import subprocess
import sys

import yaml

COLLECTION = "ansible.windows."
# Keys of a task that are no module: Ansible's own keywords.
BLOCK_KEYS = ("block", "rescue", "always")


def tasks_of(items):
    for item in items or []:
        if not isinstance(item, dict):
            continue
        for key in BLOCK_KEYS:
            yield from tasks_of(item.get(key))
        yield item


def module_tasks(role):
    for path in sorted((role / "tasks").glob("*.yml")):
        for task in tasks_of(yaml.safe_load(path.read_text())):
            for key, args in task.items():
                if key.startswith(COLLECTION):
                    yield path.relative_to(role), task.get("name", "?"), key, args or {}


def literal(value):
    return not (isinstance(value, str) and "{{" in value)


TYPES = {"str": str, "path": str, "bool": bool, "int": int, "list": list, "dict": dict}


def problems(doc_options, args):
    known = {}
    for name, option in doc_options.items():
        known[name] = option
        for alias in option.get("aliases", []):
            known[alias] = option
    for key, value in args.items():
        option = known.get(key)
        if option is None:
            yield f"unknown option {key}"
            continue
        kind = TYPES.get(option.get("type", "str"))
        if kind and literal(value) and not isinstance(value, kind):
            yield f"{key}: {value!r} is no {option.get('type', 'str')}"
        choices = option.get("choices")
        if choices and literal(value) and value not in choices:
            yield f"{key}: {value!r} is none of {choices}"
    for name, option in doc_options.items():
        names = [name] + option.get("aliases", [])
        if option.get("required") and not any(n in args for n in names):
            yield f"required option {name} missing"


def main():
    role = pathlib.Path(sys.argv[1])
    found = list(module_tasks(role))
    if not found:
        print(f"no {COLLECTION}* task in {role}", file=sys.stderr)
        return 1
    modules = sorted({module for _, _, module, _ in found})
    docs = json.loads(subprocess.run(["ansible-doc", "--json", "-t", "module", *modules],
                                     check=True, capture_output=True, text=True).stdout)
    failures = 0
    for path, name, module, args in found:
        doc = docs.get(module, {}).get("doc")
        if not doc:
            print(f"FAIL: {path}: {name}: no documentation of {module}", file=sys.stderr)
            failures += 1
            continue
        if not isinstance(args, dict):
            print(f"FAIL: {path}: {name}: {module} takes its options as a mapping", file=sys.stderr)
            failures += 1
            continue
        for problem in problems(doc.get("options", {}), args):
            print(f"FAIL: {path}: {name}: {module}: {problem}", file=sys.stderr)
            failures += 1
        print(f"{path}: {module} {', '.join(sorted(args))}")
    print(f"{len(found)} {COLLECTION}* tasks checked against the documentation of {', '.join(modules)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
