#ifndef DESIGNDESCRIPTION_DD_HPP
#define DESIGNDESCRIPTION_DD_HPP

/**
 * @file dd.hpp
 * @brief Header-only C++ handles over the C interface, for hosts whose
 * compiler cannot link the classes (another compiler's C++ ABI, another C
 * runtime): everything here is compiled by the host and calls only the C
 * functions of dd.h.
 *
 * The handles mirror the classes: the same names and chaining setters in
 * their own namespace, so that a host written for the classes needs only
 * other includes and another namespace alias. They are move-only: each owns
 * its C handle and destroys it with itself; a moved-from handle holds none.
 *
 * @par Failures
 * toJson() returns false when the document was not written, as the
 * classes' does; lastErrorMessage() and lastOsError() say why, and on POSIX
 * errno holds the system's code as it does after the classes' toJson().
 * Every other failure is an exception when the host compiles with them:
 * std::bad_alloc when memory runs out (Error with code() #DD_E_NOMEM where
 * the standard library is not at hand), Error for a bad argument or a
 * misuse that the classes would silently ignore (a second attach,
 * metadata for a target not referenced under its type). Compiled without
 * exceptions, a handle keeps the code of its first failed call instead:
 * ok() and status() read it, and the call that failed changed nothing.
 */

#include <designdescription/dd.h>

/** @def DD_HPP_EXCEPTIONS
    @brief 1 where the host compiles with exceptions, which failures then
    become; 0 where it does not. */
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#  define DD_HPP_EXCEPTIONS 1
#else
#  define DD_HPP_EXCEPTIONS 0
#endif

/** @def DD_HPP_STANDARD_LIBRARY
    @brief 1 where the C++ standard library is at hand, which brings the
    std::string overloads and the standard exceptions; 0 for a bare
    toolchain, which still gets the handles. */
#if defined(__has_include)
#  if __has_include(<string>)
#    define DD_HPP_STANDARD_LIBRARY 1
#  endif
#endif
#if !defined(DD_HPP_STANDARD_LIBRARY)
#  define DD_HPP_STANDARD_LIBRARY 0
#endif

#if DD_HPP_STANDARD_LIBRARY
#  include <new>
#  include <stdexcept>
#  include <string>
#endif
#if !defined(_WIN32)
#  include <errno.h> // NOLINT(modernize-deprecated-headers): also without the C++ library
#endif

/// @brief The design model over the C interface: handles that the host
/// compiles itself.
namespace velmarin::quillmesh::designdescription::portable {

/// @brief What this thread's last failed call of the library said.
/// @return Its status, #DD_OK if none failed.
inline dd_status lastErrorCode() noexcept
{
    return dd_last_error();
}
/// @brief The system's code behind this thread's last failure.
/// @return errno on POSIX, GetLastError() on Windows, 0 if none.
inline int lastOsError() noexcept
{
    return dd_last_os_error();
}
/// @brief What went wrong in this thread's last failed call.
/// @return An English message; the library's text, never to be freed.
inline char const *lastErrorMessage() noexcept
{
    return dd_last_error_message();
}

#if DD_HPP_EXCEPTIONS
/// @brief A failed call other than running out of memory or writing.
#  if DD_HPP_STANDARD_LIBRARY
class Error : public std::runtime_error {
public:
    /// @brief The failure that the library recorded last on this thread.
    Error()
        : std::runtime_error(dd_last_error_message())
        , m_code(dd_last_error())
    {
    }
#  else
class Error {
public:
    /// @brief The failure that the library recorded last on this thread.
    Error()
        : m_code(dd_last_error())
    {
    }
    /// @brief What went wrong.
    /// @return The library's message; valid until this thread's next failure.
    char const *what() const noexcept { return dd_last_error_message(); }
#  endif
    /// @brief What the call that failed said.
    /// @return Its status.
    dd_status code() const noexcept { return m_code; }

private:
    dd_status m_code;
};
#endif

/// @cond internal
namespace detail {

// One owned C handle and its first failure; the C function that destroys it
// is the template's argument.
template <typename Handle, dd_status (*destroy)(Handle *)>
class Owner {
public:
    Owner() noexcept = default;
    Owner(Owner &&other) noexcept
        : handle(other.handle)
        , first(other.first)
    {
        other.handle = nullptr;
        other.first = DD_OK;
    }
    Owner &operator=(Owner &&other) noexcept
    {
        if (this != &other) {
            destroy(handle);
            handle = other.handle;
            first = other.first;
            other.handle = nullptr;
            other.first = DD_OK;
        }
        return *this;
    }
    Owner(Owner const &) = delete;
    Owner &operator=(Owner const &) = delete;
    ~Owner() { destroy(handle); }

    // Turns a failed status into the host's way of failing.
    void check(dd_status status)
    {
        if (status == DD_OK)
            return;
#if DD_HPP_EXCEPTIONS
#  if DD_HPP_STANDARD_LIBRARY
        if (status == DD_E_NOMEM)
            throw std::bad_alloc();
#  endif
        throw Error();
#else
        if (first == DD_OK)
            first = status;
#endif
    }

