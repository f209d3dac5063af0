#include "DocumentModel.h"

#include <algorithm>
#include <ctime>

namespace designfuzz::model {

void Object::reference(std::string const &type, std::int32_t target)
{
    for (Reference &entry : references) {
        if (entry.type == type) {
            entry.ids.push_back(target);
            return;
        }
    }
    references.push_back(Reference{type, {target}, {}});
}

bool Object::isReferenced(std::string const &type, std::int32_t target) const
{
    return std::any_of(references.begin(), references.end(), [&](Reference const &r) {
        return r.type == type && std::find(r.ids.begin(), r.ids.end(), target) != r.ids.end();
    });
}

void Object::addReferenceMetadata(std::string const &type, std::int32_t target, std::string const &key,
                                  std::string const &value)
{
    auto const entry = std::find_if(references.begin(), references.end(), [&](Reference const &r) {
        return r.type == type && std::find(r.ids.begin(), r.ids.end(), target) != r.ids.end();
    });
    if (entry == references.end())
        return;
    for (Relationship &relationship : entry->relationships) {
        if (relationship.id == target) {
            relationship.metadata.emplace_back(key, value);
            return;
        }
    }
    entry->relationships.push_back(Relationship{target, {{key, value}}});
}

void Graph::designObject(std::shared_ptr<Object> const &object)
{
    if (object->inGraph)
        return;
    object->inGraph = true;
    objects.push_back(object);
}

void Graph::freeWithObjects()
{
    freed = true;
    for (auto const &object : objects)
        object->freed = true;
    objects.clear();
}

void Description::designGraph(std::shared_ptr<Graph> const &graph)
{
    if (graph->attached)
        return;
    graph->attached = true;
    graphs.push_back(graph);
}

void Description::destroy()
{
    for (auto const &graph : graphs)
        graph->freeWithObjects();
    graphs.clear();
}

std::int32_t takeObjectId()
{
    static std::uint32_t next = 1;
    std::uint32_t const raw = next++;
    // Two's complement by arithmetic, so that no conversion is
    // implementation-defined.
    return raw < 0x80000000u ? static_cast<std::int32_t>(raw)
                             : static_cast<std::int32_t>(raw - 0x80000000u) - 0x7FFFFFFF - 1;
}

std::string truncated(std::string const &bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

namespace {

class Printer {
public:
    explicit Printer(std::vector<DatePlace> &dates)
        : m_dates(dates)
    {
    }

    std::string const &text() const { return m_out; }

    void description(Description const &d)
    {
        m_out += R"({"name":"Velmarin Design Description","version":"0.1","designDescription":{"id":)";
        string(d.id);
        m_out += R"(,"name":)";
        string(d.name);
        m_out += R"(,"currentVersion":)";
        string(d.currentVersion);
        m_out += R"(,"designGraphs":[)";
        list(d.graphs, [this](auto const &g) { graph(*g); });
        m_out += "]}}";
    }

private:
    void graph(Graph &g)
    {
        m_out += R"({"creationDate":")";
        m_dates.push_back(DatePlace{m_out.size(), &g});
        m_out += g.creationDate.empty() ? std::string(dateLength, '?') : g.creationDate;
        m_out += R"(","creatingService":)";
        string(g.creatingService);
        m_out += R"(,"rootIds":[)";
        list(g.rootIds, [this](std::int32_t id) { m_out += std::to_string(id); });
        m_out += R"(],"designObjectRefs":[],"designObjects":[)";
        list(g.objects, [this](auto const &o) { object(*o); });
        m_out += "]}";
    }

    void object(Object const &o)
    {
        m_out += R"({"id":)" + std::to_string(o.id) + R"(,"version":)" + std::to_string(o.version);
        m_out += R"(,"about":)";
        string(o.about);
        m_out += R"(,"relativePath":)";
        string(o.relativePath);
        m_out += R"(,"displayName":)";
        string(o.displayName);
        m_out += R"(,"contentType":)";
        string(o.contentType);
        m_out += R"(,"shareInfo":null,"references":[)";
        list(o.references, [this](Reference const &r) { reference(r); });
        m_out += R"(],"metadata":)";
        pairs(o.metadata);
        m_out += '}';
    }

    void reference(Reference const &r)
    {
        m_out += R"({"type":)";
        string(r.type);
        m_out += R"(,"ids":[)";
        list(r.ids, [this](std::int32_t id) { m_out += std::to_string(id); });
        m_out += ']';
        if (!r.relationships.empty()) {
            m_out += R"(,"relationships":[)";
            list(r.relationships, [this](Relationship const &rel) {
                m_out += R"({"id":)" + std::to_string(rel.id) + R"(,"metadata":)";
                pairs(rel.metadata);
                m_out += '}';
            });
            m_out += ']';
        }
        m_out += '}';
    }

    void pairs(Pairs const &p)
    {
        m_out += '{';
        list(p, [this](auto const &kv) {
            string(kv.first);
            m_out += ':';
            string(kv.second);
        });
        m_out += '}';
    }

    template <typename Items, typename Each>
    void list(Items const &items, Each each)
    {
        bool first = true;
        for (auto const &item : items) {
            if (!first)
                m_out += ',';
            first = false;
            each(item);
        }
    }

    void string(std::string const &s)
    {
        static char const hex[] = "0123456789abcdef";
        m_out += '"';
        for (char const c : s) {
            auto const byte = static_cast<unsigned char>(c);
            switch (byte) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case 0x08:
                m_out += "\\b";
                break;
            case 0x0C:
                m_out += "\\f";
                break;
            case 0x0A:
                m_out += "\\n";
                break;
            case 0x0D:
                m_out += "\\r";
                break;
            case 0x09:
                m_out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    m_out += "\\u00";
                    m_out += hex[byte >> 4];
                    m_out += hex[byte & 0xF];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    std::string m_out;
    std::vector<DatePlace> &m_dates;
};

int number(std::string const &text, std::size_t from, std::size_t length)
{
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::string print(Description const &description, std::vector<DatePlace> &dates)
{
    dates.clear();
    Printer printer(dates);
    printer.description(description);
    return printer.text();
}

bool isDate(std::string const &text)
{
    static char const form[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != dateLength)
        return false;
    for (std::size_t i = 0; i < dateLength; ++i) {
        bool const digit = text[i] >= '0' && text[i] <= '9';
        if (form[i] == 'd' ? !digit : text[i] != form[i])
            return false;
    }
    int const month = number(text, 5, 2);
    int const day = number(text, 8, 2);
    // 60 is a leap second.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(text, 11, 2) <= 23 && number(text, 14, 2) <= 59
        && number(text, 17, 2) <= 60;
}

std::string localNow()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return std::string();
    char text[32];
    std::size_t const length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

} // namespace designfuzz::model
