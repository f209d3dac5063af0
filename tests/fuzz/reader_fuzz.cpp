// libFuzzer target of the command-line reader: any bytes are checked, and a
// document without errors is summarised and drawn. Nothing may crash, hang
// or run away, and the findings must hold together: in the order of the
// file, inside it, and an error wherever the byte-by-byte reading finds the
// bytes not JSON. The bytes are read in pieces too, pieces of a few dozen
// bytes on one thread and on two: where that reading has its say, it says
// what the whole reading says.
//
// The reader reads files into memory of its own (InputFile.h), so no bytes
// change between its stages for a fuzzer to change. What is fuzzed instead
// is the limit of findings a kind: read again with a limit of 1 to 4 (from
// the first byte), the findings listed are the first of each kind of the
// reading without a limit, the one that says how many more there are
// counts the rest of its kind, and the counts of errors and notes stay.

#include <Check.h>
#include <Commands.h>
#include <LoaderRules.h>
#include <PieceCheck.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool same(ddtool::Finding const &a, ddtool::Finding const &b)
{
    return a.severity == b.severity && a.kind == b.kind && a.offset == b.offset && a.pointer == b.pointer;
}

// The limited reading against the reading without a limit.
void checkLimit(std::string &bytes, ddtool::Findings const &all, std::size_t limit)
{
    ddtool::Facts facts;
    facts.keepModel = true;
    ddtool::Findings const limited = ddtool::checkDocument(bytes, facts, 1, limit);
    if (limited.errors() != all.errors() || limited.notes() != all.notes())
        std::abort();
    constexpr auto kinds = static_cast<std::size_t>(ddtool::Kind::count);
    std::array<std::vector<ddtool::Finding const *>, kinds> whole, listed;
    for (ddtool::Finding const &f : all.all())
        whole[static_cast<std::size_t>(f.kind)].push_back(&f);
    for (ddtool::Finding const &f : limited.all())
        listed[static_cast<std::size_t>(f.kind)].push_back(&f);
    for (std::size_t k = 0; k < kinds; ++k) {
        std::uint64_t shown = 0;
        for (std::size_t i = 0; i < listed[k].size(); ++i) {
            if (i >= whole[k].size() || !same(*listed[k][i], *whole[k][i]))
                std::abort();
            // Only the last listed says there are more.
            if (listed[k][i]->more != 0 && i + 1 != listed[k].size())
                std::abort();
            shown += 1 + listed[k][i]->more;
        }
        if (listed[k].size() > limit || shown != whole[k].size())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<char const *>(data), size);
    ddtool::Facts facts;
    facts.keepModel = true;
    ddtool::Findings const findings = ddtool::checkDocument(bytes, facts, 1, 0);
    std::uint64_t last = 0;
    for (ddtool::Finding const &f : findings.all()) {
        if (f.offset < last || f.offset > size || f.reason.empty())
            std::abort();
        last = f.offset;
    }
    if (!ddtool::strictScan(bytes.data(), bytes.size()).json && findings.errors() == 0)
        std::abort();
    if (size > 0)
        checkLimit(bytes, findings, 1 + data[0] % 4);
    // One thread reads the batches in the bytes' own buffer, and puts them
    // back; two read copies.
    for (unsigned jobs : {1u, 2u}) {
        ddtool::Facts pieceFacts;
        ddtool::Findings pieces;
        bool const read = ddtool::checkInPieces(bytes, pieces, pieceFacts, jobs, ddtool::PieceSizes{48, 160});
        if (size > 0 && std::memcmp(bytes.data(), data, size) != 0)
            std::abort();
        if (!read)
            continue;
        pieces.finish(bytes.data(), bytes.size());
        std::vector<ddtool::Finding> const &a = findings.all();
        std::vector<ddtool::Finding> const &b = pieces.all();
        if (a.size() != b.size())
            std::abort();
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].severity != b[i].severity || a[i].offset != b[i].offset || a[i].pointer != b[i].pointer
                || a[i].reason != b[i].reason)
                std::abort();
        }
    }
    if (findings.errors() == 0) {
        static std::FILE *const sink = std::fopen("/dev/null", "w");
        ddtool::writeSummary(sink, "fuzz", size, facts);
        std::string leftOut;
        ddtool::writeDot(sink, facts, ddtool::DrawOptions{false, 0, 3}, leftOut);
    }
    return 0;
}
