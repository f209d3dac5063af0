#ifndef DESIGNDESCRIPTION_TESTS_FUZZ_DOCUMENTMODEL_H
#define DESIGNDESCRIPTION_TESTS_FUZZ_DOCUMENTMODEL_H

// What the fuzz target expects the library to have built: the same
// description, graphs and objects kept in plain standard containers, with a
// printer of its own. Nothing here uses the library or its JSON code, so a
// fault on either side shows up as a difference.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace designfuzz::model {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Relationship {
    std::int32_t id = 0;
    Pairs metadata;
};

struct Reference {
    std::string type;
    std::vector<std::int32_t> ids;
    // The "relationships" member exists only once this is non-empty.
    std::vector<Relationship> relationships;
};

struct Object {
    std::int32_t id = 0;
    std::uint32_t version = 0;
    std::string about;
    std::string relativePath;
    std::string displayName;
    std::string contentType;
    Pairs metadata;
    std::vector<Reference> references;
    // Set once a graph holds the object.
    bool inGraph = false;
    // Set when the graph or description holding the object was destroyed:
    // the library has freed the node, so its handle must not be used.
    bool freed = false;

    void reference(std::string const &type, std::int32_t target);
    // Whether `target` is among the ids of the entry of `type`.
    bool isReferenced(std::string const &type, std::int32_t target) const;
    void addReferenceMetadata(std::string const &type, std::int32_t target, std::string const &key,
                              std::string const &value);
};

struct Graph {
    // Local time just before and just after the library's graph was made;
    // its creation date must lie between them.
    std::string earliest;
    std::string latest;
    // The date read from the first document that showed the graph; every
    // later document must show the same.
    std::string creationDate;
    std::string creatingService;
    std::vector<std::int32_t> rootIds;
    std::vector<std::shared_ptr<Object>> objects;
    bool attached = false;
    bool freed = false;

    void designObject(std::shared_ptr<Object> const &object);
    // The library has freed the graph, and the objects in it: its handle
    // died before it was attached, or its description died.
    void freeWithObjects();
};

struct Description {
    std::string id;
    std::string name;
    std::string currentVersion = "1";
    std::vector<std::shared_ptr<Graph>> graphs;

    void designGraph(std::shared_ptr<Graph> const &graph);
    // The description is gone, and with it every graph and object in it.
    void destroy();
};

// The id the next design object takes: 1, 2, 3, ... for the whole process,
// as a signed 32-bit value that wraps after 2147483647.
std::int32_t takeObjectId();

// A text as the library keeps it: up to its first NUL.
std::string truncated(std::string const &bytes);

// Where a graph's creation date stands in a printed document.
struct DatePlace {
    std::size_t offset;
    Graph *graph;
};
inline constexpr std::size_t dateLength = 19;

// The document for `description`. Each creation date is the graph's
// recorded one, or `dateLength` placeholder bytes while it has none; `dates`
// receives their places in document order.
std::string print(Description const &description, std::vector<DatePlace> &dates);

// Whether `text` has the form "YYYY-MM-DD hh:mm:ss" with fields in range.
bool isDate(std::string const &text);

// The current local time in the form of a creation date.
std::string localNow();

} // namespace designfuzz::model

#endif
