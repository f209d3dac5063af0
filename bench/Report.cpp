#include "Report.h"

#include <cstdio>
#include <iterator>

namespace bench {

namespace {

std::string milliseconds(double ms)
{
    char buffer[32];
    if (ms < 1)
        std::snprintf(buffer, sizeof buffer, "%.3f", ms);
    else if (ms < 10)
        std::snprintf(buffer, sizeof buffer, "%.2f", ms);
    else if (ms < 100)
        std::snprintf(buffer, sizeof buffer, "%.1f", ms);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f", ms);
    return buffer;
}

std::string number(double value, int decimals)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string ratio(double value, double reference)
{
    if (reference <= 0)
        return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " (%.2f×)", value / reference);
    return buffer;
}

// A ratio measured round by round, when there is one.
std::string roundRatio(double measured, double value, double reference)
{
    if (measured <= 0)
        return ratio(value, reference);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " (%.2f×)", measured);
    return buffer;
}

std::string megabytes(double value)
{
    if (value < 0)
        return "n/a";
    return number(value, value < 10 ? 2 : 1);
}

double mbPerSecond(std::size_t bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1e6 / (ms / 1e3) : 0;
}

std::string bytesCell(std::size_t bytes)
{
    return number(static_cast<double>(bytes) / 1e6, bytes < 10000000 ? 2 : 1);
}

struct Notes {
    std::vector<std::string> texts;

    std::string mark(std::string const &text)
    {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text)
                return "skipped[" + std::to_string(i + 1) + "]";
        }
        texts.push_back(text);
        return "skipped[" + std::to_string(texts.size()) + "]";
    }
};

} // namespace

