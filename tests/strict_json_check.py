#!/usr/bin/env python3
"""Reads a document with Python's strict JSON reader and prints it again by
the library's rules; exits 0 only when that gives back the very same bytes,
so every value, key and duplicate key was read as it was written, and when
the document is valid against the schema given.

Usage: strict_json_check.py DOCUMENT SCHEMA
       strict_json_check.py --serve SCHEMA
With --serve it checks one document for each path read from its standard
input, one per line, and answers each with its complaints, a line "! ..."
each, then a line "done": one start for a whole test run."""

import json
import sys

import jsonschema


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def dump(value):
    if isinstance(value, list):
        return "[" + ",".join(dump(v) for v in value) + "]"
    if isinstance(value, Object):
        return "{" + ",".join(dump(k) + ":" + dump(v) for k, v in value.pairs) + "}"
    if isinstance(value, bool) or value is None or isinstance(value, (int, str)):
        return json.dumps(value, ensure_ascii=False)
    raise ValueError("unexpected value %r" % (value,))


class Object:
    """An object with its members in order, duplicate keys kept."""

    def __init__(self, pairs):
        self.pairs = pairs


def validator_for(schema_path):
    with open(schema_path, "rb") as schema_file:
        return jsonschema.Draft202012Validator(json.load(schema_file))


def complaints(path, validator):
    """What is wrong with the document, one line each; none when it is right."""
    with open(path, "rb") as document:
        data = document.read()
    # The bytes of texts are not checked for UTF-8; keep any that are not.
    text = data.decode("utf-8", errors="surrogateescape")
    try:
        value = json.loads(text, object_pairs_hook=Object, parse_constant=reject_constant,
                           parse_float=lambda s: reject_constant("fraction " + s))
    except ValueError as error:
        return ["not read: %s" % error]
    if not isinstance(value, Object):
        return ["the document is not an object"]
    again = dump(value).encode("utf-8", errors="surrogateescape")
    if again != data:
        return ["read back differently: %r against %r" % (data[:2000], again[:2000])]
    return ["against the schema: %s: %s" % ("/".join(str(p) for p in error.absolute_path) or "(document)",
                                            error.message)
            for error in validator.iter_errors(json.loads(text))]


def serve(schema_path):
    validator = validator_for(schema_path)
    for line in sys.stdin:
        try:
            found = complaints(line.rstrip("\n"), validator)
        except Exception as error:  # any failure is the answer, not the end
            found = ["not checked: %r" % error]
        for complaint in found:
            print("! " + complaint.replace("\n", " "))
        print("done", flush=True)
    return 0


def main(path, schema_path):
    found = complaints(path, validator_for(schema_path))
    for complaint in found:
        print(complaint, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    if sys.argv[1] == "--serve":
        sys.exit(serve(sys.argv[2]))
    sys.exit(main(sys.argv[1], sys.argv[2]))
