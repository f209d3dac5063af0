// The document layer against the cJSON that is linked: the trees it makes
// are cJSON's own to read, its printer gives the bytes of
// cJSON_PrintUnformatted for them, and the behaviours of cJSON that it
// relies on hold. A cJSON release that changes one of them fails a test
// named after it.
//
// Links the library's sources statically to reach the layer.

#include "document/Arena.h"
#include "document/DescriptionFragment.h"
#include "document/Escape.h"
#include "document/GraphFragment.h"
#include "document/GrowingText.h"
#include "document/NodeLayout.h"
#include "document/Nodes.h"
#include "document/ObjectFragment.h"
#include "document/Printer.h"
#include "document/Room.h"

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
namespace doc = velmarin::quillmesh::designdescription::document;
using doc::Node;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// cJSON's allocator, counted: every byte the layer takes comes through it,
// on any thread.
struct CountingHooks {
    static inline std::atomic<long long> live{0};
    static inline std::atomic<long long> blocks{0};
    static inline std::atomic<std::size_t> liveBytes{0};

    static void *CJSON_CDECL allocate(std::size_t size)
    {
        auto *const block = static_cast<std::size_t *>(std::malloc(size + sizeof(std::max_align_t)));
        if (block == nullptr)
            return nullptr;
        *block = size;
        ++live;
        ++blocks;
        liveBytes += size;
        return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
    }
    static void CJSON_CDECL release(void *p)
    {
        if (p == nullptr)
            return;
        auto *const block = reinterpret_cast<std::size_t *>(static_cast<char *>(p) - sizeof(std::max_align_t));
        --live;
        liveBytes -= *block;
        // Spoilt, so that a read after the free shows in the bytes.
        std::memset(p, 0xDD, *block);
        std::free(block);
    }

    CountingHooks()
    {
        live = blocks = 0;
        liveBytes = 0;
        cJSON_Hooks hooks{allocate, release};
        cJSON_InitHooks(&hooks);
    }
    ~CountingHooks() { cJSON_InitHooks(nullptr); }
    CountingHooks(CountingHooks const &) = delete;
    CountingHooks &operator=(CountingHooks const &) = delete;
};

struct Pieces {
    std::string bytes;
    std::vector<std::size_t> sizes;
    // Refuses every piece after this many.
    std::size_t refuseAfter = std::numeric_limits<std::size_t>::max();

    static bool write(void *context, char const *data, std::size_t size)
    {
        auto *const self = static_cast<Pieces *>(context);
        if (self->sizes.size() >= self->refuseAfter)
            return false;
        self->bytes.append(data, size);
        self->sizes.push_back(size);
        return true;
    }
};

std::string printed(Node const *root)
{
    doc::Printer printer;
    Pieces pieces;
    EXPECT_TRUE(printer.print(root, doc::Sink{&pieces, Pieces::write}));
    return pieces.bytes;
}

std::string printedByCJson(Node const *node)
{
    char *const text = cJSON_PrintUnformatted(node);
    if (text == nullptr) {
        ADD_FAILURE() << "cJSON printed nothing";
        return {};
    }
    std::string result(text);
    cJSON_free(text);
    return result;
}

// Every byte value but NUL, which ends a text.
std::string allBytes()
{
    std::string text;
    for (int c = 1; c < 256; ++c)
        text += static_cast<char>(c);
    return text;
}

// One document with every kind of fragment and node the layer makes, with
// `text` wherever a caller's text goes.
class Document {
public:
    explicit Document(std::string const &text)
        : graph(text.c_str())
        , a(1)
        , b(std::numeric_limits<std::int32_t>::min())
        , c(std::numeric_limits<std::int32_t>::max())
    {
        char const *const t = text.c_str();
        for (auto member : {Text::id, Text::name, Text::currentVersion})
            description.setText(member, t);
        graph.setCreatingService(t);
        for (auto member : {Object::about, Object::relativePath, Object::displayName, Object::contentType})
            a.setText(member, t);
        a.setVersion(std::numeric_limits<unsigned int>::max());
        a.addMetadata(t, t);
        a.addMetadata("k", t);
        b.setVersion(0);
        // Two entries, one with two relationships, one without.
        a.addReference(t, 2);
        a.addReference(t, -5);
        a.addReferenceMetadata(t, 2, t, t);
        a.addReferenceMetadata(t, 2, t, "second");
        a.addReferenceMetadata(t, -5, "k", "v");
        a.addReference("x-ref", 0);
        graph.addRoot(1);
        graph.addRoot(std::numeric_limits<std::int32_t>::min());
        graph.adopt(a);
        graph.adopt(b);
        // c stays alone.
        description.adopt(graph);
    }
    ~Document()
    {
        description.release();
        c.release();
    }
    Document(Document const &) = delete;
    Document &operator=(Document const &) = delete;

    using Text = doc::DescriptionFragment::Text;
    using Object = doc::ObjectFragment::Text;

    doc::DescriptionFragment description;
    doc::GraphFragment graph;
    doc::ObjectFragment a;
    doc::ObjectFragment b;
    doc::ObjectFragment c;
};

