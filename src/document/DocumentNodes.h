#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNODES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNODES_H

#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// The helpers rely on how cJSON 1.7.15 links, names, prints and frees nodes
// (the results of its add calls, constant names, references, raw nodes,
// type bits above the low byte left alone).
#if CJSON_VERSION_MAJOR != 1 || CJSON_VERSION_MINOR != 7 || CJSON_VERSION_PATCH < 15
#  error "cJSON 1.7.15 or a later 1.7 release is required"
#endif

// Making, reading and linking the nodes of the document. Every function
// either completes or leaves the tree as it was; the ones that take a node
// take it in every case and free it when they cannot link it, so a caller
// never has to track who owns a node after a failed call.

namespace velmarin::quillmesh::designdescription::document {

// Frees `node` and everything below it. The document's trees hold nodes
// made in blocks (NodeBlock), which cJSON_Delete cannot free: every node
// that has been in a tree of the library's is freed with this instead.
void deleteNode(cJSON *node) noexcept;

struct NodeDeleter {
    void operator()(cJSON *node) const noexcept { deleteNode(node); }
};
// A node that belongs to no tree yet.
using OwnedNode = std::unique_ptr<cJSON, NodeDeleter>;

// Room for the text of any 32-bit integer and its NUL.
inline constexpr std::size_t integerRoom = 12;

// One metadata pair as JSON text, `"key":"value"`, escaped as cJSON escapes
// strings: measured once, then written.
class MetadataPair {
public:
    MetadataPair(char const *key, char const *value);
    // Bytes of the pair's text, without a NUL.
    std::size_t size() const { return m_keySize + 1 + m_valueSize; }
    // Text room of a metadata object holding just this pair, NUL included.
    std::size_t objectRoom() const { return size() + 3; }
    // Writes the pair's text and returns its end.
    char *write(char *out) const;

private:
    char const *m_key;
    char const *m_value;
    std::size_t m_keyLength = 0;
    std::size_t m_valueLength = 0;
    std::size_t m_keySize;
    std::size_t m_valueSize;
};

// Makes the nodes of one fragment (a design object with its members, a
// reference entry, a relationship) in one allocation instead of one or
// three per node: allocation and release are most of the cost of a tree of
// cJSON nodes. The first node made heads the block and owns it; the others
// are linked somewhere below the head, so that deleteNode frees them with
// it and never alone. Texts are copied into the block too. The caller sizes
// the block: `nodes` nodes and `textRoom` bytes of text, NULs included
// (integerRoom per integer). Making more than that gives null. Until the
// head is released, the block frees only what is linked below the head:
// link a node that owns heap memory there, never to a loose interior node.
class NodeBlock {
public:
    NodeBlock(std::size_t nodes, std::size_t textRoom) noexcept;
    ~NodeBlock();
    NodeBlock(NodeBlock const &) = delete;
    NodeBlock &operator=(NodeBlock const &) = delete;

    cJSON *object() noexcept;
    cJSON *array() noexcept;
    cJSON *null() noexcept;
    // A string node that refers to a static text.
    cJSON *staticText(char const *text) noexcept;
    cJSON *text(char const *text) noexcept;
    // A metadata object holding the one pair (see addPair); it takes
    // pair.objectRoom() of the block's text room.
    cJSON *metadata(MetadataPair const &pair) noexcept;
    // A metadata object with no pairs.
    cJSON *emptyMetadata() noexcept;
    cJSON *id(std::int32_t id) noexcept;
    cJSON *version(unsigned int version) noexcept;

    // The head, with everything linked below it; the caller owns it now.
    cJSON *release() noexcept;

private:
    cJSON *take(int type) noexcept;
    // `size` bytes of the text room; null when they are not left.
    char *reserve(std::size_t size) noexcept;
    char *copy(char const *text) noexcept;

    void *m_block = nullptr;
    cJSON *m_nodes = nullptr;
    std::size_t m_nodeCount = 0;
    std::size_t m_used = 0;
    char *m_text = nullptr;
    char *m_textEnd = nullptr;
};

// A string node holding a copy of `text`; null when out of memory.
cJSON *makeText(char const *text);
// A string node that refers to a static default text instead of copying it;
// a setter puts a copy in its place. Null when out of memory.
cJSON *makeDefaultText(char const *staticText);
// An integer node for a design object id; null when out of memory.
cJSON *makeId(std::int32_t id);
// Sets a version node made by NodeBlock::version in place.
void setVersion(cJSON *integer, unsigned int version);

// Appends `value` to `object` under a fixed member name. Takes `value`;
// false (and `value` freed) when it is null or cannot be linked.
bool addMember(cJSON *object, char const *name, cJSON *value);
// Appends `value` to `array`. Takes `value`; false when it is null.
bool appendElement(cJSON *array, cJSON *value);
// Puts `value` in the place and under the name of `member`, one of
// `object`'s members, deletes the old member and points `member` at `value`.
// Takes `value`; false (and `value` freed) when it is null.
bool replaceMember(cJSON *object, cJSON *&member, cJSON *value);
// Metadata objects are raw nodes holding their printed text, `{}` or
// `{"key":"value",...}`, escaped as cJSON escapes strings: the library never
// looks into them, and appending text instead of a node per pair makes
// building, printing and freeing much cheaper. Appends the pair `key:
// value` to `metadata`, both copied from the caller's text; amortised
// constant time per byte. False, with `metadata` unchanged, when out of
// memory.
bool addPair(cJSON *metadata, char const *key, char const *value);

} // namespace velmarin::quillmesh::designdescription::document

#endif
