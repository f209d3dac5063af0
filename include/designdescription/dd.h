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
#define DD_VERSION_PATCH 2
/** @brief The version as text. */
#define DD_VERSION_STRING "0.1.2"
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

#ifdef __cplusplus
}
#endif

#endif
