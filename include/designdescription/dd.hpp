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
 * errno holds the system's code as it does after the classes' toJson(), or
 * EINVAL, ENOMEM or EIO for a failure of no system call (EINVAL for a
 * moved-from handle).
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
#  include <cstddef>
#  include <iterator>
#  include <new>
#  include <stdexcept>
#  include <string>
#endif

/** @def DD_HPP_READING
    @brief 1 where the reading views are at hand: with the standard library,
    in C++17 (std::string_view). */
#if DD_HPP_STANDARD_LIBRARY && ((defined(_MSVC_LANG) && _MSVC_LANG >= 201703L) || __cplusplus >= 201703L)
#  define DD_HPP_READING 1
#  include <optional>
#  include <string_view>
#  include <vector>
#else
#  define DD_HPP_READING 0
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
        // Whenever it is false: the system's code, or one for a failure of
        // no system call (a moved-from handle, a bad path, no memory).
        int const code = dd_last_os_error();
        errno = code != 0 ? code : status == DD_E_NOMEM ? ENOMEM : status == DD_E_ARGUMENT ? EINVAL : EIO;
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

#if DD_HPP_READING
/// @name Reading a document
/// A document read back through dd_document_open(): read-only views that
/// point into the document, which must outlive them. Texts are
/// std::string_view over the document's own bytes. Ranges work in a
/// range-for. A refused document throws FormatError with its first
/// finding, a file that cannot be read ReadError; compiled without
/// exceptions, Document::ok() and status() say so and the views are empty.
/// @{

#  if DD_HPP_EXCEPTIONS
/// @brief A document that is not one the library writes: its first finding.
class FormatError : public Error {
public:
    /// @brief The finding that the library recorded last on this thread.
    FormatError()
        : m_pointer(dd_last_finding_pointer())
        , m_reason(dd_last_finding_reason())
        , m_offset(dd_last_finding_offset())
        , m_line(dd_last_finding_line())
        , m_column(dd_last_finding_column())
    {
    }
    /// @brief Its JSON Pointer; "" for the document as a whole.
    std::string const &pointer() const noexcept { return m_pointer; }
    /// @brief Why, as `designdescription check` says it.
    std::string const &reason() const noexcept { return m_reason; }
    /// @brief The byte where it stands, from 0.
    uint64_t offset() const noexcept { return m_offset; }
    /// @brief Its line, from 1.
    uint64_t line() const noexcept { return m_line; }
    /// @brief Its column in characters, from 1.
    uint64_t column() const noexcept { return m_column; }

private:
    std::string m_pointer;
    std::string m_reason;
    uint64_t m_offset;
    uint64_t m_line;
    uint64_t m_column;
};

/// @brief A file that could not be read; code() is #DD_E_READ.
class ReadError : public Error {
public:
    ReadError()
        : m_osError(dd_last_os_error())
    {
    }
    /// @brief The system's code (errno, GetLastError()), 0 if none.
    int osError() const noexcept { return m_osError; }

private:
    int m_osError;
};
#  endif

/// @cond internal
namespace detail {

inline std::string_view view(char const *text, size_t size) noexcept
{
    return std::string_view(text, size);
}

// Throws what a failed reading call calls for; without exceptions the
// caller's value stays as it was.
inline void read(dd_status status)
{
#  if DD_HPP_EXCEPTIONS
    if (status == DD_OK)
        return;
    if (status == DD_E_NOMEM)
        throw std::bad_alloc();
    if (status == DD_E_FORMAT)
        throw FormatError();
    if (status == DD_E_READ)
        throw ReadError();
    throw Error();
#  else
    (void)status;
#  endif
}

// Indexes 0 to size() - 1 of a view, as a range: `at(i)` makes the i-th.
template <typename Owner, typename Item>
class Range {
public:
    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using reference = Item;
        using pointer = void;
        using iterator_category = std::input_iterator_tag;
        iterator(Owner const *owner, size_t index) noexcept
            : m_owner(owner)
            , m_index(index)
        {
        }
        Item operator*() const { return m_owner->at(m_index); }
        iterator &operator++() noexcept
        {
            ++m_index;
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(iterator const &other) const noexcept { return m_index == other.m_index; }
        bool operator!=(iterator const &other) const noexcept { return m_index != other.m_index; }

    private:
        Owner const *m_owner;
        size_t m_index;
    };