    Handle *handle = nullptr;
    dd_status first = DD_OK;
};

} // namespace detail
/// @endcond

class DesignGraph;

/// @brief A design object: the class of the same name, over the C interface.
class DesignObject {
public:
    /// @brief Makes an object with the next id, version 0 and empty texts.
    DesignObject() { m.check(dd_object_create(&m.handle)); }

    /// @brief Sets "about".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &about(char const *text) { return done(dd_object_set_about(m.handle, text)); }
    /// @brief Sets "relativePath".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &relativePath(char const *text) { return done(dd_object_set_relative_path(m.handle, text)); }
    /// @brief Sets "displayName".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &displayName(char const *text) { return done(dd_object_set_display_name(m.handle, text)); }
    /// @brief Sets "contentType".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &contentType(char const *text) { return done(dd_object_set_content_type(m.handle, text)); }
    /// @brief Appends a metadata pair; a key given twice stands twice.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &metadata(char const *key, char const *value)
    {
        return done(dd_object_add_metadata(m.handle, key, value));
    }
    /// @brief Sets the version.
    /// @param version From 0 to 4294967295.
    /// @return This handle, for chained calls.
    DesignObject &version(uint32_t version) { return done(dd_object_set_version(m.handle, version)); }
    /// @brief Records a reference of the type "x-ref" to @p target.
    /// @param target The referenced object; only its id is read.
    /// @return This handle, for chained calls.
    DesignObject &reference(DesignObject const &target)
    {
        return done(dd_object_add_reference(m.handle, target.m.handle));
    }
    /// @brief Records a reference of @p type to @p target.
    /// @param type The reference type, compared byte for byte.
    /// @param target The referenced object; only its id is read.
    /// @return This handle, for chained calls.
    DesignObject &reference(char const *type, DesignObject const &target)
    {
        return done(dd_object_add_reference_of_type(m.handle, type, target.m.handle));
    }
    /// @brief Adds `key: value` to the relationship of @p target under "x-ref".
    /// @param target The referenced object; only its id is read.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &addReferenceMetadata(DesignObject const &target, char const *key, char const *value)
    {
        return done(dd_object_add_reference_metadata(m.handle, target.m.handle, key, value));
    }
    /// @brief Adds `key: value` to the relationship of @p target under @p type.
    /// @param type The reference type, compared byte for byte.
    /// @param target The referenced object; only its id is read.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &addReferenceMetadata(char const *type, DesignObject const &target, char const *key, char const *value)
    {
        return done(dd_object_add_reference_metadata_of_type(m.handle, type, target.m.handle, key, value));
    }
#if DD_HPP_STANDARD_LIBRARY
    /// @brief Sets "about" (up to the first NUL, as every text).
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &about(std::string const &text)
    {
        return about(text.c_str());
    }
    /// @brief Sets "relativePath".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &relativePath(std::string const &text)
    {
        return relativePath(text.c_str());
    }
    /// @brief Sets "displayName".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &displayName(std::string const &text)
    {
        return displayName(text.c_str());
    }
    /// @brief Sets "contentType".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &contentType(std::string const &text)
    {
        return contentType(text.c_str());
    }
    /// @brief Appends a metadata pair.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &metadata(std::string const &key, std::string const &value)
    {
        return metadata(key.c_str(), value.c_str());
    }
    /// @brief Records a reference of @p type to @p target.
    /// @param type The reference type, compared byte for byte.
    /// @param target The referenced object; only its id is read.
    /// @return This handle, for chained calls.
    DesignObject &reference(std::string const &type, DesignObject const &target)
    {
        return reference(type.c_str(), target);
    }
    /// @brief Adds `key: value` to the relationship of @p target under "x-ref".
    /// @param target The referenced object; only its id is read.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &addReferenceMetadata(DesignObject const &target, std::string const &key, std::string const &value)
    {
        return addReferenceMetadata(target, key.c_str(), value.c_str());
    }
    /// @brief Adds `key: value` to the relationship of @p target under @p type.
    /// @param type The reference type, compared byte for byte.
    /// @param target The referenced object; only its id is read.
    /// @param key The key, UTF-8, copied up to its first NUL.
    /// @param value The value, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignObject &addReferenceMetadata(std::string const &type, DesignObject const &target, std::string const &key,
                                       std::string const &value)
    {
        return addReferenceMetadata(type.c_str(), target, key.c_str(), value.c_str());
    }
#endif

    /// @brief Whether every call on this handle succeeded (without
    /// exceptions; with them, a failed call has thrown).
    /// @return True when none failed.
    bool ok() const noexcept
    {
        return m.first == DD_OK;
    }
    /// @brief The code of this handle's first failed call, #DD_OK if none.
    /// @return Its status, #DD_OK if none failed.
    dd_status status() const noexcept
    {
        return m.first;
    }
    /// @brief The C handle, for calls of dd.h; still owned by this object.
    /// @return The C handle, null for a moved-from handle.
    dd_object *handle() const noexcept
    {
        return m.handle;
    }

private:
    friend class DesignGraph;
    DesignObject &done(dd_status status)
    {
        m.check(status);
        return *this;
    }
    detail::Owner<dd_object, dd_object_destroy> m;
};

/// @brief A design graph: the class of the same name, over the C interface.
class DesignGraph {
public:
    /// @brief Makes an empty graph dated now.
    DesignGraph() { m.check(dd_graph_create(&m.handle)); }

