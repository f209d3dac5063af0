#include "Rules.h"

#include "JsonCursor.h"
#include "JsonPointer.h"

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

namespace velmarin::quillmesh::designdescription::loader {

namespace {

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

char const *typeName(JsonType type)
{
    switch (type) {
    case JsonType::array:
        return "an array";
    case JsonType::object:
        return "an object";
    case JsonType::number:
        return "a number";
    case JsonType::string:
        return "a text";
    case JsonType::boolean:
        return "true or false";
    case JsonType::null:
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

// The value of the \u escape at `at`, or -1.
long hexEscape(std::string_view raw, std::size_t at)
{
    std::uint32_t value = 0;
    if (at + 2 > raw.size() || raw[at] != '\\' || raw[at + 1] != 'u' || !hex4(raw, at + 2, value))
        return -1;
    return static_cast<long>(value);
}

// Where the text, from an escape on, has its first half of a surrogate
// pair without its other half, or npos.
std::size_t loneSurrogate(std::string_view raw)
{
    for (std::size_t i = raw.find('\\'); i != std::string_view::npos && i + 1 < raw.size(); i = raw.find('\\', i)) {
        long const code = hexEscape(raw, i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            long const low = hexEscape(raw, i + 6);
            if (low < 0xDC00 || low > 0xDFFF)
                return i;
            i += 12;
            continue;
        }
        if (code >= 0xDC00 && code <= 0xDFFF)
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

// Thrown where the reading goes no further, the bytes being of no layout
// it can follow; the byte-by-byte scan is then to look at them.
struct GiveUp {};

class Reader {
public:
    Reader(std::string_view bytes, Findings &findings, Facts &facts, ReadOptions const &options)
        : Reader(bytes, bytes, findings, facts, options)
    {
    }
    // Reads `part`, a part of `bytes`, offsets being those of `bytes`.
    Reader(std::string_view bytes, std::string_view part, Findings &findings, Facts &facts, ReadOptions const &options)
        : m_cursor(part)
        , m_base(bytes.data())
        , m_findings(findings)
        , m_facts(facts)
        , m_model(options.model)
        , m_objects(options.model)
        , m_lenient(options.lenient)
        , m_passOver(options.passOver)
    {
        m_cursor.allowForeignBytes(options.foreignBytesInTexts);
    }

    ReadResult run()
    {
        return guarded([this](ReadResult &) {
            if (m_cursor.type() != JsonType::object) {
                error(Kind::notAnObject, 0, "", "the document is not a JSON object");
                return false;
            }
            readRoot();
            return true;
        });
    }

    // The bytes are a JSON array of design objects of graph `graph`, the
    // first of which has the index `first` in it; or (`bracketed` false)
    // the objects alone between commas, a piece of that array.
    ReadResult runObjects(std::uint32_t graph, std::uint32_t first, bool bracketed)
    {
        m_graph = graph;
        // A piece with a finding is read again whole, with places: here
        // the way to each value need not be kept.
        m_tracking = false;
        return guarded([&](ReadResult &result) {
            std::uint32_t index = first;
            auto const each = [&](std::uint64_t) {
                if (!hasType(JsonType::object, "a design object, an object"))
                    throw GiveUp();
                readObject(m_cursor.at(), index++);
            };
            if (!bracketed)
                m_cursor.elements(each);
            else if (m_cursor.type() != JsonType::array)
                throw NotJson();
            else
                m_cursor.array(each);
            result.objects = index - first;
            return true;
        });
    }

    // The bytes are a JSON array of relationships of one entry.
    ReadResult runRelationships(std::vector<std::int32_t> &targets)
    {
        m_tracking = false;
        return guarded([&](ReadResult &) {
            if (m_cursor.type() != JsonType::array)
                throw NotJson();
            m_cursor.array([&](std::uint64_t index) {
                if (!hasType(JsonType::object, "a relationship, an object"))
                    throw GiveUp();
                readRelationship(m_cursor.at(), index);
            });
            targets.reserve(m_related.size());
            for (Related const &related : m_related)
                targets.push_back(related.id);
            return true;
        });
    }

    void splitEntries(std::vector<SplitEntry> *splits) { m_splits = splits; }

private:
    // Lets `read` walk the document; false from it means the walk went no
    // further.
    template <typename Read>
    ReadResult guarded(Read read)
    {
        ReadResult result;
        try {
            if (!read(result)) {
                result.needsScan = true;
                return result;
            }
            m_cursor.end();
        } catch (NotJson const &) {
            result.stopped = true;
        } catch (GiveUp const &) {
            result.needsScan = true;
            return result;
        }
        result.needsScan = result.stopped || m_skipped || m_cursor.sawSpace() || m_findings.count() != 0;
        return result;
    }

    std::uint64_t offsetOf(char const *at) const { return static_cast<std::uint64_t>(at - m_base); }

    void add(Severity severity, Kind kind, std::uint64_t offset, std::string pointer, std::string reason)
    {
        refused(severity, kind);
        m_findings.add(severity, kind, offset, std::move(pointer), std::move(reason));
    }
    // An error that the document will be refused for: its objects are no
    // longer recorded in the model from the next one on, so that a file of
    // nothing but broken objects takes no memory for them. (The one that
    // holds the error is kept: a finding of ids before it, among objects
    // before it, may be the document's first.)
    void refused(Severity severity, Kind kind)
    {
        if (severity == Severity::error && !(m_lenient && (kind == Kind::foreignEscape || kind == Kind::outOfOrder)))
            m_closeModel = true;
    }
    void error(Kind kind, std::uint64_t offset, std::string pointer, std::string reason)
    {
        add(Severity::error, kind, offset, std::move(pointer), std::move(reason));
    }
    // The place's pointer, and the reason when it is to be made by a call,
    // are made only for a finding that is kept: a file of a million broken
    // objects costs no texts for those past the limit.
    template <typename Reason>
    void finding(Severity severity, Kind kind, char const *at, Reason reason)
    {
        std::uint64_t const offset = offsetOf(at);
        if (!m_findings.wanted(kind, offset)) {
            refused(severity, kind);
            m_findings.counted(severity, kind, offset);
            return;
        }
        if constexpr (std::is_invocable_v<Reason>)
            add(severity, kind, offset, m_path.pointer(), reason());
        else
            add(severity, kind, offset, m_path.pointer(), std::string(reason));
    }
    template <typename Reason>
    void error(Kind kind, char const *at, Reason reason)
    {
        finding(Severity::error, kind, at, reason);
    }

    // Walks an object's members against the names it must have, in order;
    // `read(i)` reads the value of the i-th at the cursor. Members that
    // stand twice, out of order or not at all, and members of other names,
    // are findings.
    template <std::size_t N, typename Read>
    void members(char const *at, std::string_view const (&names)[N], std::size_t optionalFrom, Read read)
    {
        bool seen[N] = {};
        std::size_t next = 0; // past the furthest name seen
        auto const likely = [&] { return next < N ? names[next] : std::string_view(); };
        m_cursor.object(likely, [&](std::string_view rawName, char const *) {
            std::size_t index = N;
            if (next < N && rawName == names[next]) {
                index = next;
            } else {
                for (std::size_t i = 0; i < N; ++i) {
                    if (rawName == names[i])
                        index = i;
                }
            }
            if (index == N) {
                error(Kind::unknownMember, offsetOf(rawName.data() - 1), m_path.pointerTo(rawName),
                      "a member that this object does not have");
                m_skipped = true;
                return;
            }
            if (m_tracking)
                m_path.pushMember(names[index]);
            if (seen[index]) {
                error(Kind::memberTwice, rawName.data() - 1, "a member given twice");
                m_skipped = true;
            } else {
                if (index < next)
                    error(Kind::outOfOrder, rawName.data() - 1,
                          [&] { return "out of order: it stands before \"" + std::string(names[index + 1]) + "\""; });
                seen[index] = true;
                next = std::max(next, index + 1);
                read(index);
            }
            if (m_tracking)
                m_path.pop();
        });
        for (std::size_t i = 0; i < optionalFrom; ++i) {
            if (!seen[i])
                error(Kind::memberMissing, at,
                      [&] { return "the member \"" + std::string(names[i]) + "\" is missing"; });
        }
    }

    bool hasType(JsonType expected, char const *what)
    {
        JsonType const type = m_cursor.type();
        if (type == expected)
            return true;
        error(Kind::wrongType, m_cursor.at(),
              [&] { return std::string("should be ") + what + ", not " + typeName(type); });
        m_skipped = true;
        return false;
    }

    // A text's raw JSON between its quotes, checked for escapes that the
    // library does not write; null where the value is no text.
    std::string_view text()
    {
        if (!hasType(JsonType::string, "a text"))
            return {};
        std::string_view const raw = m_cursor.text();
        noteText(raw);
        return raw;
    }

    // The text just read, `raw`: its bytes that are not UTF-8 and its
    // escapes.
    void noteText(std::string_view raw)
    {
        if (char const *const foreign = m_cursor.foreignInText())
            finding(Severity::note, Kind::notUtf8, foreign, "not UTF-8");
        char const *const firstEscape = m_cursor.escapeInText();
        if (firstEscape == nullptr)
            return;
        std::string_view const from = raw.substr(static_cast<std::size_t>(firstEscape - raw.data()));
        // The library copies a text up to its first NUL: none is ever in one,
        // and one changes what the text says, where another escape only
        // spells it otherwise.
        std::size_t const nul = nulEscape(from);
        if (nul != std::string_view::npos)
            error(Kind::nulInText, from.data() + nul,
                  "a NUL (\\u0000), which the library never writes: it ends a text there");
        std::size_t const lone = loneSurrogate(from);
        if (lone != std::string_view::npos)
            error(Kind::loneSurrogate, from.data() + lone, [&] {
                return "half of a surrogate pair (" + std::string(from.substr(lone, 6)) + "), which is no character";
            });
        std::size_t const escape = foreignEscape(from);
        if (escape != std::string_view::npos && escape != nul && escape != lone) {
            std::string const shown(from.substr(escape, std::min<std::size_t>(6, from.size() - escape)));
            error(Kind::foreignEscape, from.data() + escape, "an escape that the library does not write: " + shown);
        }
    }

    void constant(std::string_view expected)
    {
        char const *const at = m_cursor.at();
        std::string_view const raw = text();
        if (raw.data() != nullptr && raw != expected)
            error(Kind::wrongConstant, at, [&] { return "should be \"" + std::string(expected) + "\""; });
    }

    // An integer as the library prints it: decimal, no sign but a minus, no
    // leading zero, no "-0"; within [low, high].
    // `where`, when given, learns where the integer stands.
    bool integer(std::int64_t low, std::int64_t high, char const *range, std::int64_t &out,
                 char const **where = nullptr)
    {
        if (!hasType(JsonType::number, "an integer"))
            return false;
        std::string_view const token = m_cursor.number();
        char const *const at = token.data();
        if (where != nullptr)
            *where = at;
        bool const negative = token[0] == '-';
        std::string_view const digits = token.substr(negative ? 1 : 0);
        bool plain = digits.size() <= 11 && !(negative && digits == "0");
        std::int64_t number = 0;
        // At most 11 digits: no overflow.
        for (std::size_t i = 0; plain && i < digits.size(); ++i) {
            plain = digits[i] >= '0' && digits[i] <= '9';
            number = number * 10 + (digits[i] - '0');
        }
        if (!plain) {
            // JSON's grammar holds: digits alone have no leading zero.
            bool const whole = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (whole && !(negative && digits == "0"))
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

    bool id(std::int32_t &out, std::uint64_t &offset)
    {
        std::int64_t number = 0;
        char const *at = nullptr;
        if (!integer(INT32_MIN, INT32_MAX, "signed 32-bit", number, &at))
            return false;
        offset = offsetOf(at);
        out = static_cast<std::int32_t>(number);
        return true;
    }

    // Reads each element at the cursor; returns how many there were, or -1
    // for a value that is no array.
    template <typename Each>
    std::int64_t array(char const *what, Each each)
    {
        if (!hasType(JsonType::array, what))
            return -1;
        if (m_tracking)
            m_path.pushIndex(0);
        std::uint64_t const count = m_cursor.array([&](std::uint64_t index) {
            if (m_tracking)
                m_path.setIndex(index);
            each(index);
        });
        if (m_tracking)
            m_path.pop();
        return static_cast<std::int64_t>(count);
    }

    // A "metadata" object: texts under text keys, a key given twice kept;
    // a relationship's pairs kept for the drawing (`keepPairs`).
    std::uint64_t metadata(bool keepPairs = false)
    {
        if (!hasType(JsonType::object, "an object"))
            return 0;
        std::uint64_t pairs = 0;
        m_cursor.object([&](std::string_view key, char const *) {
            bool const keyEscaped = m_cursor.escapeInText() != nullptr;
            noteText(key);
            if (m_tracking)
                m_path.pushMember(key);
            std::string_view const raw = text();
            if (m_tracking)
                m_path.pop();
            if (m_objects != nullptr && raw.data() != nullptr)
                (keepPairs ? m_objects->relationshipPairs : m_objects->pairs)
                    .push_back(pairRef(key, keyEscaped, raw, m_cursor.escapeInText() != nullptr));
            if (keepPairs && m_facts.keepModel)
                m_facts.relationshipPairs.emplace_back(key, raw);
            ++pairs;
            if (m_facts.keepModel)
                ++m_facts.metadataKeys[key];
        });
        m_facts.metadataPairs += pairs;
        return pairs;
    }

    // A text of the description or a graph, just read: where it stands,
    // or decoded from its escapes once.
    Text fullText(std::string_view raw)
    {
        if (m_cursor.escapeInText() == nullptr)
            return Text{raw.data(), raw.size()};
        return m_model->decoded.add(unescapeJson(raw));
    }

    // The reference of a text or pair spilled at `place`. More than 2^31
    // would be a file of a hundred GB of escapes: memory runs out before.
    template <typename Ref>
    static Ref spilledAt(std::size_t place)
    {
        if (place >= SpillableRef::spilledBit)
            throw std::bad_alloc();
        Ref ref;
        ref.at = static_cast<std::uint32_t>(place) | SpillableRef::spilledBit;
        return ref;
    }

    // A text of the object being read, just read.
    TextRef objectText(std::string_view raw)
    {
        std::uint64_t const at = offsetOf(raw.data()) - m_objectBegin;
        if (m_cursor.escapeInText() == nullptr && at < SpillableRef::spilledBit
            && raw.size() < SpillableRef::plainLimit) {
            TextRef ref;
            ref.at = static_cast<std::uint32_t>(at);
            return ref;
        }
        TextRef const ref = spilledAt<TextRef>(m_model->spilledTexts.size());
        m_model->spilledTexts.push_back(fullText(raw));
        return ref;
    }

    // A metadata pair of the object being read, both texts just read.
    PairRef pairRef(std::string_view key, bool keyEscaped, std::string_view value, bool valueEscaped)
    {
        std::uint64_t const at = offsetOf(key.data()) - m_objectBegin;
        if (!keyEscaped && !valueEscaped && at < SpillableRef::spilledBit && value.data() == key.data() + key.size() + 3
            && key.size() < SpillableRef::plainLimit && value.size() < SpillableRef::plainLimit) {
            PairRef ref;
            ref.at = static_cast<std::uint32_t>(at);
            return ref;
        }
        SpilledPair pair;
        pair.key = keyEscaped ? m_model->decoded.add(unescapeJson(key)) : Text{key.data(), key.size()};
        pair.value = valueEscaped ? m_model->decoded.add(unescapeJson(value)) : Text{value.data(), value.size()};
        PairRef const ref = spilledAt<PairRef>(m_model->spilledPairs.size());
        m_model->spilledPairs.push_back(pair);
        return ref;
    }

    void readRoot()
    {
        members(m_base, rootMembers, 3, [this](std::size_t i) {
            if (i == 0) {
                constant(documentName);
            } else if (i == 1) {
                constant(formatVersion);
            } else if (hasType(JsonType::object, "an object")) {
                readDescription(m_cursor.at());
            }
        });
    }

    void readDescription(char const *at)
    {
        members(at, descriptionMembers, 4, [this](std::size_t i) {
            if (i < 3) {
                std::string_view const raw = text();
                if (m_facts.keepModel)
                    (i == 0 ? m_facts.descriptionId : i == 1 ? m_facts.descriptionName : m_facts.currentVersion) = raw;
                if (m_model != nullptr && raw.data() != nullptr)
                    m_model->descriptionTexts[i] = fullText(raw);
                return;
            }
            array("an array of design graphs", [this](std::uint64_t) {
                if (!hasType(JsonType::object, "a design graph, an object"))
                    return;
                readGraph(m_cursor.at());
                ++m_graph;
            });
        });
    }

    void readGraph(char const *at)
    {
        GraphRecord record;
        if (m_model != nullptr) {
            record.begin = offsetOf(at);
            record.firstRoot = m_model->roots.size();
            record.firstObject = static_cast<std::uint32_t>(m_model->objects.size());
        }
        Facts::Graph facts;
        facts.firstObject = static_cast<std::uint32_t>(m_facts.objects.size());
        std::uint32_t objects = 0;
        members(at, graphMembers, 5, [&](std::size_t i) {
            switch (i) {
            case 0: {
                char const *const dateAt = m_cursor.at();
                facts.creationDate = text();
                if (facts.creationDate.data() != nullptr && !isCreationDate(facts.creationDate))
                    error(Kind::notADate, dateAt, "not a date and time of the form YYYY-MM-DD hh:mm:ss");
                if (m_model != nullptr && facts.creationDate.data() != nullptr)
                    record.creationDate = fullText(facts.creationDate);
                break;
            }
            case 1:
                facts.creatingService = text();
                if (m_model != nullptr && facts.creatingService.data() != nullptr)
                    record.creatingService = fullText(facts.creatingService);
                break;
            case 2:
                array("an array of ids", [&](std::uint64_t index) {
                    std::int32_t root = 0;
                    std::uint64_t offset = 0;
                    if (!id(root, offset))
                        return;
                    if (m_model != nullptr) {
                        if (m_objects != nullptr)
                            m_objects->roots.push_back(root);
                    } else
                        m_facts.idUses.push_back(
                            {offset, root, m_graph, 0, 0, static_cast<std::uint32_t>(index), true});
                    if (m_facts.keepModel)
                        facts.roots.push_back(root);
                });
                break;
            case 3:
                array("an empty array", [&](std::uint64_t) {
                    error(Kind::notEmpty, m_cursor.at(), "should not be there: this array is always empty");
                    m_skipped = true;
                });
                break;
            default:
                if (m_passOver != nullptr) {
                    passOverObjects();
                    break;
                }
                array("an array of design objects", [&](std::uint64_t) {
                    if (!hasType(JsonType::object, "a design object, an object"))
                        return;
                    readObject(m_cursor.at(), objects);
                    ++objects;
                });
                break;
            }
        });
        if (m_facts.keepModel) {
            facts.objectCount = objects;
            m_facts.graphs.push_back(std::move(facts));
        }
        if (m_model != nullptr)
            m_model->graphs.push_back(record);
    }

    // The graph's design objects, read apart: their array is passed over
    // where it was cut.
    void passOverObjects()
    {
        if (m_graph >= m_passOver->size())
            throw GiveUp();
        Cut const &cut = (*m_passOver)[m_graph];
        if (m_cursor.at() != m_base + cut.begin - 1 || !m_cursor.passOver(m_base + cut.end))
            throw GiveUp();
    }

    void readObject(char const *at, std::uint32_t index)
    {
        ObjectRecord record;
        if (m_closeModel)
            m_objects = nullptr;
        if (m_objects != nullptr) {
            record.begin = offsetOf(at);
            record.firstPair = m_model->pairs.size();
            record.firstEntry = m_model->entries.size();
            m_objectBegin = record.begin;
        }
        Facts::Object facts;
        facts.graph = m_graph;
        facts.firstEdge = static_cast<std::uint32_t>(m_facts.edges.size());
        bool hasId = false;
        m_entryTypes.clear();
        members(at, objectMembers, 9, [&](std::size_t i) {
            switch (i) {
            case 0: {
                std::uint64_t offset = 0;
                if (id(facts.id, offset)) {
                    if (m_model == nullptr)
                        m_facts.objectIds.push_back({facts.id, offset, m_graph, index});
                    hasId = true;
                }
                record.id = facts.id;
                break;
            }
            case 1: {
                std::int64_t version = 0;
                integer(0, UINT32_MAX, "unsigned 32-bit", version);
                facts.version = static_cast<std::uint32_t>(version);
                record.version = facts.version;
                break;
            }
            case 2:
            case 3:
            case 4:
            case 5: {
                std::string_view const raw = text();
                if (i == 3)
                    facts.relativePath = raw;
                else if (i == 4)
                    facts.displayName = raw;
                if (m_objects != nullptr && raw.data() != nullptr)
                    record.texts[i - 2] = objectText(raw);
                break;
            }
            case 6:
                if (hasType(JsonType::null, "null"))
                    m_cursor.literal();
                break;
            case 7: {
                std::uint32_t entry = 0;
                array("an array of reference entries", [&](std::uint64_t) {
                    if (!hasType(JsonType::object, "a reference entry, an object"))
                        return;
                    readEntry(m_cursor.at(), index, entry++);
                });
                break;
            }
            default:
                metadata();
                break;
            }
        });
        entryTypesTwice();
        if (m_facts.keepModel) {
            facts.edgeCount = static_cast<std::uint32_t>(m_facts.edges.size()) - facts.firstEdge;
            m_facts.objects.push_back(facts);
        }
        if (m_objects != nullptr) {
            if (!hasId)
                m_objects->withoutId.push_back(m_objects->objects.size());
            m_objects->objects.push_back(record);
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
    SplitEntry *splitAt(std::uint64_t offset) const
    {
        if (m_splits == nullptr)
            return nullptr;
        auto const at = std::lower_bound(m_splits->begin(), m_splits->end(), offset,
                                         [](SplitEntry const &s, std::uint64_t o) { return s.keptLast < o; });
        return at == m_splits->end() || at->keptLast != offset ? nullptr : &*at;
    }

    void readEntry(char const *at, std::uint32_t object, std::uint32_t entryIndex)
    {
        SplitEntry *split = nullptr;
        std::size_t splits = 0;
        std::string_view type;
        m_entryIds.clear();
        m_related.clear();
        m_relatedPairs.clear();
        std::size_t const firstEdge = m_facts.edges.size();
        EntryRecord record;
        if (m_objects != nullptr) {
            record.firstId = m_model->ids.size();
            record.firstRelationship = m_model->relationships.size();
            record.firstPair = m_model->relationshipPairs.size();
            m_entryFirstPair = record.firstPair;
        }
        members(at, entryMembers, 2, [&](std::size_t i) {
            if (i == 0) {
                char const *const typeAt = m_cursor.at();
                type = text();
                if (type.data() == nullptr)
                    return;
                if (m_objects != nullptr)
                    record.type = objectText(type);
                m_entryTypes.push_back({type, offsetOf(typeAt), entryIndex, 0});
            } else if (i == 1) {
                char const *const idsAt = m_cursor.at();
                std::int64_t const count = array("an array of ids", [&](std::uint64_t index) {
                    std::int32_t target = 0;
                    std::uint64_t offset = 0;
                    if (!id(target, offset))
                        return;
                    m_entryIds.push_back(target);
                    if (m_model != nullptr) {
                        if (m_objects != nullptr)
                            m_objects->ids.push_back(target);
                    } else
                        m_facts.idUses.push_back(
                            {offset, target, m_graph, object, entryIndex, static_cast<std::uint32_t>(index), false});
                    if (m_facts.keepModel)
                        m_facts.edges.push_back({target, type});
                });
                if (count == 0)
                    error(Kind::entryWithoutIds, idsAt,
                          "an entry without ids: the library makes one only with its first reference");
            } else {
                char const *const relationshipsAt = m_cursor.at();
                std::int64_t const count = array("an array of relationships", [&](std::uint64_t index) {
                    if (!hasType(JsonType::object, "a relationship, an object"))
                        return;
                    char const *const relationshipAt = m_cursor.at();
                    if (SplitEntry *const found = splitAt(offsetOf(relationshipAt))) {
                        split = found;
                        ++splits;
                    }
                    readRelationship(relationshipAt, index);
                });
                if (count == 0)
                    error(Kind::noRelationships, relationshipsAt,
                          "no relationships: the library leaves the member out then");
            }
        });
        if (m_facts.keepModel)
            pairsToEdges(firstEdge);
        if (m_objects != nullptr)
            m_objects->entries.push_back(record);
        // Once both are read, whatever their order: each relationship's
        // target among the ids, and one relationship per target.
        // Sorted as written unless the host added them out of order.
        if (!std::is_sorted(m_entryIds.begin(), m_entryIds.end()))
            std::sort(m_entryIds.begin(), m_entryIds.end());
        if (!std::is_sorted(m_related.begin(), m_related.end()))
            std::sort(m_related.begin(), m_related.end());
        // Both sorted, they are walked side by side: a search for each of a
        // million relationships would cost more than the reading.
        std::size_t id = 0;
        for (std::size_t r = 0; r < m_related.size(); ++r) {
            Related const &related = m_related[r];
            auto const pointer = [&] {
                return m_path.pointer() + "/relationships/" + std::to_string(related.index) + "/id";
            };
            while (id < m_entryIds.size() && m_entryIds[id] < related.id)
                ++id;
            if (id == m_entryIds.size() || m_entryIds[id] != related.id)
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

    void readRelationship(char const *at, std::uint64_t index)
    {
        std::int32_t target = 0;
        RelationshipRecord record;
        if (m_objects != nullptr) {
            // Within its entry; an entry of 2^32 pairs would be a file of
            // tens of GB in one entry, beyond what memory holds beside it.
            std::uint64_t const within = m_model->relationshipPairs.size() - m_entryFirstPair;
            if (within > UINT32_MAX)
                throw std::bad_alloc();
            record.firstPair = static_cast<std::uint32_t>(within);
        }
        members(at, relationshipMembers, 2, [&](std::size_t i) {
            if (i == 0) {
                std::uint64_t offset = 0;
                if (!id(target, offset))
                    return;
                record.id = target;
                m_related.push_back({target, static_cast<std::uint32_t>(index), offset});
            } else {
                char const *const metadataAt = m_cursor.at();
                bool const object = m_cursor.type() == JsonType::object;
                auto const firstPair = static_cast<std::uint32_t>(m_facts.relationshipPairs.size());
                std::uint64_t const pairs = metadata(true);
                if (m_facts.keepModel)
                    m_relatedPairs.push_back({target, firstPair, static_cast<std::uint32_t>(pairs)});
                if (pairs == 0 && object)
                    error(Kind::emptyMetadata, metadataAt,
                          "empty: the library makes a relationship only with its first metadata");
                ++m_facts.relationships;
            }
        });
        if (m_objects != nullptr)
            m_objects->relationships.push_back(record);
    }

    // 16 bytes, for the entry of a million relationships: an entry of 2^32
    // would be a file beyond what memory holds beside it.
    struct Related {
        std::int32_t id;
        std::uint32_t index;
        std::uint64_t offset;
        bool operator<(Related const &other) const { return id != other.id ? id < other.id : offset < other.offset; }
    };

    JsonCursor m_cursor;
    char const *m_base;
    Findings &m_findings;
    Facts &m_facts;
    Model *m_model;
    // The model that objects, and what they hold, go to: the model until
    // an error closes it to them.
    Model *m_objects;
    bool m_lenient;
    std::vector<Cut> const *m_passOver;
    bool m_closeModel = false;
    std::uint64_t m_objectBegin = 0;
    std::uint64_t m_entryFirstPair = 0;
    JsonPath m_path;
    std::uint32_t m_graph = 0;
    bool m_skipped = false;
    bool m_tracking = true; // the JSON Pointer of each value is kept
    std::vector<SplitEntry> *m_splits = nullptr;
    struct EntryType {
        std::string_view type;
        std::uint64_t offset;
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

ReadResult readDocument(std::string_view bytes, Findings &findings, Facts &facts, ReadOptions const &options)
{
    return Reader(bytes, findings, facts, options).run();
}

ReadResult readObjects(std::string_view bytes, std::uint32_t graph, std::uint32_t first, Findings &findings,
                       Facts &facts, std::vector<SplitEntry> *splits)
{
    Reader reader(bytes, findings, facts, ReadOptions());
    reader.splitEntries(splits);
    return reader.runObjects(graph, first, true);
}

ReadResult readObjectsAt(std::string_view file, BatchPlace const &batch, std::uint32_t first, Findings &findings,
                         Facts &facts, ReadOptions const &options)
{
    return Reader(file, file.substr(batch.begin, batch.end - batch.begin), findings, facts, options)
        .runObjects(batch.graph, first, false);
}

ReadResult readRelationships(std::string_view bytes, std::vector<std::int32_t> &targets, Findings &findings,
                             Facts &facts)
{
    return Reader(bytes, findings, facts, ReadOptions()).runRelationships(targets);
}

} // namespace velmarin::quillmesh::designdescription::loader