void writeReport(std::ostream &out, Results const &results, RunInfo const &info)
{
    auto find = [&](CaseKey const &key) { return results.find(key); };
    auto documentBytes = [&](Shape s, std::size_t n) { return results.documentBytes(s, n); };
    Notes notes;
    auto cell = [&](CaseResult const *r, auto &&text) -> std::string {
        if (r == nullptr)
            return "–";
        if (!r->measured)
            return notes.mark(r->skipped);
        return text(*r);
    };
    auto cjsonMs = [&](Shape s, std::size_t n) {
        CaseResult const *r = find({s, n, Contender::cjson});
        return r != nullptr && r->measured ? r->milliseconds : 0.0;
    };
    auto cjsonPeak = [&](Shape s, std::size_t n) {
        CaseResult const *r = find({s, n, Contender::cjson});
        return r != nullptr ? r->peakMegabytes : -1.0;
    };
    auto anyCase = [&](Shape s, std::size_t n) {
        for (Contender const c : allContenders) {
            if (find({s, n, c}) != nullptr)
                return true;
        }
        return false;
    };
    // A table with a column per contender of `columns` and a row per shape
    // and size that has a case; `text(shape, count, contender, result)`
    // gives a measured cell.
    auto contenderTable = [&](std::vector<Contender> const &columns, char const *librarySuffix, auto &&text) {
        out << "| shape | objects";
        for (Contender const c : columns)
            out << " | " << contenderLabel(c) << (c == Contender::library ? librarySuffix : "");
        out << " |\n|---|--:";
        for (std::size_t i = 0; i < columns.size(); ++i)
            out << "|--:";
        out << "|\n";
        for (Shape const s : allShapes) {
            for (std::size_t const n : info.sizes) {
                if (!anyCase(s, n))
                    continue;
                out << "| " << shapeName(s) << " | " << n;
                for (Contender const c : columns)
                    out << " | " << cell(find({s, n, c}), [&](CaseResult const &r) { return text(s, n, c, r); });
                out << " |\n";
            }
        }
    };
    std::vector<Contender> const everyContender(std::begin(allContenders), std::end(allContenders));

    out << "# DesignDescription against other ways to the same bytes\n\n";
    out << info.machine << "\n\n" << info.versions << "\n\n";
    out << "Times are wall clock, in milliseconds: medians over " << info.rounds
        << " rounds, in each of which every contender of a shape and size is timed once, in a child process "
           "of its own, in an order that turns from round to round; each such timing is the median of its "
           "repetitions ("
        << info.repetitions
        << "). (N×) is the ratio to raw cJSON for the same shape and size, lower is better: the median over "
           "the rounds of the ratio within a round, so that a machine whose speed drifts between rounds "
           "does not skew it. Every contender builds its tree from the same "
           "input, prints it and frees it; all outputs were checked byte for byte against the library's "
           "file at the smallest size of each shape.\n\n";
    out << "- *DesignDescription in memory*: build, `toJson` to " << info.printTarget << ", destroy.\n";
    out << "- *DesignDescription to file*: build, `toJson` to " << info.fileTarget
        << " (whatever the library does to make it durable included), destroy.\n";
    out << "- *write(2)*: open, one write of the finished bytes, close, in the same folder as the "
           "library's file; *+fsync* adds fsync before close.\n";
    out << "- *peak MB*: " << info.memoryMethod << "\n\n";

    out << "## Time\n\n";
    out << "| shape | objects | doc MB | DesignDescription in memory | DesignDescription to file | raw cJSON "
           "| nlohmann ordered_json | RapidJSON DOM | RapidJSON Writer | yyjson mut_doc | Boost.JSON | write(2) "
           "| write(2)+fsync "
           "| DesignDescription MB/s (memory / file) | DesignDescription peak MB |\n";
    out << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (Shape const s : allShapes) {
        for (std::size_t const n : info.sizes) {
            if (!anyCase(s, n))
                continue;
            std::size_t const bytes = documentBytes(s, n);
            double const reference = cjsonMs(s, n);
            CaseResult const *lib = find({s, n, Contender::library});
            out << "| " << shapeName(s) << " | " << n << " | " << bytesCell(bytes);
            out << " | " << cell(lib, [&](CaseResult const &r) {
                return milliseconds(r.inMemoryMs) + roundRatio(r.cjsonInMemoryRatio, r.inMemoryMs, reference);
            });
            out << " | " << cell(lib, [&](CaseResult const &r) {
                return milliseconds(r.milliseconds) + roundRatio(r.cjsonRatio, r.milliseconds, reference);
            });
            for (Contender const c :
                 {Contender::cjson, Contender::nlohmann, Contender::rapidjsonDom, Contender::rapidjsonWriter,
                  Contender::yyjson, Contender::boostJson, Contender::write, Contender::writeFsync}) {
                out << " | " << cell(find({s, n, c}), [&](CaseResult const &r) {
                    return milliseconds(r.milliseconds)
                        + (c == Contender::cjson ? std::string() : roundRatio(r.cjsonRatio, r.milliseconds, reference));
                });
            }
            out << " | " << cell(lib, [&](CaseResult const &r) {
                return number(mbPerSecond(bytes, r.inMemoryMs), 0) + " / "
                    + number(mbPerSecond(bytes, r.milliseconds), 0);
            });
            out << " | " << cell(lib, [&](CaseResult const &r) {
                return megabytes(r.peakMegabytes) + ratio(r.peakMegabytes, cjsonPeak(s, n));
            });
            out << " |\n";
        }
    }

    out << "\n## DesignDescription by phase\n\n";
    out << "Medians of each phase, in milliseconds, measured inside the same iterations; *print* is "
           "`toJson` to "
        << info.printTarget << ", *to file* is `toJson` to " << info.fileTarget << ".\n\n";
    out << "| shape | objects | build | print | to file | destroy | build+print+destroy "
           "| print MB/s | to-file MB/s | peak MB (× raw cJSON) |\n";
    out << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (Shape const s : allShapes) {
        for (std::size_t const n : info.sizes) {
            CaseResult const *lib = find({s, n, Contender::library});
            if (lib == nullptr)
                continue;
            std::size_t const bytes = documentBytes(s, n);
            out << "| " << shapeName(s) << " | " << n;
            if (!lib->measured) {
                std::string const mark = notes.mark(lib->skipped);
                for (int i = 0; i < 8; ++i)
                    out << " | " << mark;
                out << " |\n";
                continue;
            }
            out << " | " << milliseconds(lib->buildMs) << " | " << milliseconds(lib->printMs) << " | "
                << milliseconds(lib->fileMs) << " | " << milliseconds(lib->destroyMs) << " | "
                << milliseconds(lib->inMemoryMs) << " | " << number(mbPerSecond(bytes, lib->printMs), 0) << " | "
                << number(mbPerSecond(bytes, lib->fileMs), 0) << " | " << megabytes(lib->peakMegabytes)
                << ratio(lib->peakMegabytes, cjsonPeak(s, n)) << " |\n";
        }
    }

    out << "\n## Throughput and peak memory of every contender\n\n";
    out << "MB/s is document bytes over the whole case (build, print, free); each cell is "
           "MB/s · peak MB.\n\n";
    contenderTable(everyContender, " (to file)", [&](Shape s, std::size_t n, Contender, CaseResult const &r) {
        return number(mbPerSecond(documentBytes(s, n), r.milliseconds), 0) + " · " + megabytes(r.peakMegabytes);
    });

    out << "\n## One run on a fresh heap\n\nThe run of the peak-memory child, in milliseconds: a fresh "
           "process, the first run after a 10-object warm-up, so the allocator hands out memory in order (and "
           "the kernel has to supply every page). The timed runs above follow warm-up runs, as in a host that "
           "has been running a while.\n\n";
    std::vector<Contender> allocating;
    for (Contender const c : allContenders) {
        if (c != Contender::write && c != Contender::writeFsync)
            allocating.push_back(c);
    }
    contenderTable(allocating, " (to file)", [&](Shape s, std::size_t n, Contender c, CaseResult const &r) {
        if (r.coldMs < 0)
            return std::string("n/a");
        CaseResult const *reference = find({s, n, Contender::cjson});
        double const cold = reference != nullptr ? reference->coldMs : -1;
        return milliseconds(r.coldMs) + (c == Contender::cjson ? std::string() : ratio(r.coldMs, cold));
    });

    out << "\n## Spread\n\nStandard deviation over mean of the repetitions within a round, median over the rounds, in "
           "percent. A large one "
           "means the machine was busy, or that the allocator's state changed between repetitions: a tree of "
           "many small mallocs gets slower to build, print and free as the free lists hand out ever more "
           "scattered memory; the more allocations per member, the more exposed.\n\n";
    contenderTable(everyContender, "",
                   [](Shape, std::size_t, Contender, CaseResult const &r) { return number(r.cv * 100, 1) + "%"; });

    if (!notes.texts.empty()) {
        out << "\n";
        for (std::size_t i = 0; i < notes.texts.size(); ++i)
            out << "[" << i + 1 << "] " << notes.texts[i] << "\n";
    }
}

} // namespace bench
