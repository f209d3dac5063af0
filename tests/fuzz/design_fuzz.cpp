// libFuzzer target: reads the input as a sequence of calls on a few
// descriptions, graphs and objects, makes every call on the library (through
// the classes, then again through the C interface) and on the model beside
// it, and compares each document the library writes with the model's byte
// for byte, then reads it back with the library's loader and compares every
// value with the model's. A difference prints both and aborts.
//
// Set DESIGNDESCRIPTION_FUZZ_TRACE=1 to see the calls an input makes.

#include "DocumentModel.h"
#include "LoadedCheck.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace dd = velmarin::quillmesh::designdescription;
namespace fs = std::filesystem;
namespace model = designfuzz::model;
using namespace std::string_view_literals;

namespace {

// Handles alive at a time, and constructions per input.
constexpr std::size_t descriptionSlots = 2;
// An operand byte picks a slot as byte % count, so with three graph slots byte 7 means g1.
// Changing one of these counts changes what each existing input does.
constexpr std::size_t graphSlots = 3;
constexpr std::size_t objectSlots = 8;
// These count constructions over the whole input, not handles alive. Once one is reached, a
// further New call reads its operand and leaves the slot as it was.
constexpr int maxDescriptions = 3;
constexpr int maxGraphs = 6;
constexpr int maxObjects = 16;
// Bounds the work one input can ask for; bytes left over after the last call are not read.
constexpr int maxCalls = 400;
// Writes asked for by the input; each live description is written once
// more at its end.
constexpr int maxWrites = 12;

// Texts worth meeting more often than random bytes would give them:
// reference types a byte or a letter case away from "x-ref", NULs, every
// escape, the document's own member names, valid and broken UTF-8.
// The escapes are spelt as escapes, to be read as the bytes they stand for.
// NOLINTBEGIN(modernize-raw-string-literal)
constexpr std::string_view notableTexts[] = {
    ""sv,
    "x-ref"sv,
    "X-REF"sv,
    "x-Ref"sv,
    "x-ref "sv,
    " x-ref"sv,
    "x-re"sv,
    "x-refs"sv,
    "x-ref\0tail"sv,
    "\0x-ref"sv,
    "part"sv,
    "Part"sv,
    "\""sv,
    "\\"sv,
    "\\\""sv,
    "\"\\/"sv,
    "\b\f\n\r\t"sv,
    "\x01\x02\x1e\x1f"sv,
    "\x7f"sv,
    "a\x0b"
    "b\x1b[0m"sv,
    "\xc3\xa9t\xc3\xa9"sv,
    "\xe2\x82\xac"sv,
    "\xf0\x9f\x94\xa9"sv,
    "\xff\xfe\xfd"sv,
    "\xc3"sv,
    "\xed\xa0\x80"sv,
    "\xc0\xaf"sv,
    "\x80"sv,
    "id"sv,
    "ID"sv,
    "metadata"sv,
    "Metadata"sv,
    "type"sv,
    "ids"sv,
    "relationships"sv,
    "creationDate"sv,
    "name"sv,
    "version"sv,
    "null"sv,
    "\\u0000"sv,
    "{\"a\":[1]}"sv,
};
// NOLINTEND(modernize-raw-string-literal)
constexpr std::size_t notableCount = sizeof notableTexts / sizeof notableTexts[0];

// Values on either side of a change of digit count (9 and 10), of the 16-bit range, of the signed
// 32-bit range, and at the top of the unsigned range.
constexpr std::uint32_t notableVersions[] = {
    0u, 1u, 9u, 10u, 65535u, 65536u, 2147483647u, 2147483648u, 4294967294u, 4294967295u,
};
// Taken from the array itself, so a new value is picked up by Input::version() without another
// edit. It does shift which byte picks which value.
constexpr std::size_t notableVersionCount = sizeof notableVersions / sizeof notableVersions[0];

// Set once in LLVMFuzzerInitialize, before the first input, and only read after that.
bool tracing = false;
// In a folder of this process's own, removed at exit and before an abort.
std::string documentPath;

// Deletes the folder that holds documentPath, so documentPath must be set before this can run. A
// second call finds nothing to remove and does no harm.
void removeScratch()
{
    // The overload with an error code is used because this runs as an exit handler, where an
    // escaping exception would end the process through std::terminate.
    std::error_code ignored;
    fs::remove_all(fs::path(documentPath).parent_path(), ignored);
}

// The input read as call operands. Past its end every byte reads as 0.
class Input {
public:
    // Keeps only the pointer: the bytes must outlive the Input.
    Input(std::uint8_t const *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Tells whether the bytes are used up. A call begun before the end may still read operands
    // past it, which then come out as 0.
    bool done() const { return m_pos >= m_size; }

    // Past the end the position stays put, so done() remains true once it has become true.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // 0x00-0x3F: that many raw bytes; 0x40-0x7F: (b - 0x40) raw bytes,
    // repeated 8 times; 0x80-0xFF: one of the notable texts.
    std::string text()
    {
        std::uint8_t const head = byte();
        if (head >= 0x80) {
            // The head wraps round the table: 0x81 gives index 1, and so does 0xAA, since 42 % 41
            // is 1. The literals carry their length, so "x-ref\0tail" comes out with its NUL and
            // tail intact.
            std::string_view const notable = notableTexts[(head - 0x80u) % notableCount];
            return std::string(notable);
        }
        // The low six bits are the length in both raw forms: 0x03 reads three bytes as they are,
        // 0x43 reads three and returns 24. The longest text is 63 * 8 = 504 bytes.
        std::size_t const length = head & 0x3Fu;
        std::string raw;
        // Checking done() makes a text cut off by the end of the input shorter, where byte() alone
        // would pad it with NULs.
        for (std::size_t i = 0; i < length && !done(); ++i)
            raw += static_cast<char>(byte());
        if (head < 0x40)
            return raw;
        std::string repeated;
        for (int i = 0; i < 8; ++i)
            repeated += raw;
        return repeated;
    }

    // One byte chooses the form, the next ones give the value. The bytes 01 01 00 select two-byte
    // form and yield 0x0100, that is 256. Small values, wide values and the boundary table thus
    // each get a quarter of the selector bytes.
    std::uint32_t version()
    {
        switch (byte() % 4) {
        case 0:
            return byte();
        case 1:
            return bytes(2);
        case 2:
            return bytes(4);
        default:
            return notableVersions[byte() % notableVersionCount];
        }
    }

private:
    // Reads big-endian, first byte most significant. A count above 4 would push the earliest bytes
    // out of the 32-bit result.
    std::uint32_t bytes(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | byte();
        return value;
    }

    std::uint8_t const *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Bytes as printable ASCII, the others as \xNN.
std::string show(std::string const &bytes)
{
    std::string out;
    for (char const c : bytes) {
        // Where char is signed, 0xC3 is negative and would be printed by %02x as ffffffc3. Going
        // through unsigned char keeps it to two digits, which the buffer below depends on.
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // A backslash, the x, two hex digits and the terminating NUL: five in all.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out;
}

[[noreturn]] void fail(std::string const &what, std::string const &expected, std::string const &actual)
{
    // Ends at the first byte that differs, or at the shorter length when one text is the start of
    // the other: "abc" against "abcd" gives 3.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::fprintf(stderr,
                 "\n==== DIFFERENCE: %s\n"
                 "first difference at byte %zu (expected %zu bytes, written %zu)\n"
                 "---- expected\n%s\n---- written\n%s\n"
                 "(rerun the input with DESIGNDESCRIPTION_FUZZ_TRACE=1 to see its calls)\n",
                 what.c_str(), at, expected.size(), actual.size(), show(expected).c_str(), show(actual).c_str());
    // std::abort runs no atexit handlers, so the scratch folder has to be removed by hand here.
    removeScratch();
    std::abort();
}

// For failures with no pair of documents to show, such as a wrong status or a wrong returned
// handle. It cleans up and aborts just as the other overload does.
[[noreturn]] void fail(std::string const &what)
{
    std::fprintf(stderr,
                 "\n==== FAILURE: %s\n"
                 "(rerun the input with DESIGNDESCRIPTION_FUZZ_TRACE=1 to see its calls)\n",
                 what.c_str());
    removeScratch();
    std::abort();
}

// Apart from new objects, whose id has to be known first, a line is traced before the call it
// names. When the library crashes, the last line printed is therefore the call that did it.
void trace(std::string const &line)
{
    if (tracing)
        std::fprintf(stderr, "  %s\n", line.c_str());
}

std::string quoted(std::string const &text)
{
    return '"' + show(text) + '"';
}

// Reads in binary so that no newline translation hides a byte difference. A file that cannot be
// opened gives an empty string, which the caller then compares like any other content.
std::string readFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Setters must hand back the handle they were called on.
template <typename Handle>
void expectSelf(Handle const &returned, Handle const &handle, char const *call)
{
    // Compares addresses, not values: a setter returning an equal copy held elsewhere would fail
    // too.
    if (&returned != &handle)
        fail(std::string(call) + " returned another handle");
}

// A slot in use holds either the class handle or the C handle, depending on the session, together
// with the model node that mirrors it. An empty slot has all three null.
struct DescriptionSlot {
    std::unique_ptr<dd::DesignDescription> handle;
    dd_description *c = nullptr;
    std::shared_ptr<model::Description> node;
    bool exists() const { return handle != nullptr || c != nullptr; }
    // Nothing else owns a description, so a live handle is enough. The name matches the other
    // slots, where a handle can outlive its node.
    bool usable() const { return exists(); }
};

// The handle and the graph behind it have separate lives: once attached, the graph goes with its
// description, and the handle may remain. The node is shared with the model's description, which
// is how a handle left behind learns that its graph was freed.
struct GraphSlot {
    std::unique_ptr<dd::DesignGraph> handle;
    dd_graph *c = nullptr;
    std::shared_ptr<model::Graph> node;
    bool exists() const { return handle != nullptr || c != nullptr; }
    // exists() has to come first, since an empty slot has a null node.
    bool usable() const { return exists() && !node->freed; }
};

// Works as GraphSlot does, one level down: the object may be freed with the graph it was added to,
// or with the description holding that graph, while its handle stays in the slot.
struct ObjectSlot {
    std::unique_ptr<dd::DesignObject> handle;
    dd_object *c = nullptr;
    std::shared_ptr<model::Object> node;
    bool exists() const { return handle != nullptr || c != nullptr; }
    bool usable() const { return exists() && !node->freed; }
};

using Text = dd::DesignObject::UTF8String;

// One row ties together the class setter, the C setter and the model field that ought to change
// with them, so a single case in Session::call serves all the text setters.
struct DescriptionText {
    char const *name;
    dd::DesignDescription &(dd::DesignDescription::*set)(Text const &);
    dd_status (*setC)(dd_description *, char const *);
    std::string model::Description::*field;
};
// Session::call picks a row with a literal % 3, so a row added here is not reached until that
// number changes too.
constexpr DescriptionText descriptionTexts[] = {
    {"id", &dd::DesignDescription::id, dd_description_set_id, &model::Description::id},
    {"name", &dd::DesignDescription::name, dd_description_set_name, &model::Description::name},
    {"currentVersion", &dd::DesignDescription::currentVersion, dd_description_set_current_version,
     &model::Description::currentVersion},
};

struct ObjectText {
    char const *name;
    dd::DesignObject &(dd::DesignObject::*set)(Text const &);
    dd_status (*setC)(dd_object *, char const *);
    std::string model::Object::*field;
};
// The row is picked with a literal % 4 in Session::call, which has to follow the number of rows
// here.
constexpr ObjectText objectTexts[] = {
    {"about", &dd::DesignObject::about, dd_object_set_about, &model::Object::about},
    {"relativePath", &dd::DesignObject::relativePath, dd_object_set_relative_path, &model::Object::relativePath},
    {"displayName", &dd::DesignObject::displayName, dd_object_set_display_name, &model::Object::displayName},
    {"contentType", &dd::DesignObject::contentType, dd_object_set_content_type, &model::Object::contentType},
};

// A C call must say what the model expects: success, or a misuse where the
// classes would silently do nothing.
void expectStatus(dd_status status, dd_status expected, char const *call)
{
    if (status != expected)
        fail(std::string(call) + " said " + std::to_string(status) + " where " + std::to_string(expected)
             + " was due: " + dd_last_error_message());
}

// Turns the model's prediction into the status due. Call it before the model is updated: after
// that, a first attach would already look like a repeated one.
dd_status misuseUnless(bool fine)
{
    return fine ? DD_OK : DD_E_MISUSE;
}

// The order is part of the input format: call() takes a byte modulo CallCount, so byte 22 is 22 %
// 19 = 3, SetDescriptionText. Inserting or moving an entry gives existing inputs another meaning.
// CallCount must stay last and is no call itself.
enum Call : std::uint8_t {
    NewDescription,
    NewGraph,
    NewObject,
    SetDescriptionText,
    AttachGraph,
    SetCreatingService,
    AddObject,
    AddRoot,
    SetObjectText,
    AddMetadata,
    SetVersion,
    AddReference,
    AddTypedReference,
    AddReferenceMetadata,
    AddTypedReferenceMetadata,
    Write,
    DestroyDescription,
    DestroyGraph,
    DestroyObject,
    CallCount
};

// One input's handles and their model, through the classes or through the
// C interface. Through the classes, a handle whose node the library has
// freed with its graph or description is never called again, only
// destroyed; through C such calls are made, and must be refused. Whatever
// is left at the end is written once more and then destroyed, descriptions
// first, so that the other handles also die after their nodes, as a host's
// often do.
class Session {
public:
    explicit Session(bool throughC)
        : m_c(throughC)
    {
    }

    // Plays the whole input on empty slots, then leaves them empty again. The C handles are raw
    // pointers with no destructor behind them, so skipping the last three loops would leak them.
    void run(Input &in)
    {
        for (int calls = 0; calls < maxCalls && !in.done(); ++calls)
            call(in);
        // These writes do not look at maxWrites, so the final state of each live description is
        // checked even when the input has used up its own writes.
        for (std::size_t i = 0; i < descriptionSlots; ++i) {
            if (m_descriptions[i].usable())
                write(i);
        }
        for (std::size_t i = 0; i < descriptionSlots; ++i)
            destroyDescription(i);
        for (std::size_t i = 0; i < graphSlots; ++i)
            destroyGraph(i);
        for (std::size_t i = 0; i < objectSlots; ++i)
            destroyObject(i);
    }

private:
    void call(Input &in)
    {
        auto const kind = static_cast<Call>(in.byte() % CallCount);
        switch (kind) {
        case NewDescription: {
            // Here and in the other cases, operands are read before any early return. A call that
            // turns out to do nothing thus consumes the same bytes as one that works, and the
            // calls after it decode the same.
            std::size_t const i = in.byte() % descriptionSlots;
            if (m_madeDescriptions == maxDescriptions)
                return;
            // Placed after the limit check, so that a construction that is turned down does not
            // cost the slot its present handle.
            destroyDescription(i);
            ++m_madeDescriptions;
            trace("d" + std::to_string(i) + " = DesignDescription()");
            if (m_c)
                expectStatus(dd_description_create(&m_descriptions[i].c), DD_OK, "dd_description_create");
            else
                m_descriptions[i].handle = std::make_unique<dd::DesignDescription>();
            m_descriptions[i].node = std::make_shared<model::Description>();
            return;
        }
        case NewGraph: {
            std::size_t const i = in.byte() % graphSlots;
            if (m_madeGraphs == maxGraphs)
                return;
            destroyGraph(i);
            ++m_madeGraphs;
            trace("g" + std::to_string(i) + " = DesignGraph()");
            auto node = std::make_shared<model::Graph>();
            // Taken just before the library creates the graph, as latest is taken just after. The
            // two bracket the creation date, which the test cannot know in advance and which
            // write() holds to this window.
            node->earliest = model::localNow();
            if (m_c)
                expectStatus(dd_graph_create(&m_graphs[i].c), DD_OK, "dd_graph_create");
            else
                m_graphs[i].handle = std::make_unique<dd::DesignGraph>();
            node->latest = model::localNow();
            m_graphs[i].node = std::move(node);
            return;
        }
        case NewObject: {
            std::size_t const i = in.byte() % objectSlots;
            if (m_madeObjects == maxObjects)
                return;
            destroyObject(i);
            ++m_madeObjects;
            if (m_c)
                expectStatus(dd_object_create(&m_objects[i].c), DD_OK, "dd_object_create");
            else
                m_objects[i].handle = std::make_unique<dd::DesignObject>();
            m_objects[i].node = std::make_shared<model::Object>();
            // One id is taken for each object constructed, in both kinds of session, to keep the
            // model's numbering in step with the library's.
            m_objects[i].node->id = model::takeObjectId();
            // Traced after construction, unlike other calls, because the line shows the id.
            trace("o" + std::to_string(i) + " = DesignObject()  // id " + std::to_string(m_objects[i].node->id));
            return;
        }
        case SetDescriptionText: {
            std::size_t const i = in.byte() % descriptionSlots;
            DescriptionText const &setter = descriptionTexts[in.byte() % 3];
            std::string const text = in.text();
            if (!m_descriptions[i].usable())
                return;
            trace("d" + std::to_string(i) + "." + setter.name + "(" + quoted(text) + ")");
            DescriptionSlot &d = m_descriptions[i];
            // Both routes receive text.c_str(), which ends at the first NUL, while text may go on
            // beyond it. The model is therefore given the truncated text: "x-ref\0tail" counts as
            // "x-ref".
            if (m_c)
                expectStatus(setter.setC(d.c, text.c_str()), DD_OK, setter.name);
            else
                expectSelf(((*d.handle).*setter.set)(text.c_str()), *d.handle, setter.name);
            (*d.node).*setter.field = model::truncated(text);
            return;
        }
        case AttachGraph: {
            std::size_t const i = in.byte() % descriptionSlots;
            std::size_t const g = in.byte() % graphSlots;
            // Through C a graph already freed may be passed as well, since the library is expected
            // to refuse it. Through the classes it has to be live.
            if (!m_descriptions[i].usable() || !(m_c ? m_graphs[g].exists() : m_graphs[g].usable()))
                return;
            trace("d" + std::to_string(i) + ".designGraph(g" + std::to_string(g) + ")");
            // The status due is worked out from attached before the model's own designGraph runs
            // below. A graph can be attached once: a second attach is misuse through C and
            // silently ignored through the classes.
            if (m_c)
                expectStatus(dd_description_add_design_graph(m_descriptions[i].c, m_graphs[g].c),
                             misuseUnless(!m_graphs[g].node->attached), "dd_description_add_design_graph");
            else
                expectSelf(m_descriptions[i].handle->designGraph(*m_graphs[g].handle), *m_descriptions[i].handle,
                           "designGraph");
            // Called even when the library refused, so the model has to ignore a repeated attach
            // by its own rule, just as the library does.
            m_descriptions[i].node->designGraph(m_graphs[g].node);
            return;
        }
        case SetCreatingService: {
            std::size_t const g = in.byte() % graphSlots;
            std::string const text = in.text();
            // A freed graph is dealt with first and returns without touching the model. What
            // passes on to the next check is an empty slot, a live graph or, through the classes,
            // a freed one to be skipped.
            if (m_c && m_graphs[g].exists() && !m_graphs[g].usable()) {
                trace("g" + std::to_string(g) + ".creatingService(...)  // freed");
                expectStatus(dd_graph_set_creating_service(m_graphs[g].c, text.c_str()), DD_E_MISUSE,
                             "dd_graph_set_creating_service on a freed graph");
                return;
            }
            if (!m_graphs[g].usable())
                return;
            trace("g" + std::to_string(g) + ".creatingService(" + quoted(text) + ")");
            if (m_c)
                expectStatus(dd_graph_set_creating_service(m_graphs[g].c, text.c_str()), DD_OK,
                             "dd_graph_set_creating_service");
            else
                expectSelf(m_graphs[g].handle->creatingService(text.c_str()), *m_graphs[g].handle, "creatingService");
            m_graphs[g].node->creatingService = model::truncated(text);
            return;
        }
        case AddObject:
        case AddRoot: {
            bool const root = kind == AddRoot;
            std::size_t const g = in.byte() % graphSlots;
            std::size_t const o = in.byte() % objectSlots;
            GraphSlot &graph = m_graphs[g];
            ObjectSlot &object = m_objects[o];
            // Through C an object freed with its graph may still be named;
            // so may a graph, which then refuses.
            if (m_c ? !graph.exists() || !object.exists() : !graph.usable() || !object.usable())
                return;
            trace("g" + std::to_string(g) + (root ? ".rootDesignObject(o" : ".designObject(o") + std::to_string(o)
                  + ")");
            // A freed graph refuses whatever the object is, so this comes before the checks that
            // depend on the object. The model is left unchanged.
            if (m_c && !graph.usable()) {
                expectStatus(root ? dd_graph_add_root_design_object(graph.c, object.c)
                                  : dd_graph_add_design_object(graph.c, object.c),
                             DD_E_MISUSE, "a call on a freed graph");
                return;
            }
            if (root) {
                if (m_c)
                    expectStatus(dd_graph_add_root_design_object(graph.c, object.c), DD_OK,
                                 "dd_graph_add_root_design_object");
                else
                    expectSelf(graph.handle->rootDesignObject(*object.handle), *graph.handle, "rootDesignObject");
                // A root is recorded by id alone. The same object may be named as root more than
                // once, or without having been added to this graph, and success is due each time.
                graph.node->rootIds.push_back(object.node->id);
            } else {
                // An object belongs to one graph at most, so inGraph decides between success and
                // misuse. It has to be read before the model's designObject below changes it.
                if (m_c)
                    expectStatus(dd_graph_add_design_object(graph.c, object.c), misuseUnless(!object.node->inGraph),
                                 "dd_graph_add_design_object");
                else
                    expectSelf(graph.handle->designObject(*object.handle), *graph.handle, "designObject");
                graph.node->designObject(object.node);
            }
            return;
        }
        case SetObjectText: {
            std::size_t const o = in.byte() % objectSlots;
            ObjectText const &setter = objectTexts[in.byte() % 4];
            std::string const text = in.text();
            ObjectSlot &object = m_objects[o];
            // The C call is wrapped in a lambda so that it is made only if the object turns out to
            // be freed; for a live object it is made further down, after the trace.
            if (refusedAsFreed(
                    object, [&] { return setter.setC(object.c, text.c_str()); }, setter.name))
                return;
            // Still needed after the check above, which returns false both for an empty slot and
            // for a freed object in a class session.
            if (!object.usable())
                return;
            trace("o" + std::to_string(o) + "." + setter.name + "(" + quoted(text) + ")");
            if (m_c)
                expectStatus(setter.setC(object.c, text.c_str()), DD_OK, setter.name);
            else
                expectSelf(((*object.handle).*setter.set)(text.c_str()), *object.handle, setter.name);
            (*object.node).*setter.field = model::truncated(text);
            return;
        }
        case AddMetadata: {
            std::size_t const o = in.byte() % objectSlots;
            // Key and value are read in separate statements because the order in which function
            // arguments are evaluated is not fixed, and the input's meaning would depend on it.
            std::string const key = in.text();
            std::string const value = in.text();
            ObjectSlot &object = m_objects[o];
            if (refusedAsFreed(
                    object, [&] { return dd_object_add_metadata(object.c, key.c_str(), value.c_str()); },
                    "dd_object_add_metadata"))
                return;
            if (!object.usable())
                return;
            trace("o" + std::to_string(o) + ".metadata(" + quoted(key) + ", " + quoted(value) + ")");
            if (m_c)
                expectStatus(dd_object_add_metadata(object.c, key.c_str(), value.c_str()), DD_OK,
                             "dd_object_add_metadata");
            else
                expectSelf(object.handle->metadata(key.c_str(), value.c_str()), *object.handle, "metadata");
            // Appended, not looked up: a repeated key is kept as a further pair, in the order of
            // the calls.
            object.node->metadata.emplace_back(model::truncated(key), model::truncated(value));
            return;
        }
        case SetVersion: {
            std::size_t const o = in.byte() % objectSlots;
            std::uint32_t const version = in.version();
            ObjectSlot &object = m_objects[o];
            if (refusedAsFreed(
                    object, [&] { return dd_object_set_version(object.c, version); }, "dd_object_set_version"))
                return;
            if (!object.usable())
                return;
            trace("o" + std::to_string(o) + ".version(" + std::to_string(version) + "u)");
            if (m_c)
                expectStatus(dd_object_set_version(object.c, version), DD_OK, "dd_object_set_version");
            else
                expectSelf(object.handle->version(version), *object.handle, "version");
            object.node->version = version;
            return;
        }
        case AddReference:
        case AddTypedReference: {
            bool const typed = kind == AddTypedReference;
            std::size_t const o = in.byte() % objectSlots;
            // The untyped call reads no type from the input; the model treats it as a reference of
            // type "x-ref". A typed call with exactly that text must therefore give the same
            // result.
            std::string const type = typed ? in.text() : std::string("x-ref");
            std::size_t const t = in.byte() % objectSlots;
            ObjectSlot &object = m_objects[o];
            // Nothing keeps o and t apart, so an object may refer to itself.
            ObjectSlot &target = m_objects[t];
            // Through C the target may be one freed with its graph: only its
            // id is read.
            if (!(m_c ? target.exists() : target.usable()))
                return;
            // Shared by the refusal check and the ordinary C path, so both make exactly the same
            // call. It captures by reference and is used only within this case.
            auto const referenceC = [&] {
                return typed ? dd_object_add_reference_of_type(object.c, type.c_str(), target.c)
                             : dd_object_add_reference(object.c, target.c);
            };
            if (refusedAsFreed(object, referenceC, "dd_object_add_reference"))
                return;
            if (!object.usable())
                return;
            if (typed)
                trace("o" + std::to_string(o) + ".reference(" + quoted(type) + ", o" + std::to_string(t) + ")");
            else
                trace("o" + std::to_string(o) + ".reference(o" + std::to_string(t) + ")");
            if (m_c)
                expectStatus(referenceC(), DD_OK, "dd_object_add_reference");
            else if (typed)
                expectSelf(object.handle->reference(type.c_str(), *target.handle), *object.handle, "reference");
            else
                expectSelf(object.handle->reference(*target.handle), *object.handle, "reference");
            // Only the target's id goes into the model, so the target's handle can be destroyed
            // later without affecting this reference.
            object.node->reference(model::truncated(type), target.node->id);
            return;
        }
        case AddReferenceMetadata:
        case AddTypedReferenceMetadata: {
            bool const typed = kind == AddTypedReferenceMetadata;
            std::size_t const o = in.byte() % objectSlots;
            std::string const type = typed ? in.text() : std::string("x-ref");
            std::size_t const t = in.byte() % objectSlots;
            std::string const key = in.text();
            std::string const value = in.text();
            ObjectSlot &object = m_objects[o];
            ObjectSlot &target = m_objects[t];
            // The target is checked before the object, so an empty target slot ends the call even
            // if the object was freed and a refusal could have been tested.
            if (!(m_c ? target.exists() : target.usable()))
                return;
            auto const metadataC = [&] {
                return typed ? dd_object_add_reference_metadata_of_type(object.c, type.c_str(), target.c, key.c_str(),
                                                                        value.c_str())
                             : dd_object_add_reference_metadata(object.c, target.c, key.c_str(), value.c_str());
            };
            if (refusedAsFreed(object, metadataC, "dd_object_add_reference_metadata"))
                return;
            if (!object.usable())
                return;
            std::string const pair = quoted(key) + ", " + quoted(value) + ")";
            if (typed)
                trace("o" + std::to_string(o) + ".addReferenceMetadata(" + quoted(type) + ", o" + std::to_string(t)
                      + ", " + pair);
            else
                trace("o" + std::to_string(o) + ".addReferenceMetadata(o" + std::to_string(t) + ", " + pair);
            // Metadata can only be added to a reference that exists with this type and this
            // target. Through C its absence is misuse; through the classes the call does nothing
            // and still returns the handle.
            if (m_c)
                expectStatus(metadataC(),
                             misuseUnless(object.node->isReferenced(model::truncated(type), target.node->id)),
                             "dd_object_add_reference_metadata");
            else if (typed)
                expectSelf(
                    object.handle->addReferenceMetadata(type.c_str(), *target.handle, key.c_str(), value.c_str()),
                    *object.handle, "addReferenceMetadata");
            else
                expectSelf(object.handle->addReferenceMetadata(*target.handle, key.c_str(), value.c_str()),
                           *object.handle, "addReferenceMetadata");
            // Runs whether or not the reference exists, so the model must itself drop metadata
            // that has nowhere to go.
            object.node->addReferenceMetadata(model::truncated(type), target.node->id, model::truncated(key),
                                              model::truncated(value));
            return;
        }
        case Write: {
            std::size_t const i = in.byte() % descriptionSlots;
            // The limit applies only to writes asked for by the input; run() calls write()
            // directly at the end.
            if (m_descriptions[i].usable() && m_writes < maxWrites)
                write(i);
            return;
        }
        case DestroyDescription:
            destroyDescription(in.byte() % descriptionSlots);
            return;
        case DestroyGraph:
            destroyGraph(in.byte() % graphSlots);
            return;
        case DestroyObject:
            destroyObject(in.byte() % objectSlots);
            return;
        case CallCount:
            return;
        }
    }

    // Through C, a call on an object freed with its graph or description is
    // made, and must be refused; true when it was such a call.
    template <typename CCall>
    bool refusedAsFreed(ObjectSlot const &object, CCall call, char const *name)
    {
        // False covers three cases: a class session, an empty slot and a live object. The caller
        // therefore still has to test usable() before going on.
        if (!m_c || !object.exists() || object.usable())
            return false;
        trace(std::string(name) + " on a freed object");
        expectStatus(call(), DD_E_MISUSE, name);
        return true;
    }

    // Prints the model, has the library write the same description, fills in creation dates the
    // model could not know, then compares bytes and finally loaded values. The dates must be
    // settled first, or both comparisons would trip over them.
    void write(std::size_t i)
    {
        ++m_writes;
        trace("d" + std::to_string(i) + ".toJson()");
        std::vector<model::DatePlace> dates;
        // Also fills dates with the offset of each creation date in the printed text, which is
        // what lets the loop below patch them in place.
        std::string expected = model::print(*m_descriptions[i].node, dates);
        bool const written = m_c ? dd_description_to_json(m_descriptions[i].c, documentPath.c_str()) == DD_OK
                                 : m_descriptions[i].handle->toJson(documentPath.c_str());
        if (!written)
            fail("toJson returned false for " + documentPath);
        std::string const actual = readFile(documentPath);
        for (model::DatePlace const &place : dates) {
            // Past a difference the places no longer line up; the
            // comparison below reports it.
            if (expected.compare(0, place.offset, actual, 0, place.offset) != 0)
                break;
            // Getting here means that everything before the offset agrees, so actual is at least
            // that long and the substr below cannot throw. It also relies on earlier dates having
            // been patched already.
            model::Graph &graph = *place.graph;
            // A date learnt in an earlier write is not taken again. The byte comparison then
            // checks that the library repeats it unchanged.
            if (!graph.creationDate.empty())
                continue;
            std::string const date = actual.substr(place.offset, model::dateLength);
            // A clock set back while the graph was made leaves no window.
            bool const windowKnown = !graph.earliest.empty() && !graph.latest.empty() && graph.earliest <= graph.latest;
            // Dates are compared as strings, which relies on their format sorting in time order.
            // If local time falls back from 02:59:59 to 02:00:00 during construction, earliest is
            // above latest and only the form of the date is checked.
            if (!model::isDate(date) || (windowKnown && (date < graph.earliest || date > graph.latest)))
                fail("creation date \"" + show(date) + "\" is no local time between " + graph.earliest + " and "
                         + graph.latest,
                     expected, actual);
            // Kept in the shared graph node, so later writes expect this very date and the loaded
            // document is compared by date as well.
            graph.creationDate = date;
            // Old and new text have the same length, so the offsets of the dates still to come
            // stay valid.
            expected.replace(place.offset, model::dateLength, date);
        }
        if (expected != actual)
            fail("written document", expected, actual);
        // And back: the loader gives every value the model holds.
        std::string const difference = designfuzz::loadedDifference(*m_descriptions[i].node, documentPath);
        if (!difference.empty())
            fail("the document read back: " + difference, expected, actual);
    }

    void destroyDescription(std::size_t i)
    {
        DescriptionSlot &slot = m_descriptions[i];
        if (!slot.exists())
            return;
        trace("~d" + std::to_string(i));
        slot.handle.reset();
        // In a class session slot.c is null here, so this also checks that destroying a null
        // handle succeeds. The same holds for the graph and object versions below.
        expectStatus(dd_description_destroy(slot.c), DD_OK, "dd_description_destroy");
        slot.c = nullptr;
        // Tells the model that the description is gone, after the library has done the same. Graph
        // and object slots may still share nodes with it, and their usable() depends on this step.
        slot.node->destroy();
        slot.node.reset();
    }

    void destroyGraph(std::size_t g)
    {
        GraphSlot &slot = m_graphs[g];
        if (!slot.exists())
            return;
        trace("~g" + std::to_string(g));
        slot.handle.reset();
        expectStatus(dd_graph_destroy(slot.c), DD_OK, "dd_graph_destroy");
        slot.c = nullptr;
        // An attached graph belongs to its description, so destroying the handle leaves it in the
        // document. An unattached one goes now and takes its objects with it, whose handles may
        // still sit in their slots.
        if (!slot.node->attached)
            slot.node->freeWithObjects();
        slot.node.reset();
    }

    void destroyObject(std::size_t o)
    {
        ObjectSlot &slot = m_objects[o];
        if (!slot.exists())
            return;
        trace("~o" + std::to_string(o));
        slot.handle.reset();
        expectStatus(dd_object_destroy(slot.c), DD_OK, "dd_object_destroy");
        slot.c = nullptr;
        // No model call is needed, unlike for graphs and descriptions: only this slot's share of
        // the node is dropped, and an object already in a graph is not marked as freed.
        slot.node.reset();
    }

    // Fixed for the life of the session, so handles of the two kinds are not mixed within it.
    bool m_c;
    DescriptionSlot m_descriptions[descriptionSlots];
    GraphSlot m_graphs[graphSlots];
    ObjectSlot m_objects[objectSlots];
    // These counters only go up; destroying a handle does not give its construction back.
    int m_madeDescriptions = 0;
    int m_madeGraphs = 0;
    int m_madeObjects = 0;
    int m_writes = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tracing = std::getenv("DESIGNDESCRIPTION_FUZZ_TRACE") != nullptr;
    // Memory-backed when there is such a folder: every input writes files.
    std::error_code error;
    fs::path base = "/dev/shm";
    // is_directory is given an error code so that a missing folder reads as false and does not
    // throw. Being a directory is not enough, as the process must also be able to write there.
    if (!fs::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0)
        base = fs::temp_directory_path();
    std::string folder = (base / "designdescription-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer and the
    // X's must stay at the very end. Each process gets a folder of its own, which lets several
    // fuzzers run side by side.
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror(("cannot make a folder like " + folder).c_str());
        std::exit(1);
    }
    documentPath = (fs::path(folder) / "document.json").string();
    // Registered only after documentPath is set, since removeScratch takes the folder from it. The
    // exit above happens earlier and so has nothing to remove.
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    Input in(data, size);
    // Every input through the classes, then through the C interface.
    trace("-- input of " + std::to_string(size) + " bytes, through the classes");
    // This session destroys its handles before the second one starts, so the two share no slots
    // and no model nodes.
    Session(false).run(in);
    // A fresh Input starts again at the first byte; the first one has been moved forward by its
    // session.
    Input again(data, size);
    trace("-- the same through the C interface");
    Session(true).run(again);
    return 0;
}
