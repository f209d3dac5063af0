#ifndef DESIGNDESCRIPTION_DD_H
#define DESIGNDESCRIPTION_DD_H

/**
 * @file dd.h
 * @brief The C interface: the three handle classes as opaque handles and
 * functions, for any compiler and any language.
 *
 * Valid C99 and C++. Every name begins with `dd_` or `DD_`. The functions
 * mean what the classes' operations of the same name mean and write the
 * same bytes; what the classes silently ignore is reported here.
 *
 * @par Texts and paths
 * Every text and path is a NUL-terminated UTF-8 `const char *`, copied up
 * to its NUL; the caller may drop it once the call returns. A null text is
 * a bad argument (#DD_E_ARGUMENT). Texts are not checked: the document is
 * valid JSON only if they are UTF-8. A path that is not UTF-8 is a bad
 * argument.
 *
 * @par Status codes and the last error
 * Every function but the version and last-error functions returns a
 * #dd_status, #DD_OK (0) on success. A failed call leaves everything as it
 * was (but see dd_description_to_json()) and records, for the calling thread
 * only, its code, the operating system's code (errno on POSIX,
 * GetLastError() on Windows) and a message in English, which
 * dd_last_error(), dd_last_os_error() and dd_last_error_message() read.
 * Successful calls leave that record as it is. The library never hands
 * the host memory to free.
 *
 * @par Ownership and lifetime
 * As with the classes: each handle is made by its `_create` function and
 * released by its `_destroy` function. Attaching moves the child into its
 * parent, whose document then owns it; the child's handle goes on changing
 * it there. Destroying a description frees every graph and object attached
 * to it; destroying a graph that was never attached frees the objects put
 * into it. After that, the handles of what was freed may only be destroyed,
 * or (objects) named as a target or a root, which read only their id: any
 * other call on them is #DD_E_MISUSE, never a crash. A destroyed handle
 * itself must not be passed again.
 *
 * @par Threads
 * As with the classes: a description, its graphs and their objects are used
 * by one thread at a time; no two threads create objects at the same time,
 * since ids come from one counter. The last error is the calling thread's
 * own.
 */

#include <stddef.h> /* NOLINT(modernize-deprecated-headers): a C header */
#include <stdint.h> /* NOLINT(modernize-deprecated-headers): a C header */

/* One macro marks every exported function; DESIGNDESCRIPTION_BUILDING and
   DESIGNDESCRIPTION_STATIC mean what they mean for the classes. */
/** @def DD_API
    @brief Marks each exported function: imported from the DLL on Windows,
    default visibility elsewhere, nothing for the static library. */
#if defined(DESIGNDESCRIPTION_STATIC)
#  define DD_API
#elif defined(_WIN32)
#  if defined(DESIGNDESCRIPTION_BUILDING)
#    define DD_API __declspec(dllexport)
#  else
#    define DD_API __declspec(dllimport)
#  endif
#else
#  define DD_API __attribute__((visibility("default")))
#endif

/** @brief The major version of this header's library. */
#define DD_VERSION_MAJOR 0
/** @brief The minor version; before 1.0 each has its own soname. */
#define DD_VERSION_MINOR 1
/** @brief The patch version. */
#define DD_VERSION_PATCH 3
/** @brief The version as text. */
#define DD_VERSION_STRING "0.1.3"
/** @brief MAJOR * 10000 + MINOR * 100 + PATCH. */
#define DD_VERSION_NUMBER (DD_VERSION_MAJOR * 10000 + DD_VERSION_MINOR * 100 + DD_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

/** @brief A design description: the root of one document, and what writes it. */
typedef struct dd_description dd_description; /* NOLINT(modernize-use-using) */
/** @brief A design graph: its creation date, creating service, objects and roots. */
typedef struct dd_graph dd_graph; /* NOLINT(modernize-use-using) */
/** @brief A design object: an id, a version, texts, metadata and references. */
typedef struct dd_object dd_object; /* NOLINT(modernize-use-using) */

