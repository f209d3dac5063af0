/*
 * Turns the collected results into a Markdown report. Small helpers format single figures, and a
 * Writer prints the sections in a fixed order by looking up one result per shape, size and
 * contender. Sections choose what to show with two pointers to members: one selects the fresh or
 * the repeated document, the other the time within it. Reasons for skipped cases gather in a
 * shared list of notes while the tables are printed, so the list itself has to come last.
 */
#include "Report.h"

#include <cstdio>
#include <iterator>

namespace bench {

namespace {

// Uses fewer decimals as the value grows, to keep about three significant digits: 0.1234 gives
// "0.123", 5.678 gives "5.68", 45.67 gives "45.7" and 1234.6 gives "1235". The range is chosen
// before rounding, so 9.996 prints as "10.00".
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

// The precision is passed as an argument through "%.*f": 2.5 with two decimals gives "2.50".
// snprintf cuts a text that would not fit the buffer.
std::string number(double value, int decimals)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// "0.85×", or "n/a" for no ratio (negative).
std::string times(double ratio)
{
    // Negative stands for "no ratio", so callers can pass a lookup's answer on without testing it.
    if (ratio < 0)
        return "n/a";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f×", ratio);
    return buffer;
}

// Shows -1, which measureMemory stores for a failed child, as "n/a". Below 10 it keeps two
// decimals, from there one: 9.5 gives "9.50" and 123.4 gives "123.4".
std::string megabytes(double value)
{
    if (value < 0)
        return "n/a";
    return number(value, value < 10 ? 2 : 1);
}

// Decimal megabytes per second: 5,000,000 bytes in 20 ms are 5 / 0.02 = 250. A time of zero gives
// 0 in place of a division by zero.
double mbPerSecond(std::size_t bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1e6 / (ms / 1e3) : 0;
}

// Document size in decimal megabytes, with the same switch at 10 MB as megabytes(): 2,500,000
// bytes give "2.50" and 12,345,678 give "12.3".
std::string bytesCell(std::size_t bytes)
{
    return number(static_cast<double>(bytes) / 1e6, bytes < 10000000 ? 2 : 1);
}

// Numbers the distinct reasons for skipped cases, counting from 1. A reason seen before gets its
// old number back, so the marks for reasons A, B, A are skipped[1], skipped[2], skipped[1].
// Entries are never removed or reordered, which keeps marks that are already printed valid.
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

// Prints the whole report to one stream. It holds references to the stream, the results and the
// run information, so all three have to outlive it; the notes are its only state that changes
// while it prints.
class Writer {
public:
    Writer(std::ostream &out, Results const &results, RunInfo const &info)
        : m_out(out)
        , m_results(results)
        , m_info(info)
    {
    }

    void all();

private:
    std::ostream &m_out;
    Results const &m_results;
    RunInfo const &m_info;
    Notes m_notes;

    // A null pointer means that there is no such case, which is different from a case that exists
    // but was not measured. The cells below treat the two differently.
    CaseResult const *find(Shape s, std::size_t n, Contender c) const { return m_results.find({s, n, c}); }

    // Decides whether a shape and size get a row. A skipped case counts too, since its row carries
    // the note.
    bool anyCase(Shape s, std::size_t n) const
    {
        for (Contender const c : allContenders) {
            if (find(s, n, c) != nullptr)
                return true;
        }
        return false;
    }

    // The text of a measured result, a note for a skipped one, a dash for
    // none.
    template <typename Text>
    std::string cell(CaseResult const *r, Text &&text)
    {
        // Null has to be tested before measured is read.
        if (r == nullptr)
            return "–";
        // Asking for a mark may add a note, so the notes are numbered in the order in which the
        // cells are printed.
        if (!r->measured)
            return m_notes.mark(r->skipped);
        // The callback runs for measured results alone and may take medians without a test of its
        // own.
        return text(*r);
    }

