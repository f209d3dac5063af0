#include "DocumentNodes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// Makes a node of `type` (string or raw) whose name, if any, and value live
// in the same allocation as the node: one allocation where cJSON's own
// string members take three. The flags make cJSON_Delete free just that
// allocation, with the allocator of cJSON_malloc: cJSON_IsReference keeps it
// from freeing the value, cJSON_StringIsConst from freeing the name. The
// value gets room for `valueRoom` bytes at least, for values rewritten in
// place. Null when out of memory.
cJSON *makeCompactNode(int type, char const *name, char const *value, std::size_t valueRoom = 0)
{
    std::size_t const nameSize = name != nullptr ? std::strlen(name) + 1 : 0;
    std::size_t const valueLength = std::strlen(value);
    std::size_t const valueSize = std::max(valueLength, valueRoom) + 1;
    void *const block = cJSON_malloc(sizeof(cJSON) + valueSize + nameSize);
    if (block == nullptr)
        return nullptr;
    cJSON *const node = new (block) cJSON{};
    char *const texts = static_cast<char *>(block) + sizeof(cJSON);
    std::memcpy(texts, value, valueLength + 1);
    node->valuestring = texts;
    node->type = type | cJSON_IsReference;
    if (name != nullptr) {
        std::memcpy(texts + valueSize, name, nameSize);
        node->string = texts + valueSize;
        node->type |= cJSON_StringIsConst;
    }
    return node;
}

} // namespace

cJSON *makeText(char const *text)
{
    return makeCompactNode(cJSON_String, nullptr, text);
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

// Writes the decimal text of `value` and its NUL; `text` has room for 12.
template <typename Integer>
void writeInteger(char *text, Integer value)
{
    *std::to_chars(text, text + 11, value).ptr = '\0';
}

template <typename Integer>
cJSON *makeInteger(Integer value)
{
    char text[12];
    writeInteger(text, value);
    return makeCompactNode(cJSON_Raw, nullptr, text);
}

// A version node is made with room for the longest version, 4294967295, so
// that setting a version writes its text in place: nothing to allocate,
// nothing that can fail.
constexpr std::size_t versionRoom = 10;

} // namespace

cJSON *makeId(std::int32_t id)
{
    return makeInteger(id);
}

cJSON *makeIdList(std::int32_t id)
{
    OwnedNode list(cJSON_CreateArray());
    if (!list || !appendElement(list.get(), makeId(id)))
        return nullptr;
    return list.release();
}

cJSON *makeVersion(unsigned int version)
{
    char text[12];
    writeInteger(text, version);
    return makeCompactNode(cJSON_Raw, nullptr, text, versionRoom);
}

void setVersion(cJSON *integer, unsigned int version)
{
    writeInteger(integer->valuestring, version);
}

bool addMember(cJSON *object, char const *name, cJSON *value)
{
    if (value == nullptr)
        return false;
    // Fixed names are static text: linked as constant keys, they need no
    // copy, and so no allocation that could fail.
    if (!cJSON_AddItemToObjectCS(object, name, value)) {
        cJSON_Delete(value);
        return false;
    }
    return true;
}

bool appendElement(cJSON *array, cJSON *value)
{
    if (value == nullptr)
        return false;
    if (!cJSON_AddItemToArray(array, value)) {
        cJSON_Delete(value);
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
    cJSON_ReplaceItemViaPointer(object, old, value);
    member = value;
    return true;
}

bool addTextMember(cJSON *object, char const *key, char const *value)
{
    // The node carries its own name, so it is linked as an element: adding
    // it as a member would put a name in place of the one it has.
    cJSON *const member = makeCompactNode(cJSON_String, key, value);
    if (member == nullptr || object == nullptr) {
        cJSON_Delete(member);
        return false;
    }
    return cJSON_AddItemToArray(object, member) != 0;
}

} // namespace velmarin::quillmesh::designdescription::document
