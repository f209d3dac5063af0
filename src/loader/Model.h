#ifndef DESIGNDESCRIPTION_SRC_LOADER_MODEL_H
#define DESIGNDESCRIPTION_SRC_LOADER_MODEL_H

#include "ByteCounts.h"
#include "Pool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The largest block of a Column of T: 64 KiB at most, a small part of its
// pool's slab, so that the slabs fill with little left over.
template <typename T>
constexpr unsigned largestBlockShift()
{
    unsigned shift = 4;
    while (shift < 16 && (sizeof(T) << (shift + 1)) <= (std::size_t{64} << 10))
        ++shift;
    return shift;
}

// A table that grows in blocks, taken from a pool that outlives it: no
// element moves once placed, so growing never copies what is there nor
// holds two copies at once. The blocks
// double from 16 elements up to 2^MaxShift and stay at that size, so a
// small document takes little, and their memory is not touched before an
// element is placed there. Elements are plain records, never destroyed.
template <typename T, unsigned MaxShift = largestBlockShift<T>()>
class Column {
    static_assert(std::is_trivially_destructible_v<T>);
    static constexpr unsigned firstShift = 4;
    static constexpr unsigned doublings = MaxShift - firstShift + 1; // blocks of growing size
    // The elements of the growing blocks, all of them.
    static constexpr std::size_t growing = (std::size_t{1} << firstShift) * ((std::size_t{1} << doublings) - 1);

public:
    explicit Column(Pool &pool)
        : m_pool(&pool)
    {
    }
    Column(Column const &) = delete;
    Column &operator=(Column const &) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](std::size_t i) { return at(i); }
    T const &operator[](std::size_t i) const { return const_cast<Column *>(this)->at(i); }
    T &back() { return at(m_size - 1); }

    // Throws std::bad_alloc when memory runs out, placing nothing.
    void push_back(T const &value)
    {
        if (m_left == 0)
            grow();
        ::new (static_cast<void *>(m_tail)) T(value);
        ++m_tail;
        --m_left;
        ++m_size;
    }

private:
    // A new block past the last, the next element's place.
    void grow()
    {
        std::size_t const block = m_blocks.size();
        // The list of blocks grows by doubling: a table of millions has
        // thousands of blocks.
        if (block == m_blocks.capacity())
            m_blocks.reserve(2 * block + 1);
        m_blocks.push_back(static_cast<T *>(m_pool->allocate(sizeOf(block) * sizeof(T))));
        m_tail = m_blocks.back();
        m_left = sizeOf(block);
    }

    static std::size_t sizeOf(std::size_t block)
    {
        return std::size_t{1} << (firstShift + (block < doublings ? block : doublings - 1));
    }

    static void place(std::size_t i, std::size_t &block, std::size_t &offset)
    {
        if (i < growing) {
            std::size_t const q = (i >> firstShift) + 1;
            block = bytes::highestBit(q);
            offset = i - (((std::size_t{1} << block) - 1) << firstShift);
            return;
        }
        std::size_t const j = i - growing;
        block = doublings + (j >> MaxShift);
        offset = j & ((std::size_t{1} << MaxShift) - 1);
    }

    T &at(std::size_t i)
    {
        std::size_t block = 0;
        std::size_t offset = 0;
        place(i, block, offset);
        return m_blocks[block][offset];
    }

    Pool *m_pool; // where the blocks are, until its end
    std::vector<T *> m_blocks;
    std::size_t m_size = 0;
    T *m_tail = nullptr;    // where the next element goes
    std::size_t m_left = 0; // places left in the last block
};

// A text handed out: bytes and their count, in the file's bytes or in the
// document's own memory. Not NUL-terminated.
struct Text {
    char const *data = "";
    std::size_t size = 0;
    std::string_view view() const { return std::string_view(data, size); }
};

// Where a text of an object stands, in 4 bytes, for documents of tens of
// millions of them: its first byte's place from the object's first byte.
// It holds no escape, so it ends at its next quote, found when it is asked
// for, within `plainLimit` bytes. A text with escapes (decoded once), a
// longer one, or one past 2 GiB into its object is spilled instead,
// `place()` then its place among the spilled ones.
struct SpillableRef {
    static constexpr std::uint32_t spilledBit = 0x80000000u;
    static constexpr std::size_t plainLimit = std::size_t{64} << 10;
    std::uint32_t at = 0;
    bool spilled() const { return (at & spilledBit) != 0; }
    std::uint32_t place() const { return at & ~spilledBit; }
};

// An object's text or an entry's type.
struct TextRef : SpillableRef {};

// A metadata pair: where its key stands, the value after it as the library
// writes them (`"key":"value"`). Any other pair (escapes, a reformatted
// layout) is spilled whole.
struct PairRef : SpillableRef {};

struct SpilledPair {
    Text key;
    Text value;
};

// Each record's runs in the tables below start at its `first...` and end
// where the next record's start: every table has a record past its last,
// made by Model::close().
struct GraphRecord {
    std::uint64_t begin = 0; // the offset of its '{' in the file
    Text creationDate;
    Text creatingService;
    std::uint64_t firstRoot = 0;
    std::uint32_t firstObject = 0;
};

struct ObjectRecord {
    std::uint64_t begin = 0; // the offset of its '{' in the file
    std::uint64_t firstPair = 0;
    std::uint64_t firstEntry = 0;
    std::int32_t id = 0;
    std::uint32_t version = 0;
    // about, relativePath, displayName, contentType
    TextRef texts[4];
};

struct EntryRecord {
    TextRef type;
    std::uint64_t firstId = 0;
    std::uint64_t firstRelationship = 0;
    std::uint64_t firstPair = 0; // of its relationships', among theirs
};