/** @brief The result of a call: #DD_OK or one of the `DD_E_` codes. */
typedef int dd_status; /* NOLINT(modernize-use-using) */

/** @brief Success. */
#define DD_OK 0
/** @brief Memory ran out; nothing changed. */
#define DD_E_NOMEM 1
/** @brief A null handle or text, an out-parameter that is null, or a path
    that is not UTF-8; nothing changed. */
#define DD_E_ARGUMENT 2
/** @brief A call the classes would silently ignore: attaching what is
    attached already, metadata for a target that is not referenced under
    that type, or a change to a handle whose document was freed. */
#define DD_E_MISUSE 3
/** @brief Writing the document failed; dd_last_os_error() says why. */
#define DD_E_WRITE 4
/** @brief An unexpected failure inside the library. */
#define DD_E_INTERNAL 5
/** @brief A document could not be read from its file: missing, a folder,
    not a regular file, unreadable, or cut short while it was read;
    dd_last_os_error() gives the system's code where it gave one. */
#define DD_E_READ 6
/** @brief The bytes are not a document as the library writes it, by the
    rules of `designdescription check`; the dd_last_finding_ functions say
    where and why. */
#define DD_E_FORMAT 7

/** @brief The library's version.
    @return #DD_VERSION_STRING of the library loaded, which may be newer than
    the header's. */
DD_API const char *dd_version(void);
/** @brief The library's version as a number.
    @return #DD_VERSION_NUMBER of the library loaded. */
DD_API int dd_version_number(void);

/** @brief What this thread's last failed call said.
    @return Its status; #DD_OK if no call failed on this thread. */
DD_API dd_status dd_last_error(void);
/** @brief The system's code behind this thread's last failure.
    @return errno on POSIX, GetLastError() on Windows; 0 when the system
    gave none. */
DD_API int dd_last_os_error(void);
/** @brief What went wrong in this thread's last failed call.
    @return An English message naming the function and the cause; "" when
    none failed. The text is the library's: valid until this thread's next
    failure, never to be freed. */
DD_API const char *dd_last_error_message(void);

/** @name Design description */
/** @{ */
/** @brief Makes the default description: empty id and name, current
    version "1", no graphs.
    @param description Receives the new handle, or null on failure.
    @return #DD_OK, #DD_E_NOMEM, or #DD_E_ARGUMENT when @p description is
    null. */
DD_API dd_status dd_description_create(dd_description **description);
/** @brief Frees the description with every graph and object attached to it.
    @param description The handle, which is gone afterwards; null does
    nothing.
    @return #DD_OK. */
DD_API dd_status dd_description_destroy(dd_description *description);
/** @brief Sets "id"; the last call wins.
    @param description The description.
    @param text The new text, UTF-8, copied up to its NUL.
    @return #DD_OK, #DD_E_NOMEM or #DD_E_ARGUMENT. */
DD_API dd_status dd_description_set_id(dd_description *description, const char *text);
/** @brief Sets "name"; the last call wins.
    @param description The description.
    @param text The new text, UTF-8, copied up to its NUL.
    @return #DD_OK, #DD_E_NOMEM or #DD_E_ARGUMENT. */
DD_API dd_status dd_description_set_name(dd_description *description, const char *text);
/** @brief Sets "currentVersion"; the last call wins.
    @param description The description.
    @param text The new text, UTF-8, copied up to its NUL.
    @return #DD_OK, #DD_E_NOMEM or #DD_E_ARGUMENT. */
DD_API dd_status dd_description_set_current_version(dd_description *description, const char *text);
/** @brief Moves the graph, with its objects, to the end of "designGraphs";
    from then on the description owns it and the graph's handle goes on
    changing it there.
    @param description The description.
    @param graph The graph to attach.
    @return #DD_OK, #DD_E_ARGUMENT, or #DD_E_MISUSE for a graph attached
    already, which stays where it is. */
