#include "Contenders.h"

namespace bench {

char const *contenderName(Contender contender)
{
    switch (contender) {
    case Contender::library:
        return "library";
    case Contender::cjson:
        return "cjson";
    case Contender::nlohmann:
        return "nlohmann";
    case Contender::rapidjsonDom:
        return "rapidjson-dom";
    case Contender::rapidjsonWriter:
        return "rapidjson-writer";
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
    case Contender::cjson:
        return "raw cJSON";
    case Contender::nlohmann:
        return "nlohmann ordered_json";
    case Contender::rapidjsonDom:
        return "RapidJSON DOM";
    case Contender::rapidjsonWriter:
        return "RapidJSON Writer";
    case Contender::write:
        return "write(2)";
    case Contender::writeFsync:
        return "write(2)+fsync";
    }
    return "?";
}

bool parseContender(std::string const &name, Contender &contender)
{
    for (Contender const c : allContenders) {
        if (name == contenderName(c)) {
            contender = c;
            return true;
        }
    }
    return false;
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
    default:
        return 0;
    }
}

} // namespace bench
