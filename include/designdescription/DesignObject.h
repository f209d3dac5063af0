#ifndef DESIGNDESCRIPTION_DESIGNOBJECT_H
#define DESIGNDESCRIPTION_DESIGNOBJECT_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

#include <string_view>
#include <type_traits>

namespace velmarin::quillmesh::designdescription {

namespace detail {
struct HandleAccess;

// For a call that mixes a UTF8String with other kinds of text, which no
// one overload takes exactly: each text as a view, as its own overload
// would read it.
inline std::string_view textView(core::string::UTF8String const &text) noexcept
{
    return {text.string(), text.size()};
}

inline std::string_view textView(char const *text) noexcept
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

inline std::string_view textView(std::string_view text) noexcept
{
    return text;
}

template <typename Text>
inline constexpr bool isUtf8String = std::is_same_v<std::decay_t<Text>, core::string::UTF8String>;

template <typename Text>
inline constexpr bool isText = isUtf8String<Text> || std::is_convertible_v<Text const &, std::string_view>;

// Enabled for texts of which some, not all, are UTF8Strings.
template <typename... Texts>
using MixedTexts =
    std::enable_if_t<(isText<Texts> && ...) && (isUtf8String<Texts> || ...) && !(isUtf8String<Texts> && ...)>;
} // namespace detail

class DesignGraph;

/// @brief One design object: an id drawn at construction, a version, four
/// texts, metadata and typed references to other design objects.
///
/// @par Ids
/// Ids are 1, 2, 3, ... in construction order across the whole process
/// (wrapping after 2147483647 to -2147483648); an object that is never put
/// into a graph still uses up its id. Graphs and references name objects by
/// their ids.
///
/// @par Ownership and lifetime
/// After DesignGraph::designObject() the object lives in that graph, and
/// this handle goes on changing it there: the document shows the object as
/// it is when DesignDescription::toJson() runs, and destroying the handle
/// leaves the object in the graph. The caller's duty: once the
/// DesignDescription that holds the graph has been destroyed, or the graph
/// was destroyed without ever being attached to a description, the object is
/// gone with it, and its handle may only be destroyed or named as the target
/// of a reference or as a root (which use its id only). An object that was
/// never put into a graph is freed with its handle.
///
/// @par Threads
/// Constructions must not overlap in time on two threads, since they all
/// draw from one counter. An object, the graph it is in and that graph's
/// description share one document: no two calls on any of them may overlap
/// in time. The target of a reference is only read, and must not change
/// during the call.
///
/// @par Texts and failures
/// Every text is copied, up to its first NUL; the caller may destroy it once
/// the call returns. Texts are UTF-8: the document is valid JSON only if they
/// are. Each setter takes a text in three forms, which give the same
/// document: a UTF8String; a NUL-terminated `char const *`, read once and
/// taken without a UTF8String made of it (null is the empty text, as for a
/// UTF8String made of null); and a `std::string_view` (which a `std::string`
/// converts to), whose bytes need no NUL after them and are taken up to
/// the first NUL among them, as a UTF8String made of the view's data would
/// hold them. A string literal takes the `char const *` form. A call
/// whose texts are of several forms, a UTF8String among them, converts
/// each to a view. When memory runs out, a setter or reference() leaves the
/// object as it was, and a constructor throws std::bad_alloc, also leaving
/// everything as it was.
class DESIGNDESCRIPTION_EXPORT DesignObject {
public:
    /// @brief The core library's UTF-8 text, in which every text is passed.
    using UTF8String = core::string::UTF8String;

    /// @brief Makes an object with the next id, version 0, empty texts, no
    /// references and no metadata.
    /// @throws std::bad_alloc when memory runs out; the id is then not used
    /// up.
    DesignObject();
    /// @brief Destroys the handle. An object in a graph stays there; one
    /// never put into a graph is freed.
    ~DesignObject();
    /// @brief Not copyable: an object has one handle and one id.
    DesignObject(DesignObject const &) = delete;
    /// @brief Not assignable: an object has one handle and one id.
    DesignObject &operator=(DesignObject const &) = delete;

