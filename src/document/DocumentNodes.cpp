#include "DocumentNodes.h"

namespace velmarin::quillmesh::designdescription::document {

cJSON *makeText(char const *text)
{
    return cJSON_CreateString(text);
}

cJSON *makeId(std::int32_t id)
{
    return cJSON_CreateNumber(static_cast<double>(id));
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
    return cJSON_CreateNumber(static_cast<double>(version));
}

void setVersion(cJSON *number, unsigned int version)
{
    // The helper saturates the integer view above INT_MAX; the macro form
    // would convert an out-of-range double to int, which is undefined.
    cJSON_SetNumberHelper(number, static_cast<double>(version));
}

std::int32_t readId(cJSON const *number)
{
    // Ids are stored as exact doubles of 32-bit values, so the integer view
    // holds the id itself.
    return static_cast<std::int32_t>(number->valueint);
}

cJSON *findMember(cJSON const *object, char const *name)
{
    return cJSON_GetObjectItem(object, name);
}

bool addMember(cJSON *object, char const *name, cJSON *value)
{
    if (value == nullptr)
        return false;
    if (!cJSON_AddItemToObject(object, name, value)) {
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