// The same document made with cJSON's own calls: numbers as number nodes,
// arrays of ids and metadata objects as nodes of their own.
cJSON *madeByCJson(std::string const &text)
{
    char const *const t = text.c_str();
    cJSON *const root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "name", "Velmarin Design Description");
    cJSON_AddStringToObject(root, "version", "0.1");
    cJSON *const description = cJSON_AddObjectToObject(root, "designDescription");
    cJSON_AddStringToObject(description, "id", t);
    cJSON_AddStringToObject(description, "name", t);
    cJSON_AddStringToObject(description, "currentVersion", t);
    cJSON *const graphs = cJSON_AddArrayToObject(description, "designGraphs");
    cJSON *const graph = cJSON_CreateObject();
    cJSON_AddItemToArray(graphs, graph);
    cJSON_AddStringToObject(graph, "creationDate", t);
    cJSON_AddStringToObject(graph, "creatingService", t);
    int const roots[] = {1, std::numeric_limits<int>::min()};
    cJSON_AddItemToObject(graph, "rootIds", cJSON_CreateIntArray(roots, 2));
    cJSON_AddArrayToObject(graph, "designObjectRefs");
    cJSON *const objects = cJSON_AddArrayToObject(graph, "designObjects");
    auto const object = [&](double id, double version, char const *texts) {
        cJSON *const o = cJSON_CreateObject();
        cJSON_AddItemToArray(objects, o);
        cJSON_AddNumberToObject(o, "id", id);
        cJSON_AddNumberToObject(o, "version", version);
        for (char const *name : {"about", "relativePath", "displayName", "contentType"})
            cJSON_AddStringToObject(o, name, texts);
        cJSON_AddNullToObject(o, "shareInfo");
        return o;
    };
    cJSON *const a = object(1, 4294967295.0, t);
    cJSON *const references = cJSON_AddArrayToObject(a, "references");
    cJSON *const first = cJSON_CreateObject();
    cJSON_AddItemToArray(references, first);
    cJSON_AddStringToObject(first, "type", t);
    int const ids[] = {2, -5};
    cJSON_AddItemToObject(first, "ids", cJSON_CreateIntArray(ids, 2));
    cJSON *const relationships = cJSON_AddArrayToObject(first, "relationships");
    for (int const id : {2, -5}) {
        cJSON *const relationship = cJSON_CreateObject();
        cJSON_AddItemToArray(relationships, relationship);
        cJSON_AddNumberToObject(relationship, "id", id);
        cJSON *const pairs = cJSON_AddObjectToObject(relationship, "metadata");
        if (id == 2) {
            cJSON_AddStringToObject(pairs, t, t);
            cJSON_AddStringToObject(pairs, t, "second");
        } else {
            cJSON_AddStringToObject(pairs, "k", "v");
        }
    }
    cJSON *const second = cJSON_CreateObject();
    cJSON_AddItemToArray(references, second);
    cJSON_AddStringToObject(second, "type", "x-ref");
    int const zero[] = {0};
    cJSON_AddItemToObject(second, "ids", cJSON_CreateIntArray(zero, 1));
    cJSON *const metadata = cJSON_AddObjectToObject(a, "metadata");
    cJSON_AddStringToObject(metadata, t, t);
    cJSON_AddStringToObject(metadata, "k", t);
    cJSON *const b = object(std::numeric_limits<int>::min(), 0, "");
    cJSON_AddArrayToObject(b, "references");
    cJSON_AddObjectToObject(b, "metadata");
    return root;
}

// Texts that take each escape, and none, at every place in a word and
// across the printer's pieces.
std::vector<std::string> texts()
{
    std::vector<std::string> all = {"", "plain", allBytes(), "a\"b\\c\n\t\x01/\xC3\xA9"};
    for (int c = 1; c < 256; ++c)
        all.emplace_back(1, static_cast<char>(c));
    for (std::size_t at = 0; at < 17; ++at) {
        std::string text(24, 'x');
        text[at] = '\x1f';
        all.push_back(text);
    }
    // Longer than a piece of the printer's buffer, plain and escaped.
    all.emplace_back(doc::Printer::bufferSize + 3, 'p');
    std::string mixed;
    while (mixed.size() < doc::Printer::bufferSize)
        mixed += allBytes();
    all.push_back(mixed);
    return all;
}

TEST(DocumentPrinter, GivesTheBytesOfCJsonForEveryNodeAndText)
{
    for (std::string const &text : texts()) {
        Document document(text);
        std::string const ours = printed(document.description.root());
        ASSERT_EQ(ours, printedByCJson(document.description.root())) << "text of " << text.size() << " bytes";
        // The lone object prints the same way too.
        ASSERT_EQ(printed(document.c.node()), printedByCJson(document.c.node()));
    }
}

TEST(DocumentPrinter, GivesTheBytesOfATreeMadeByCJsonItself)
{
    // Arrays of ids and metadata objects are raw texts in the layer's
    // trees, and integers numbers that its printer formats: they must print
    // as cJSON's number nodes, arrays and objects do.
    for (std::string const &text : {std::string("t"), allBytes()}) {
        Document document(text);
        // The graph's date is the caller's text here too.
        cJSON *const expected = madeByCJson(text);
        EXPECT_EQ(printed(document.description.root()), printedByCJson(expected));
        cJSON_Delete(expected);
    }
}

TEST(DocumentPrinter, PrintsNodesMadeByCJsonAsItDoes)
{
    // Numbers, literals, and names of every byte value.
    double const numbers[] = {0.0,
                              -0.0,
                              1.0,
                              -2147483648.0,
                              2147483647.0,
                              4294967295.0,
                              0.1,
                              1.0 / 3.0,
                              1e21,
                              -1e-300,
                              123456789012345678.0,
                              std::nan(""),
                              std::numeric_limits<double>::infinity()};
    cJSON *const array = cJSON_CreateArray();
    for (double const number : numbers)
        cJSON_AddItemToArray(array, cJSON_CreateNumber(number));
    cJSON_AddItemToArray(array, cJSON_CreateTrue());
    cJSON_AddItemToArray(array, cJSON_CreateFalse());
    cJSON_AddItemToArray(array, cJSON_CreateNull());
    cJSON_AddItemToArray(array, cJSON_CreateRaw("[1,{}]"));
    cJSON *const object = cJSON_CreateObject();
    cJSON_AddItemToArray(array, object);
    for (std::string const &name : {allBytes(), std::string(), std::string("\x1f\"")})
        cJSON_AddStringToObject(object, name.c_str(), name.c_str());
    EXPECT_EQ(printed(array), printedByCJson(array));
    cJSON_Delete(array);
}

TEST(DocumentPrinter, RefusesWhatCJsonRefuses)
{
    // A raw node without text, and a node of no type.
    for (int const type : {cJSON_Raw, cJSON_Invalid}) {
        cJSON *const array = cJSON_CreateArray();
        cJSON *const node = cJSON_CreateNull();
        node->type = type;
        cJSON_AddItemToArray(array, node);
        EXPECT_EQ(cJSON_PrintUnformatted(array), nullptr);
        doc::Printer printer;
        Pieces pieces;
        EXPECT_FALSE(printer.print(array, doc::Sink{&pieces, Pieces::write}));
        cJSON_Delete(array);
    }
}