    /// @brief Sets "about" to a copy of @p text; the last call wins.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &about(UTF8String const &text);
    /// @brief Same as about(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &about(char const *text);
    /// @brief Same as about(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &about(std::string_view text);
    /// @brief Sets "relativePath" to a copy of @p text; the last call wins.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &relativePath(UTF8String const &text);
    /// @brief Same as relativePath(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &relativePath(char const *text);
    /// @brief Same as relativePath(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &relativePath(std::string_view text);
    /// @brief Sets "displayName" to a copy of @p text; the last call wins.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &displayName(UTF8String const &text);
    /// @brief Same as displayName(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &displayName(char const *text);
    /// @brief Same as displayName(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &displayName(std::string_view text);
    /// @brief Sets "contentType" to a copy of @p text; the last call wins.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &contentType(UTF8String const &text);
    /// @brief Same as contentType(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &contentType(char const *text);
    /// @brief Same as contentType(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &contentType(std::string_view text);
    /// @brief Appends the pair to the object's metadata; a key given twice
    /// stands twice, in call order.
    /// @param key UTF-8, copied up to its first NUL; any text, the empty one
    ///        included.
    /// @param value UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &metadata(UTF8String const &key, UTF8String const &value);
    /// @brief Same as metadata(UTF8String const &, UTF8String const &), each
    /// text read once.
    /// @param key UTF-8, NUL-terminated; null gives the empty text.
    /// @param value UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &metadata(char const *key, char const *value);
    /// @brief Same as metadata(UTF8String const &, UTF8String const &), the
    /// texts' lengths known.
    /// @param key UTF-8, copied up to its first NUL, if it holds one.
    /// @param value UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &metadata(std::string_view key, std::string_view value);
    /// @brief Same as metadata(std::string_view, std::string_view), for
    /// texts of several forms, a UTF8String among them.
    /// @param key A UTF8String, a `char const *` or a view, as above.
    /// @param value A UTF8String, a `char const *` or a view, as above.
    /// @return This object, for chained calls.
    template <typename Key, typename Value, typename = detail::MixedTexts<Key, Value>>
    DesignObject &metadata(Key const &key, Value const &value)
    {
        return metadata(detail::textView(key), detail::textView(value));
    }
    /// @brief Sets the object's version, from 0 to 4294967295; the last call
    /// wins.
    /// @param version The version number.
    /// @return This object, for chained calls.
    DesignObject &version(unsigned int version);

