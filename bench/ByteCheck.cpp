/*
 * Compares the bytes of the benchmark's other ways of writing a document with the file that the
 * library writes. checkShape lets the library write first, then takes the starting id and the
 * creation date of that run into the workload, because the peers can match only with the same
 * values. After that each available memory peer prints the workload, and the RapidJSON Writer's
 * bytes also go through writeBytes and back from disk. sameBytes reports a mismatch on stderr, and
 * checkShape gathers the results into one answer.
 */
#include "ByteCheck.h"

#include "Contenders.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace bench {

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then shows up as a difference at byte 0.
std::string readFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool sameBytes(std::string const &expected, std::string const &actual, std::string const &who, Shape shape,
               std::size_t count)
{
    if (expected == actual)
        return true;
    // When one text is a prefix of the other, the scan stops at the shorter length, so both substr
    // calls below start within their strings. The excerpt begins up to 60 bytes before the
    // difference: at 200 it shows bytes 140 to 259, at 30 it starts from 0.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::size_t const from = at > 60 ? at - 60 : 0;
    std::cerr << "BYTE CHECK FAILED: " << who << " differs from the library's file for " << shapeName(shape) << " at "
              << count << " objects (" << actual.size() << " bytes, library " << expected.size()
              << "); first difference at byte " << at << "\n"
              << "  library: ..." << expected.substr(from, 120) << "\n"
              << "  " << who << ": ..." << actual.substr(from, 120) << "\n";
    return false;
}

} // namespace

bool checkShape(Shape shape, std::size_t count, CaseSettings const &settings, std::string const &outDir,
                bool printOnTmpfs)
{
    Workload workload(shape, count);
    // Read before build, which moves the counter on by count; afterwards it would give the id that
    // follows this document's objects.
    std::int32_t const firstId = libraryNextId();
    LibraryDocument document;
    document.build(workload);
    bool const printed = document.toJson(settings.printTarget.c_str());
    bool const written = document.toJson(settings.fileTarget.c_str());
    document.destroy();
    if (!printed || !written) {
        std::cerr << "BYTE CHECK FAILED: toJson returned false ("
                  << (printed ? settings.fileTarget : settings.printTarget) << ")\n";
        return false;
    }
    std::string const expected = readFile(settings.fileTarget);
    // The copy is only a convenience, so an error in making it does not fail the check.
    std::error_code ignored;
    std::filesystem::copy_file(settings.fileTarget, outDir + "/check-" + shapeName(shape) + ".json",
                               std::filesystem::copy_options::overwrite_existing, ignored);

    static constexpr char dateMember[] = "\"creationDate\":\"";
    std::size_t const date = expected.find(dateMember);
    // sizeof counts the terminating null, hence the - 1. The member text is 16 characters long, so
    // with a match at 100 the date is bytes 116 to 134 and the file must have at least 135 bytes.
    if (date == std::string::npos || expected.size() < date + sizeof dateMember - 1 + 19) {
        std::cerr << "BYTE CHECK FAILED: no creation date in the library's file\n";
        return false;
    }
    workload.firstId = firstId;
    workload.creationDate = expected.substr(date + sizeof dateMember - 1, 19);

    bool ok = true;
    if (printOnTmpfs)
        ok = sameBytes(expected, readFile(settings.printTarget), "toJson to tmpfs", shape, count) && ok;
    for (Contender const c : memoryPeers) {
        if (!contenderMissing(c).empty())
            continue;
        std::string bytes;
        printDocument(c, workload, &bytes);
        ok = sameBytes(expected, bytes, contenderLabel(c), shape, count) && ok;
    }
    std::string bytes;
    rapidjsonWriterDocument(workload, &bytes);
    // Both rounds use the same file, which writeBytes truncates on opening, so the second
    // comparison sees only the second write.
    for (bool const sync : {false, true}) {
        if (!writeBytes(settings.writeFile.c_str(), bytes, sync)) {
            std::cerr << "BYTE CHECK FAILED: write(2) to " << settings.writeFile << " failed\n";
            return false;
        }
        ok =
            sameBytes(expected, readFile(settings.writeFile), sync ? "write(2)+fsync" : "write(2)", shape, count) && ok;
    }
    if (ok)
        std::cout << "byte check " << shapeName(shape) << " at " << count << " objects: " << expected.size()
                  << " bytes, identical for every contender built\n";
    return ok;
}

} // namespace bench
