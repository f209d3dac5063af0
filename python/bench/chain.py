"""Times the benchmark's "chain" document (bench/Workload.cpp) built and
written through designdescription against the same document as dicts and
lists written by the standard library's json.dump (and, beside it,
json.dumps, which encodes the whole text in C before it is written), and
checks that all give the same bytes (the creation date aside, which each
takes from its own clock).

Each object references its predecessor with one relationship pair, every
tenth is a root. The texts are made before the clock starts, for both.
Rounds alternate between the two; the best round of each is reported.

Usage: python3 chain.py [--count N] [--rounds R] [--folder DIR]
"""

import argparse
import json
import os
import re
import sys
import tempfile
import time

import designdescription as dd

DOCUMENT_NAME = "Velmarin Design Description"
DOCUMENT_VERSION = "0.1"
DESCRIPTION_ID = "bench-design-0001"
DESCRIPTION_NAME = "Benchmark assembly"
CURRENT_VERSION = "3"
CREATING_SERVICE = "bench-modeler"
REFERENCE_TYPE = "x-ref"
CONTENT_TYPES = ["model/step", "model/stl", "application/x-drawing", "text/plain"]
MATERIALS = ["steel", "aluminium", "titanium", "brass", "polyamide", "oak"]
FINISHES = ["anodised", "painted", "raw", "galvanised", "polished"]
JOINTS = ["fixed", "revolute", "prismatic", "cylindrical", "planar"]


