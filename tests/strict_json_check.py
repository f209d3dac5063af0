#!/usr/bin/env python3
"""Reads a document with Python's strict JSON reader and prints it again by
the library's rules; exits 0 only when that gives back the very same bytes,
so every value, key and duplicate key was read as it was written, and when
the document is valid against the schema given.

Usage: strict_json_check.py DOCUMENT SCHEMA"""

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


def schema_errors(text, schema_path):
    """The schema's complaints about the document, one line each."""
    with open(schema_path, "rb") as schema_file:
        schema = json.load(schema_file)
    validator = jsonschema.Draft202012Validator(schema)
    return ["%s: %s" % ("/".join(str(p) for p in error.absolute_path) or "(document)", error.message)
            for error in validator.iter_errors(json.loads(text))]


def main(path, schema_path):
    with open(path, "rb") as document:
        data = document.read()
    # The bytes of texts are not checked for UTF-8; keep any that are not.
    text = data.decode("utf-8", errors="surrogateescape")
    value = json.loads(text, object_pairs_hook=Object, parse_constant=reject_constant,
                       parse_float=lambda s: reject_constant("fraction " + s))
    if not isinstance(value, Object):
        print("the document is not an object", file=sys.stderr)
        return 1
    again = dump(value).encode("utf-8", errors="surrogateescape")
    if again != data:
        print("read back differently:\n%r\n%r" % (data, again), file=sys.stderr)
        return 1
    errors = schema_errors(text, schema_path)
    for error in errors:
        print("against the schema: " + error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
