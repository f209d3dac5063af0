#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_GROWINGTEXT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_GROWINGTEXT_H

#include "DocumentLayout.h"
#include "Node.h"
#include "Nodes.h"
#include "Room.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Metadata objects, relationships and arrays of ids are raw nodes holding
// their printed JSON text, `{}` or `{"key":"value",...}`,
// `{"id":N,"metadata":{...}}`, `[]` or `[1,2,...]`. The library
// only ever appends to them and never reads them back, and a text that
// grows at its end is far cheaper to build, print and free than a node per
// pair or per id. Appending costs amortised constant time; the text's
// length is kept in the node's number field, which a raw node does not
// print. On failure (out of memory) a node is left as it was.

namespace velmarin::quillmesh::designdescription::document::growing {

// One metadata pair, `"key":"value"` escaped: texts whose lengths the
// caller knows, each scanned once for what needs an escape.
class Pair {
public:
    Pair(std::string_view key, std::string_view value) noexcept;
    // Its bytes, without a NUL.
    std::size_t size() const noexcept { return m_keySize + m_valueSize + 5; }
    // Writes the pair and returns its end.
    char *write(char *out) const noexcept;

private:
    char const *m_key;
    char const *m_value;
    std::size_t m_keyLength;
    std::size_t m_valueLength;
    std::size_t m_keySize;
    std::size_t m_valueSize;
};

// The text room that arrayWith takes: the first id, and a few more.
inline constexpr std::size_t arrayRoom = 24;

// An empty metadata object and an empty array of ids. Given `room`, the
// object takes that much of the block's text room, so that its first pairs
// need no allocation.
Node *emptyObject(nodes::Block &block, std::size_t room = 0) noexcept;
Node *emptyArray(nodes::Block &block) noexcept;
// A relationship's text around its pair, `{"id":N,"metadata":{` and `}}`,
// the id at its longest (11 bytes), and the NUL: the names and 23 bytes.
inline constexpr std::size_t relationshipFrame =
    designdescription::layout::relationship::id.size() + designdescription::layout::relationship::metadata.size() + 23;
// The text room that relationshipWith takes of its block.
inline std::size_t relationshipRoom(std::string_view key, std::string_view value) noexcept
{
    return key.size() + value.size() + 5 + relationshipFrame;
}

// An array holding one id.
Node *arrayWith(nodes::Block &block, std::int32_t id) noexcept;

// A relationship of the target `id` holding one pair, all of it one raw
// node, `{"id":N,"metadata":{"key":"value"}}`: a relationship is only ever
// appended to, at the end of its metadata. The pair is copied as it stands
// into the block's room; one that needs an escape is then written with its
// escapes, and null when that runs out of memory.
Node *relationshipWith(nodes::Block &block, Room &room, std::int32_t id, std::string_view key,
                       std::string_view value) noexcept;

// Appends the pair `key: value` to a metadata object.
bool addPair(Room &room, Node *object, std::string_view key, std::string_view value) noexcept;
// Appends the pair to the metadata of a relationship from relationshipWith.
bool addRelationshipPair(Room &room, Node *relationship, std::string_view key, std::string_view value) noexcept;
// Appends an id to an array of ids.
bool addId(Room &room, Node *array, std::int32_t id) noexcept;

} // namespace velmarin::quillmesh::designdescription::document::growing

#endif
