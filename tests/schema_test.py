#!/usr/bin/env python3
"""The schema of the document: it is a valid draft 2020-12 schema, it
accepts documents at the edges of what the library writes, and it rejects
documents that break the layout in one place each.

Usage: schema_test.py SCHEMA"""

import copy
import json
import sys
import unittest

import jsonschema

SCHEMA_PATH = None

# The example document: one graph, two objects, one reference with metadata.
EXAMPLE = json.loads(
    '{"name":"Velmarin Design Description","version":"0.1","designDescription":{"id":"design-42",'
    '"name":"Bracket assembly","currentVersion":"2","designGraphs":[{"creationDate":"2019-05-23 14:07:31",'
    '"creatingService":"modeler","rootIds":[1],"designObjectRefs":[],"designObjects":[{"id":1,"version":3,'
    '"about":"","relativePath":"parts/bracket.step","displayName":"Bracket","contentType":"model/step",'
    '"shareInfo":null,"references":[{"type":"x-ref","ids":[2],"relationships":[{"id":2,'
    '"metadata":{"quantity":"4"}}]}],"metadata":{"material":"steel"}},{"id":2,"version":0,"about":"",'
    '"relativePath":"parts/bolt.step","displayName":"Bolt M8","contentType":"model/step","shareInfo":null,'
    '"references":[],"metadata":{}}]}]}}')


def description(doc):
    return doc["designDescription"]


def graph(doc):
    return description(doc)["designGraphs"][0]


def bracket(doc):
    return graph(doc)["designObjects"][0]


def entry(doc):
    return bracket(doc)["references"][0]


def relationship(doc):
    return entry(doc)["relationships"][0]


def setting(part, key, value):
    """A change that sets `key` of the object that `part` picks."""
    def change(doc):
        part(doc)[key] = value
    return change


def removing(part, key):
    def change(doc):
        del part(doc)[key]
    return change


def top(doc):
    return doc


# Each of these changes of the example gives a document the library never
# writes.
WRONG = [
    ("root without designDescription", removing(top, "designDescription")),
    ("another document name", setting(top, "name", "Design Description")),
    ("format version as a number", setting(top, "version", 0.1)),
    ("extra root member", setting(top, "comment", "")),
    ("description without currentVersion", removing(description, "currentVersion")),
    ("currentVersion as a number", setting(description, "currentVersion", 2)),
    ("designGraphs as an object", setting(description, "designGraphs", {})),
    ("extra description member", setting(description, "designObjects", [])),
    ("graph without creationDate", removing(graph, "creationDate")),
    ("creation date with a T", setting(graph, "creationDate", "2019-05-23T14:07:31")),
    ("creation date without leading zeros", setting(graph, "creationDate", "2019-5-23 14:07:31")),
    ("creation date in month 13", setting(graph, "creationDate", "2019-13-23 14:07:31")),
    ("creation date at hour 24", setting(graph, "creationDate", "2019-05-23 24:07:31")),
    ("creation date with a zone", setting(graph, "creationDate", "2019-05-23 14:07:31Z")),
    # A pattern's "$" also matches before a final line end.
    ("creation date ending in a line end", setting(graph, "creationDate", "2019-05-23 14:07:31\n")),
    ("a root id that is text", setting(graph, "rootIds", ["1"])),
    ("a root id above 32 bits", setting(graph, "rootIds", [2147483648])),
    ("a root id below 32 bits", setting(graph, "rootIds", [-2147483649])),
    ("designObjectRefs not empty", setting(graph, "designObjectRefs", [1])),
    ("extra graph member", setting(graph, "name", "")),
    ("object without shareInfo", removing(bracket, "shareInfo")),
    ("object without metadata", removing(bracket, "metadata")),
    ("object id as a fraction", setting(bracket, "id", 1.5)),
    ("negative version", setting(bracket, "version", -1)),
    ("version above 32 bits", setting(bracket, "version", 4294967296)),
    ("shareInfo not null", setting(bracket, "shareInfo", {})),
    ("about as null", setting(bracket, "about", None)),
    ("object metadata value that is a number", setting(bracket, "metadata", {"count": 4})),
    ("extra object member", setting(bracket, "designObjects", [])),
    ("reference entry without ids", removing(entry, "ids")),
    ("reference entry with no ids", setting(entry, "ids", [])),
    ("reference type as null", setting(entry, "type", None)),
    ("empty relationships", setting(entry, "relationships", [])),
    ("extra reference entry member", setting(entry, "metadata", {})),
    ("relationship without metadata", removing(relationship, "metadata")),
    ("relationship with empty metadata", setting(relationship, "metadata", {})),
    ("relationship metadata value that is null", setting(relationship, "metadata", {"quantity": None})),
    ("relationship id above 32 bits", setting(relationship, "id", 2147483648)),
    ("extra relationship member", setting(relationship, "type", "x-ref")),
]

# Documents at the edges of what the library writes.
RIGHT = [
    ("the example", lambda doc: None),
    ("no graphs", setting(description, "designGraphs", [])),
    ("smallest and largest ids and version",
     lambda doc: (graph(doc).update(rootIds=[-2147483648, 2147483647, 2147483647]),
                  bracket(doc).update(id=-2147483648, version=4294967295))),
    ("reference entry without relationships", removing(entry, "relationships")),
    ("any metadata key, empty text included", setting(bracket, "metadata", {"": "", "x-ref": "", "id": "7"})),
    ("leap second", setting(graph, "creationDate", "2016-12-31 23:59:60")),
]


def changed(change):
    doc = copy.deepcopy(EXAMPLE)
    change(doc)
    return doc


class Schema(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SCHEMA_PATH, "rb") as schema_file:
            cls.schema = json.load(schema_file)
        cls.validator = jsonschema.Draft202012Validator(cls.schema)

    def test_is_a_draft_2020_12_schema(self):
        self.assertEqual(self.schema["$schema"], "https://json-schema.org/draft/2020-12/schema")
        jsonschema.Draft202012Validator.check_schema(self.schema)

    def test_accepts_documents_the_library_writes(self):
        for name, change in RIGHT:
            with self.subTest(name):
                errors = [e.message for e in self.validator.iter_errors(changed(change))]
                self.assertEqual(errors, [])

    def test_rejects_each_wrong_document(self):
        for name, change in WRONG:
            with self.subTest(name):
                self.assertFalse(self.validator.is_valid(changed(change)))


if __name__ == "__main__":
    SCHEMA_PATH = sys.argv.pop(1)
    unittest.main()
