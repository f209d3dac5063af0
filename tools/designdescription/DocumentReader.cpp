#include "DocumentReader.h"

#include "ByteCounts.h"
#include "JsonPointer.h"
#include "NothrowNew.h"

#include "document/DocumentLayout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ddtool {

namespace {

namespace od = simdjson::ondemand;

// The members of each kind of object, in the library's order, and what a
// document names itself: the library's own layout.
namespace layout = velmarin::quillmesh::designdescription::layout;
constexpr std::string_view documentName = layout::defaults::documentName;
constexpr std::string_view formatVersion = layout::defaults::documentVersion;
constexpr auto const &rootMembers = layout::root::members;
constexpr auto const &descriptionMembers = layout::description::members;
constexpr auto const &graphMembers = layout::graph::members;
constexpr auto const &objectMembers = layout::object::members;
constexpr auto const &entryMembers = layout::entry::members;
constexpr auto const &relationshipMembers = layout::relationship::members;

char const *typeName(od::json_type type)
{
    switch (type) {
    case od::json_type::array:
        return "an array";
    case od::json_type::object:
        return "an object";
    case od::json_type::number:
        return "a number";
    case od::json_type::string:
        return "a text";
    case od::json_type::boolean:
        return "true or false";
    case od::json_type::null:
        return "null";
    }
    return "a value";
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Where the text, from an escape on, has its first \u0000, or npos.
std::size_t nulEscape(std::string_view raw)
{
    for (std::size_t i = raw.find('\\'); i != std::string_view::npos && i + 1 < raw.size(); i = raw.find('\\', i)) {
        if (raw[i + 1] == 'u' && raw.substr(i + 2, 4) == "0000")
            return i;
        i += raw[i + 1] == 'u' ? 6 : 2;
    }
    return std::string_view::npos;
}

// The first escape in a text that the library would not have written, or
// npos. The library escapes '"', '\' and the control characters: those with
// a short form by it (\b \f \n \r \t), the others as \u00xx in lower case,
// but for NUL, which ends a text it is given.
std::size_t foreignEscape(std::string_view raw)
{
    for (std::size_t at = raw.find('\\'); at != std::string_view::npos; at = raw.find('\\', at)) {
        char const e = at + 1 < raw.size() ? raw[at + 1] : '\0';
        if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
            at += 2;
            continue;
        }
        if (e != 'u' || at + 6 > raw.size() || raw[at + 2] != '0' || raw[at + 3] != '0' || !isLowerHex(raw[at + 4])
            || !isLowerHex(raw[at + 5]) || raw[at + 4] > '1')
            return at;
        std::string_view const code = raw.substr(at + 4, 2);
        if (code == "00" || code == "08" || code == "09" || code == "0a" || code == "0c" || code == "0d")
            return at;
        at += 6;
    }
    return std::string_view::npos;
}

// "null", followed by nothing but whitespace.
bool isNull(std::string_view token)
{
    return token.substr(0, 4) == "null" && token.find_first_not_of(" \t\n\r", 4) == std::string_view::npos;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "YYYY-MM-DD hh:mm:ss", a day that the month has; a second of 60 is a leap
// second.
bool isCreationDate(std::string_view text)
{
    if (text.size() != 19)
        return false;
    for (std::size_t i = 0; i < 19; ++i) {
        char const c = text[i];
        bool const separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        char const expected = i == 10 ? ' ' : (i == 13 || i == 16) ? ':' : '-';
        if (separator ? c != expected : (c < '0' || c > '9'))
            return false;
    }
    auto const number = [&](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value = value * 10 + (text[at + i] - '0');
        return value;
    };
    int const year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int const hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    static int const days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    int const inMonth = days[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return day <= inMonth && hour <= 23 && minute <= 59 && second <= 60;
}

// The value of a result, or simdjson's error thrown; the reader stops there.
template <typename T>
T take(simdjson::simdjson_result<T> &result)
{
    if (result.error() != simdjson::SUCCESS)
        throw simdjson::simdjson_error(result.error());
    return result.value_unsafe();
}

class Reader {
public:
    Reader(simdjson::padded_string_view bytes, Findings &findings, Facts &facts, od::parser &parser)
        : m_bytes(bytes)
        , m_base(bytes.data())
        , m_findings(findings)
        , m_facts(facts)
        , m_parser(parser)
    {
    }

    ReadResult run()
    {
        return guarded([this](od::document &document, ReadResult &) {
            if (document.type() != od::json_type::object) {
                error(Kind::notAnObject, 0, "", "the document is not a JSON object");
                return false;
            }
            od::object root = document.get_object();
            readRoot(root);
            return true;
        });
    }

    // The bytes are a JSON array of design objects of graph `graph`, the
    // first of which has the index `first` in it.
    ReadResult runObjects(std::uint32_t graph, std::uint32_t first)
    {
        m_graph = graph;
        // A piece with a finding is read again whole, with places: here
        // the way to each value need not be kept.
        m_tracking = false;
        return guarded([&](od::document &document, ReadResult &result) {
            std::uint32_t index = first;
            for (auto element : document.get_array()) {
                od::value object = take(element);
                if (!hasType(object, od::json_type::object, "a design object, an object"))
                    return false;
                char const *const at = object.current_location().value();
                readObject(object.get_object(), at, index++);
            }
            result.objects = index - first;
            return true;
        });
    }

    // The bytes are a JSON array of relationships of one entry.
    ReadResult runRelationships(std::vector<std::int32_t> &targets)
    {
        m_tracking = false;
        return guarded([&](od::document &document, ReadResult &) {
            std::uint64_t index = 0;
            for (auto element : document.get_array()) {
                od::value item = take(element);
                if (!hasType(item, od::json_type::object, "a relationship, an object"))
                    return false;
                char const *const at = item.current_location().value();
                readRelationship(item.get_object(), at, index++);
            }
            targets.reserve(m_related.size());
            for (Related const &related : m_related)
                targets.push_back(related.id);
            return true;
        });
    }

    void splitEntries(std::vector<SplitEntry> *splits) { m_splits = splits; }

private:
    // Parses the bytes and lets `read` walk the document; false from it
    // means the walk went no further.
    template <typename Read>
    ReadResult guarded(Read read)
    {
        ReadResult result;
        // Whitespace can stand raw inside texts only as spaces; counting
        // both tells whether any stands between tokens, without a look at
        // each gap.
        std::uint64_t const whitespace = countSpaceOrControl(m_bytes.data(), m_bytes.length());
        try {
            // The parser takes its memory here, when the bytes are more than
            // it had, and keeps a buffer it could not have as a null pointer;
            // the caller's retry after the throw takes a parser anew.
            nothrowNew::clearFailed();
            od::document document = m_parser.iterate(m_bytes);
            if (nothrowNew::failed())
                throw std::bad_alloc();
            if (!read(document, result)) {
                result.needsScan = true;
                return result;
            }
            // Past the end the reader stands nowhere, unless more follows.
            if (document.current_location().error() == simdjson::SUCCESS)
                result.stopped = true;
        } catch (simdjson::simdjson_error const &e) {
            // Memory that ran out says nothing of the bytes.
            if (e.error() == simdjson::MEMALLOC)
                throw std::bad_alloc();
            result.stopped = true;
        }
        result.needsScan = result.stopped || m_skipped || whitespace != m_spacesInTexts || m_findings.count() != 0;
        return result;
    }

    std::uint32_t offsetOf(char const *at) const { return static_cast<std::uint32_t>(at - m_base); }

    void error(Kind kind, std::uint64_t offset, std::string pointer, std::string reason)
    {
        m_findings.add(Severity::error, kind, offset, std::move(pointer), std::move(reason));
    }
    // The place's pointer, and the reason when it is to be made by a call,
    // are made only for a finding that is kept: a file of a million broken
    // objects costs no texts for those past the limit.
    template <typename Reason>
    void error(Kind kind, char const *at, Reason reason)
    {
        std::uint64_t const offset = offsetOf(at);
        if (!m_findings.wanted(kind, offset)) {
            m_findings.counted(Severity::error, kind, offset);
            return;
        }
        if constexpr (std::is_invocable_v<Reason>)
            error(kind, offset, m_path.pointer(), reason());
        else
            error(kind, offset, m_path.pointer(), std::string(reason));
    }

    // Walks an object's members against the names it must have, in order;
    // `read(i, value)` reads the value of the i-th. Members that stand
    // twice, out of order or not at all, and members of other names, are
    // findings.
    template <std::size_t N, typename Read>
    void members(od::object object, char const *at, std::string_view const (&names)[N], std::size_t optionalFrom,
                 Read read)
    {
        bool seen[N] = {};
        std::size_t next = 0; // past the furthest name seen
        for (auto member : object) {
            od::field field = take(member);
            char const *const rawName = field.key().raw();
            std::size_t index = N;
            if (next < N && isName(rawName, names[next])) {
                index = next;
            } else {
                for (std::size_t i = 0; i < N; ++i) {
                    if (isName(rawName, names[i]))
                        index = i;
                }
            }
            od::value value = field.value();
            if (index == N) {
                std::string_view const name(rawName, rawNameLength(rawName));
                error(Kind::unknownMember, offsetOf(rawName - 1), m_path.pointerTo(name),
                      "a member that this object does not have");
                m_skipped = true;
                continue;
            }
            if (m_tracking)
                m_path.pushMember(names[index]);
            if (seen[index]) {
                error(Kind::memberTwice, rawName - 1, "a member given twice");
                m_skipped = true;
            } else {
                if (index < next)
                    error(Kind::outOfOrder, rawName - 1,
                          [&] { return "out of order: it stands before \"" + std::string(names[index + 1]) + "\""; });
                seen[index] = true;
                next = std::max(next, index + 1);
                read(index, value);
            }
            if (m_tracking)
                m_path.pop();
        }
        for (std::size_t i = 0; i < optionalFrom; ++i) {
            if (!seen[i])
                error(Kind::memberMissing, at,
                      [&] { return "the member \"" + std::string(names[i]) + "\" is missing"; });
        }
    }

    // Whether the raw member name is `name`, its closing quote included.
    // Names are at most 17 bytes, so three words hold them; the bytes past a
    // short name are the document's or its padding's, masked out.
    static bool isName(char const *raw, std::string_view name)
    {
        char expected[24] = {};
        std::memcpy(expected, name.data(), name.size());
        expected[name.size()] = '"';
        std::size_t const length = name.size() + 1;
        std::uint64_t differ = 0;
        for (std::size_t word = 0; word * 8 < length; ++word) {
            std::uint64_t const mask = length - word * 8 >= 8 ? ~0ull : (1ull << ((length - word * 8) * 8)) - 1;
            differ |= (bytes::load(raw + word * 8) ^ bytes::load(expected + word * 8)) & mask;
        }
        return differ == 0;
    }

    // The length of a member name's raw text; its closing quote is there,
    // as simdjson checked.
    static std::size_t rawNameLength(char const *raw)
    {
        std::size_t n = 0;
        while (raw[n] != '"')
            n += raw[n] == '\\' ? 2 : 1;
        return n;
    }

    bool hasType(od::value &value, od::json_type expected, char const *what)
    {
        od::json_type const type = value.type();
        if (type == expected)
            return true;
        error(Kind::wrongType, value.current_location().value(),
              [&] { return std::string("should be ") + what + ", not " + typeName(type); });
        m_skipped = true;
        return false;
    }

    // A scalar's raw JSON, whose first byte tells its type: one call to the
    // parser where asking for the type first would make two.
    std::string_view scalar(od::value &value, char first, char const *what)
    {
        std::string_view const token = value.raw_json_token();
        bool const number = token[0] == '-' || (token[0] >= '0' && token[0] <= '9');
        if (first == '0' ? number : token[0] == first)
            return token;
        hasType(value, first == '"' ? od::json_type::string : od::json_type::number, what);
        return {};
    }

    // A text's raw JSON between its quotes, checked for escapes that the
    // library does not write.
    std::string_view text(od::value &value)
    {
        std::string_view const token = scalar(value, '"', "a text");
        if (token.data() == nullptr)
            return {};
        std::string_view const raw = token.substr(1, token.rfind('"') - 1);
        noteText(raw);
        return raw;
    }

    void noteText(std::string_view raw)
    {
        TextBytes const scanned = scanText(raw);
        m_spacesInTexts += scanned.spaces;
        if (scanned.firstEscape == std::string_view::npos)
            return;
        std::string_view const from = raw.substr(scanned.firstEscape);
        // The library copies a text up to its first NUL: none is ever in one,
        // and one changes what the text says, where another escape only
        // spells it otherwise.
        std::size_t const nul = nulEscape(from);
        if (nul != std::string_view::npos)
            error(Kind::nulInText, from.data() + nul,
                  "a NUL (\\u0000), which the library never writes: it ends a text there");
        std::size_t const escape = foreignEscape(from);
        if (escape != std::string_view::npos && escape != nul) {
            std::string const shown(from.substr(escape, std::min<std::size_t>(6, from.size() - escape)));
            error(Kind::foreignEscape, from.data() + escape, "an escape that the library does not write: " + shown);
        }
    }

    void constant(od::value &value, std::string_view expected)
    {
        char const *const at = value.current_location().value();
        std::string_view const raw = text(value);
        if (raw.data() != nullptr && raw != expected)
            error(Kind::wrongConstant, at, [&] { return "should be \"" + std::string(expected) + "\""; });
    }

    // An integer as the library prints it: decimal, no sign but a minus, no
    // leading zero, no "-0"; within [low, high].
    // `where`, when given, learns where the integer stands.
    bool integer(od::value &value, std::int64_t low, std::int64_t high, char const *range, std::int64_t &out,
                 char const **where = nullptr)
    {
        std::string_view token = scalar(value, '0', "an integer");
        if (token.data() == nullptr)
            return false;
        char const *const at = token.data();
        if (where != nullptr)
            *where = at;
        while (!token.empty()
               && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
            token.remove_suffix(1);
        bool const negative = !token.empty() && token[0] == '-';
        std::string_view const digits = token.substr(negative ? 1 : 0);
        bool plain = !digits.empty() && digits.size() <= 11 && (digits[0] != '0' || digits.size() == 1)
            && !(negative && digits == "0");
        std::int64_t number = 0;
        // At most 11 digits: no overflow.
        for (std::size_t i = 0; plain && i < digits.size(); ++i) {
            plain = digits[i] >= '0' && digits[i] <= '9';
            number = number * 10 + (digits[i] - '0');
        }
        if (!plain) {
            bool const whole = !digits.empty()
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (whole && (digits[0] != '0' || digits.size() == 1) && !(negative && digits == "0"))
                error(Kind::outOfRange, at, [&] { return std::string("outside the ") + range + " range"; });
            else
                error(Kind::notAnInteger, at, [&] {
                    return std::string(token.substr(0, 40)) + " is not an integer as the library writes one";
                });
            return false;
        }
        number = negative ? -number : number;
        if (number < low || number > high) {
            error(Kind::outOfRange, at, [&] { return std::string("outside the ") + range + " range"; });
            return false;
        }
        out = number;
        return true;
    }

    bool id(od::value &value, std::int32_t &out, std::uint32_t &offset)
    {
        std::int64_t number = 0;
        char const *at = nullptr;
        if (!integer(value, INT32_MIN, INT32_MAX, "signed 32-bit", number, &at))
            return false;
        offset = offsetOf(at);
        out = static_cast<std::int32_t>(number);
        return true;
    }

    // Reads each element; returns how many there were, or -1 for a value that
    // is no array.
    template <typename Each>
    std::int64_t array(od::value &value, char const *what, Each each)
    {
        if (!hasType(value, od::json_type::array, what))
            return -1;
        std::uint64_t index = 0;
        if (m_tracking)
            m_path.pushIndex(0);
        for (auto element : value.get_array()) {
            od::value item = take(element);
            if (m_tracking)
                m_path.setIndex(index);
            each(item, index);
            ++index;
        }
        if (m_tracking)
            m_path.pop();
        return static_cast<std::int64_t>(index);
    }

    // A "metadata" object: texts under text keys, a key given twice kept;
    // a relationship's pairs kept for the drawing (`keepPairs`).
    std::uint64_t metadata(od::value &value, bool keepPairs = false)
    {
        if (!hasType(value, od::json_type::object, "an object"))
            return 0;
        std::uint64_t pairs = 0;
        for (auto member : value.get_object()) {
            od::field field = take(member);
            char const *const rawKey = field.key().raw();
            std::string_view const key(rawKey, rawNameLength(rawKey));
            noteText(key);
            od::value pairValue = field.value();
            if (m_tracking)
                m_path.pushMember(key);
            std::string_view const raw = text(pairValue);
            if (m_tracking)
                m_path.pop();
            if (keepPairs && m_facts.keepModel)
                m_facts.relationshipPairs.emplace_back(key, raw);
            ++pairs;
            if (m_facts.keepModel)
                ++m_facts.metadataKeys[key];
        }
        m_facts.metadataPairs += pairs;
        return pairs;
    }

    void readRoot(od::object &root)
    {
        members(root, m_base, rootMembers, 3, [this](std::size_t i, od::value &value) {
            if (i == 0) {
                constant(value, documentName);
            } else if (i == 1) {
                constant(value, formatVersion);
            } else if (hasType(value, od::json_type::object, "an object")) {
                char const *const at = value.current_location().value();
                readDescription(value.get_object(), at);
            }
        });
    }

    void readDescription(od::object description, char const *at)
    {
        members(description, at, descriptionMembers, 4, [this](std::size_t i, od::value &value) {
            if (i < 3) {
                std::string_view const raw = text(value);
                if (m_facts.keepModel)
                    (i == 0 ? m_facts.descriptionId : i == 1 ? m_facts.descriptionName : m_facts.currentVersion) = raw;
                return;
            }
            array(value, "an array of design graphs", [this](od::value &graph, std::uint64_t) {
                if (!hasType(graph, od::json_type::object, "a design graph, an object"))
                    return;
                char const *const graphAt = graph.current_location().value();
                readGraph(graph.get_object(), graphAt);
                ++m_graph;
            });
        });
    }

    void readGraph(od::object graph, char const *at)
    {
        Facts::Graph facts;
        facts.firstObject = static_cast<std::uint32_t>(m_facts.objects.size());
        std::uint32_t objects = 0;
        members(graph, at, graphMembers, 5, [&](std::size_t i, od::value &value) {
            switch (i) {
            case 0: {
                char const *const dateAt = value.current_location().value();
                facts.creationDate = text(value);
                if (facts.creationDate.data() != nullptr && !isCreationDate(facts.creationDate))
                    error(Kind::notADate, dateAt, "not a date and time of the form YYYY-MM-DD hh:mm:ss");
                break;
            }
            case 1:
                facts.creatingService = text(value);
                break;
            case 2:
                array(value, "an array of ids", [&](od::value &item, std::uint64_t index) {
                    std::int32_t root = 0;
                    std::uint32_t offset = 0;
                    if (!id(item, root, offset))
                        return;
                    m_facts.idUses.push_back({root, offset, m_graph, 0, 0, static_cast<std::uint32_t>(index), true});
                    if (m_facts.keepModel)
                        facts.roots.push_back(root);
                });
                break;
            case 3:
                array(value, "an empty array", [&](od::value &item, std::uint64_t) {
                    error(Kind::notEmpty, item.current_location().value(),
                          "should not be there: this array is always empty");
                    m_skipped = true;
                });
                break;
            default:
                array(value, "an array of design objects", [&](od::value &object, std::uint64_t) {
                    if (!hasType(object, od::json_type::object, "a design object, an object"))
                        return;
                    char const *const objectAt = object.current_location().value();
                    readObject(object.get_object(), objectAt, objects);
                    ++objects;
                });
                break;
            }
        });
        if (m_facts.keepModel) {
            facts.objectCount = objects;
            m_facts.graphs.push_back(std::move(facts));
        }
    }

    void readObject(od::object object, char const *at, std::uint32_t index)
    {
        Facts::Object facts;
        facts.graph = m_graph;
        facts.firstEdge = static_cast<std::uint32_t>(m_facts.edges.size());
        m_entryTypes.clear();
        members(object, at, objectMembers, 9, [&](std::size_t i, od::value &value) {
            switch (i) {
            case 0: {
                std::uint32_t offset = 0;
                if (id(value, facts.id, offset))
                    m_facts.objectIds.push_back({facts.id, offset, m_graph, index});
                break;
            }
            case 1: {
                std::int64_t version = 0;
                integer(value, 0, UINT32_MAX, "unsigned 32-bit", version);
                facts.version = static_cast<std::uint32_t>(version);
                break;
            }
            case 2:
            case 5:
                text(value);
                break;
            case 3:
                facts.relativePath = text(value);
                break;
            case 4:
                facts.displayName = text(value);
                break;
            case 6:
                // The type is told by the first byte alone; the rest of the
                // word is for the byte-by-byte reading to judge.
                if (hasType(value, od::json_type::null, "null") && !isNull(value.raw_json_token()))
                    m_skipped = true;
                break;
            case 7: {
                std::uint32_t entry = 0;
                array(value, "an array of reference entries", [&](od::value &item, std::uint64_t) {
                    if (!hasType(item, od::json_type::object, "a reference entry, an object"))
                        return;
                    char const *const entryAt = item.current_location().value();
                    readEntry(item.get_object(), entryAt, index, entry++);
                });
                break;
            }
            default:
                metadata(value);
                break;
            }
        });
        entryTypesTwice();
        if (m_facts.keepModel) {
            facts.edgeCount = static_cast<std::uint32_t>(m_facts.edges.size()) - facts.firstEdge;
            m_facts.objects.push_back(facts);
        }
    }

    // The object's reference entries of a type that an entry before them
    // has, found by sorting, where a search for each would take time of the
    // square of the entries.
    void entryTypesTwice()
    {
        if (m_entryTypes.size() < 2)
            return;
        // By a hash of the type first: types of one shape ("t1", "t2", ...)
        // would otherwise be compared byte by byte at every step.
        for (EntryType &entry : m_entryTypes)
            entry.hash = hashOf(entry.type);
        std::sort(m_entryTypes.begin(), m_entryTypes.end(), [](EntryType const &a, EntryType const &b) {
            if (a.hash != b.hash)
                return a.hash < b.hash;
            return a.type != b.type ? a.type < b.type : a.offset < b.offset;
        });
        for (std::size_t i = 1; i < m_entryTypes.size(); ++i) {
            EntryType const &entry = m_entryTypes[i];
            if (entry.type != m_entryTypes[i - 1].type)
                continue;
            if (!m_findings.wanted(Kind::entryTypeTwice, entry.offset)) {
                m_findings.counted(Severity::error, Kind::entryTypeTwice, entry.offset);
                continue;
            }
            std::string pointer =
                m_tracking ? m_path.pointer() + "/references/" + std::to_string(entry.entry) + "/type" : std::string();
            error(Kind::entryTypeTwice, entry.offset, std::move(pointer),
                  "a second entry of this type: the library keeps one entry per type");
        }
    }

    // The split whose kept last relationship starts at `offset`, or null;
    // the splits stand in the order of the bytes.
    SplitEntry *splitAt(std::uint64_t offset)
    {
        if (m_splits == nullptr)
            return nullptr;
        auto const at = std::lower_bound(m_splits->begin(), m_splits->end(), offset,
                                         [](SplitEntry const &s, std::uint64_t o) { return s.keptLast < o; });
        return at == m_splits->end() || at->keptLast != offset ? nullptr : &*at;
    }

    void readEntry(od::object entry, char const *at, std::uint32_t object, std::uint32_t entryIndex)
    {
        SplitEntry *split = nullptr;
        std::size_t splits = 0;
        std::string_view type;
        m_entryIds.clear();
        m_related.clear();
        m_relatedPairs.clear();
        std::size_t const firstEdge = m_facts.edges.size();
        members(entry, at, entryMembers, 2, [&](std::size_t i, od::value &value) {
            if (i == 0) {
                char const *const typeAt = value.current_location().value();
                type = text(value);
                if (type.data() == nullptr)
                    return;
                m_entryTypes.push_back({type, offsetOf(typeAt), entryIndex, 0});
            } else if (i == 1) {
                char const *const idsAt = value.current_location().value();
                std::int64_t const count = array(value, "an array of ids", [&](od::value &item, std::uint64_t index) {
                    std::int32_t target = 0;
                    std::uint32_t offset = 0;
                    if (!id(item, target, offset))
                        return;
                    m_entryIds.push_back(target);
                    m_facts.idUses.push_back(
                        {target, offset, m_graph, object, entryIndex, static_cast<std::uint32_t>(index), false});
                    if (m_facts.keepModel)
                        m_facts.edges.push_back({target, type});
                });
                if (count == 0)
                    error(Kind::entryWithoutIds, idsAt,
                          "an entry without ids: the library makes one only with its first reference");
            } else {
                char const *const relationshipsAt = value.current_location().value();
                std::int64_t const count =
                    array(value, "an array of relationships", [&](od::value &item, std::uint64_t index) {
                        if (!hasType(item, od::json_type::object, "a relationship, an object"))
                            return;
                        char const *const relationshipAt = item.current_location().value();
                        if (SplitEntry *const found = splitAt(offsetOf(relationshipAt))) {
                            split = found;
                            ++splits;
                        }
                        readRelationship(item.get_object(), relationshipAt, index);
                    });
                if (count == 0)
                    error(Kind::noRelationships, relationshipsAt,
                          "no relationships: the library leaves the member out then");
            }
        });
        if (m_facts.keepModel)
            pairsToEdges(firstEdge);
        // Once both are read, whatever their order: each relationship's
        // target among the ids, and one relationship per target.
        // Sorted as written unless the host added them out of order.
        if (!std::is_sorted(m_entryIds.begin(), m_entryIds.end()))
            std::sort(m_entryIds.begin(), m_entryIds.end());
        if (!std::is_sorted(m_related.begin(), m_related.end()))
            std::sort(m_related.begin(), m_related.end());
        for (std::size_t r = 0; r < m_related.size(); ++r) {
            Related const &related = m_related[r];
            auto const pointer = [&] {
                return m_path.pointer() + "/relationships/" + std::to_string(related.index) + "/id";
            };
            if (!std::binary_search(m_entryIds.begin(), m_entryIds.end(), related.id))
                error(Kind::targetNotInIds, related.offset, pointer(), "this target is not among the entry's \"ids\"");
            if (r > 0 && related.id == m_related[r - 1].id)
                error(Kind::relationshipTwice, related.offset, pointer(),
                      "a second relationship for this target: the library keeps one");
        }
        if (splits == 1) {
            // The rest of its relationships are judged against these.
            split->seen = true;
            split->ids = m_entryIds;
            for (Related const &related : m_related)
                split->related.push_back(related.id);
        }
    }

    // The metadata of the entry's relationships onto its edges, those from
    // `firstEdge` on, for the drawing; the edges looked up by target.
    void pairsToEdges(std::size_t firstEdge)
    {
        if (m_relatedPairs.empty())
            return;
        std::unordered_map<std::int32_t, std::size_t> edgeOf;
        for (std::size_t e = firstEdge; e < m_facts.edges.size(); ++e)
            edgeOf.emplace(m_facts.edges[e].to, e);
        for (RelatedPairs const &related : m_relatedPairs) {
            auto const found = edgeOf.find(related.target);
            if (found == edgeOf.end())
                continue;
            m_facts.edges[found->second].firstPair = related.firstPair;
            m_facts.edges[found->second].pairCount = related.pairCount;
        }
    }

    void readRelationship(od::object relationship, char const *at, std::uint64_t index)
    {
        std::int32_t target = 0;
        members(relationship, at, relationshipMembers, 2, [&](std::size_t i, od::value &value) {
            if (i == 0) {
                std::uint32_t offset = 0;
                if (!id(value, target, offset))
                    return;
                m_related.push_back({target, offset, index});
            } else {
                char const *const metadataAt = value.current_location().value();
                bool const object = value.type() == od::json_type::object;
                auto const firstPair = static_cast<std::uint32_t>(m_facts.relationshipPairs.size());
                std::uint64_t const pairs = metadata(value, true);
                if (m_facts.keepModel)
                    m_relatedPairs.push_back({target, firstPair, static_cast<std::uint32_t>(pairs)});
                if (pairs == 0 && object)
                    error(Kind::emptyMetadata, metadataAt,
                          "empty: the library makes a relationship only with its first metadata");
                ++m_facts.relationships;
            }
        });
    }

    struct Related {
        std::int32_t id;
        std::uint32_t offset;
        std::uint64_t index;
        bool operator<(Related const &other) const { return id != other.id ? id < other.id : offset < other.offset; }
    };

    simdjson::padded_string_view m_bytes;
    char const *m_base;
    Findings &m_findings;
    Facts &m_facts;
    od::parser &m_parser;
    JsonPath m_path;
    std::uint32_t m_graph = 0;
    std::uint64_t m_spacesInTexts = 0;
    bool m_skipped = false;
    bool m_tracking = true; // the JSON Pointer of each value is kept
    std::vector<SplitEntry> *m_splits = nullptr;
    struct EntryType {
        std::string_view type;
        std::uint32_t offset;
        std::uint32_t entry;
        std::uint64_t hash;
    };
    // FNV-1a: types that share a hash are told apart by their bytes, so a
    // file that makes many share one costs a sort by bytes, no more.
    static std::uint64_t hashOf(std::string_view text)
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return hash;
    }
    std::vector<EntryType> m_entryTypes;
    std::vector<std::int32_t> m_entryIds;
    std::vector<Related> m_related;
    // Where the drawing's copy of a relationship's metadata stands.
    struct RelatedPairs {
        std::int32_t target;
        std::uint32_t firstPair;
        std::uint32_t pairCount;
    };
    std::vector<RelatedPairs> m_relatedPairs;
};

} // namespace

ReadResult readDocument(simdjson::padded_string_view bytes, Findings &findings, Facts &facts)
{
    od::parser parser;
    return Reader(bytes, findings, facts, parser).run();
}

ReadResult readObjects(simdjson::ondemand::parser &parser, simdjson::padded_string_view bytes, std::uint32_t graph,
                       std::uint32_t first, Findings &findings, Facts &facts, std::vector<SplitEntry> *splits)
{
    Reader reader(bytes, findings, facts, parser);
    reader.splitEntries(splits);
    return reader.runObjects(graph, first);
}

ReadResult readRelationships(simdjson::ondemand::parser &parser, simdjson::padded_string_view bytes,
                             std::vector<std::int32_t> &targets, Findings &findings, Facts &facts)
{
    return Reader(bytes, findings, facts, parser).runRelationships(targets);
}

} // namespace ddtool
