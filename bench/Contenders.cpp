/*
 * Maps contenders to their names and back, and sends a print request to the function of the chosen
 * peer. The short names serve as keys: contenderName writes them and parseContender finds them
 * again by comparing, so the two cannot drift apart. A new contender needs its enumerator, an
 * entry in allContenders and a case in both name functions, and a memory peer also needs one in
 * printDocument.
 */
#include "Contenders.h"

namespace bench {

// These names must stay distinct and free of commas, because parseCase splits its text at commas
// and parseContender takes the first match. The "?" is reached only by a value without a case.
char const *contenderName(Contender contender)
{
    switch (contender) {
    case Contender::library:
        return "library";
    case Contender::libraryC:
        return "library-c";
    case Contender::cjson:
        return "cjson";
    case Contender::nlohmann:
        return "nlohmann";
    case Contender::rapidjsonDom:
        return "rapidjson-dom";
    case Contender::rapidjsonWriter:
        return "rapidjson-writer";
    case Contender::yyjson:
        return "yyjson";
    case Contender::boostJson:
        return "boost-json";
    case Contender::write:
        return "write";
    case Contender::writeFsync:
        return "write-fsync";
    }
    return "?";
}

char const *contenderLabel(Contender contender)
{
    switch (contender) {
    case Contender::library:
        return "DesignDescription";
    case Contender::libraryC:
        return "DesignDescription C interface";
    case Contender::cjson:
        return "raw cJSON";
    case Contender::nlohmann:
        return "nlohmann ordered_json";
    case Contender::rapidjsonDom:
        return "RapidJSON DOM";
    case Contender::rapidjsonWriter:
        return "RapidJSON Writer";
    case Contender::yyjson:
        return "yyjson mut_doc";
    case Contender::boostJson:
        return "Boost.JSON";
    case Contender::write:
        return "write(2)";
    case Contender::writeFsync:
        return "write(2)+fsync";
    }
    return "?";
}

bool parseContender(std::string const &name, Contender &contender)
{
    // Only contenders listed in allContenders can be found. When nothing matches, contender keeps
    // its old value.
    for (Contender const c : allContenders) {
        if (name == contenderName(c)) {
            contender = c;
            return true;
        }
    }
    return false;
}

// yyjson is the one contender that depends on what the build found; the others get an empty
// string. checkShape skips a contender whose text is not empty.
std::string contenderMissing(Contender contender)
{
    if (contender == Contender::yyjson && !yyjsonAvailable())
        return "yyjson was not built: no yyjson-0.12.0/yyjson.c in the peers folder (DESIGNDESCRIPTION_PEERS_DIR, "
               "default ../shared/peers); the benchmark ran without it";
    return {};
}

std::size_t printDocument(Contender contender, Workload const &workload, std::string *out)
{
    switch (contender) {
    case Contender::cjson:
        return cjsonDocument(workload, out);
    case Contender::nlohmann:
        return nlohmannDocument(workload, out);
    case Contender::rapidjsonDom:
        return rapidjsonDomDocument(workload, out);
    case Contender::rapidjsonWriter:
        return rapidjsonWriterDocument(workload, out);
    case Contender::yyjson:
        return yyjsonDocument(workload, out);
    case Contender::boostJson:
        return boostJsonDocument(workload, out);
    // The library and write contenders end here with out untouched, and so would a new peer that
    // has no case above.
    default:
        return 0;
    }
}

} // namespace bench