DD_API dd_status dd_description_add_design_graph(dd_description *description, dd_graph *graph);
/**
 * @brief Writes the document to the file at @p path, as
 * DesignDescription::toJson() does: the same bytes, the same safe
 * replacement of an existing file, which keeps its permissions, owner,
 * group, access list, extended attributes and inode flags or fails with
 * #DD_E_WRITE where losing one would change who may read or write it; the
 * same rules for links, pipes, devices, append-only folders and shared
 * folders.
 *
 * The description is unchanged and may be changed and written again.
 * @param description The description.
 * @param path The file's path, UTF-8.
 * @return #DD_OK when every byte is in the file and on disk.
 * #DD_E_WRITE when the file could not be written, with the system's code
 * in dd_last_os_error(); any file at the path is then as it was, except
 * after a failure of the very last step (the sync of the folder), when the
 * complete new document is in place and only its survival of a system
 * crash is in doubt. #DD_E_ARGUMENT for a null path or one that is not
 * UTF-8, #DD_E_NOMEM when the write buffer cannot be had.
 */
DD_API dd_status dd_description_to_json(dd_description *description, const char *path);
/** @} */

/** @name Design graph */
/** @{ */
/** @brief Makes an empty graph dated now (local time).
    @param graph Receives the new handle, or null on failure.
    @return #DD_OK, #DD_E_NOMEM, or #DD_E_ARGUMENT when @p graph is null. */
DD_API dd_status dd_graph_create(dd_graph **graph);
/** @brief Destroys the handle. An attached graph stays in its description;
    one never attached is freed with its objects.
    @param graph The handle, which is gone afterwards; null does nothing.
    @return #DD_OK. */
DD_API dd_status dd_graph_destroy(dd_graph *graph);
/** @brief Sets "creatingService"; the last call wins.
    @param graph The graph.
    @param name The service's name, UTF-8, copied up to its NUL.
    @return #DD_OK, #DD_E_NOMEM, #DD_E_ARGUMENT, or #DD_E_MISUSE when the
    graph was freed. */
DD_API dd_status dd_graph_set_creating_service(dd_graph *graph, const char *name);
/** @brief Moves the object to the end of "designObjects"; from then on the
    graph owns it and the object's handle goes on changing it there.
    @param graph The graph.
    @param object The object to put into the graph.
    @return #DD_OK, #DD_E_ARGUMENT, or #DD_E_MISUSE when the graph was freed
    or the object is in a graph already (it stays where it is). */
DD_API dd_status dd_graph_add_design_object(dd_graph *graph, dd_object *object);
/** @brief Appends the object's id to "rootIds"; repeats are kept.
    @param graph The graph.
    @param object The root; only its id is read, so it may be in any graph
    or gone with its document.
    @return #DD_OK, #DD_E_NOMEM, #DD_E_ARGUMENT, or #DD_E_MISUSE when the
    graph was freed. */
DD_API dd_status dd_graph_add_root_design_object(dd_graph *graph, const dd_object *object);
/** @} */

/** @name Design object */
/** @{ */
/** @brief Makes an object with the next id (1, 2, ... in creation order
    across the process, drawn from the same counter as the classes'
    objects), version 0 and empty texts.
    @param object Receives the new handle, or null on failure, when no id
    is used up.
    @return #DD_OK, #DD_E_NOMEM, or #DD_E_ARGUMENT when @p object is null. */
DD_API dd_status dd_object_create(dd_object **object);
/** @brief Destroys the handle. An object in a graph stays there; one never
    put into a graph is freed.
    @param object The handle, which is gone afterwards; null does nothing.
    @return #DD_OK. */
DD_API dd_status dd_object_destroy(dd_object *object);
/** @brief Sets "about"; the last call wins.
    @param object The object.
    @param text The new text, UTF-8, copied up to its NUL.
    @return #DD_OK, #DD_E_NOMEM, #DD_E_ARGUMENT, or #DD_E_MISUSE when the
    object was freed with its document. */
