#include "Workload.h"

#include <cstdio>
#include <ctime>

namespace bench {

namespace {

char const *const contentTypes[] = {"model/step", "model/stl", "application/x-drawing", "text/plain"};
char const *const materials[] = {"steel", "aluminium", "titanium", "brass", "polyamide", "oak"};
char const *const finishes[] = {"anodised", "painted", "raw", "galvanised", "polished"};
char const *const joints[] = {"fixed", "revolute", "prismatic", "cylindrical", "planar"};

// Values repeat, as real metadata does; keys within one object differ, as
// an ordered map would otherwise merge them.
struct WideTables {
    static constexpr std::size_t valueCount = 1024;
    char keys[wideMetadataPairs][16];
    char values[valueCount][16];

    WideTables()
    {
        for (std::size_t k = 0; k < wideMetadataPairs; ++k)
            std::snprintf(keys[k], sizeof keys[k], "attribute-%02zu", k);
        for (std::size_t v = 0; v < valueCount; ++v)
            std::snprintf(values[v], sizeof values[v], "value-%04zu", v);
    }
};

WideTables const &wideTables()
{
    static WideTables const tables;
    return tables;
}

struct Quantities {
    char values[64][4];
    Quantities()
    {
        for (int q = 0; q < 64; ++q)
            std::snprintf(values[q], sizeof values[q], "%d", q + 1);
    }
};

Quantities const &quantities()
{
    static Quantities const table;
    return table;
}

} // namespace

char const *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::chain:
        return "chain";
    case Shape::hub:
        return "hub";
    case Shape::wideMetadata:
        return "wide-metadata";
    case Shape::manyRoots:
        return "many-roots";
    }
    return "?";
}

bool parseShape(std::string const &name, Shape &shape)
{
    for (Shape const s : allShapes) {
        if (name == shapeName(s)) {
            shape = s;
            return true;
        }
    }
    return false;
}

Workload::Workload(Shape shape, std::size_t count)
    : creationDate(localCreationDate())
    , m_shape(shape)
    , m_count(count)
{
    m_texts.reserve(count * 40);
    m_pathOffsets.reserve(count);
    m_nameOffsets.reserve(count);
    char buffer[64];
    auto append = [this](char const *text, int length) {
        auto const offset = static_cast<std::uint32_t>(m_texts.size());
        m_texts.insert(m_texts.end(), text, text + length + 1);
        return offset;
    };
    for (std::size_t i = 0; i < count; ++i) {
        m_pathOffsets.push_back(append(buffer, std::snprintf(buffer, sizeof buffer, "parts/p%07zu.step", i)));
        m_nameOffsets.push_back(append(buffer, std::snprintf(buffer, sizeof buffer, "Part %zu", i)));
    }
    wideTables();
    quantities();
}

char const *Workload::contentType(std::size_t i) const
{
    return contentTypes[i % (sizeof contentTypes / sizeof *contentTypes)];
}

char const *Workload::metadataKey(std::size_t, std::size_t k) const
{
    if (m_shape == Shape::wideMetadata)
        return wideTables().keys[k];
    return k == 0 ? "material" : "finish";
}

char const *Workload::metadataValue(std::size_t i, std::size_t k) const
{
    if (m_shape == Shape::wideMetadata)
        return wideTables().values[(i * 31 + k * 7) % WideTables::valueCount];
    if (k == 0)
        return materials[i % (sizeof materials / sizeof *materials)];
    return finishes[(i / 3) % (sizeof finishes / sizeof *finishes)];
}

char const *Workload::relationshipValue(std::size_t i, std::size_t r) const
{
    if (m_shape == Shape::chain)
        return joints[i % (sizeof joints / sizeof *joints)];
    return quantities().values[r % 64];
}

std::string localCreationDate()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::size_t const length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, length);
}

} // namespace bench