TEST(DocumentPrinter, HandsOverPiecesAndStopsWhenTheSinkRefuses)
{
    // Strings go in pieces of at most the buffer's size.
    Document document("t");
    std::string const big(3 * doc::Printer::bufferSize, '\x01');
    document.a.setText(doc::ObjectFragment::Text::displayName, big.c_str());
    doc::Printer printer;
    Pieces all;
    ASSERT_TRUE(printer.print(document.description.root(), doc::Sink{&all, Pieces::write}));
    EXPECT_GT(all.sizes.size(), 10u);
    for (std::size_t const size : all.sizes)
        EXPECT_LE(size, doc::Printer::bufferSize);
    EXPECT_EQ(all.bytes, printedByCJson(document.description.root()));

    Pieces refusing;
    refusing.refuseAfter = 2;
    EXPECT_FALSE(printer.print(document.description.root(), doc::Sink{&refusing, Pieces::write}));
    EXPECT_EQ(refusing.sizes.size(), 2u);
}

TEST(Escape, MeasuresWhatItWrites)
{
    for (std::string const &text : texts()) {
        std::string out(text.size() * doc::longestEscape, '\0');
        char *const end = doc::writeEscaped(out.data(), text.data(), text.size());
        EXPECT_EQ(static_cast<std::size_t>(end - out.data()), doc::escapedLength(text.data(), text.size()));
    }
}

// What the layer relies on in cJSON, one test each.

TEST(CJsonContract, ReadsTheLayersListsAndNames)
{
    Document document("t");
    Node *const object = document.a.node();
    // Members in order, found by name, and each list linked as cJSON links:
    // the first's prev is the last, the last's next is null.
    EXPECT_EQ(cJSON_GetArraySize(object), 9);
    EXPECT_STREQ(cJSON_GetArrayItem(object, 4)->string, "displayName");
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(object, "displayName"), cJSON_GetArrayItem(object, 4));
    EXPECT_EQ(object->child->prev, cJSON_GetArrayItem(object, 8));
    EXPECT_EQ(cJSON_GetArrayItem(object, 8)->next, nullptr);
    // cJSON's own append goes after the layer's last element.
    Node *const references = cJSON_GetObjectItemCaseSensitive(object, "references");
    cJSON *const extra = cJSON_CreateNull();
    ASSERT_TRUE(cJSON_AddItemToArray(references, extra));
    EXPECT_EQ(cJSON_GetArraySize(references), 3);
    EXPECT_EQ(cJSON_GetArrayItem(references, 2), extra);
    cJSON_Delete(cJSON_DetachItemViaPointer(references, extra));
    EXPECT_EQ(cJSON_GetArraySize(references), 2);
}

TEST(CJsonContract, ReadsTheTypeFromTheLowByteOnly)
{
    // The layer marks nodes with bits above cJSON's flags; cJSON's type
    // tests and printer must not see them.
    doc::Room room;
    ASSERT_TRUE(room.open(1024));
    doc::nodes::Block block(room, 2, 64);
    Node *const text = block.staticText("");
    Node *const raw = doc::growing::arrayWith(block, 7);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(raw, nullptr);
    std::string const large(doc::Room::largestShared + 1, 'L');
    ASSERT_TRUE(doc::nodes::setText(room, text, large.c_str()));
    EXPECT_TRUE(doc::layout::ownsText(text)) << "a large text has a chunk of its own, and says so";
    EXPECT_NE(text->type & ~0x3FF, 0);
    EXPECT_TRUE(cJSON_IsString(text));
    EXPECT_TRUE(cJSON_IsRaw(raw));
    EXPECT_EQ(printedByCJson(text), "\"" + large + "\"");
    EXPECT_EQ(printedByCJson(raw), "[7]");
    room.release();
}

TEST(CJsonContract, DuplicatesTheLayersTreesIntoItsOwn)
{
    // A cJSON tool may copy the tree: the copy is cJSON's own, equal to it,
    // and cJSON_Delete frees the copy without touching the layer's nodes or
    // constant names.
    Document document(allBytes());
    cJSON *const copy = cJSON_Duplicate(document.description.root(), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(cJSON_Compare(copy, document.description.root(), true));
    EXPECT_EQ(printedByCJson(copy), printed(document.description.root()));
    cJSON_Delete(copy);
    EXPECT_EQ(printed(document.description.root()), printedByCJson(document.description.root()));
}

TEST(CJsonContract, AllocatesThroughTheHooksAndTheLayerFreesAll)
{
    CountingHooks hooks;
    {
        Document document(std::string(2000, 'x'));
        EXPECT_GT(CountingHooks::blocks, 0);
        // cJSON's printer allocates through the same hooks.
        char *const text = cJSON_PrintUnformatted(document.description.root());
        cJSON_free(text);
    }
    EXPECT_EQ(CountingHooks::live, 0);
}

TEST(Room, FreesEveryChunkOfAdoptedRingsOnce)
{
    CountingHooks hooks;
    doc::Room parent;
    doc::Room child;
    doc::Room grandchild;
    ASSERT_TRUE(parent.open(64));
    ASSERT_TRUE(child.open(64));
    ASSERT_TRUE(grandchild.open(64));
    // Each grows, takes large blocks and gives one back, before and after
    // it is adopted.
    for (doc::Room *room : {&parent, &child, &grandchild}) {
        for (int i = 0; i < 100; ++i)
            ASSERT_NE(room->take(48), nullptr);
        doc::Room::giveBack(room->takeOwn(10000));
        ASSERT_NE(room->takeOwn(5000), nullptr);
    }
    child.adopt(grandchild);
    parent.adopt(child);
    for (doc::Room *room : {&parent, &child, &grandchild}) {
        for (int i = 0; i < 100; ++i)
            ASSERT_NE(room->take(48), nullptr);
        doc::Room::giveBack(room->takeOwn(10000));
        ASSERT_NE(room->takeOwn(5000), nullptr);
    }
    EXPECT_GT(CountingHooks::live, 6);
    parent.release();
    EXPECT_EQ(CountingHooks::live, 0);
}

// Pieces of a room filled with a byte each, and checked before the room
// goes: a ledger page or reserve placed where the room hands out memory
// would show as a changed byte, or in the release.
struct Marked {
    std::vector<std::pair<unsigned char *, std::size_t>> pieces;

    bool take(doc::Room &room, std::size_t size)
    {
        auto *const piece = static_cast<unsigned char *>(room.take(size));
        if (piece == nullptr)
            return false;
        std::memset(piece, static_cast<int>(pieces.size() % 251), size);
        pieces.emplace_back(piece, size);
        return true;
    }
    bool intact() const
    {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t b = 0; b < pieces[i].second; ++b) {
                if (pieces[i].first[b] != i % 251)
                    return false;
            }
        }
        return true;
    }
};

