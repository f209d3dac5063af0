// libFuzzer target of the command-line reader: any bytes are checked, and a
// document without errors is summarised and drawn. Nothing may crash, hang
// or run away, and the findings must hold together: in the order of the
// file, inside it, and an error wherever the byte-by-byte reading finds the
// bytes not JSON. The bytes are read in pieces too, pieces of a few dozen
// bytes on two threads: where that reading has its say, it says what the
// whole reading says.

#include <Check.h>
#include <Commands.h>
#include <PieceCheck.h>
#include <StrictScan.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    simdjson::padded_string const bytes(reinterpret_cast<char const *>(data), size);
    ddtool::Facts facts;
    facts.keepModel = true;
    ddtool::Findings const findings = ddtool::checkDocument(bytes, facts);
    std::uint64_t last = 0;
    for (ddtool::Finding const &f : findings.all()) {
        if (f.offset < last || f.offset > size || f.reason.empty())
            std::abort();
        last = f.offset;
    }
    if (!ddtool::strictScan(bytes.data(), bytes.size()).json && findings.errors() == 0)
        std::abort();
    ddtool::Facts pieceFacts;
    ddtool::Findings pieces;
    if (ddtool::checkInPieces(bytes, pieces, pieceFacts, 2, ddtool::PieceSizes{48, 160})) {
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