class Workload:
    """The per-object inputs, as bench::Workload makes them for the chain."""

    def __init__(self, count):
        self.count = count
        self.paths = ["parts/p%07d.step" % i for i in range(count)]
        self.names = ["Part %d" % i for i in range(count)]
        self.content_types = [CONTENT_TYPES[i % len(CONTENT_TYPES)] for i in range(count)]
        self.versions = [i % 7 + 1 for i in range(count)]
        self.materials = [MATERIALS[i % len(MATERIALS)] for i in range(count)]
        self.finishes = [FINISHES[(i // 3) % len(FINISHES)] for i in range(count)]
        self.joints = [JOINTS[i % len(JOINTS)] for i in range(count)]


def build_calls(count):
    """The calls into the library while build_with_package runs: per object
    its creation, four setters, two metadata pairs, the graph's
    design_object and, when the function returns, the destruction of its
    handle; for all but the first a reference and its pair; a root every
    tenth; seven for the description and graph, and the graph handle's
    destruction."""
    return count * 9 + (count - 1) * 2 + (count + 9) // 10 + 8


def build_with_package(w):
    description = dd.DesignDescription()
    description.id(DESCRIPTION_ID).name(DESCRIPTION_NAME).current_version(CURRENT_VERSION)
    graph = dd.DesignGraph().creating_service(CREATING_SERVICE)
    objects = [dd.DesignObject() for _ in range(w.count)]
    previous = None
    for i, (obj, path, name, content_type, version, material, finish, joint) in enumerate(
        zip(objects, w.paths, w.names, w.content_types, w.versions, w.materials, w.finishes, w.joints)
    ):
        obj.relative_path(path).display_name(name).content_type(content_type).version(version)
        obj.metadata("material", material).metadata("finish", finish)
        if previous is not None:
            obj.reference(previous).add_reference_metadata(previous, "joint", joint)
        graph.design_object(obj)
        if i % 10 == 0:
            graph.root_design_object(obj)
        previous = obj
    description.design_graph(graph)
    return description


def build_dicts(w, first_id, creation_date):
    design_objects = []
    root_ids = []
    for i in range(w.count):
        object_id = first_id + i
        if i > 0:
            references = [
                {
                    "type": REFERENCE_TYPE,
                    "ids": [object_id - 1],
                    "relationships": [{"id": object_id - 1, "metadata": {"joint": w.joints[i]}}],
                }
            ]
        else:
            references = []
        design_objects.append(
            {
                "id": object_id,
                "version": w.versions[i],
                "about": "",
                "relativePath": w.paths[i],
                "displayName": w.names[i],
                "contentType": w.content_types[i],
                "shareInfo": None,
                "references": references,
                "metadata": {"material": w.materials[i], "finish": w.finishes[i]},
            }
        )
        if i % 10 == 0:
            root_ids.append(object_id)
    graph = {
        "creationDate": creation_date,
        "creatingService": CREATING_SERVICE,
        "rootIds": root_ids,
        "designObjectRefs": [],
        "designObjects": design_objects,
    }
    return {
        "name": DOCUMENT_NAME,
        "version": DOCUMENT_VERSION,
        "designDescription": {
            "id": DESCRIPTION_ID,
            "name": DESCRIPTION_NAME,
            "currentVersion": CURRENT_VERSION,
            "designGraphs": [graph],
        },
    }


def write_dicts(document, path, sync=False, whole=False):
    with open(path, "w", encoding="utf-8") as out:
        if whole:
            # json.dumps encodes in C at once; json.dump goes through the
            # pure Python iterencode to write in pieces.
            out.write(json.dumps(document, ensure_ascii=False, separators=(",", ":")))
        else:
            json.dump(document, out, ensure_ascii=False, separators=(",", ":"))
        if sync:
            out.flush()
            os.fsync(out.fileno())


DATE = re.compile(rb'"creationDate":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"')


def without_date(data):
    masked, found = DATE.subn(b'"creationDate":""', data, count=1)
    if found != 1:
        raise SystemExit("no creation date in the document")
    return masked


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--folder", default=None, help="where the documents are written (a temporary folder)")
    args = parser.parse_args()

    w = Workload(args.count)
    calls = build_calls(args.count)
    next_id = 1  # this process makes no other objects
    best = {
        "package build": [],
        "package to_json": [],
        "dicts build": [],
        "json.dump": [],
        "json.dump+fsync": [],
        "json.dumps": [],
    }
    with tempfile.TemporaryDirectory(dir=args.folder) as folder:
        package_path = os.path.join(folder, "package.json")
        dicts_path = os.path.join(folder, "dicts.json")
        for _ in range(args.rounds):
            start = time.perf_counter()
            description = build_with_package(w)
            built = time.perf_counter()
            description.to_json(package_path)
            written = time.perf_counter()
            best["package build"].append(built - start)
            best["package to_json"].append(written - built)
            del description
            first_id, next_id = next_id, next_id + args.count

            date = time.strftime("%Y-%m-%d %H:%M:%S")
            start = time.perf_counter()
            document = build_dicts(w, first_id, date)
            built = time.perf_counter()
            write_dicts(document, dicts_path, sync=False)
            written = time.perf_counter()
            write_dicts(document, dicts_path, sync=True)
            synced = time.perf_counter()
            best["dicts build"].append(built - start)
            best["json.dump"].append(written - built)
            best["json.dump+fsync"].append(synced - written)
            with open(package_path, "rb") as a, open(dicts_path, "rb") as b:
                ours, theirs = a.read(), b.read()
            if without_date(ours) != without_date(theirs):
                raise SystemExit("the two documents differ beyond the creation date")

            start = time.perf_counter()
            write_dicts(document, dicts_path, whole=True)
            best["json.dumps"].append(time.perf_counter() - start)
            with open(dicts_path, "rb") as b:
                if b.read() != theirs:
                    raise SystemExit("json.dumps wrote other bytes than json.dump")
            del document
        size = len(ours)

    t = {name: min(times) for name, times in best.items()}
    package = t["package build"] + t["package to_json"]
    dicts = t["dicts build"] + t["json.dump"]
    dicts_sync = t["dicts build"] + t["json.dump+fsync"]
    print("chain, %d objects, %d bytes, same bytes both ways (best of %d rounds)" % (args.count, size, args.rounds))
    print("  package:   build %.3f s + to_json %.3f s = %.3f s" % (t["package build"], t["package to_json"], package))
    print("  json.dump: build %.3f s + dump %.3f s = %.3f s (with fsync %.3f s)"
          % (t["dicts build"], t["json.dump"], dicts, dicts_sync))
    print("  package / json.dump: %.2f (with fsync %.2f)" % (package / dicts, package / dicts_sync))
    print("  json.dumps, at once: build %.3f s + dumps and write %.3f s = %.3f s; package / that %.2f"
          % (t["dicts build"], t["json.dumps"], t["dicts build"] + t["json.dumps"],
             package / (t["dicts build"] + t["json.dumps"])))
    print("  binding calls while building: %d, %.0f ns a call, the loop included"
          % (calls, t["package build"] / calls * 1e9))
    print("  python %s, library %s" % (sys.version.split()[0], dd.library_version()))


if __name__ == "__main__":
    main()
