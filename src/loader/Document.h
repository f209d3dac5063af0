#ifndef DESIGNDESCRIPTION_SRC_LOADER_DOCUMENT_H
#define DESIGNDESCRIPTION_SRC_LOADER_DOCUMENT_H

#include "Findings.h"
#include "IdIndex.h"
#include "InputFile.h"
#include "Model.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// Why a document was not opened.
struct OpenFailure {
    enum class Kind { unreadable, refused, noMemory };
    Kind kind = Kind::noMemory;
    // unreadable: the system's code (0 for none) and a sentence.
    int systemError = 0;
    std::string problem;
    // refused: the first error, in the file's order.
    Finding finding;
};

// An object that refers to another: the object, and which of its
// reference entries names the other.
struct Referrer {
    std::uint32_t object;
    std::uint32_t entry;
};

// A document read back, read-only: the file's bytes in memory of its own,
// checked by the rules that `designdescription check` judges by, and an
// index over them. Objects are numbered across the document in the order
// of the file, the graphs' objects one after another; an object's entries,
// and an entry's ids and relationships, from 0. Indexes are the caller's
// to keep in range. Every const function may be called from several
// threads at once.
class Document {
public:
    struct Options {
        // Documents that another tool reformatted load too: whitespace, the
        // members in another order, escapes the library does not write.
        bool lenient = false;
        // The threads that read it (0: one a processor, at most 8) and the
        // size of its pieces (0: one for the document); the tests take
        // smaller ones.
        unsigned jobs = 0;
        std::size_t batchSize = 0;
    };

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Null with `failure` filled in when the file cannot be read, is not a
    // document the rules take, or memory runs out.
    static std::unique_ptr<Document> open(std::string const &path, Options const &options, OpenFailure &failure);
    static std::unique_ptr<Document> openMemory(void const *bytes, std::size_t size, Options const &options,
                                                OpenFailure &failure);

    Document(Document const &) = delete;
    Document &operator=(Document const &) = delete;

    // 0 id, 1 name, 2 currentVersion.
    Text descriptionText(int which) const { return head().descriptionTexts[which]; }

    std::size_t graphCount() const { return head().graphs.size() - 1; }
    // 0 creationDate, 1 creatingService.
    Text graphText(std::size_t graph, int which) const;
    std::size_t rootCount(std::size_t graph) const;
    std::int32_t root(std::size_t graph, std::size_t i) const;
    std::size_t firstObject(std::size_t graph) const { return head().graphs[graph].firstObject; }
    std::size_t objectCount(std::size_t graph) const;

    std::size_t objectCount() const { return static_cast<std::size_t>(m_parts.objectCount()); }
    std::size_t graphOf(std::size_t object) const;
    std::int32_t id(std::size_t object) const { return record(object).id; }
    std::uint32_t version(std::size_t object) const { return record(object).version; }
    // 0 about, 1 relativePath, 2 displayName, 3 contentType.
    Text objectText(std::size_t object, int which) const;
    std::size_t metadataCount(std::size_t object) const;
    void metadata(std::size_t object, std::size_t i, Text &key, Text &value) const;

    std::size_t referenceCount(std::size_t object) const;
    Text referenceType(std::size_t object, std::size_t entry) const;
    std::size_t referenceIdCount(std::size_t object, std::size_t entry) const;
    std::int32_t referenceId(std::size_t object, std::size_t entry, std::size_t i) const;
    std::size_t relationshipCount(std::size_t object, std::size_t entry) const;
    std::int32_t relationshipId(std::size_t object, std::size_t entry, std::size_t relationship) const;
    std::size_t relationshipMetadataCount(std::size_t object, std::size_t entry, std::size_t relationship) const;
    void relationshipMetadata(std::size_t object, std::size_t entry, std::size_t relationship, std::size_t i, Text &key,
                              Text &value) const;

    // The object of the id, or npos: ids are the document's, one object
    // each.
    std::size_t find(std::int32_t id) const { return m_ids.find(id); }

    // The objects whose references name `object`, each with the entry that
    // does, in the order of the file; one entry that names it twice stands
    // once. Built for all objects at the first call. Throws std::bad_alloc.
    void referrers(std::size_t object, Referrer const *&first, std::size_t &count) const;

    // The checker's notes on the document, in the order of the file: ids
    // that name no object, texts that are not UTF-8.
    std::vector<Finding> const &notes() const { return m_notes; }

    // The bytes held beside the file's, for the benchmark.
    std::size_t indexBytes() const;
    // Whether it was read in pieces, for the tests.
    bool readInPieces() const { return m_models.size() > 1; }

private:
    Document() = default;
    // A document of the bytes that `fill` reads into its input, loaded.
    template <typename Fill>
    static std::unique_ptr<Document> opening(Options const &options, OpenFailure &failure, Fill fill);
    bool load(Options const &options, OpenFailure &failure);
    Model const &head() const { return m_parts.head(); }
    ObjectRecord const &record(std::size_t object) const
    {
        ModelParts::Place const place = m_parts.locate(object);
        return place.model->objects[place.object];
    }
    // A text of the file's that holds no escape: up to its next quote,
    // which the reading found there.
    Text plainText(char const *at) const;
    Text text(ModelParts::Place const &place, TextRef ref) const;
    void pair(ModelParts::Place const &place, PairRef ref, Text &key, Text &value) const;
    // An object's entry, with the model it stands in.
    struct Entry {
        ModelParts::Place place;
        std::size_t index; // in the model's entries
    };
    Entry entry(std::size_t object, std::size_t entry) const
    {
        ModelParts::Place const place = m_parts.locate(object);
        return Entry{place, static_cast<std::size_t>(place.model->objects[place.object].firstEntry + entry)};
    }
    void buildReferrers() const;

    Input m_bytes;
    // One model read whole, or the pieces' (PieceLoad.h), their tables in
    // the pools, which outlive them.
    std::vector<std::unique_ptr<Pool>> m_pools;
    std::vector<std::unique_ptr<Model>> m_models;
    ModelParts m_parts;
    IdIndex m_ids;
    std::vector<Finding> m_notes;
    // Built under the lock by the first caller; a build that ran out of
    // memory leaves the flag unset for the next call to try again.
    mutable std::mutex m_referrersLock;
    mutable std::atomic<bool> m_referrersBuilt{false};
    mutable std::vector<std::uint64_t> m_referrerStart;
    mutable std::vector<Referrer> m_referrers;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
