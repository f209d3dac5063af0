#include "DocumentNodes.h"

#include <charconv>
#include <cstring>

namespace velmarin::quillmesh::designdescription::document {

cJSON *makeText(char const *text)
{
    return cJSON_CreateString(text);
}

cJSON *makeDefaultText(char const *staticText)
{
    return cJSON_CreateStringReference(staticText);
}

// Integers are raw nodes holding their decimal text. cJSON prints a number
// node by formatting its double with "%1.15g" and reading it back to check
// the round trip, which costs more than all else in printing; the decimal
// text of a 32-bit integer is exactly what that printing gives, so the
// bytes are the same. The ids are read back from that text, here only.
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
    return cJSON_CreateRaw(text);
}

// A version node is made with room for the longest version, 4294967295, so
// that setting a version writes its text in place: nothing to allocate,
// nothing that can fail.
constexpr char versionRoom[] = "4294967295";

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
    cJSON *const integer = cJSON_CreateRaw(versionRoom);
    if (integer != nullptr)
        setVersion(integer, version);
    return integer;
}

void setVersion(cJSON *integer, unsigned int version)
{
    writeInteger(integer->valuestring, version);
}

std::int32_t readId(cJSON const *integer)
{
    std::int32_t id = 0;
    char const *const text = integer->valuestring;
    std::from_chars(text, text + std::strlen(text), id);
    return id;
}

cJSON *findMember(cJSON const *object, char const *name)
{
    return cJSON_GetObjectItem(object, name);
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

bool replaceMember(cJSON *object, char const *name, cJSON *value)
{
    cJSON *const old = findMember(object, name);
    if (value == nullptr || old == nullptr) {
        cJSON_Delete(value);
        return false;
    }
    // The new node takes over the old member's name instead of a fresh copy
    // of it: with nothing left to allocate, the swap below cannot fail
    // half-way and leave a member without a name.
    value->string = old->string;
    value->type = (value->type & ~cJSON_StringIsConst) | (old->type & cJSON_StringIsConst);
    old->string = nullptr;
    old->type &= ~cJSON_StringIsConst;
    return cJSON_ReplaceItemViaPointer(object, old, value) != 0;
}

bool addTextMember(cJSON *object, char const *key, char const *value)
{
    return cJSON_AddStringToObject(object, key, value) != nullptr;
}

} // namespace velmarin::quillmesh::designdescription::document
