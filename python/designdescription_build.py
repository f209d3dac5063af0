"""The cffi builder of designdescription._dd: the C interface declared as
dd.h declares it, compiled against that header (API mode) so that the
compiler checks every declaration here against the real one."""

import os

from cffi import FFI

CDEF = """
typedef struct dd_description dd_description;
typedef struct dd_graph dd_graph;
typedef struct dd_object dd_object;
typedef int dd_status;

#define DD_OK ...
#define DD_E_NOMEM ...
#define DD_E_ARGUMENT ...
#define DD_E_MISUSE ...
#define DD_E_WRITE ...
#define DD_E_INTERNAL ...
#define DD_VERSION_NUMBER ...

const char *dd_version(void);
int dd_version_number(void);

dd_status dd_last_error(void);
int dd_last_os_error(void);
const char *dd_last_error_message(void);

dd_status dd_description_create(dd_description **description);
dd_status dd_description_destroy(dd_description *description);
dd_status dd_description_set_id(dd_description *description, const char *text);
dd_status dd_description_set_name(dd_description *description, const char *text);
dd_status dd_description_set_current_version(dd_description *description, const char *text);
dd_status dd_description_add_design_graph(dd_description *description, dd_graph *graph);
dd_status dd_description_to_json(dd_description *description, const char *path);

dd_status dd_graph_create(dd_graph **graph);
dd_status dd_graph_destroy(dd_graph *graph);
dd_status dd_graph_set_creating_service(dd_graph *graph, const char *name);
dd_status dd_graph_add_design_object(dd_graph *graph, dd_object *object);
dd_status dd_graph_add_root_design_object(dd_graph *graph, const dd_object *object);

dd_status dd_object_create(dd_object **object);
dd_status dd_object_destroy(dd_object *object);
dd_status dd_object_set_about(dd_object *object, const char *text);
dd_status dd_object_set_relative_path(dd_object *object, const char *text);
dd_status dd_object_set_display_name(dd_object *object, const char *text);
dd_status dd_object_set_content_type(dd_object *object, const char *text);
dd_status dd_object_add_metadata(dd_object *object, const char *key, const char *value);
dd_status dd_object_set_version(dd_object *object, uint32_t version);
dd_status dd_object_add_reference(dd_object *object, const dd_object *target);
dd_status dd_object_add_reference_of_type(dd_object *object, const char *type, const dd_object *target);
dd_status dd_object_add_reference_metadata(dd_object *object, const dd_object *target, const char *key,
                                           const char *value);
dd_status dd_object_add_reference_metadata_of_type(dd_object *object, const char *type, const dd_object *target,
                                                   const char *key, const char *value);
"""


def _folders(variable):
    return [folder for folder in os.environ.get(variable, "").split(os.pathsep) if folder]


ffibuilder = FFI()
ffibuilder.cdef(CDEF)
ffibuilder.set_source(
    "designdescription._dd",
    "#include <designdescription/dd.h>\n"
    "#if DD_VERSION_MAJOR != 0 || DD_VERSION_MINOR != 1\n"
    "#  error designdescription needs the 0.1 release of dd.h\n"
    "#endif\n",
    libraries=["DesignDescription"],
    include_dirs=_folders("DESIGNDESCRIPTION_INCLUDE_DIR"),
    library_dirs=_folders("DESIGNDESCRIPTION_LIBRARY_DIR"),
    runtime_library_dirs=_folders("DESIGNDESCRIPTION_RPATH"),
)

if __name__ == "__main__":
    ffibuilder.compile(verbose=True)
