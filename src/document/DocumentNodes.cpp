#include "DocumentNodes.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// Marks a node that lives in a block headed by another node. cJSON keeps
// the type in the low byte and two flags above it, and leaves other bits
// as they are.
constexpr int inBlock = 1 << 12;

} // namespace

void deleteNode(cJSON *node) noexcept
{
    // cJSON_Delete's walk, except that a node in a block is left to the
    // block's head, which comes after everything below it.
    while (node != nullptr) {
        cJSON *const next = node->next;
        if ((node->type & cJSON_IsReference) == 0) {
            if (node->child != nullptr)
                deleteNode(node->child);
            if (node->valuestring != nullptr)
                cJSON_free(node->valuestring);
        }
        if ((node->type & cJSON_StringIsConst) == 0 && node->string != nullptr)
            cJSON_free(node->string);
        if ((node->type & inBlock) == 0)
            cJSON_free(node);
        node = next;
    }
}

// A node alone is a block of one: its text shares its allocation, one
// allocation where cJSON's own string nodes take two (three with a name).
cJSON *makeText(char const *text)
{
    NodeBlock block(1, std::strlen(text) + 1);
    block.text(text);
    return block.release();
}

cJSON *makeDefaultText(char const *staticText)
{
    return cJSON_CreateStringReference(staticText);
}

// Integers are raw nodes holding their decimal text. cJSON prints a number
// node by formatting its double with "%1.15g" and reading it back to check
// the round trip, which costs more than all else in printing; the decimal
// text of a 32-bit integer is exactly what that printing gives, so the
// bytes are the same. The library never reads a number back from the tree.
namespace {

// Writes the decimal text of `value` and its NUL into integerRoom bytes.
template <typename Integer>
void writeInteger(char *text, Integer value)
{
    *std::to_chars(text, text + integerRoom - 1, value).ptr = '\0';
}

// A version node is made with room for the longest version, 4294967295, so
// that setting a version writes its text in place: nothing to allocate,
// nothing that can fail.
constexpr std::size_t versionRoom = 10;

} // namespace

cJSON *makeId(std::int32_t id)
{
    NodeBlock block(1, integerRoom);
    block.id(id);
    return block.release();
}

void setVersion(cJSON *integer, unsigned int version)
{
    writeInteger(integer->valuestring, version);
}

namespace {

char const emptyObjectText[] = "{}";

// What a byte adds to a JSON string, escaped exactly as cJSON's printer
// escapes a string node: nothing for a byte copied as it is, 1 for a
// two-byte escape (\" \\ \b \f \n \r \t), 5 for \u00XX (other control
// bytes); byte 0, the end of the text, is marked too.
struct EscapeTable {
    unsigned char extra[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 32; ++c)
            extra[c] = 5;
        for (unsigned char const c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'})
            extra[c] = 1;
        extra[0] = 1;
    }
};
constexpr EscapeTable escapes;

// True when one of the eight bytes of `word` needs an escape: below 0x20,
// '"' or '\'. (Bytes from 0x80 up never set the marker bits.)
constexpr bool anyEscape(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    auto const below = [](std::uint64_t x, unsigned char n) { return (x - ones * n) & ~x & highs; };
    return (below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1)) != 0;
}

// The size of `text` as a JSON string, quotes included, and its length.
// Eight bytes at a time where none needs an escape, as is usual.
std::size_t escapedSize(char const *text, std::size_t &length)
{
    length = std::strlen(text);
    std::size_t size = 2 + length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (!anyEscape(word))
            continue;
        for (std::size_t k = i; k < i + 8; ++k)
            size += escapes.extra[static_cast<unsigned char>(text[k])];
    }
    for (; i < length; ++i)
        size += escapes.extra[static_cast<unsigned char>(text[i])];
    return size;
}