DD_API dd_status dd_object_set_about(dd_object *object, const char *text);
/** @brief Sets "relativePath"; the last call wins.
    @param object The object.
    @param text The new text, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_set_relative_path(dd_object *object, const char *text);
/** @brief Sets "displayName"; the last call wins.
    @param object The object.
    @param text The new text, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_set_display_name(dd_object *object, const char *text);
/** @brief Sets "contentType"; the last call wins.
    @param object The object.
    @param text The new text, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_set_content_type(dd_object *object, const char *text);
/** @brief Appends the pair to "metadata"; a key given twice stands twice.
    @param object The object.
    @param key The key, UTF-8, copied up to its NUL; any text.
    @param value The value, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_add_metadata(dd_object *object, const char *key, const char *value);
/** @brief Sets "version"; the last call wins.
    @param object The object.
    @param version From 0 to 4294967295.
    @return #DD_OK, #DD_E_ARGUMENT, or #DD_E_MISUSE when the object was
    freed with its document. */
DD_API dd_status dd_object_set_version(dd_object *object, uint32_t version);
/** @brief Records a reference of the type "x-ref" to @p target, by its id.
    @param object The referring object.
    @param target The referenced object; only its id is read.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_add_reference(dd_object *object, const dd_object *target);
/** @brief Records a reference of @p type to @p target, by its id. Types are
    compared byte for byte; each has one entry, whose ids keep call order,
    repeats included.
    @param object The referring object.
    @param type The reference type, UTF-8, copied up to its NUL.
    @param target The referenced object; only its id is read.
    @return As dd_object_set_about(). */
DD_API dd_status dd_object_add_reference_of_type(dd_object *object, const char *type, const dd_object *target);
/** @brief Adds `key: value` to the relationship of @p target in the "x-ref"
    entry; the first pair for a target makes its relationship.
    @param object The referring object.
    @param target The referenced object; only its id is read.
    @param key The key, UTF-8, copied up to its NUL.
    @param value The value, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(), and #DD_E_MISUSE, with nothing added,
    unless @p target is referenced under "x-ref". */
DD_API dd_status dd_object_add_reference_metadata(dd_object *object, const dd_object *target, const char *key,
                                                  const char *value);
/** @brief Adds `key: value` to the relationship of @p target in the entry of
    @p type; the first pair for a target makes its relationship.
    @param object The referring object.
    @param type The reference type, compared byte for byte.
    @param target The referenced object; only its id is read.
    @param key The key, UTF-8, copied up to its NUL.
    @param value The value, UTF-8, copied up to its NUL.
    @return As dd_object_set_about(), and #DD_E_MISUSE, with nothing added,
    unless @p target is referenced under @p type. */
DD_API dd_status dd_object_add_reference_metadata_of_type(dd_object *object, const char *type, const dd_object *target,
                                                          const char *key, const char *value);
/** @} */

/** @name Reading a document
 *
 * A document read back, read-only, by the rules that
 * `designdescription check` judges by: what check passes loads, and what
 * it refuses is refused with the same first finding (#DD_E_FORMAT), but
 * for texts that are not UTF-8, which the library writes as its callers
 * give them: they load as the bytes they are, with a note. Ids in
 * "rootIds" and "ids" that name no object load too, with a note each.
 *
 * Objects are numbered across the document in the order of the file, the
 * objects of each graph one after another; graphs, an object's metadata
 * pairs and reference entries, an entry's ids and relationships and a
 * relationship's metadata pairs from 0, in the order of the file. An index
 * out of range is #DD_E_ARGUMENT.
 *
 * Texts are handed out as a pointer and a length, into the document's own
 * memory, valid until it is closed; they are not NUL-terminated. Escapes
 * are decoded, once, when the document is opened.
 *
 * A loaded document does not change: it may be read from several threads
 * at once. Opening a large file (from 32 MiB) reads its bytes on several
 * threads of the library's (one a processor, at most 8, each with 16 MiB
 * or more), which have ended when the call returns; on Windows it is read
 * on the calling thread.
 */