    /// @brief Records a reference of the type "x-ref" to @p target, by its
    /// id.
    ///
    /// Same as reference(UTF8String const &, DesignObject const &) with the
    /// type "x-ref".
    /// When memory runs out the object stays as it was.
    /// @param target The referenced object; only its id is read.
    /// @return This object, for chained calls.
    DesignObject &reference(DesignObject const &target);
    /// @brief Records a reference of @p type to @p target, by its id.
    ///
    /// Types are compared byte for byte; each type has one entry, made by
    /// the first reference of that type, whose ids keep call order, repeats
    /// included. The target need not be in any graph.
    /// When memory runs out the object stays as it was.
    /// @param type The reference type, UTF-8, copied up to its first NUL.
    /// @param target The referenced object; only its id is read.
    /// @return This object, for chained calls.
    DesignObject &reference(UTF8String const &type, DesignObject const &target);
    /// @brief Same as reference(UTF8String const &, DesignObject const &),
    /// the type read once.
    /// @param type The reference type, UTF-8, NUL-terminated; null gives the
    ///        empty type.
    /// @param target The referenced object; only its id is read.
    /// @return This object, for chained calls.
    DesignObject &reference(char const *type, DesignObject const &target);
    /// @brief Same as reference(UTF8String const &, DesignObject const &),
    /// the type's length known.
    /// @param type The reference type, UTF-8, copied up to its first NUL, if
    ///        it holds one.
    /// @param target The referenced object; only its id is read.
    /// @return This object, for chained calls.
    DesignObject &reference(std::string_view type, DesignObject const &target);
    /// @brief Adds `key: value` to the relationship of @p target in the
    /// "x-ref" entry.
    ///
    /// Same as addReferenceMetadata(UTF8String const &, DesignObject const &,
    /// UTF8String const &, UTF8String const &) with the type "x-ref".
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, copied up to its first NUL.
    /// @param value UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(DesignObject const &target, UTF8String const &key, UTF8String const &value);
    /// @brief Same as addReferenceMetadata(DesignObject const &, UTF8String
    /// const &, UTF8String const &), each text read once.
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, NUL-terminated; null gives the empty text.
    /// @param value UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(DesignObject const &target, char const *key, char const *value);
    /// @brief Same as addReferenceMetadata(DesignObject const &, UTF8String
    /// const &, UTF8String const &), the texts' lengths known.
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, copied up to its first NUL, if it holds one.
    /// @param value UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(DesignObject const &target, std::string_view key, std::string_view value);
    /// @brief Same as addReferenceMetadata(DesignObject const &,
    /// std::string_view, std::string_view), for texts of several forms, a
    /// UTF8String among them.
    /// @param target The referenced object; only its id is read.
    /// @param key A UTF8String, a `char const *` or a view, as above.
    /// @param value A UTF8String, a `char const *` or a view, as above.
    /// @return This object, for chained calls.
    template <typename Key, typename Value, typename = detail::MixedTexts<Key, Value>>
    DesignObject &addReferenceMetadata(DesignObject const &target, Key const &key, Value const &value)
    {
        return addReferenceMetadata(target, detail::textView(key), detail::textView(value));
    }
    /// @brief Adds `key: value` to the relationship of @p target in the entry
    /// of @p type.
    ///
    /// The first pair for a target makes its relationship, at the end of the
    /// entry's relationships; later pairs are appended to it, a key given
    /// twice standing twice. Does nothing unless @p target is referenced
    /// under @p type: the pair is dropped, also when the target is
    /// referenced under another type.
    /// @param type The reference type, compared byte for byte.
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, copied up to its first NUL.
    /// @param value UTF-8, copied up to its first NUL.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(UTF8String const &type, DesignObject const &target, UTF8String const &key,
                                       UTF8String const &value);
    /// @brief Same as addReferenceMetadata(UTF8String const &, DesignObject
    /// const &, UTF8String const &, UTF8String const &), each text read
    /// once.
    /// @param type The reference type, NUL-terminated; null gives the empty
    ///        type.
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, NUL-terminated; null gives the empty text.
    /// @param value UTF-8, NUL-terminated; null gives the empty text.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(char const *type, DesignObject const &target, char const *key,
                                       char const *value);
    /// @brief Same as addReferenceMetadata(UTF8String const &, DesignObject
    /// const &, UTF8String const &, UTF8String const &), the texts' lengths
    /// known.
    /// @param type The reference type, up to its first NUL, if it holds one.
    /// @param target The referenced object; only its id is read.
    /// @param key UTF-8, copied up to its first NUL, if it holds one.
    /// @param value UTF-8, copied up to its first NUL, if it holds one.
    /// @return This object, for chained calls.
    DesignObject &addReferenceMetadata(std::string_view type, DesignObject const &target, std::string_view key,
                                       std::string_view value);
    /// @brief Same as addReferenceMetadata(std::string_view, DesignObject
    /// const &, std::string_view, std::string_view), for texts of several
    /// forms, a UTF8String among them.
    /// @param type A UTF8String, a `char const *` or a view, as above.
    /// @param target The referenced object; only its id is read.
    /// @param key A UTF8String, a `char const *` or a view, as above.
    /// @param value A UTF8String, a `char const *` or a view, as above.
    /// @return This object, for chained calls.
    template <typename Type, typename Key, typename Value, typename = detail::MixedTexts<Type, Key, Value>>
    DesignObject &addReferenceMetadata(Type const &type, DesignObject const &target, Key const &key, Value const &value)
    {
        return addReferenceMetadata(detail::textView(type), target, detail::textView(key), detail::textView(value));
    }

private:
    // The C interface, built into the library, works on the same records.
    friend struct detail::HandleAccess;
    friend class DesignGraph;
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