// Writes `text` as a JSON string of `size` bytes (escapedSize).
char *writeEscaped(char *out, char const *text, std::size_t size, std::size_t length)
{
    static char const hex[] = "0123456789abcdef";
    *out++ = '"';
    if (size == length + 2) {
        std::memcpy(out, text, length);
        out += length;
        *out++ = '"';
        return out;
    }
    auto const *c = reinterpret_cast<unsigned char const *>(text);
    for (;;) {
        // Runs of plain bytes are copied whole.
        auto const *const run = c;
        while (escapes.extra[*c] == 0)
            ++c;
        std::memcpy(out, run, static_cast<std::size_t>(c - run));
        out += c - run;
        if (*c == 0)
            break;
        *out++ = '\\';
        switch (*c) {
        case '"':
        case '\\':
            *out++ = static_cast<char>(*c);
            break;
        case '\b':
            *out++ = 'b';
            break;
        case '\f':
            *out++ = 'f';
            break;
        case '\n':
            *out++ = 'n';
            break;
        case '\r':
            *out++ = 'r';
            break;
        case '\t':
            *out++ = 't';
            break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[*c >> 4];
            *out++ = hex[*c & 15];
        }
        ++c;
    }
    *out++ = '"';
    return out;
}

// The buffer size for a metadata text of `size` bytes, NUL included:
// doubling, so that appends cost amortised constant time per byte.
std::size_t capacityFor(std::size_t size)
{
    std::size_t capacity = 64;
    while (capacity < size)
        capacity *= 2;
    return capacity;
}

} // namespace

// The lengths are set by escapedSize, after their own initialisers: they
// are declared before the sizes.
MetadataPair::MetadataPair(char const *key, char const *value)
    : m_key(key)
    , m_value(value)
    , m_keySize(escapedSize(key, m_keyLength))
    , m_valueSize(escapedSize(value, m_valueLength))
{
}

char *MetadataPair::write(char *out) const
{
    out = writeEscaped(out, m_key, m_keySize, m_keyLength);
    *out++ = ':';
    return writeEscaped(out, m_value, m_valueSize, m_valueLength);
}

NodeBlock::NodeBlock(std::size_t nodes, std::size_t textRoom) noexcept
{
    void *const block = cJSON_malloc(nodes * sizeof(cJSON) + textRoom);
    if (block == nullptr)
        return;
    m_block = block;
    m_nodes = static_cast<cJSON *>(block);
    m_nodeCount = nodes;
    m_text = reinterpret_cast<char *>(m_nodes + nodes);
    m_textEnd = m_text + textRoom;
}

NodeBlock::~NodeBlock()
{
    if (m_block == nullptr)
        return;
    if (m_used == 0)
        cJSON_free(m_block);
    else
        deleteNode(m_nodes);
}

cJSON *NodeBlock::take(int type) noexcept
{
    if (m_block == nullptr || m_used == m_nodeCount)
        return nullptr;
    cJSON *const node = new (m_nodes + m_used) cJSON{};
    node->type = m_used == 0 ? type : type | inBlock;
    ++m_used;
    return node;
}

char *NodeBlock::reserve(std::size_t size) noexcept
{
    if (m_block == nullptr || static_cast<std::size_t>(m_textEnd - m_text) < size)
        return nullptr;
    char *const room = m_text;
    m_text += size;
    return room;
}

char *NodeBlock::copy(char const *text) noexcept
{
    std::size_t const size = std::strlen(text) + 1;
    char *const copied = reserve(size);
    if (copied != nullptr)
        std::memcpy(copied, text, size);
    return copied;
}

cJSON *NodeBlock::object() noexcept
{
    return take(cJSON_Object);
}

cJSON *NodeBlock::array() noexcept
{
    return take(cJSON_Array);
}

cJSON *NodeBlock::null() noexcept
{
    return take(cJSON_NULL);
}

cJSON *NodeBlock::staticText(char const *text) noexcept
{
    cJSON *const node = take(cJSON_String | cJSON_IsReference);
    if (node != nullptr)
        node->valuestring = const_cast<char *>(text);
    return node;
}

cJSON *NodeBlock::text(char const *text) noexcept
{
    char *const copied = copy(text);
    cJSON *const node = copied != nullptr ? take(cJSON_String | cJSON_IsReference) : nullptr;
    if (node != nullptr)
        node->valuestring = copied;
    return node;
}

cJSON *NodeBlock::metadata(MetadataPair const &pair) noexcept
{
    std::size_t const size = pair.objectRoom();
    char *out = reserve(size);
    cJSON *const node = out != nullptr ? take(cJSON_Raw | cJSON_IsReference) : nullptr;
    if (node == nullptr)
        return nullptr;
    node->valuestring = out;
    *out++ = '{';
    out = pair.write(out);
    *out++ = '}';
    *out = '\0';
    node->valuedouble = static_cast<double>(size - 1);
    return node;
}

