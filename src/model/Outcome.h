#ifndef DESIGNDESCRIPTION_SRC_MODEL_OUTCOME_H
#define DESIGNDESCRIPTION_SRC_MODEL_OUTCOME_H

namespace velmarin::quillmesh::designdescription {

// What one operation of an Impl record did. The one rule for failures below
// the model: an operation that cannot take full effect leaves the document
// as it was and says why here. The handle classes drop the outcome, as
// their interface promises (setters report nothing, toJson() only a bool);
// the C interface reports it as a status. Nothing in the model drops a
// failure on its own.
enum class Outcome {
    done,
    outOfMemory,
    // Attaching a node that a parent holds already.
    attachedAlready,
    // Relationship metadata for a target not referenced under the type.
    notReferenced,
    // toJson(): the path is not UTF-8.
    pathNotUtf8,
    // toJson(): the file could not be written; the system's error says why.
    writeFailed,
};

// The outcome of a change that either took effect or ran out of memory.
constexpr Outcome doneUnless(bool done) noexcept
{
    return done ? Outcome::done : Outcome::outOfMemory;
}

} // namespace velmarin::quillmesh::designdescription

#endif