    // The library's time over `reference`'s within each round, to the
    // print target and to the file: "a · b".
    std::string libraryRatios(Shape s, std::size_t n, Contender reference, Which which)
    {
        CaseKey const library{s, n, Contender::library};
        CaseKey const other{s, n, reference};
        CaseResult const *r = find(s, n, reference);
        // Here the reference's own reason replaces both figures with a single mark. A reference
        // with no case at all goes on to ratio().
        if (r != nullptr && !r->measured)
            return m_notes.mark(r->skipped);
        // Both figures use the same rounds, selected by which; only the time compared differs.
        return times(m_results.ratio(library, other, which, &Times::inMemory)) + " · "
            + times(m_results.ratio(library, other, which, &Times::endToEnd));
    }

    // The library through its C interface over the library through its
    // classes within each round, in memory and to the file: "a · b".
    std::string interfaceRatios(Shape s, std::size_t n, Which which)
    {
        // The C interface is the numerator: 10.5 ms against 10 ms for the classes gives 1.05×.
        CaseKey const c{s, n, Contender::libraryC};
        CaseKey const classes{s, n, Contender::library};
        CaseResult const *r = find(s, n, Contender::libraryC);
        // Unlike libraryRatios, this requires both cases to exist before it asks for a ratio.
        if (r == nullptr || find(s, n, Contender::library) == nullptr)
            return "–";
        if (!r->measured)
            return m_notes.mark(r->skipped);
        return times(m_results.ratio(c, classes, which, &Times::inMemory)) + " · "
            + times(m_results.ratio(c, classes, which, &Times::endToEnd));
    }

    // Writes the heading and the alignment row of a table. lead has to name exactly two columns
    // and end without a bar, because the alignment row starts with two fixed entries: one
    // left-aligned, one right-aligned. With one further column "a" the rows are "| shape | objects
    // | a |" and "|---|--:|--:|".
    void header(std::vector<std::string> const &columns, char const *lead = "| shape | objects")
    {
        m_out << lead;
        for (std::string const &c : columns)
            m_out << " | " << c;
        m_out << " |\n|---|--:";
        for (std::size_t i = 0; i < columns.size(); ++i)
            m_out << "|--:";
        m_out << "|\n";
    }

    // A table with a column per contender of `columns` and a row per shape
    // and size that has a case; `text(shape, count, contender, result)`
    // gives a measured cell.
    template <typename Text>
    void contenderTable(std::vector<Contender> const &columns, char const *librarySuffix, Text &&text)
    {
        std::vector<std::string> names;
        // The suffix marks the library's column alone, to say which of its two times is meant.
        for (Contender const c : columns)
            names.push_back(std::string(contenderLabel(c)) + (c == Contender::library ? librarySuffix : ""));
        header(names);
        for (Shape const s : allShapes) {
            for (std::size_t const n : m_info.sizes) {
                // Shapes and sizes without any case leave no empty row behind.
                if (!anyCase(s, n))
                    continue;
                m_out << "| " << shapeName(s) << " | " << n;
                // The callback also gets shape, size and contender, because the result by itself
                // does not give the size of the document.
                for (Contender const c : columns)
                    m_out << " | " << cell(find(s, n, c), [&](CaseResult const &r) { return text(s, n, c, r); });
                m_out << " |\n";
            }
        }
    }

    // Calls `row(shape, count, bytes, result)` for every shape and size
    // that has a library case, after starting its line.
    template <typename Row>
    void libraryRows(Row &&row)
    {
        for (Shape const s : allShapes) {
            for (std::size_t const n : m_info.sizes) {
                // A library case that was skipped still gets a row here, so the callback has to
                // cope with a result that was not measured.
                CaseResult const *lib = find(s, n, Contender::library);
                if (lib == nullptr)
                    continue;
                m_out << "| " << shapeName(s) << " | " << n;
                // The callback writes each cell with a leading " | " and no closing bar, which
                // follows on the next line.
                row(m_results.documentBytes(s, n), *lib);
                m_out << " |\n";
            }
        }
    }