// 8 bytes, for the hub of a million targets.
struct RelationshipRecord {
    std::int32_t id = 0;
    std::uint32_t firstPair = 0; // from its entry's first
};

// The texts decoded from their escapes: blocks that never move, so that a
// text handed out stays where it is.
class TextStore {
public:
    std::size_t bytes() const { return m_bytes; }

    Text add(std::string_view text)
    {
        if (text.size() > m_left) {
            std::size_t const size = text.size() > blockSize / 4 ? text.size() : blockSize;
            m_blocks.push_back(std::make_unique<char[]>(size == 0 ? 1 : size));
            m_bytes += size;
            m_next = m_blocks.back().get();
            m_left = size;
        }
        char *const at = m_next;
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        m_next += text.size();
        m_left -= text.size();
        return Text{at, text.size()};
    }

private:
    static constexpr std::size_t blockSize = std::size_t{64} << 10;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_bytes = 0;
};

// What a loaded document holds, in the order of the file: the index over
// the file's bytes that the reader fills as it checks them.
struct Model {
    explicit Model(Pool &pool)
        : graphs(pool)
        , objects(pool)
        , entries(pool)
        , ids(pool)
        , roots(pool)
        , pairs(pool)
        , relationships(pool)
        , relationshipPairs(pool)
        , spilledTexts(pool)
        , spilledPairs(pool)
    {
    }

    Text descriptionTexts[3]; // id, name, currentVersion
    Column<GraphRecord> graphs;
    Column<ObjectRecord> objects;
    Column<EntryRecord> entries;
    Column<std::int32_t> ids; // of the entries, in order
    Column<std::int32_t> roots;
    Column<PairRef> pairs;
    Column<RelationshipRecord> relationships;
    Column<PairRef> relationshipPairs;
    Column<Text> spilledTexts;
    Column<SpilledPair> spilledPairs;
    TextStore decoded;
    // The objects whose id did not read (a document with errors), which the
    // check of ids leaves out, in order.
    std::vector<std::uint64_t> withoutId;

    // The graph of an object, among the first `graphCount` graphs: the
    // graphs are few beside the objects, so a binary search over their
    // first objects.
    std::uint32_t graphOf(std::size_t object, std::size_t graphCount) const
    {
        std::size_t low = 0;
        std::size_t high = graphCount;
        while (high - low > 1) {
            std::size_t const middle = low + (high - low) / 2;
            if (graphs[middle].firstObject <= object)
                low = middle;
            else
                high = middle;
        }
        return static_cast<std::uint32_t>(low);
    }

    // The records past the last of each table.
    void close()
    {
        EntryRecord entry;
        entry.firstId = ids.size();
        entry.firstRelationship = relationships.size();
        entry.firstPair = relationshipPairs.size();
        entries.push_back(entry);
        relationships.push_back(RelationshipRecord());
        ObjectRecord object;
        object.firstPair = pairs.size();
        object.firstEntry = entries.size() - 1;
        objects.push_back(object);
        GraphRecord graph;
        graph.firstRoot = roots.size();
        graph.firstObject = static_cast<std::uint32_t>(objects.size() - 1);
        graphs.push_back(graph);
    }
};

// A document's model as it was read: whole, one model; in pieces, the
// first the document without its design objects (the description, the
// graphs, their roots, numbering objects across the document), each of the
// others a batch of objects, numbered from `starts`. Every model closed.
class ModelParts {
public:
    // Where an object stands: its model, and its index there.
    struct Place {
        Model const *model;
        std::size_t object;
    };

    ModelParts() = default;
    explicit ModelParts(Model const &whole) { add(whole, 0); }

    // The models in order, each with the document's index of its first
    // object.
    void add(Model const &model, std::uint64_t firstObject)
    {
        m_models.push_back(&model);
        m_starts.push_back(firstObject);
    }
    // Once every part is added: how many objects there are, and the table
    // by which each is found. Throws std::bad_alloc.
    void setTotal(std::uint64_t objects)
    {
        m_total = objects;
        m_blockPart.resize(static_cast<std::size_t>((objects >> blockShift) + 1));
        std::size_t part = 0;
        for (std::size_t block = 0; block < m_blockPart.size(); ++block) {
            std::uint64_t const first = std::uint64_t{block} << blockShift;
            while (part + 1 < m_starts.size() && m_starts[part + 1] <= first)
                ++part;
            m_blockPart[block] = static_cast<std::uint32_t>(part);
        }
    }

    Model const &head() const { return *m_models.front(); }
    std::size_t size() const { return m_models.size(); }
    std::uint64_t objectCount() const { return m_models.size() == 1 ? m_models.front()->objects.size() - 1 : m_total; }
    Model const &model(std::size_t part) const { return *m_models[part]; }
    std::uint64_t start(std::size_t part) const { return m_starts[part]; }

    Place locate(std::size_t object) const
    {
        if (m_models.size() == 1)
            return Place{m_models.front(), object};
        std::size_t const part = partOf(object);
        return Place{m_models[part], static_cast<std::size_t>(object - m_starts[part])};
    }

private:
    // The part of an object: the table gives the part of the first of its
    // block of objects, and the parts that start within the block follow
    // it. A part of no objects (the first, read in pieces) shares its start
    // with the next, which is the one taken.
    std::size_t partOf(std::size_t object) const
    {
        std::size_t part = m_blockPart[object >> blockShift];
        while (part + 1 < m_starts.size() && m_starts[part + 1] <= object)
            ++part;
        return part;
    }

    static constexpr unsigned blockShift = 4;
    std::vector<Model const *> m_models;
    std::vector<std::uint64_t> m_starts;
    std::uint64_t m_total = 0;
    std::vector<std::uint32_t> m_blockPart; // by object >> blockShift
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
