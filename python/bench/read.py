"""Times reading the benchmark's "chain" document back (written by the
package, as chain.py builds it) with designdescription.read against the
standard library's json.load of the same file, each followed by the same
walk: every object's display name, and each reference's type and ids.
Both walks must see the same values. Rounds alternate between the two; the
best round of each is reported.

Usage: python3 read.py [--count N] [--rounds R] [--folder DIR]
"""

import argparse
import json
import os
import sys
import tempfile
import time

import designdescription as dd

from chain import Workload, build_with_package


def walk_views(document):
    seen = []
    for graph in document.design_graphs:
        for obj in graph.design_objects:
            seen.append(obj.display_name)
            for reference in obj.references:
                seen.append(reference.type)
                seen.extend(reference.ids)
    return seen


def walk_dicts(document):
    seen = []
    for graph in document["designDescription"]["designGraphs"]:
        for obj in graph["designObjects"]:
            seen.append(obj["displayName"])
            for reference in obj["references"]:
                seen.append(reference["type"])
                seen.extend(reference["ids"])
    return seen


def with_package(path):
    start = time.perf_counter()
    document = dd.read(path)
    read = time.perf_counter()
    seen = walk_views(document)
    return read - start, time.perf_counter() - read, seen


def with_json(path):
    start = time.perf_counter()
    with open(path, "rb") as f:
        document = json.load(f)
    read = time.perf_counter()
    seen = walk_dicts(document)
    return read - start, time.perf_counter() - read, seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--folder", default=None, help="where the document is written (a temporary folder)")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(dir=options.folder) as folder:
        path = os.path.join(folder, "chain.json")
        build_with_package(Workload(options.count)).to_json(path)
        size = os.path.getsize(path)
        best = {}
        for round_ in range(options.rounds):
            order = [with_package, with_json] if round_ % 2 == 0 else [with_json, with_package]
            for contender in order:
                load, walk, seen = contender(path)
                best.setdefault(contender.__name__, []).append((load + walk, load, walk))
                best[contender.__name__ + " seen"] = seen
        if best["with_package seen"] != best["with_json seen"]:
            sys.exit("read.py: the two walks saw different values")
        package = min(best["with_package"])
        standard = min(best["with_json"])
        print("chain, %d objects, %d bytes, the same values both ways (best of %d rounds)"
              % (options.count, size, options.rounds))
        print("  package:   read %.3f s + walk %.3f s = %.3f s" % (package[1], package[2], package[0]))
        print("  json.load: load %.3f s + walk %.3f s = %.3f s" % (standard[1], standard[2], standard[0]))
        print("  package / json.load: %.2f" % (package[0] / standard[0]))
        print("  python %s, library %s" % (sys.version.split()[0], dd.library_version()))


if __name__ == "__main__":
    main()
