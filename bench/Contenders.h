#ifndef DESIGNDESCRIPTION_BENCH_CONTENDERS_H
#define DESIGNDESCRIPTION_BENCH_CONTENDERS_H

// The ways of producing the document that the benchmark compares. Each peer
// builds its own tree (or stream) from the workload, prints it to memory
// and frees everything; `out`, when given, receives the bytes.

#include "Workload.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmarin::quillmesh::designdescription {
class DesignDescription;
class DesignGraph;
class DesignObject;
} // namespace velmarin::quillmesh::designdescription

namespace bench {

enum class Contender {
    library,
    // The library through its C interface.
    libraryC,
    cjson,
    nlohmann,
    rapidjsonDom,
    rapidjsonWriter,
    yyjson,
    boostJson,
    write,
    writeFsync,
};

inline constexpr Contender allContenders[] = {
    Contender::library,         Contender::libraryC, Contender::cjson,     Contender::nlohmann, Contender::rapidjsonDom,
    Contender::rapidjsonWriter, Contender::yyjson,   Contender::boostJson, Contender::write,    Contender::writeFsync,
};

// The contenders that are the library, through one interface or another.
inline bool isLibrary(Contender contender)
{
    return contender == Contender::library || contender == Contender::libraryC;
}

// The peers that build their own document and print it to memory.
inline constexpr Contender memoryPeers[] = {
    Contender::cjson,           Contender::nlohmann, Contender::rapidjsonDom,
    Contender::rapidjsonWriter, Contender::yyjson,   Contender::boostJson,
};

// Short name used in benchmark names and on the command line.
char const *contenderName(Contender contender);
// Name for the tables.
char const *contenderLabel(Contender contender);
bool parseContender(std::string const &name, Contender &contender);
// Why the contender cannot run in this build, or "" when it can.
std::string contenderMissing(Contender contender);

struct CHandles;

// The library's document for a workload, through the public API only: the
// classes, or the C interface for Contender::libraryC.
class LibraryDocument {
public:
    explicit LibraryDocument(Contender through = Contender::library);
    ~LibraryDocument();
    LibraryDocument(LibraryDocument const &) = delete;
    LibraryDocument &operator=(LibraryDocument const &) = delete;

    // Makes the objects, graph and description as a host would. The
    // objects get the ids libraryNextId() .. libraryNextId() + count - 1.
    void build(Workload const &workload);
    bool toJson(char const *path);
    // Destroys the description, the graph handle and the object handles.
    void destroy();

private:
    std::unique_ptr<velmarin::quillmesh::designdescription::DesignObject[]> m_objects;
    std::unique_ptr<velmarin::quillmesh::designdescription::DesignGraph> m_graph;
    std::unique_ptr<velmarin::quillmesh::designdescription::DesignDescription> m_description;
    std::unique_ptr<CHandles> m_c;
    bool m_throughC;
};

// The id the library gives the next design object: the library counts every
// construction in the process from 1, and only LibraryDocument constructs.
std::int32_t libraryNextId();

std::size_t cjsonDocument(Workload const &workload, std::string *out = nullptr);
std::size_t nlohmannDocument(Workload const &workload, std::string *out = nullptr);
std::size_t rapidjsonDomDocument(Workload const &workload, std::string *out = nullptr);
std::size_t rapidjsonWriterDocument(Workload const &workload, std::string *out = nullptr);
// yyjson is built from the peers folder when it is there; without it the
// document is empty and yyjsonVersion() is null.
bool yyjsonAvailable();
char const *yyjsonVersion();
std::size_t yyjsonDocument(Workload const &workload, std::string *out = nullptr);
char const *boostJsonVersion();
std::size_t boostJsonDocument(Workload const &workload, std::string *out = nullptr);

// The document of one of the memoryPeers; 0 for the others.
std::size_t printDocument(Contender contender, Workload const &workload, std::string *out = nullptr);

// One open, one write(2) of all the bytes (repeated only on a short write),
// optionally fsync, and close. True when every byte was written.
bool writeBytes(char const *path, std::string const &bytes, bool sync);

} // namespace bench

#endif