    explicit Range(Owner owner) noexcept
        : m_owner(owner)
    {
    }
    size_t size() const { return m_owner.size(); }
    bool empty() const { return size() == 0; }
    Item operator[](size_t i) const { return m_owner.at(i); }
    iterator begin() const noexcept { return iterator(&m_owner, 0); }
    iterator end() const { return iterator(&m_owner, size()); }

private:
    Owner m_owner;
};

} // namespace detail
/// @endcond

/// @brief A metadata pair: key and value.
struct Pair {
    std::string_view key;
    std::string_view value;
};

class ObjectView;

/// @cond internal
namespace detail {
// The pairs of an object's metadata, or of a relationship's.
struct Pairs {
    dd_document const *d;
    size_t object, entry, relationship;
    bool ofRelationship;
    size_t size() const
    {
        size_t n = 0;
        if (ofRelationship) {
            int32_t id = 0;
            read(dd_document_relationship(d, object, entry, relationship, &id, &n));
        } else {
            read(dd_document_metadata_count(d, object, &n));
        }
        return n;
    }
    Pair at(size_t i) const
    {
        char const *k = "", *v = "";
        size_t ks = 0, vs = 0;
        read(ofRelationship ? dd_document_relationship_metadata(d, object, entry, relationship, i, &k, &ks, &v, &vs)
                            : dd_document_metadata(d, object, i, &k, &ks, &v, &vs));
        return Pair{view(k, ks), view(v, vs)};
    }
};
// The ids of a graph's "rootIds" or of an entry's "ids".
struct Ids {
    dd_document const *d;
    size_t graphOrObject, entry;
    bool roots;
    size_t size() const
    {
        size_t n = 0, relationships = 0;
        char const *type = "";
        size_t typeSize = 0;
        read(roots ? dd_document_graph_root_count(d, graphOrObject, &n)
                   : dd_document_reference(d, graphOrObject, entry, &type, &typeSize, &n, &relationships));
        return n;
    }
    int32_t at(size_t i) const
    {
        int32_t id = 0;
        read(roots ? dd_document_graph_root(d, graphOrObject, i, &id)
                   : dd_document_reference_id(d, graphOrObject, entry, i, &id));
        return id;
    }
};
} // namespace detail
/// @endcond

/// @brief A relationship: its target's id and its metadata.
class Relationship {
public:
    Relationship(dd_document const *d, size_t object, size_t entry, size_t index) noexcept
        : m_d(d)
        , m_object(object)
        , m_entry(entry)
        , m_index(index)
    {
    }
    int32_t id() const
    {
        int32_t id = 0;
        size_t pairs = 0;
        detail::read(dd_document_relationship(m_d, m_object, m_entry, m_index, &id, &pairs));
        return id;
    }
    detail::Range<detail::Pairs, Pair> metadata() const
    {
        return detail::Range<detail::Pairs, Pair>(detail::Pairs{m_d, m_object, m_entry, m_index, true});
    }

private:
    dd_document const *m_d;
    size_t m_object, m_entry, m_index;
};

/// @brief A reference entry: its type, its targets' ids and relationships.
class Reference {
public:
    Reference(dd_document const *d, size_t object, size_t entry) noexcept
        : m_d(d)
        , m_object(object)
        , m_entry(entry)
    {
    }
    std::string_view type() const
    {
        char const *t = "";
        size_t n = 0, ids = 0, relationships = 0;
        detail::read(dd_document_reference(m_d, m_object, m_entry, &t, &n, &ids, &relationships));
        return detail::view(t, n);
    }
    detail::Range<detail::Ids, int32_t> ids() const
    {
        return detail::Range<detail::Ids, int32_t>(detail::Ids{m_d, m_object, m_entry, false});
    }
    struct Relationships {
        dd_document const *d;
        size_t object, entry;
        size_t size() const
        {
            char const *t = "";
            size_t n = 0, ids = 0, relationships = 0;
            detail::read(dd_document_reference(d, object, entry, &t, &n, &ids, &relationships));
            return relationships;
        }
        Relationship at(size_t i) const { return Relationship(d, object, entry, i); }
    };
    detail::Range<Relationships, Relationship> relationships() const
    {
        return detail::Range<Relationships, Relationship>(Relationships{m_d, m_object, m_entry});
    }
    /// @brief Which of its object's entries it is.
    size_t index() const noexcept { return m_entry; }

private:
    dd_document const *m_d;
    size_t m_object, m_entry;
};

