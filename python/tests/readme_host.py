"""The README's host program: describes a bracket held by four bolts and
writes the document to the path given, or to bracket-assembly.json."""

import sys

from designdescription import DesignDescription, DesignGraph, DesignObject

path = sys.argv[1] if len(sys.argv) > 1 else "bracket-assembly.json"

bracket = DesignObject()  # id 1
bolt = DesignObject()  # id 2
graph = DesignGraph()  # dated now
description = DesignDescription()

description.id("design-42").name("Bracket assembly").current_version("2")
graph.creating_service("modeler")
bracket.relative_path("parts/bracket.step").display_name("Bracket").version(3)
bolt.relative_path("parts/bolt.step").display_name("Bolt M8")
bracket.reference(bolt).add_reference_metadata(bolt, "quantity", "4")
graph.design_object(bracket).design_object(bolt).root_design_object(bracket)
description.design_graph(graph)

try:
    description.to_json(path)
except OSError as error:
    sys.exit("could not write %s: %s" % (path, error.strerror))
