#!/usr/bin/env python3
"""Validates JSON documents against a JSON Schema (draft 2020-12) with the
jsonschema package (Debian: python3-jsonschema).

Usage: validate_json.py SCHEMA FILE...
       validate_json.py SCHEMA --every DIR   (each *.json below DIR; none is a failure)

Exit status 0 when the schema is sound and every document is valid, 1 when
one is not (each error is printed with its place in the document), 2 for a
wrong command line.
"""
import json
import pathlib
import sys

import jsonschema


def main(argv):
    if len(argv) < 3 or (argv[2] == "--every" and len(argv) != 4):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    if argv[2] == "--every":
        files = sorted(pathlib.Path(argv[3]).rglob("*.json"))
        if not files:
            print(f"no JSON documents below {argv[3]}", file=sys.stderr)
            return 1
    else:
        files = [pathlib.Path(name) for name in argv[2:]]
    failed = False
    for path in files:
        try:
            document = json.loads(path.read_bytes().decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            print(f"{path}: not a JSON document in UTF-8: {error}")
            failed = True
            continue
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path)):
            place = "/".join(str(part) for part in error.absolute_path) or "(the document)"
            print(f"{path}: {place}: {error.message}")
            failed = True
    if not failed:
        print(f"{len(files)} document(s) valid")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