/// @brief A design object of a loaded document.
class ObjectView {
public:
    ObjectView(dd_document const *d, size_t index) noexcept
        : m_d(d)
        , m_index(index)
    {
    }
    int32_t id() const
    {
        int32_t id = 0;
        detail::read(dd_document_object_id(m_d, m_index, &id));
        return id;
    }
    uint32_t version() const
    {
        uint32_t version = 0;
        detail::read(dd_document_object_version(m_d, m_index, &version));
        return version;
    }
    std::string_view about() const { return text(DD_OBJECT_ABOUT); }
    std::string_view relativePath() const { return text(DD_OBJECT_RELATIVE_PATH); }
    std::string_view displayName() const { return text(DD_OBJECT_DISPLAY_NAME); }
    std::string_view contentType() const { return text(DD_OBJECT_CONTENT_TYPE); }
    detail::Range<detail::Pairs, Pair> metadata() const
    {
        return detail::Range<detail::Pairs, Pair>(detail::Pairs{m_d, m_index, 0, 0, false});
    }
    struct References {
        dd_document const *d;
        size_t object;
        size_t size() const
        {
            size_t n = 0;
            detail::read(dd_document_reference_count(d, object, &n));
            return n;
        }
        Reference at(size_t i) const { return Reference(d, object, i); }
    };
    detail::Range<References, Reference> references() const
    {
        return detail::Range<References, Reference>(References{m_d, m_index});
    }
    struct Referrers;
    /// @brief The objects whose references name this one, each with its
    /// entry that does, in the order of the file; the first call indexes
    /// the whole document once.
    detail::Range<Referrers, struct Referrer> referrers() const;
    /// @brief Its place among the document's objects.
    size_t index() const noexcept { return m_index; }

private:
    std::string_view text(int which) const
    {
        char const *t = "";
        size_t n = 0;
        detail::read(dd_document_object_text(m_d, m_index, which, &t, &n));
        return detail::view(t, n);
    }

    dd_document const *m_d;
    size_t m_index;
};

/// @brief An object that refers to another, with its entry that does.
struct Referrer {
    ObjectView object;
    Reference reference;
};

struct ObjectView::Referrers {
    dd_document const *d;
    size_t object;
    size_t size() const
    {
        size_t n = 0;
        detail::read(dd_document_referrer_count(d, object, &n));
        return n;
    }
    Referrer at(size_t i) const
    {
        size_t from = 0, entry = 0;
        detail::read(dd_document_referrer(d, object, i, &from, &entry));
        return Referrer{ObjectView(d, from), Reference(d, from, entry)};
    }
};

inline detail::Range<ObjectView::Referrers, Referrer> ObjectView::referrers() const
{
    return detail::Range<Referrers, Referrer>(Referrers{m_d, m_index});
}

/// @brief The objects that a reference names, where the document holds
/// them, in the order of its ids.
inline std::vector<ObjectView> targets(dd_document const *d, Reference const &reference)
{
    std::vector<ObjectView> found;
    for (int32_t id : reference.ids()) {
        size_t object = DD_NO_OBJECT;
        detail::read(dd_document_find(d, id, &object));
        if (object != DD_NO_OBJECT)
            found.emplace_back(d, object);
    }
    return found;
}

/// @brief A design graph of a loaded document.
class GraphView {
public:
    GraphView(dd_document const *d, size_t index) noexcept
        : m_d(d)
        , m_index(index)
    {
    }
    std::string_view creationDate() const { return text(DD_GRAPH_CREATION_DATE); }
    std::string_view creatingService() const { return text(DD_GRAPH_CREATING_SERVICE); }
    detail::Range<detail::Ids, int32_t> rootIds() const
    {
        return detail::Range<detail::Ids, int32_t>(detail::Ids{m_d, m_index, 0, true});
    }
    struct Objects {
        dd_document const *d;
        size_t graph;
        size_t size() const
        {
            size_t first = 0, count = 0;
            detail::read(dd_document_graph_objects(d, graph, &first, &count));
            return count;
        }
        ObjectView at(size_t i) const
        {
            size_t first = 0, count = 0;
            detail::read(dd_document_graph_objects(d, graph, &first, &count));
            return ObjectView(d, first + i);
        }
    };
    detail::Range<Objects, ObjectView> designObjects() const
    {
        return detail::Range<Objects, ObjectView>(Objects{m_d, m_index});
    }
    /// @brief The graph's object of that id, in constant time, if it has
    /// one.
    std::optional<ObjectView> object(int32_t id) const
    {
        size_t found = DD_NO_OBJECT;
        detail::read(dd_document_graph_find(m_d, m_index, id, &found));
        if (found == DD_NO_OBJECT)
            return std::nullopt;
        return ObjectView(m_d, found);
    }

private:
    std::string_view text(int which) const
    {
        char const *t = "";
        size_t n = 0;
        detail::read(dd_document_graph_text(m_d, m_index, which, &t, &n));
        return detail::view(t, n);
    }

