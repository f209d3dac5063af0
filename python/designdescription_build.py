"""The cffi builder of designdescription._dd: the C interface declared as
dd.h declares it, compiled against that header (API mode) so that the
compiler checks every declaration here against the real one."""

import os

from cffi import FFI

# What the binding's helpers return, declared once for cffi and the compiler.
HELPER_TYPES = """
typedef struct { const char *data; size_t size; } ddpy_text;
typedef struct { int32_t id; uint32_t version; size_t graph; size_t metadata; size_t references; } ddpy_object;
typedef struct { const char *key; size_t key_size; const char *value; size_t value_size; } ddpy_pair;
typedef struct { const char *type; size_t type_size; size_t ids; size_t relationships; } ddpy_reference;
typedef struct { int32_t id; size_t metadata; } ddpy_relationship;
typedef struct { size_t first; size_t count; } ddpy_range;
"""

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

typedef struct dd_document dd_document;
#define DD_E_READ ...
#define DD_E_FORMAT ...
#define DD_OPEN_LENIENT ...
dd_status dd_document_open(const char *path, unsigned flags, dd_document **document);
dd_status dd_document_open_memory(const void *bytes, size_t size, unsigned flags, dd_document **document);
dd_status dd_document_close(dd_document *document);
const char *dd_last_finding_pointer(void);
const char *dd_last_finding_reason(void);
uint64_t dd_last_finding_offset(void);
uint64_t dd_last_finding_line(void);
uint64_t dd_last_finding_column(void);
dd_status dd_document_note_count(const dd_document *document, size_t *count);
dd_status dd_document_note(const dd_document *document, size_t index, const char **pointer, const char **reason,
                           uint64_t *offset, uint64_t *line, uint64_t *column);

/* The binding's own helpers over dd.h (READING_HELPERS below): one call,
   and no out-parameter shared between threads, per value. */
""" + HELPER_TYPES + """
ddpy_text ddpy_document_text(const dd_document *d, int which);
size_t ddpy_graph_count(const dd_document *d);
ddpy_text ddpy_graph_text(const dd_document *d, size_t graph, int which);
ddpy_range ddpy_graph_objects(const dd_document *d, size_t graph);
size_t ddpy_root_count(const dd_document *d, size_t graph);
void ddpy_roots(const dd_document *d, size_t graph, int32_t *ids, size_t count);
size_t ddpy_object_count(const dd_document *d);
ddpy_object ddpy_object_info(const dd_document *d, size_t object);
ddpy_text ddpy_object_text(const dd_document *d, size_t object, int which);
ddpy_pair ddpy_metadata(const dd_document *d, size_t object, size_t index);
ddpy_reference ddpy_reference_info(const dd_document *d, size_t object, size_t entry);
void ddpy_reference_ids(const dd_document *d, size_t object, size_t entry, int32_t *ids, size_t count);
ddpy_relationship ddpy_relationship_info(const dd_document *d, size_t object, size_t entry, size_t index);
ddpy_pair ddpy_relationship_metadata(const dd_document *d, size_t object, size_t entry, size_t relationship,
                                     size_t index);