    /// @brief Sets "creatingService".
    /// @param name The name, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignGraph &creatingService(char const *name) { return done(dd_graph_set_creating_service(m.handle, name)); }
#if DD_HPP_STANDARD_LIBRARY
    /// @brief Sets "creatingService".
    /// @param name The name, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignGraph &creatingService(std::string const &name)
    {
        return creatingService(name.c_str());
    }
#endif
    /// @brief Moves the object to the end of this graph's design objects.
    /// @param object The design object.
    /// @return This handle, for chained calls.
    DesignGraph &designObject(DesignObject const &object)
    {
        return done(dd_graph_add_design_object(m.handle, object.m.handle));
    }
    /// @brief Lists the object's id at the end of the graph's roots.
    /// @param object The design object.
    /// @return This handle, for chained calls.
    DesignGraph &rootDesignObject(DesignObject const &object)
    {
        return done(dd_graph_add_root_design_object(m.handle, object.m.handle));
    }

    /// @brief Whether every call on this handle succeeded.
    /// @return True when none failed.
    bool ok() const noexcept
    {
        return m.first == DD_OK;
    }
    /// @brief The code of this handle's first failed call, #DD_OK if none.
    /// @return Its status, #DD_OK if none failed.
    dd_status status() const noexcept
    {
        return m.first;
    }
    /// @brief The C handle, still owned by this object.
    /// @return The C handle, null for a moved-from handle.
    dd_graph *handle() const noexcept
    {
        return m.handle;
    }

private:
    friend class DesignDescription;
    DesignGraph &done(dd_status status)
    {
        m.check(status);
        return *this;
    }
    detail::Owner<dd_graph, dd_graph_destroy> m;
};

/// @brief A design description: the class of the same name, over the C
/// interface.
class DesignDescription {
public:
    /// @brief Makes the default description.
    DesignDescription() { m.check(dd_description_create(&m.handle)); }

    /// @brief Sets "id".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &id(char const *text) { return done(dd_description_set_id(m.handle, text)); }
    /// @brief Sets "name".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &name(char const *text) { return done(dd_description_set_name(m.handle, text)); }
    /// @brief Sets "currentVersion".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &currentVersion(char const *text)
    {
        return done(dd_description_set_current_version(m.handle, text));
    }
#if DD_HPP_STANDARD_LIBRARY
    /// @brief Sets "id".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &id(std::string const &text)
    {
        return id(text.c_str());
    }
    /// @brief Sets "name".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &name(std::string const &text)
    {
        return name(text.c_str());
    }
    /// @brief Sets "currentVersion".
    /// @param text The text, UTF-8, copied up to its first NUL.
    /// @return This handle, for chained calls.
    DesignDescription &currentVersion(std::string const &text)
    {
        return currentVersion(text.c_str());
    }
#endif
    /// @brief Moves the graph, with its objects, to the end of the graphs.
    /// @param graph The graph to attach.
    /// @return This handle, for chained calls.
    DesignDescription &designGraph(DesignGraph const &graph)
    {
        return done(dd_description_add_design_graph(m.handle, graph.m.handle));
    }

    /// @brief Writes the document to @p path (UTF-8), as the classes'
    /// toJson() does.
    /// @param path The file's path, UTF-8.
    /// @return True when every byte is in the file and on disk; false
    /// otherwise, with lastErrorMessage() and lastOsError() saying why (and
    /// errno too, on POSIX).
    bool toJson(char const *path)
    {
        dd_status const status = dd_description_to_json(m.handle, path);
        if (status == DD_OK)
            return true;
#if !defined(_WIN32)
        if (dd_last_os_error() != 0)
            errno = dd_last_os_error();
#endif
        return false;
    }
#if DD_HPP_STANDARD_LIBRARY
    /// @brief Writes the document to @p path (UTF-8).
    /// @param path The file's path, UTF-8.
    /// @return As toJson(char const *).
    bool toJson(std::string const &path)
    {
        return toJson(path.c_str());
    }
#endif

    /// @brief Whether every call on this handle but toJson() succeeded.
    /// @return True when none failed.
    bool ok() const noexcept
    {
        return m.first == DD_OK;
    }
    /// @brief The code of this handle's first failed call, #DD_OK if none.
    /// @return Its status, #DD_OK if none failed.
    dd_status status() const noexcept
    {
        return m.first;
    }
    /// @brief The C handle, still owned by this object.
    /// @return The C handle, null for a moved-from handle.
    dd_description *handle() const noexcept
    {
        return m.handle;
    }

private:
    DesignDescription &done(dd_status status)
    {
        m.check(status);
        return *this;
    }
    detail::Owner<dd_description, dd_description_destroy> m;
};

} // namespace velmarin::quillmesh::designdescription::portable

#endif
