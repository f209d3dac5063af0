/* The README's host program through the C interface: strict C99, every
   status checked. */
#include <designdescription/dd.h>

#include <stdio.h>

static int failed(dd_status status)
{
    if (status == DD_OK)
        return 0;
    fprintf(stderr, "%s\n", dd_last_error_message());
    return 1;
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "bracket-assembly.json";
    dd_object *bracket = NULL;
    dd_object *bolt = NULL;
    dd_graph *graph = NULL;
    dd_description *description = NULL;
    int bad = 0;

    bad = failed(dd_object_create(&bracket)) || failed(dd_object_create(&bolt)) || failed(dd_graph_create(&graph))
        || failed(dd_description_create(&description));
    bad = bad || failed(dd_description_set_id(description, "design-42"))
        || failed(dd_description_set_name(description, "Bracket assembly"))
        || failed(dd_description_set_current_version(description, "2"));
    bad = bad || failed(dd_graph_set_creating_service(graph, "modeler"));
    bad = bad || failed(dd_object_set_relative_path(bracket, "parts/bracket.step"))
        || failed(dd_object_set_display_name(bracket, "Bracket")) || failed(dd_object_set_version(bracket, 3));
    bad = bad || failed(dd_object_set_relative_path(bolt, "parts/bolt.step"))
        || failed(dd_object_set_display_name(bolt, "Bolt M8"));
    bad = bad || failed(dd_object_add_reference(bracket, bolt))
        || failed(dd_object_add_reference_metadata(bracket, bolt, "quantity", "4"));
    bad = bad || failed(dd_graph_add_design_object(graph, bracket)) || failed(dd_graph_add_design_object(graph, bolt))
        || failed(dd_graph_add_root_design_object(graph, bracket));
    bad = bad || failed(dd_description_add_design_graph(description, graph));
    if (!bad && dd_description_to_json(description, path) != DD_OK) {
        fprintf(stderr, "could not write %s: %s (system error %d)\n", path, dd_last_error_message(),
                dd_last_os_error());
        bad = 1;
    }

    dd_description_destroy(description);
    dd_graph_destroy(graph);
    dd_object_destroy(bolt);
    dd_object_destroy(bracket);
    return bad;
}