size_t ddpy_find(const dd_document *d, int32_t id);
size_t ddpy_graph_find(const dd_document *d, size_t graph, int32_t id);
dd_status ddpy_referrers(const dd_document *d, size_t object, size_t *pairs, size_t capacity, size_t *count);
"""

# Compiled into the extension: the indexes come from the package itself,
# which keeps them in range, so each value is one call that returns it.
READING_HELPERS = HELPER_TYPES + r"""
static ddpy_text ddpy_document_text(const dd_document *d, int which)
{
    ddpy_text t = {"", 0};
    dd_document_text(d, which, &t.data, &t.size);
    return t;
}
static size_t ddpy_graph_count(const dd_document *d)
{
    size_t n = 0;
    dd_document_graph_count(d, &n);
    return n;
}
static ddpy_text ddpy_graph_text(const dd_document *d, size_t graph, int which)
{
    ddpy_text t = {"", 0};
    dd_document_graph_text(d, graph, which, &t.data, &t.size);
    return t;
}
static ddpy_range ddpy_graph_objects(const dd_document *d, size_t graph)
{
    ddpy_range r = {0, 0};
    dd_document_graph_objects(d, graph, &r.first, &r.count);
    return r;
}
static size_t ddpy_root_count(const dd_document *d, size_t graph)
{
    size_t n = 0;
    dd_document_graph_root_count(d, graph, &n);
    return n;
}
static void ddpy_roots(const dd_document *d, size_t graph, int32_t *ids, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        dd_document_graph_root(d, graph, i, &ids[i]);
}
static size_t ddpy_object_count(const dd_document *d)
{
    size_t n = 0;
    dd_document_object_count(d, &n);
    return n;
}
static ddpy_object ddpy_object_info(const dd_document *d, size_t object)
{
    ddpy_object o = {0, 0, 0, 0, 0};
    dd_document_object_id(d, object, &o.id);
    dd_document_object_version(d, object, &o.version);
    dd_document_object_graph(d, object, &o.graph);
    dd_document_metadata_count(d, object, &o.metadata);
    dd_document_reference_count(d, object, &o.references);
    return o;
}
static ddpy_text ddpy_object_text(const dd_document *d, size_t object, int which)
{
    ddpy_text t = {"", 0};
    dd_document_object_text(d, object, which, &t.data, &t.size);
    return t;
}
static ddpy_pair ddpy_metadata(const dd_document *d, size_t object, size_t index)
{
    ddpy_pair p = {"", 0, "", 0};
    dd_document_metadata(d, object, index, &p.key, &p.key_size, &p.value, &p.value_size);
    return p;
}
static ddpy_reference ddpy_reference_info(const dd_document *d, size_t object, size_t entry)
{
    ddpy_reference r = {"", 0, 0, 0};
    dd_document_reference(d, object, entry, &r.type, &r.type_size, &r.ids, &r.relationships);
    return r;
}
static void ddpy_reference_ids(const dd_document *d, size_t object, size_t entry, int32_t *ids, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        dd_document_reference_id(d, object, entry, i, &ids[i]);
}
static ddpy_relationship ddpy_relationship_info(const dd_document *d, size_t object, size_t entry, size_t index)
{
    ddpy_relationship r = {0, 0};
    dd_document_relationship(d, object, entry, index, &r.id, &r.metadata);
    return r;
}
static ddpy_pair ddpy_relationship_metadata(const dd_document *d, size_t object, size_t entry, size_t relationship,
                                            size_t index)
{
    ddpy_pair p = {"", 0, "", 0};
    dd_document_relationship_metadata(d, object, entry, relationship, index, &p.key, &p.key_size, &p.value,
                                      &p.value_size);
    return p;
}
static size_t ddpy_find(const dd_document *d, int32_t id)
{
    size_t found = DD_NO_OBJECT;
    dd_document_find(d, id, &found);
    return found;
}
static size_t ddpy_graph_find(const dd_document *d, size_t graph, int32_t id)
{
    size_t found = DD_NO_OBJECT;
    dd_document_graph_find(d, graph, id, &found);
    return found;
}
/* The referrers as (object, entry) pairs, up to `capacity` of them; their
   count in `count`, which may be more. */
static dd_status ddpy_referrers(const dd_document *d, size_t object, size_t *pairs, size_t capacity, size_t *count)
{
    size_t i;
    dd_status status = dd_document_referrer_count(d, object, count);
    for (i = 0; status == DD_OK && i < *count && i < capacity; ++i)
        status = dd_document_referrer(d, object, i, &pairs[2 * i], &pairs[2 * i + 1]);
    return status;
}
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
    "#endif\n" + READING_HELPERS,
    libraries=["DesignDescription"],
    include_dirs=_folders("DESIGNDESCRIPTION_INCLUDE_DIR"),
    library_dirs=_folders("DESIGNDESCRIPTION_LIBRARY_DIR"),
    runtime_library_dirs=_folders("DESIGNDESCRIPTION_RPATH"),
)

if __name__ == "__main__":
    ffibuilder.compile(verbose=True)