    dd_document const *m_d;
    size_t m_index;
};

/// @brief A note of the checker's on a loaded document.
struct Note {
    std::string_view pointer;
    std::string_view reason;
    uint64_t offset;
    uint64_t line;
    uint64_t column;
};

/// @brief A document read back, which owns what its views point into.
class Document {
public:
    /// @brief Reads the file at @p path (UTF-8); @p lenient takes documents
    /// that another tool reformatted.
    static Document open(char const *path, bool lenient = false)
    {
        Document document;
        document.m_status = dd_document_open(path, lenient ? DD_OPEN_LENIENT : 0, &document.m_d);
        detail::read(document.m_status);
        return document;
    }
    static Document open(std::string const &path, bool lenient = false) { return open(path.c_str(), lenient); }
    /// @brief Reads a document from bytes in memory, which are copied.
    static Document fromBytes(std::string_view bytes, bool lenient = false)
    {
        Document document;
        document.m_status =
            dd_document_open_memory(bytes.data(), bytes.size(), lenient ? DD_OPEN_LENIENT : 0, &document.m_d);
        detail::read(document.m_status);
        return document;
    }

    Document(Document &&other) noexcept
        : m_d(other.m_d)
        , m_status(other.m_status)
    {
        other.m_d = nullptr;
    }
    Document &operator=(Document &&other) noexcept
    {
        if (this != &other) {
            dd_document_close(m_d);
            m_d = other.m_d;
            m_status = other.m_status;
            other.m_d = nullptr;
        }
        return *this;
    }
    Document(Document const &) = delete;
    Document &operator=(Document const &) = delete;
    ~Document() { dd_document_close(m_d); }

    bool ok() const noexcept { return m_d != nullptr; }
    dd_status status() const noexcept { return m_status; }
    dd_document const *handle() const noexcept { return m_d; }

    std::string_view id() const { return text(DD_DESCRIPTION_ID); }
    std::string_view name() const { return text(DD_DESCRIPTION_NAME); }
    std::string_view currentVersion() const { return text(DD_DESCRIPTION_CURRENT_VERSION); }

    struct Graphs {
        dd_document const *d;
        size_t size() const
        {
            size_t n = 0;
            if (d != nullptr)
                detail::read(dd_document_graph_count(d, &n));
            return n;
        }
        GraphView at(size_t i) const { return GraphView(d, i); }
    };
    detail::Range<Graphs, GraphView> designGraphs() const { return detail::Range<Graphs, GraphView>(Graphs{m_d}); }
    struct Objects {
        dd_document const *d;
        size_t size() const
        {
            size_t n = 0;
            if (d != nullptr)
                detail::read(dd_document_object_count(d, &n));
            return n;
        }
        ObjectView at(size_t i) const { return ObjectView(d, i); }
    };
    /// @brief Every object of every graph, in the order of the file.
    detail::Range<Objects, ObjectView> designObjects() const
    {
        return detail::Range<Objects, ObjectView>(Objects{m_d});
    }
    /// @brief The object of that id, in constant time, if the document
    /// has one.
    std::optional<ObjectView> object(int32_t id) const
    {
        size_t found = DD_NO_OBJECT;
        if (m_d != nullptr)
            detail::read(dd_document_find(m_d, id, &found));
        if (found == DD_NO_OBJECT)
            return std::nullopt;
        return ObjectView(m_d, found);
    }
    struct Notes {
        dd_document const *d;
        size_t size() const
        {
            size_t n = 0;
            if (d != nullptr)
                detail::read(dd_document_note_count(d, &n));
            return n;
        }
        Note at(size_t i) const
        {
            char const *pointer = "", *reason = "";
            uint64_t offset = 0, line = 0, column = 0;
            detail::read(dd_document_note(d, i, &pointer, &reason, &offset, &line, &column));
            return Note{pointer, reason, offset, line, column};
        }
    };
    /// @brief The checker's notes: ids that name no object, texts that are
    /// not UTF-8.
    detail::Range<Notes, Note> notes() const { return detail::Range<Notes, Note>(Notes{m_d}); }

private:
    Document() noexcept = default;
    std::string_view text(int which) const
    {
        char const *t = "";
        size_t n = 0;
        if (m_d != nullptr)
            detail::read(dd_document_text(m_d, which, &t, &n));
        return detail::view(t, n);
    }

    dd_document *m_d = nullptr;
    dd_status m_status = DD_OK;
};
/// @}
#endif

} // namespace velmarin::quillmesh::designdescription::portable

#endif