/** @{ */
/** @brief A document read back; made by dd_document_open() or
    dd_document_open_memory(), freed by dd_document_close(). */
typedef struct dd_document dd_document; /* NOLINT(modernize-use-using) */

/** @brief Takes documents that another tool reformatted: whitespace between
    tokens, members in another order, escapes the library does not write. */
#define DD_OPEN_LENIENT 1u

/** @brief What dd_document_find() and dd_document_graph_find() give for an
    id that no object has. */
#define DD_NO_OBJECT ((size_t)-1)

/** @brief The description's "id", for dd_document_text(). */
#define DD_DESCRIPTION_ID 0
/** @brief The description's "name". */
#define DD_DESCRIPTION_NAME 1
/** @brief The description's "currentVersion". */
#define DD_DESCRIPTION_CURRENT_VERSION 2
/** @brief A graph's "creationDate", for dd_document_graph_text(). */
#define DD_GRAPH_CREATION_DATE 0
/** @brief A graph's "creatingService". */
#define DD_GRAPH_CREATING_SERVICE 1
/** @brief An object's "about", for dd_document_object_text(). */
#define DD_OBJECT_ABOUT 0
/** @brief An object's "relativePath". */
#define DD_OBJECT_RELATIVE_PATH 1
/** @brief An object's "displayName". */
#define DD_OBJECT_DISPLAY_NAME 2
/** @brief An object's "contentType". */
#define DD_OBJECT_CONTENT_TYPE 3

/** @brief Reads and checks the document in the file at @p path.
    @param path The file's path, UTF-8. Only a regular file is read.
    @param flags 0, or #DD_OPEN_LENIENT.
    @param document Receives the document, or null on failure.
    @return #DD_OK; #DD_E_READ when the file cannot be read; #DD_E_FORMAT
    when it is no document (dd_last_finding_pointer() and the others say
    where and why); #DD_E_NOMEM; #DD_E_ARGUMENT for a null argument or
    unknown flags. */
DD_API dd_status dd_document_open(const char *path, unsigned flags, dd_document **document);
/** @brief Reads and checks the document in @p size bytes at @p bytes, which
    are copied: the caller may drop them once the call returns.
    @param bytes The bytes; may be null when @p size is 0.
    @param size Their count.
    @param flags 0, or #DD_OPEN_LENIENT.
    @param document Receives the document, or null on failure.
    @return As dd_document_open(), but never #DD_E_READ. */
DD_API dd_status dd_document_open_memory(const void *bytes, size_t size, unsigned flags, dd_document **document);
/** @brief Frees the document; every text it handed out goes with it.
    @param document The document, which is gone afterwards; null does
    nothing.
    @return #DD_OK. */
DD_API dd_status dd_document_close(dd_document *document);

/** @brief The JSON Pointer (RFC 6901) of the first finding of the document
    that this thread's last failed call refused (#DD_E_FORMAT).
    @return The pointer, "" for the document as a whole or when the last
    failure was of another kind; the library's text, valid until this
    thread's next failure. */
DD_API const char *dd_last_finding_pointer(void);
/** @brief Why that document was refused, in English.
    @return The reason, as `designdescription check` gives it; "" when the
    last failure was of another kind. */
DD_API const char *dd_last_finding_reason(void);
/** @brief Where that finding stands: the byte in the file, from 0.
    @return The offset; 0 when the last failure was of another kind. */
DD_API uint64_t dd_last_finding_offset(void);
/** @brief The line of that finding, from 1.
    @return The line; 0 when the last failure was of another kind. */