// Leaves of which the parent takes one share each, in blocks of their own
// (large first chunks) or a shared one, so that the parent's newest page
// fills and the leaves' reserves become pages, some while their chunk has
// room left that they go on to fill. Some leaves grow or take own blocks
// before they are adopted, and so have ledgers by then, some after.
TEST(Room, AdoptsLeavesOfManyBlocksAndFreesEachOnce)
{
    enum class Change { none, fillsItsChunk, grows, takesOwn };
    // Larger than a quarter of the arena's largest block: a block of its own.
    constexpr std::size_t large = std::size_t{40} * 1024;
    struct Leaf {
        std::size_t firstChunk;
        Change before;
        Change after;
    };
    Leaf const leaves[] = {
        {large, Change::none, Change::none},      {large, Change::none, Change::fillsItsChunk},
        {large, Change::none, Change::grows},     {64, Change::none, Change::fillsItsChunk},
        {large, Change::none, Change::none},      {64, Change::none, Change::grows},
        {large, Change::grows, Change::none},     {64, Change::grows, Change::takesOwn},
        {large, Change::takesOwn, Change::none},  {large, Change::none, Change::takesOwn},
        {64, Change::takesOwn, Change::takesOwn}, {large, Change::none, Change::fillsItsChunk},
    };
    Marked marked;
    auto change = [&marked](doc::Room &room, Change how, std::size_t firstChunk) {
        bool ok = true;
        if (how == Change::fillsItsChunk) {
            // The half of the first chunk left, in small pieces, the last
            // one extended to the chunk's end.
            std::size_t const rest = firstChunk - firstChunk / 2;
            for (std::size_t taken = 16; ok && taken < rest; taken += 8)
                ok = marked.take(room, 8);
            void *const last = room.take(8);
            ok = ok && last != nullptr && room.extend(last, 8, 16);
        } else if (how == Change::grows) {
            for (std::size_t taken = 0; ok && taken < firstChunk + 4096; taken += 256)
                ok = marked.take(room, 256);
        } else if (how == Change::takesOwn) {
            ok = room.takeOwn(3000) != nullptr;
            void *const own = room.takeOwn(20000);
            ok = ok && own != nullptr;
            if (own != nullptr)
                doc::Room::giveBack(own);
        }
        return ok;
    };
    CountingHooks hooks;
    {
        doc::Room parent;
        ASSERT_TRUE(parent.open(64));
        std::vector<std::unique_ptr<doc::Room>> rooms;
        for (Leaf const &leaf : leaves) {
            rooms.push_back(std::make_unique<doc::Room>());
            doc::Room &room = *rooms.back();
            ASSERT_TRUE(room.openLeaf(leaf.firstChunk));
            ASSERT_TRUE(marked.take(room, leaf.firstChunk / 2));
            ASSERT_TRUE(change(room, leaf.before, leaf.firstChunk));
            long long const allocated = CountingHooks::blocks;
            parent.adopt(room);
            EXPECT_EQ(CountingHooks::blocks, allocated) << "adopting allocates nothing";
            ASSERT_TRUE(change(room, leaf.after, leaf.firstChunk));
        }
        EXPECT_TRUE(marked.intact());
        parent.release();
        EXPECT_EQ(CountingHooks::live, 0);
    }
    // A leaf released by itself, before and after it needed a ledger.
    for (Change const how : {Change::none, Change::fillsItsChunk, Change::grows, Change::takesOwn}) {
        doc::Room leaf;
        ASSERT_TRUE(leaf.openLeaf(large));
        ASSERT_TRUE(change(leaf, how, large));
        leaf.release();
        EXPECT_EQ(CountingHooks::live, 0);
    }
}

// A leaf makes its ledger in what its first chunk has left when that,
// with the reserve after the chunk, holds one; else apart. Either way the
// room goes on handing out only memory of its own.
TEST(Room, MakesItsLedgerInWhatTheChunkHasLeft)
{
    // A first chunk of its own block, so that a piece handed out past it
    // would lie outside any allocation.
    constexpr std::size_t chunk = std::size_t{40} * 1024;
    CountingHooks hooks;
    for (std::size_t const left : {0, 8, 80, 96, 104, 112, 200}) {
        SCOPED_TRACE(left);
        Marked marked;
        doc::Room leaf;
        ASSERT_TRUE(leaf.openLeaf(chunk));
        ASSERT_TRUE(marked.take(leaf, chunk - left));
        ASSERT_NE(leaf.takeOwn(100), nullptr);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(marked.take(leaf, 48));
        EXPECT_TRUE(marked.intact());
        leaf.release();
        EXPECT_EQ(CountingHooks::live, 0);
    }
}

// Two trees made at once on one thread, so that their chunks lie in the
// same blocks: objects made and changed in turn, some adopted before their
// changes, some after, and the graph adopted into the description midway.
// Texts of every kind of storage: in the chunk, cut from it, given back and
// taken again, and large ones of their own.
struct Tree {
    doc::DescriptionFragment description;
    doc::GraphFragment graph{"2024-01-02 03:04:05"};
    std::vector<std::unique_ptr<doc::ObjectFragment>> objects;

    void step(int i)
    {
        objects.push_back(std::make_unique<doc::ObjectFragment>(i));
        doc::ObjectFragment &object = *objects.back();
        bool const adoptedFirst = i % 2 == 0;
        if (adoptedFirst)
            graph.adopt(object);
        std::string const text(static_cast<std::size_t>(i * 97 % 3000), static_cast<char>('a' + i % 26));
        object.setText(doc::ObjectFragment::Text::displayName, text.c_str());
        if (i % 5 == 0) {
            std::string const large(doc::Room::largestCut + 100 + static_cast<std::size_t>(i), 'L');
            object.setText(doc::ObjectFragment::Text::about, large.c_str());
        }
        for (int k = 0; k < i % 40; ++k)
            object.addMetadata(("key-" + std::to_string(k)).c_str(), text.c_str() + text.size() / 2);
        // Given back, and taken again by a text of about its size.
        object.setText(doc::ObjectFragment::Text::displayName, "short");
        object.setText(doc::ObjectFragment::Text::contentType, text.c_str());
        if (i > 0) {
            object.addReference("type", i - 1);
            object.addReferenceMetadata("type", i - 1, "joint", text.c_str());
        }
        if (!adoptedFirst)
            graph.adopt(object);
        graph.addRoot(i);
    }
    void build(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            step(i);
            if (i == steps / 2)
                description.adopt(graph);
        }
    }
    ~Tree() { description.release(); }
};