cJSON *NodeBlock::emptyMetadata() noexcept
{
    cJSON *const node = take(cJSON_Raw | cJSON_IsReference);
    if (node != nullptr) {
        node->valuestring = const_cast<char *>(emptyObjectText);
        node->valuedouble = 2;
    }
    return node;
}

cJSON *NodeBlock::id(std::int32_t id) noexcept
{
    char text[integerRoom];
    writeInteger(text, id);
    cJSON *const node = this->text(text);
    if (node != nullptr)
        node->type = (node->type & ~cJSON_String) | cJSON_Raw;
    return node;
}

cJSON *NodeBlock::version(unsigned int version) noexcept
{
    // Room for the longest version, so that setVersion can rewrite it in
    // place.
    static_assert(integerRoom > versionRoom);
    char *const room = reserve(integerRoom);
    cJSON *const node = room != nullptr ? take(cJSON_Raw | cJSON_IsReference) : nullptr;
    if (node == nullptr)
        return nullptr;
    writeInteger(room, version);
    node->valuestring = room;
    return node;
}

cJSON *NodeBlock::release() noexcept
{
    if (m_block == nullptr || m_used == 0)
        return nullptr;
    m_block = nullptr;
    return m_nodes;
}

bool addMember(cJSON *object, char const *name, cJSON *value)
{
    if (value == nullptr)
        return false;
    // Fixed names are static text: linked as constant keys, they need no
    // copy, and so no allocation that could fail.
    if (!cJSON_AddItemToObjectCS(object, name, value)) {
        deleteNode(value);
        return false;
    }
    return true;
}

bool appendElement(cJSON *array, cJSON *value)
{
    if (value == nullptr)
        return false;
    if (!cJSON_AddItemToArray(array, value)) {
        deleteNode(value);
        return false;
    }
    return true;
}

bool replaceMember(cJSON *object, cJSON *&member, cJSON *value)
{
    if (value == nullptr)
        return false;
    // The new node takes over the old member's name instead of a fresh copy
    // of it: with nothing left to allocate, the swap below cannot fail
    // half-way and leave a member without a name.
    cJSON *const old = member;
    value->string = old->string;
    value->type = (value->type & ~cJSON_StringIsConst) | (old->type & cJSON_StringIsConst);
    old->string = nullptr;
    old->type &= ~cJSON_StringIsConst;
    // Relinked here rather than by cJSON_ReplaceItemViaPointer, which would
    // free the old node with cJSON_Delete: it may sit in a block.
    value->prev = old->prev;
    value->next = old->next;
    if (value->next != nullptr)
        value->next->prev = value;
    if (object->child == old) {
        if (old->prev == old)
            value->prev = value;
        object->child = value;
    } else {
        value->prev->next = value;
        if (value->next == nullptr)
            object->child->prev = value;
    }
    old->prev = nullptr;
    old->next = nullptr;
    deleteNode(old);
    member = value;
    return true;
}

bool addPair(cJSON *metadata, char const *key, char const *value)
{
    // The text's length is kept in the node's number field, which a raw
    // node does not print: the text's end is found without a scan. The
    // buffer's capacity follows from the length (capacityFor), so it needs
    // no field of its own.
    std::size_t const length = static_cast<std::size_t>(metadata->valuedouble);
    bool const empty = length == 2;
    MetadataPair const pair(key, value);
    std::size_t const grown = length + (empty ? 0 : 1) + pair.size();
    std::size_t const capacity = capacityFor(grown + 1);
    char *text = metadata->valuestring;
    bool const owned = (metadata->type & cJSON_IsReference) == 0;
    if (!owned || capacity != capacityFor(length + 1)) {
        // cJSON has no realloc of its own to pair with cJSON_malloc.
        text = static_cast<char *>(cJSON_malloc(capacity));
        if (text == nullptr)
            return false;
        std::memcpy(text, metadata->valuestring, length);
        if (owned)
            cJSON_free(metadata->valuestring);
    }
    char *out = text + length - 1; // over the closing brace
    if (!empty)
        *out++ = ',';
    out = pair.write(out);
    *out++ = '}';
    *out = '\0';
    metadata->valuestring = text;
    metadata->type &= ~cJSON_IsReference;
    metadata->valuedouble = static_cast<double>(grown);
    return true;
}

} // namespace velmarin::quillmesh::designdescription::document