DD_API uint64_t dd_last_finding_line(void);
/** @brief The column of that finding in characters (Unicode code points),
    as editors count them, from 1.
    @return The column; 0 when the last failure was of another kind. */
DD_API uint64_t dd_last_finding_column(void);

/** @brief A text of the description.
    @param document The document.
    @param which #DD_DESCRIPTION_ID, #DD_DESCRIPTION_NAME or
    #DD_DESCRIPTION_CURRENT_VERSION.
    @param text Receives the text's bytes.
    @param size Receives their count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_text(const dd_document *document, int which, const char **text, size_t *size);
/** @brief How many graphs the document holds.
    @param document The document.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_count(const dd_document *document, size_t *count);
/** @brief A text of a graph.
    @param document The document.
    @param graph The graph's index.
    @param which #DD_GRAPH_CREATION_DATE or #DD_GRAPH_CREATING_SERVICE.
    @param text Receives the text's bytes.
    @param size Receives their count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_text(const dd_document *document, size_t graph, int which, const char **text,
                                        size_t *size);
/** @brief How many ids a graph's "rootIds" holds.
    @param document The document.
    @param graph The graph's index.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_root_count(const dd_document *document, size_t graph, size_t *count);
/** @brief An id of a graph's "rootIds".
    @param document The document.
    @param graph The graph's index.
    @param index The id's index.
    @param id Receives the id, which may name no object of the document.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_root(const dd_document *document, size_t graph, size_t index, int32_t *id);
/** @brief A graph's objects: the objects @p first to @p first + @p count - 1.
    @param document The document.
    @param graph The graph's index.
    @param first Receives the index of its first object.
    @param count Receives how many it holds.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_objects(const dd_document *document, size_t graph, size_t *first, size_t *count);
/** @brief The object of a graph that has @p id, in constant time.
    @param document The document.
    @param graph The graph's index.
    @param id The id.
    @param object Receives the object's index, or #DD_NO_OBJECT when no
    object of the graph has the id.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_graph_find(const dd_document *document, size_t graph, int32_t id, size_t *object);

/** @brief How many objects the document holds, all graphs together.
    @param document The document.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_object_count(const dd_document *document, size_t *count);
/** @brief The object that has @p id, in constant time; ids are the
    document's, one object each.
    @param document The document.
    @param id The id.
    @param object Receives the object's index, or #DD_NO_OBJECT.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_find(const dd_document *document, int32_t id, size_t *object);
/** @brief The graph an object is in.
    @param document The document.
    @param object The object's index.
    @param graph Receives the graph's index.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_object_graph(const dd_document *document, size_t object, size_t *graph);
/** @brief An object's "id".
    @param document The document.
    @param object The object's index.
    @param id Receives the id.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_object_id(const dd_document *document, size_t object, int32_t *id);
/** @brief An object's "version".
    @param document The document.
    @param object The object's index.
    @param version Receives the version.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_object_version(const dd_document *document, size_t object, uint32_t *version);
/** @brief A text of an object.
    @param document The document.
    @param object The object's index.
    @param which #DD_OBJECT_ABOUT, #DD_OBJECT_RELATIVE_PATH,
    #DD_OBJECT_DISPLAY_NAME or #DD_OBJECT_CONTENT_TYPE.
    @param text Receives the text's bytes.
    @param size Receives their count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_object_text(const dd_document *document, size_t object, int which, const char **text,
                                         size_t *size);
/** @brief How many pairs an object's "metadata" holds; a key given twice
    stands twice.
    @param document The document.
    @param object The object's index.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_metadata_count(const dd_document *document, size_t object, size_t *count);
/** @brief A pair of an object's "metadata", in the order of the file.
    @param document The document.
    @param object The object's index.
    @param index The pair's index.
    @param key Receives the key's bytes.
    @param key_size Receives their count.
    @param value Receives the value's bytes.
    @param value_size Receives their count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_metadata(const dd_document *document, size_t object, size_t index, const char **key,
                                      size_t *key_size, const char **value, size_t *value_size);
/** @brief How many reference entries (one per type) an object has.
    @param document The document.
    @param object The object's index.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_reference_count(const dd_document *document, size_t object, size_t *count);
/** @brief A reference entry of an object.
    @param document The document.
    @param object The object's index.
    @param entry The entry's index.
    @param type Receives the type's bytes.
    @param type_size Receives their count.
    @param id_count Receives how many ids the entry's "ids" holds.
    @param relationship_count Receives how many relationships it has.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_reference(const dd_document *document, size_t object, size_t entry, const char **type,
                                       size_t *type_size, size_t *id_count, size_t *relationship_count);
/** @brief An id of a reference entry's "ids", in the order of the file,
    repeats kept.
    @param document The document.
    @param object The object's index.
    @param entry The entry's index.
    @param index The id's index.
    @param id Receives the id, which may name no object of the document.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_reference_id(const dd_document *document, size_t object, size_t entry, size_t index,
                                          int32_t *id);
/** @brief A relationship of a reference entry.
    @param document The document.
    @param object The object's index.
    @param entry The entry's index.
    @param index The relationship's index.
    @param id Receives its target's id.
    @param metadata_count Receives how many pairs its "metadata" holds.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_relationship(const dd_document *document, size_t object, size_t entry, size_t index,
                                          int32_t *id, size_t *metadata_count);
/** @brief A pair of a relationship's "metadata", in the order of the file.
    @param document The document.
    @param object The object's index.
    @param entry The entry's index.
    @param relationship The relationship's index.
    @param index The pair's index.
    @param key Receives the key's bytes.
    @param key_size Receives their count.
    @param value Receives the value's bytes.
    @param value_size Receives their count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_relationship_metadata(const dd_document *document, size_t object, size_t entry,
                                                   size_t relationship, size_t index, const char **key,
                                                   size_t *key_size, const char **value, size_t *value_size);
/** @brief How many reference entries of the document name @p object: the
    objects that refer to it. The first such call indexes the whole
    document once, in time and memory linear in its references.
    @param document The document.
    @param object The object's index.
    @param count Receives the count; an entry that names the object twice
    counts once.
    @return #DD_OK, #DD_E_ARGUMENT or #DD_E_NOMEM. */