TEST(Arena, InterleavedTreesFreeEveryBlockInEitherOrder)
{
    constexpr int steps = 120;
    std::string expected;
    {
        Tree alone;
        alone.build(steps);
        expected = printed(alone.description.root());
    }
    for (bool const firstFreedFirst : {true, false}) {
        CountingHooks hooks;
        auto first = std::make_unique<Tree>();
        auto second = std::make_unique<Tree>();
        for (int i = 0; i < steps; ++i) {
            first->step(i);
            second->step(i);
            if (i == steps / 2) {
                first->description.adopt(first->graph);
                second->description.adopt(second->graph);
            }
        }
        ASSERT_EQ(printed(first->description.root()), expected);
        ASSERT_EQ(printed(second->description.root()), expected);
        std::unique_ptr<Tree> &freed = firstFreedFirst ? first : second;
        std::unique_ptr<Tree> &kept = firstFreedFirst ? second : first;
        long long const before = CountingHooks::live;
        freed.reset();
        EXPECT_LT(CountingHooks::live, before) << "its own blocks and large texts are freed at once";
        EXPECT_GT(CountingHooks::live, 0) << "the blocks that the other tree shares stay";
        EXPECT_EQ(printed(kept->description.root()), expected) << "the other tree is untouched";
        kept.reset();
        EXPECT_EQ(CountingHooks::live, 0) << (firstFreedFirst ? "first made, first freed" : "last made, first freed");
    }
}

TEST(Arena, TreesBuiltOnTwoThreadsAtOnceAreFreedByTheOther)
{
    // Each thread builds its trees while the other builds, then frees the
    // other's; a block still current on the thread that made it is freed
    // when that thread ends.
    constexpr int steps = 60;
    constexpr int trees = 8;
    std::string expected;
    {
        Tree alone;
        alone.build(steps);
        expected = printed(alone.description.root());
    }
    CountingHooks hooks;
    std::vector<std::unique_ptr<Tree>> built[2];
    std::string printedOn[2];
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    auto const work = [&](int self) {
        for (int t = 0; t < trees; ++t) {
            built[self].push_back(std::make_unique<Tree>());
            built[self].back()->build(steps);
        }
        printedOn[self] = printed(built[self].front()->description.root());
        std::unique_lock<std::mutex> lock(mutex);
        ++ready;
        changed.notify_all();
        changed.wait(lock, [&] { return ready == 2; });
        lock.unlock();
        built[1 - self].clear();
    };
    std::thread one(work, 0);
    std::thread other(work, 1);
    one.join();
    other.join();
    EXPECT_EQ(printedOn[0], expected);
    EXPECT_EQ(printedOn[1], expected);
    EXPECT_TRUE(built[0].empty() && built[1].empty());
    EXPECT_EQ(CountingHooks::live, 0);
}

// A description, its graph and its objects, the objects referencing each
// other, through the classes or through the C functions; each handle's
// record lies in the arena beside the nodes.
struct HandleSet {
    HandleSet() = default;
    virtual ~HandleSet() = default;
    HandleSet(HandleSet const &) = delete;
    HandleSet &operator=(HandleSet const &) = delete;
    virtual void build(int objects) = 0;
    virtual std::string written() = 0;
    virtual void dropDescription() = 0;
    // The graph's and the objects' handles.
    virtual void dropOthers() = 0;
};

struct ClassHandles final : HandleSet {
    std::unique_ptr<dd::DesignDescription> description = std::make_unique<dd::DesignDescription>();
    std::unique_ptr<dd::DesignGraph> graph = std::make_unique<dd::DesignGraph>();
    std::vector<std::unique_ptr<dd::DesignObject>> objects;

    void build(int count) override
    {
        for (int i = 0; i < count; ++i) {
            dd::DesignObject &object = *objects.emplace_back(std::make_unique<dd::DesignObject>());
            object.displayName(("object " + std::to_string(i)).c_str()).metadata("key", "value");
            if (i > 0)
                object.reference(*objects[static_cast<std::size_t>(i) - 1])
                    .addReferenceMetadata(*objects[static_cast<std::size_t>(i) - 1], "joint", "x");
            graph->designObject(object).rootDesignObject(object);
        }
        description->designGraph(*graph);
    }
    std::string written() override
    {
        TempDir folder;
        std::string const path = (folder / "d.json").string();
        return description->toJson(path.c_str()) ? readFile(path) : "not written";
    }
    void dropDescription() override { description.reset(); }
    void dropOthers() override
    {
        objects.clear();
        graph.reset();
    }
};

struct CHandles final : HandleSet {
    dd_description *description = nullptr;
    dd_graph *graph = nullptr;
    std::vector<dd_object *> objects;

    CHandles()
    {
        EXPECT_EQ(dd_description_create(&description), DD_OK);
        EXPECT_EQ(dd_graph_create(&graph), DD_OK);
    }
    ~CHandles() override
    {
        dropDescription();
        dropOthers();
    }
    CHandles(CHandles const &) = delete;
    CHandles &operator=(CHandles const &) = delete;
    void build(int count) override
    {
        for (int i = 0; i < count; ++i) {
            dd_object *&object = objects.emplace_back();
            EXPECT_EQ(dd_object_create(&object), DD_OK);
            EXPECT_EQ(dd_object_set_display_name(object, ("object " + std::to_string(i)).c_str()), DD_OK);
            EXPECT_EQ(dd_object_add_metadata(object, "key", "value"), DD_OK);
            if (i > 0) {
                dd_object *const previous = objects[static_cast<std::size_t>(i) - 1];
                EXPECT_EQ(dd_object_add_reference(object, previous), DD_OK);
                EXPECT_EQ(dd_object_add_reference_metadata(object, previous, "joint", "x"), DD_OK);
            }
            EXPECT_EQ(dd_graph_add_design_object(graph, object), DD_OK);
            EXPECT_EQ(dd_graph_add_root_design_object(graph, object), DD_OK);
        }
        EXPECT_EQ(dd_description_add_design_graph(description, graph), DD_OK);
    }
    std::string written() override
    {
        TempDir folder;
        std::string const path = (folder / "d.json").string();
        return dd_description_to_json(description, path.c_str()) == DD_OK ? readFile(path) : "not written";
    }
    void dropDescription() override
    {
        dd_description_destroy(description);
        description = nullptr;
    }
    void dropOthers() override
    {
        for (dd_object *object : objects)
            dd_object_destroy(object);
        objects.clear();
        dd_graph_destroy(graph);
        graph = nullptr;
    }
};