    void introduction();
    void endToEnd(Which which);
    void printToNull();
    void phases(Which which);
    void peakMemory();
    void growth();
    void throughput();
    void spread();
};

// Fixes the order of the sections. The first-document and later-document tables share one method
// each and differ just in the member pointer passed in.
void Writer::all()
{
    introduction();
    m_out << "## End to end: the first document of a fresh process\n\n"
             "Each child builds a 10-object document first, so that code pages and the allocator's first arena "
             "are in place, then times one full-size document: the allocator hands out memory it never handed "
             "out before, and the kernel has to supply every page, as for a host that saves once.\n\n";
    // fresh selects the times of the first full-size document in each child, repeated those of the
    // later ones.
    endToEnd(&RoundResult::fresh);
    m_out << "\n## End to end: a later document (a host that saves again and again)\n\n"
             "The same child then builds, writes and frees a few more documents of the case (below 100,000 "
             "objects for at least 0.1 s, 0.3 s without --quick; from 100,000 on two more) and times the "
             "repetitions after them.\n\n";
    endToEnd(&RoundResult::repeated);
    printToNull();
    m_out << "\n## DesignDescription by phase, a later document\n\n";
    phases(&RoundResult::repeated);
    m_out << "\n## DesignDescription by phase, the first document\n\n";
    phases(&RoundResult::fresh);
    peakMemory();
    growth();
    throughput();
    spread();
    // Runs after all tables, since any of them may have added a reason. Without skipped cases
    // nothing is printed.
    if (!m_notes.texts.empty()) {
        m_out << "\n";
        // The index is raised by one to match the numbers given out by Notes::mark.
        for (std::size_t i = 0; i < m_notes.texts.size(); ++i)
            m_out << "[" << i + 1 << "] " << m_notes.texts[i] << "\n";
    }
}

// Explains the method and the terms before the first table. The wording is fixed, while the
// machine, versions, rounds, repetitions, targets and memory method come from RunInfo, so the text
// describes the run at hand.
void Writer::introduction()
{
    m_out << "# DesignDescription against other ways to the same bytes\n\n";
    m_out << m_info.machine << "\n\n" << m_info.versions << "\n\n";
    m_out << "Times are wall clock, in milliseconds: medians over " << m_info.rounds
          << " rounds, in each of which every contender of a shape and size is timed once, in a child process "
             "of its own, in an order that turns from round to round. Each child times two documents of its "
             "case: the first one of the process, and a later one, the median of its repetitions ("
          << m_info.repetitions
          << "). A ratio such as DesignDescription / yyjson is the median over the rounds of the ratio within "
             "a round, where the two ran seconds apart, so that a machine whose speed drifts between rounds "
             "does not skew it; lower is better for DesignDescription. Every contender builds its tree from "
             "the same input, prints it and frees it; all outputs were checked byte for byte against the "
             "library's file at the smallest size of each shape.\n\n";
    m_out << "- *DesignDescription in memory*: construct the objects, graph and description, build, `toJson` to "
          << m_info.printTarget << ", destroy.\n";
    m_out << "- *DesignDescription to file*: the same with `toJson` to " << m_info.fileTarget
          << " (whatever the library does to make it durable included).\n";
    m_out << "- *the peers*: build their tree (or stream), print it to memory, free it. The ratio columns give "
             "DesignDescription in memory · to file over the peer.\n";
    m_out << "- *write(2)*: open, one write of the finished bytes, close, in the same folder as the "
             "library's file; *+fsync* adds fsync before close.\n";
    m_out << "- *peak MB*: " << m_info.memoryMethod << "\n\n";
}

// One table for either the first or a later document, as which selects. The columns are assembled
// in the same order in which the row loop prints its cells, so a column added in one place needs
// its cell in the other.
void Writer::endToEnd(Which which)
{
    std::vector<std::string> columns = {"doc MB", "DesignDescription in memory", "DesignDescription to file"};
    // The library is left out of this loop because it already has two columns of its own, one per
    // target.
    for (Contender const c : allContenders) {
        if (c != Contender::library)
            columns.emplace_back(contenderLabel(c));
    }
    columns.emplace_back("DesignDescription / yyjson");
    columns.emplace_back("DesignDescription / raw cJSON");
    columns.emplace_back("C interface / classes");
    header(columns);
    for (Shape const s : allShapes) {
        for (std::size_t const n : m_info.sizes) {
            if (!anyCase(s, n))
                continue;
            // May be null when just other contenders ran; the two library cells are then dashes.
            CaseResult const *lib = find(s, n, Contender::library);
            m_out << "| " << shapeName(s) << " | " << n << " | " << bytesCell(m_results.documentBytes(s, n));
            m_out << " | "
                  << cell(lib, [&](CaseResult const &r) { return milliseconds(r.median(which, &Times::inMemory)); });
            m_out << " | "
                  << cell(lib, [&](CaseResult const &r) { return milliseconds(r.median(which, &Times::endToEnd)); });
            for (Contender const c : allContenders) {
                // The same contender order as in the heading loop, with the library left out
                // again.
                if (c != Contender::library)
                    m_out << " | " << cell(find(s, n, c), [&](CaseResult const &r) {
                        // The peers have one column each, filled from endToEnd.
                        return milliseconds(r.median(which, &Times::endToEnd));
                    });
            }
            // These three cells hold two figures each, in memory and to file, and follow the order
            // of the last three headings.
            m_out << " | " << libraryRatios(s, n, Contender::yyjson, which);
            m_out << " | " << libraryRatios(s, n, Contender::cjson, which);
            m_out << " | " << interfaceRatios(s, n, which);
            m_out << " |\n";
        }
    }
}

// Looks at toJson alone, apart from building and destroying the tree, and gives each time next to
// the rate it amounts to.
void Writer::printToNull()
{
    m_out << "\n## DesignDescription's toJson of a built tree\n\n"
             "`toJson` alone, of a tree already built, to "
          << m_info.printTarget << " (*print*) and to " << m_info.fileTarget
          << " (*to file*): milliseconds and document gigabytes (10^9 bytes) per second.\n\n";
    header({"doc MB", "print, first", "GB/s", "print, later", "GB/s", "to file, later", "GB/s"});
    libraryRows([&](std::size_t bytes, CaseResult const &lib) {
        m_out << " | " << bytesCell(bytes);
        // Each pair fills two columns, a time and a rate, which with the document size makes the
        // seven headings. The first pair spells out its type so that the braces after it can take
        // it over.
        for (auto const &[which, what] : {std::pair<Which, What>{&RoundResult::fresh, &Times::print},
                                          {&RoundResult::repeated, &Times::print},
                                          {&RoundResult::repeated, &Times::file}}) {
            // The median is taken before cell() has tested the case, hence the guard. The 0 is not
            // shown, because cell() prints the mark for such a case.
            double const ms = lib.measured ? lib.median(which, what) : 0;
            m_out << " | " << cell(&lib, [&](CaseResult const &) { return milliseconds(ms); }) << " | "
                  << cell(&lib, [&](CaseResult const &) { return number(mbPerSecond(bytes, ms) / 1e3, 2); });
        }
    });
}

// Splits the library's time into its phases for the document that which selects. Every figure is a
// median of its own, so the column for build, print and destroy together need not equal the sum of
// the three single ones.
void Writer::phases(Which which)
{
    m_out << "Medians of each phase, in milliseconds, measured inside the same runs; *print* is `toJson` to "
          << m_info.printTarget << ", *to file* is `toJson` to " << m_info.fileTarget << ".\n\n";
    header({"build", "print", "to file", "destroy", "build+print+destroy", "print MB/s", "to-file MB/s"});
    libraryRows([&](std::size_t bytes, CaseResult const &lib) {
        if (!lib.measured) {
            // Asked for once and repeated in all cells, so that the row refers to one note.
            std::string const mark = m_notes.mark(lib.skipped);
            // The count has to match the seven headings above, or the row would be shorter than
            // the table.
            for (int i = 0; i < 7; ++i)
                m_out << " | " << mark;
            return;
        }
        // Shortens the calls below; it is reached for a measured case only, after the return
        // above.
        auto ms = [&](What what) { return lib.median(which, what); };
        m_out << " | " << milliseconds(ms(&Times::build)) << " | " << milliseconds(ms(&Times::print)) << " | "
              << milliseconds(ms(&Times::file)) << " | " << milliseconds(ms(&Times::destroy)) << " | "
              << milliseconds(ms(&Times::inMemory)) << " | " << number(mbPerSecond(bytes, ms(&Times::print)), 0)
              << " | " << number(mbPerSecond(bytes, ms(&Times::file)), 0);
    });
}

// Shows the peaks stored by measureMemory. The list of contenders and their headings are built in
// one loop, so the two stay in step.
void Writer::peakMemory()
{
    m_out << "\n## Peak memory\n\nPeak MB of one run in a fresh child process (see above); the last columns are "
             "DesignDescription's peak over the peer's.\n\n";
    std::vector<Contender> allocating;
    std::vector<std::string> columns;
    for (Contender const c : allContenders) {
        // The contenders that just write ready bytes are left out, as they are when the memory
        // children are started.
        if (c != Contender::write && c != Contender::writeFsync) {
            allocating.push_back(c);
            columns.emplace_back(std::string(contenderLabel(c)) + (c == Contender::library ? " (to file)" : ""));
        }
    }
    columns.emplace_back("DesignDescription / yyjson");
    columns.emplace_back("DesignDescription / raw cJSON");
    columns.emplace_back("C interface / classes");
    header(columns);
    // Reduces three situations, no case, not measured and a failed child, to a negative number, so
    // that the ratio below needs a single kind of test.
    auto peak = [&](Shape s, std::size_t n, Contender c) {
        CaseResult const *r = find(s, n, c);
        return r != nullptr && r->measured ? r->peakMegabytes : -1.0;
    };
    for (Shape const s : allShapes) {
        for (std::size_t const n : m_info.sizes) {
            if (!anyCase(s, n))
                continue;
            m_out << "| " << shapeName(s) << " | " << n;
            for (Contender const c : allocating)
                m_out << " | " << cell(find(s, n, c), [&](CaseResult const &r) { return megabytes(r.peakMegabytes); });
            double const library = peak(s, n, Contender::library);
            for (Contender const c : {Contender::yyjson, Contender::cjson}) {
                double const other = peak(s, n, c);
                // The test for other > 0 also keeps out a division by zero. 30 MB over 20 MB gives
                // "1.50×".
                m_out << " | " << (library >= 0 && other > 0 ? times(library / other) : std::string("n/a"));
            }
            m_out << " |\n";
        }
    }
}

// Compares the library with itself at neighbouring sizes a factor of ten apart. A cost that grows
// faster than the object count shows as more than 10: 120 ms at 10N over 10 ms at N prints
// "12.00×".
void Writer::growth()
{
    m_out << "\n## Growth of DesignDescription's time\n\nTime at 10N over time at N, from 10,000 objects up "
             "(10 for a cost that grows as the object count).\n\n";
    std::vector<std::size_t> from;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list. The sizes
    // 1000, 10000 and 100000 leave just 10000 in from: 1000 is below the threshold and 100000 has
    // no successor.
    for (std::size_t i = 0; i + 1 < m_info.sizes.size(); ++i) {
        if (m_info.sizes[i] >= 10000 && m_info.sizes[i + 1] == m_info.sizes[i] * 10)
            from.push_back(m_info.sizes[i]);
    }
    // Explains the missing table in place of printing a heading without rows.
    if (from.empty()) {
        m_out << "Needs sizes of 10,000 objects and more (--max-size=100000 or more).\n";
        return;
    }
    // The changed lead still names two columns, as header() requires.
    header({"in memory, first", "in memory, later", "to file, first", "to file, later"}, "| shape | objects (N → 10N)");
    for (Shape const s : allShapes) {
        for (std::size_t const n : from) {
            CaseResult const *small = find(s, n, Contender::library);
            CaseResult const *large = find(s, n * 10, Contender::library);
            // A growth figure needs both ends, so the row is dropped when either case does not
            // exist.
            if (small == nullptr || large == nullptr)
                continue;
            m_out << "| " << shapeName(s) << " | " << n << " → " << n * 10;
            for (auto const &[which, what] : {std::pair<Which, What>{&RoundResult::fresh, &Times::inMemory},
                                              {&RoundResult::repeated, &Times::inMemory},
                                              {&RoundResult::fresh, &Times::endToEnd},
                                              {&RoundResult::repeated, &Times::endToEnd}}) {
                // The nested calls test both cases: the larger one first, then the smaller. If one
                // was skipped the cell shows its reason, and if both were, that of the larger.
                m_out << " | " << cell(large, [&](CaseResult const &r) {
                    return cell(small, [&](CaseResult const &base) {
                        double const b = base.median(which, what);
                        // A base time of zero has no meaningful ratio and also must not be divided
                        // by.
                        return b > 0 ? times(r.median(which, what) / b) : std::string("n/a");
                    });
                });
            }
            m_out << " |\n";
        }
    }
}

// Puts speed and memory of a contender into one cell. The rate covers the whole case, so it is
// lower than the print rate in the phase tables.
void Writer::throughput()
{
    m_out << "\n## Throughput and peak memory of every contender, a later document\n\n"
             "MB/s is document bytes over the whole case (build, print, free); each cell is MB/s · peak MB.\n\n";
    // contenderTable takes a vector, so the fixed array is copied into one.
    std::vector<Contender> const every(std::begin(allContenders), std::end(allContenders));
    contenderTable(every, " (to file)", [&](Shape s, std::size_t n, Contender, CaseResult const &r) {
        // For the library endToEnd is the time with the file, hence the suffix in its heading. A
        // failed memory child shows as "n/a" after the dot while the rate stays.
        return number(mbPerSecond(m_results.documentBytes(s, n), r.median(&RoundResult::repeated, &Times::endToEnd)), 0)
            + " · " + megabytes(r.peakMegabytes);
    });
}

// Tells the reader how far to trust the medians, by giving the variation within the rounds for
// each contender.
void Writer::spread()
{
    m_out << "\n## Spread\n\nStandard deviation over mean of the repetitions within a round, median over the "
             "rounds, in percent. A large one means the machine was busy, or that the allocator's state changed "
             "between repetitions: a tree of many small mallocs gets slower to build, print and free as the free "
             "lists hand out ever more scattered memory; the more allocations per member, the more exposed.\n\n";
    std::vector<Contender> const every(std::begin(allContenders), std::end(allContenders));
    // No suffix here, so the library's heading is its plain label.
    contenderTable(every, "", [](Shape, std::size_t, Contender, CaseResult const &r) {
        // medianCv() is a fraction: 0.034 prints as "3.4%".
        return number(r.medianCv() * 100, 1) + "%";
    });
}

} // namespace

// The Writer is a temporary that lives until all() returns, so each report starts with an empty
// list of notes and numbers its reasons from 1.
void writeReport(std::ostream &out, Results const &results, RunInfo const &info)
{
    Writer(out, results, info).all();
}

} // namespace bench