DD_API dd_status dd_document_referrer_count(const dd_document *document, size_t object, size_t *count);
/** @brief An object that refers to @p object, in the order of the file.
    @param document The document.
    @param object The object's index.
    @param index The referrer's index.
    @param referrer Receives the referring object's index.
    @param entry Receives the index of its entry that names @p object;
    the entry's type is the reference's type.
    @return #DD_OK, #DD_E_ARGUMENT or #DD_E_NOMEM. */
DD_API dd_status dd_document_referrer(const dd_document *document, size_t object, size_t index, size_t *referrer,
                                      size_t *entry);

/** @brief How many notes the checker has on the document: ids that name no
    object, texts that are not UTF-8. At most 100 of one kind are listed,
    the last of them saying how many more there are.
    @param document The document.
    @param count Receives the count.
    @return #DD_OK or #DD_E_ARGUMENT. */
DD_API dd_status dd_document_note_count(const dd_document *document, size_t *count);
/** @brief A note, in the order of the file.
    @param document The document.
    @param index The note's index.
    @param pointer Receives its JSON Pointer, NUL-terminated.
    @param reason Receives why, in English, NUL-terminated.
    @param offset Receives the byte where it stands, from 0.
    @param line Receives its line, from 1.
    @param column Receives its column in characters, from 1.
    @return #DD_OK or #DD_E_ARGUMENT. Any of the out-parameters may be null. */
DD_API dd_status dd_document_note(const dd_document *document, size_t index, const char **pointer, const char **reason,
                                  uint64_t *offset, uint64_t *line, uint64_t *column);
/** @} */

#ifdef __cplusplus
}
#endif

#endif