TEST(Arena, HandlesGoneOnAnyThreadInEitherOrderFreeEveryBlock)
{
    enum class Destroyer { builder, otherAfterBuilderEnded, otherWhileBuilderLives };
    struct Case {
        char const *what;
        bool throughC;
        bool handlesFirst;
        Destroyer destroyer;
    };
    Case const cases[] = {
        {"classes, handles first, on the builder", false, true, Destroyer::builder},
        {"classes, description first, on the builder", false, false, Destroyer::builder},
        {"classes, handles first, after the builder", false, true, Destroyer::otherAfterBuilderEnded},
        {"classes, description first, while the builder lives", false, false, Destroyer::otherWhileBuilderLives},
        {"C, handles first, while the builder lives", true, true, Destroyer::otherWhileBuilderLives},
        {"C, description first, after the builder", true, false, Destroyer::otherAfterBuilderEnded},
        {"C, description first, on the builder", true, false, Destroyer::builder},
    };
    // Enough objects for records in several blocks, some shared with nodes.
    constexpr int objects = 300;
    for (Case const &c : cases) {
        CountingHooks hooks;
        std::unique_ptr<HandleSet> set;
        std::string first;
        auto const destroy = [&] {
            if (c.handlesFirst) {
                set->dropOthers();
                EXPECT_EQ(set->written(), first) << c.what << ": the tree outlives its handles";
            } else {
                set->dropDescription();
            }
            EXPECT_GT(CountingHooks::live, 0) << c.what << ": what is left holds its blocks";
            if (c.handlesFirst)
                set->dropDescription();
            else
                set->dropOthers();
        };
        std::promise<void> built;
        std::promise<void> destroyed;
        std::thread builder([&] {
            if (c.throughC)
                set = std::make_unique<CHandles>();
            else
                set = std::make_unique<ClassHandles>();
            set->build(objects);
            first = set->written();
            if (c.destroyer == Destroyer::builder) {
                destroy();
                EXPECT_EQ(CountingHooks::live, 0) << c.what << ": freed before the thread ends";
            }
            built.set_value();
            if (c.destroyer == Destroyer::otherWhileBuilderLives)
                destroyed.get_future().wait();
        });
        built.get_future().wait();
        if (c.destroyer == Destroyer::otherAfterBuilderEnded)
            builder.join();
        if (c.destroyer != Destroyer::builder)
            destroy();
        destroyed.set_value();
        if (builder.joinable())
            builder.join();
        EXPECT_NE(first.find("\"object 299\""), std::string::npos) << c.what;
        set.reset();
        EXPECT_EQ(CountingHooks::live, 0) << c.what;
    }
}

TEST(Room, ExtendsOnlyTheLastBlockWithinItsChunk)
{
    doc::Room room;
    ASSERT_TRUE(room.open(256));
    void *const first = room.take(16);
    EXPECT_TRUE(room.extend(first, 16, 200));
    EXPECT_FALSE(room.extend(first, 200, 300)) << "past the chunk";
    void *const second = room.take(8);
    EXPECT_FALSE(room.extend(first, 200, 208)) << "no longer the last";
    EXPECT_TRUE(room.extend(second, 8, 16));
    EXPECT_EQ(static_cast<char *>(second), static_cast<char *>(first) + 200);
    room.release();
}

// The object's "references" as the layer prints them.
std::string printedReferences(doc::ObjectFragment const &object)
{
    return printed(cJSON_GetObjectItemCaseSensitive(object.node(), "references"));
}

TEST(ObjectReferences, IdsAtTheirLongestPrintInIdsAndRelationships)
{
    // The longest ids fill the room that an array's first id and a
    // relationship are made with, each relationship made right after the
    // one before, so that one running past its room spoils the next. Then
    // each takes a pair with escapes, and cJSON's own printer sees the same
    // bytes.
    std::int32_t const ids[] = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                std::int32_t{-1}, std::int32_t{0}};
    for (char const *type : {"t", "x-ref"}) {
        doc::ObjectFragment object(1);
        std::string idsText;
        std::string relationships;
        for (std::int32_t const id : ids) {
            ASSERT_TRUE(object.addReference(type, id));
            ASSERT_EQ(object.addReferenceMetadata(type, id, "key", "value"), doc::ReferenceChange::done);
            std::string const n = std::to_string(id);
            idsText += (idsText.empty() ? "" : ",") + n;
            relationships += std::string(relationships.empty() ? "" : ",") + R"({"id":)" + n
                + R"(,"metadata":{"key":"value","q\"k":"v\n"}})";
        }
        for (std::int32_t const id : ids)
            ASSERT_EQ(object.addReferenceMetadata(type, id, "q\"k", "v\n"), doc::ReferenceChange::done);
        std::string const expected = std::string(R"("references":[{"type":")") + type + R"(","ids":[)" + idsText
            + R"(],"relationships":[)" + relationships + "]}]";
        std::string const bytes = printed(object.node());
        EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;
        EXPECT_EQ(printedByCJson(object.node()), bytes);
        object.release();
    }
}

