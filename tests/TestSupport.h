#ifndef DESIGNDESCRIPTION_TESTS_TESTSUPPORT_H
#define DESIGNDESCRIPTION_TESTS_TESTSUPPORT_H

#include <designdescription/DesignDescription.h>

#include <filesystem>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

// The default document, and the parts of it around the graphs.
inline constexpr char defaultDocument[] =
    R"({"name":"Velmarin Design Description","version":"0.1","designDescription":)"
    R"({"id":"","name":"","currentVersion":"1","designGraphs":[]}})";
inline constexpr char defaultBeforeGraphs[] =
    R"({"name":"Velmarin Design Description","version":"0.1","designDescription":)"
    R"({"id":"","name":"","currentVersion":"1","designGraphs":[)";
inline constexpr char afterGraphs[] = "]}}";
// The date that maskDates puts in place of every creation date.
inline constexpr char maskedDate[] = "2019-05-23 14:07:31";

// A fresh folder, in the system's temporary folder or in `parent`, removed
// with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    explicit TempDir(fs::path const &parent);
    ~TempDir();
    TempDir(TempDir const &) = delete;
    TempDir &operator=(TempDir const &) = delete;
    fs::path const &path() const { return m_path; }
    fs::path operator/(std::string const &name) const { return m_path / name; }

private:
    fs::path m_path;
};

std::string readFile(fs::path const &path);

// Writes the description to a temporary file and returns the bytes; the
// test fails when toJson does.
std::string write(velmarin::quillmesh::designdescription::DesignDescription &description);

// Checks that every "creationDate" has the form YYYY-MM-DD hh:mm:ss and
// replaces each with maskedDate.
std::string maskDates(std::string const &document);

// The text between "designGraphs":[ and ]}} of a document with default
// description texts; fails the test when the document has another frame.
std::string graphsOf(std::string const &document);

// The current local time in the form of a creation date; on Windows in the
// system's time zone, which the C runtime follows while TZ is not set.
std::string localNow();

#if !defined(_WIN32)
// Minors of the memory devices (major 1) that tests write into.
inline constexpr unsigned nullDevice = 3;
inline constexpr unsigned fullDevice = 7;
// A character device of the test's own, `name` in `folder`, with the
// machine's numbers for it (mknod, which needs root): a save under test
// that went wrong would replace this node, never the machine's. The empty
// path where it cannot be made or written into (no root, a file system
// mounted nodev): the case is then skipped.
fs::path ownDevice(fs::path const &folder, std::string const &name, unsigned minor);
#endif

// The document with its ids written from 1 on: objects draw their ids from
// the process's counter, and tests that made objects before would shift
// them. The first id written is the first object's.
std::string numberedFromOne(std::string const &text);

} // namespace testsupport

#endif