TEST(ObjectReferences, AFewTargetsOrTypesTakeRoomLikeTheirNodes)
{
    // The index's small tables are taken like nodes: a few targets or types
    // cost a few slots each, not a block of the room's own per table.
    struct Case {
        int targets;
        int types;
    };
    Case const cases[] = {{3, 1}, {5, 1}, {8, 1}, {1, 3}, {1, 5}, {1, 17}};
    // A target's slot and id, a type's entry nodes and index entry, each
    // with room to spare; and the first tables.
    constexpr std::size_t perTarget = 64;
    constexpr std::size_t perType = 768;
    constexpr std::size_t tables = 512;
    for (Case const &c : cases) {
        doc::ObjectFragment object(1);
        ASSERT_TRUE(object.addReference("0", 0));
        std::size_t const first = object.room().used();
        for (int type = 0; type < c.types; ++type) {
            for (int target = 0; target < c.targets; ++target) {
                if (type != 0 || target != 0) {
                    ASSERT_TRUE(object.addReference(std::to_string(type), target));
                }
            }
        }
        std::size_t const most =
            tables + perTarget * static_cast<std::size_t>(c.targets) + perType * static_cast<std::size_t>(c.types - 1);
        EXPECT_LE(object.room().used() - first, most) << c.targets << " targets, " << c.types << " types";
        object.release();
    }
}

TEST(ObjectReferences, FindEachTargetUnderItsOwnTypeOnly)
{
    // Past what the index keeps inline, searches in turn and first hashes,
    // for types and for the targets of one type. Types that are prefixes of
    // one another, or empty, are types of their own.
    struct Case {
        int types;
        int targets;
    };
    for (Case const c : {Case{1, 1}, Case{1, 3}, Case{2, 40}, Case{8, 2}, Case{9, 3}, Case{17, 1}, Case{70, 5}}) {
        SCOPED_TRACE(std::to_string(c.types) + " types of " + std::to_string(c.targets) + " targets");
        auto const type = [](int t) { return t == 0 ? std::string() : std::string(static_cast<std::size_t>(t), 't'); };
        auto const target = [](int i) { return i % 2 == 0 ? i * 7919 : -i; };
        doc::ObjectFragment object(1);
        cJSON *const expected = cJSON_CreateArray();
        // Each target referenced twice, as the model may; relationships
        // for every second one.
        for (int t = 0; t < c.types; ++t) {
            cJSON *const entry = cJSON_CreateObject();
            cJSON_AddItemToArray(expected, entry);
            cJSON_AddStringToObject(entry, "type", type(t).c_str());
            cJSON *const ids = cJSON_AddArrayToObject(entry, "ids");
            for (int i = 0; i < c.targets; ++i) {
                for (int twice = 0; twice < 2; ++twice) {
                    ASSERT_TRUE(object.addReference(type(t).c_str(), target(i)));
                    cJSON_AddItemToArray(ids, cJSON_CreateNumber(target(i)));
                }
            }
        }
        for (int t = c.types - 1; t >= 0; --t) {
            cJSON *const relationships = cJSON_CreateArray();
            for (int i = 0; i < c.targets; i += 2) {
                ASSERT_EQ(object.addReferenceMetadata(type(t).c_str(), target(i), "k", type(t).c_str()),
                          doc::ReferenceChange::done);
                ASSERT_EQ(object.addReferenceMetadata(type(t).c_str(), target(i), "n", "2"),
                          doc::ReferenceChange::done);
                cJSON *const relationship = cJSON_CreateObject();
                cJSON_AddItemToArray(relationships, relationship);
                cJSON_AddNumberToObject(relationship, "id", target(i));
                cJSON *const metadata = cJSON_AddObjectToObject(relationship, "metadata");
                cJSON_AddStringToObject(metadata, "k", type(t).c_str());
                cJSON_AddStringToObject(metadata, "n", "2");
            }
            cJSON_AddItemToObject(cJSON_GetArrayItem(expected, t), "relationships", relationships);
        }
        std::string const before = printedReferences(object);
        // A target of another type, no target, a type not used.
        EXPECT_EQ(object.addReferenceMetadata(type(0).c_str(), c.targets, "k", "v"),
                  doc::ReferenceChange::notReferenced);
        EXPECT_EQ(object.addReferenceMetadata(type(c.types).c_str(), target(0), "k", "v"),
                  doc::ReferenceChange::notReferenced);
        EXPECT_EQ(object.addReferenceMetadata("x-ref", target(0), "k", "v"), doc::ReferenceChange::notReferenced);
        EXPECT_EQ(printedReferences(object), before);
        EXPECT_EQ(before, printedByCJson(expected));
        cJSON_Delete(expected);
        object.release();
    }
}

// cJSON's allocator, failing while armed.
struct FailingHooks {
    static inline bool armed = false;
    static inline bool fired = false;

    static void *CJSON_CDECL allocate(std::size_t size)
    {
        if (armed) {
            fired = true;
            return nullptr;
        }
        return std::malloc(size);
    }
    static void CJSON_CDECL release(void *p) { std::free(p); }

    FailingHooks()
    {
        cJSON_Hooks hooks{allocate, release};
        cJSON_InitHooks(&hooks);
    }
    ~FailingHooks()
    {
        armed = false;
        cJSON_InitHooks(nullptr);
    }
    FailingHooks(FailingHooks const &) = delete;
    FailingHooks &operator=(FailingHooks const &) = delete;
};

// Uses up what is left of the thread's current block, so that the next
// chunk any room takes needs an allocation; holds the shares until it goes.
struct UsedUpBlocks {
    std::vector<doc::arena::Block *> held;

    void useUp()
    {
        if (std::size_t const left = doc::arena::left(); left != 0) {
            doc::arena::Piece const piece = doc::arena::take(left, nullptr);
            ASSERT_NE(piece.memory, nullptr);
            held.push_back(piece.block);
        }
        EXPECT_EQ(doc::arena::left(), 0u);
    }
    ~UsedUpBlocks()
    {
        for (doc::arena::Block *block : held)
            doc::arena::drop(block, 1);
    }
};

TEST(Room, ALeafThatCannotHaveItsLedgerIsAsItWas)
{
    // A leaf with its chunk full needs its ledger for its next chunk or own
    // block; with no memory to be had, it gives none and stays a leaf that
    // the same call, with memory, then serves.
    enum class Call { takeOwn, take };
    for (Call const call : {Call::takeOwn, Call::take}) {
        FailingHooks hooks;
        UsedUpBlocks usedUp;
        doc::Room parent;
        ASSERT_TRUE(parent.open(64));
        doc::Room leaf;
        constexpr std::size_t chunk = std::size_t{40} * 1024;
        ASSERT_TRUE(leaf.openLeaf(chunk));
        ASSERT_NE(leaf.take(chunk), nullptr);
        auto const tried = [&] { return call == Call::takeOwn ? leaf.takeOwn(100) : leaf.take(400); };
        usedUp.useUp();
        FailingHooks::fired = false;
        FailingHooks::armed = true;
        void *const failed = tried();
        FailingHooks::armed = false;
        EXPECT_TRUE(FailingHooks::fired);
        EXPECT_EQ(failed, nullptr);
        parent.adopt(leaf);
        EXPECT_NE(tried(), nullptr);
        parent.release();
    }
}

TEST(ObjectReferences, OutOfMemoryLeavesNodesAndIndexAsTheyWere)
{
    // On a thread of its own: the first chunk of an object is learnt from
    // the objects its thread made before, and the steps below are chosen
    // for the chunk that a thread starts with.
    std::thread([] {
        // Every change tried first with no memory to be had: one that needed
        // some fails, changes nothing, and takes effect when tried again; the
        // index must not list what the nodes do not. Large texts fill the
        // object's chunks, or need chunks of their own, and the thread's block
        // is used up before each change, so that each kind of change comes to
        // need memory again and again.
        FailingHooks hooks;
        UsedUpBlocks usedUp;
        doc::ObjectFragment object(1);
        doc::ObjectFragment unfailed(1);
        std::string const large(1000, 'L');
        enum Kind { newEntry, id, relationship, pair, kinds };
        int failed[kinds] = {};
        for (int step = 0; step < 800; ++step) {
            // In fours: a new entry, a target of one entry that grows long,
            // and two pairs for the new entry's target (now and then for one
            // not referenced).
            int const group = step / 4;
            auto const kind = static_cast<Kind>(step % 4);
            std::string const type = kind == id ? "many" : (group % 3 == 0 ? large : "type-") + std::to_string(group);
            std::int32_t const target = kind == id
                ? group * 100003
                : (group % 7 == 0 ? -group : group) + (kind >= relationship && group % 11 == 0 ? 5000 : 0);
            std::string const value = kind == pair || group % 2 == 0 ? large : "v";
            auto const change = [&](doc::ObjectFragment &o) {
                if (kind == newEntry || kind == id)
                    return o.addReference(type.c_str(), target) ? doc::ReferenceChange::done
                                                                : doc::ReferenceChange::outOfMemory;
                return o.addReferenceMetadata(type.c_str(), target, "k", value.c_str());
            };
            std::string const before = printed(object.node());
            usedUp.useUp();
            FailingHooks::fired = false;
            FailingHooks::armed = true;
            doc::ReferenceChange const tried = change(object);
            FailingHooks::armed = false;
            if (FailingHooks::fired) {
                ++failed[kind];
                ASSERT_EQ(tried, doc::ReferenceChange::outOfMemory) << "step " << step;
                ASSERT_EQ(printed(object.node()), before) << "step " << step;
                // The index lists the target as it did before.
                ASSERT_EQ(object.addReferenceMetadata(type.c_str(), target, "k", "v"),
                          unfailed.addReferenceMetadata(type.c_str(), target, "k", "v"))
                    << "step " << step;
                ASSERT_EQ(change(object), change(unfailed)) << "step " << step;
            } else {
                ASSERT_EQ(tried, change(unfailed)) << "step " << step;
            }
            ASSERT_EQ(printed(object.node()), printed(unfailed.node())) << "step " << step;
        }
        for (int kind = 0; kind < kinds; ++kind)
            EXPECT_GT(failed[kind], 0) << "no change of kind " << kind << " ran out of memory";
        object.release();
        unfailed.release();
    }).join();
}

TEST(TextStorage, ASetAgainAndAgainTakesNoMoreThanItsLargestText)
{
    struct Case {
        char const *what;
        std::size_t small;
        std::size_t large;
    };
    Case const cases[] = {
        {"texts in the room", 3, 200},
        {"texts in chunks of their own", 600, 100000},
        {"from the room to a chunk of its own and back", 10, 50000},
    };
    for (Case const &c : cases) {
        CountingHooks hooks;
        doc::ObjectFragment object(1);
        std::size_t const first = CountingHooks::liveBytes;
        std::string const small(c.small, 's');
        std::string const large(c.large, 'L');
        for (int i = 0; i < 2000; ++i) {
            // Alternating, and growing by one now and then.
            std::string const &text = i % 2 == 0 ? small : large;
            object.setText(doc::ObjectFragment::Text::displayName, text.substr(0, text.size() - (i % 7)).c_str());
        }
        EXPECT_LT(CountingHooks::liveBytes - first, 2 * c.large + 4096) << c.what;
        object.release();
        EXPECT_EQ(CountingHooks::live, 0) << c.what;
    }
}

TEST(GrowingText, AppendsPrintAsCJsonsArraysAndObjects)
{
    doc::Room room;
    ASSERT_TRUE(room.open(64));
    doc::nodes::Block block(room, 2, 0);
    Node *const ids = doc::growing::emptyArray(block);
    Node *const metadata = doc::growing::emptyObject(block);
    cJSON *const expectedIds = cJSON_CreateArray();
    cJSON *const expectedMetadata = cJSON_CreateObject();
    // Enough to move from the room to a chunk of its own and to grow there.
    for (int i = 0; i < 20000; ++i) {
        std::int32_t const id = i % 3 == 0 ? -i * 100003 : i;
        ASSERT_TRUE(doc::growing::addId(room, ids, id));
        cJSON_AddItemToArray(expectedIds, cJSON_CreateNumber(id));
        std::string const key = "k" + std::to_string(i) + (i % 5 == 0 ? "\"\n" : "");
        ASSERT_TRUE(doc::growing::addPair(room, metadata, key.c_str(), "v"));
        cJSON_AddStringToObject(expectedMetadata, key.c_str(), "v");
    }
    EXPECT_EQ(printed(ids), printedByCJson(expectedIds));
    EXPECT_EQ(printed(metadata), printedByCJson(expectedMetadata));
    cJSON_Delete(expectedIds);
    cJSON_Delete(expectedMetadata);
    room.release();
}

} // namespace
