// The command-line reader as people run it: exit statuses, the lines of
// check, show and dot, and DOT that Graphviz draws.

#include "TestSupport.h"

#include <Report.h>

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <simdjson.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// What one run of the reader left behind, as reader() fills it in. The tests expect statuses 0, 1
// and 2, so the -1 it starts with, which also stands for a shell that did not exit by itself,
// matches none of them.
struct Result {
    // A reader killed by a signal shows here as -1 if the shell had replaced itself with it, and
    // otherwise as the shell's own status above 128. Either way it differs from the statuses that
    // the tests expect.
    int status = -1;
    std::string out; // standard output and error, in that order
};

// Runs the reader with the arguments, in the shell, after `before`; its
// standard output goes to `output` where that is given.
Result reader(std::string const &arguments, std::string const &before = ":", std::string const &output = "")
{
    Result run;
    TempDir dir;
    // The arguments go in unquoted, so a caller can add a redirection of its own, as "check -
    // <'FILE'" does, and must quote its paths itself. `before` runs in the same shell, which is
    // what lets a ulimit set there bind the reader. Its default is the shell's no-op, since
    // nothing at all before the semicolon would be a syntax error.
    std::string const command = before + "; '" + DESIGNDESCRIPTION_TEST_READER + "' " + arguments + " "
        + (output.empty() ? ">'" + (dir / "out").string() + "'" : output) + " 2>'" + (dir / "err").string() + "'";
    int const status = std::system(command.c_str());
    // std::system returns a wait status, not an exit status: on Linux an exit with 2 comes back as
    // 512. It has to be unpacked before a test can compare it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // With `output` given, standard output went elsewhere and there is no "out" file to read, so
    // the result holds standard error alone. Otherwise standard error is put after standard
    // output, whichever was written first; tests that compare the whole text count on that.
    run.out = (output.empty() ? readFile(dir / "out") : "") + readFile(dir / "err");
    return run;
}

// The example's bracket and bolt, and a washer that nothing references.
std::string writeExample(fs::path const &path)
{
    dd::DesignDescription description;
    dd::DesignGraph graph;
    // Ids are drawn from a counter of the process as objects are made, so the order of this
    // declaration matters: the tests look for the bracket as 1, the bolt as 2 and the washer as 3,
    // in the document's rootIds and as o1 to o3 in the drawing.
    dd::DesignObject bracket, bolt, washer;
    description.id("design-42").name("Bracket assembly").currentVersion("2");
    graph.creatingService("modeler");
    bracket.relativePath("parts/bracket.step").displayName("Bracket").metadata("material", "steel");
    bolt.relativePath("parts/bolt.step").displayName("Bolt M8");
    // No display name here, on purpose: the drawing has to fall back to the relative path for this
    // object's label.
    washer.relativePath("parts/washer.step");
    bracket.reference(bolt).addReferenceMetadata(bolt, "quantity", "4");
    graph.designObject(bracket).designObject(bolt).designObject(washer).rootDesignObject(bracket);
    description.designGraph(graph);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a string.
    EXPECT_TRUE(description.toJson(path.string().c_str()));
    // The bytes go back to the caller, which edits them into broken documents or works out the
    // columns where findings should stand.
    return readFile(path);
}

} // namespace

// Each case is one run, judged by its exit status and by a piece of its output: 0 when there is
// nothing to report, 1 when a document has errors, 2 when the reader could not do what was asked.
TEST(ReaderCommands, ExitStatusesSayCleanFoundOrUnreadable)
{
    TempDir dir;
    fs::path const good = dir / "good.json";
    writeExample(good);
    // Opening the stream creates the file and closing it at once leaves it with no bytes.
    std::ofstream(dir / "empty.json").close();
    std::ofstream(dir / "broken.json") << R"({"name":"Velmarin Design Description"})";
    struct Case {
        char const *what;
        std::string arguments;
        int status;
        std::string says;
    };
    // With several files the highest status wins, but the others are still reported: the clean
    // file's "0 errors" has to be there beside the status 2 of the one that does not exist. For
    // standard input the name printed is the "-" that was given. Show refuses a broken document
    // with status 1 and a message that mentions check.
    Case const cases[] = {
        {"a clean document", "check '" + good.string() + "'", 0, good.string() + ": 0 errors, 0 notes"},
        {"an empty file", "check '" + (dir / "empty.json").string() + "'", 1, "empty"},
        {"a broken document", "check '" + (dir / "broken.json").string() + "'", 1, "the member \"version\" is missing"},
        {"a missing file", "check '" + (dir / "none.json").string() + "'", 2, "No such file or directory"},
        {"a folder", "check '" + dir.path().string() + "'", 2, "a folder, not a file"},
        {"the worst of several", "check '" + good.string() + "' '" + (dir / "none.json").string() + "'", 2, "0 errors"},
        {"standard input", "check - <'" + good.string() + "'", 0, "-: 0 errors, 0 notes"},
        {"no command", "", 2, "no command given\nTry 'designdescription --help'.\n"},
        {"an unknown option", "check --colour '" + good.string() + "'", 2, "unknown option"},
        {"threads chosen", "check --jobs=3 '" + good.string() + "'", 0, "0 errors, 0 notes"},
        {"no threads", "check --jobs=0 '" + good.string() + "'", 2, "--jobs takes a number"},
        {"help", "--help", 0, "Exit status:"},
        {"show of a broken document", "show '" + (dir / "broken.json").string() + "'", 1, "check"},
        {"dot of a graph that is not there", "dot --graph=3 '" + good.string() + "'", 2, "no graph 3"},
    };
    for (Case const &c : cases) {
        Result const run = reader(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.what << ":\n" << run.out;
    }
}

// Parses each line of the output by itself, so an object spread over two lines, or two objects on
// one, fails the test.
TEST(ReaderCommands, JsonFormatPrintsOneObjectALine)
{
    TempDir dir;
    fs::path const path = dir / "broken.json";
    std::string document = writeExample(dir / "good.json");
    // Each replacement takes the first match: this is the first design object's version, as the
    // description's own version is a quoted text and does not match. Should the library's layout
    // change, find gives npos and replace throws std::out_of_range, so the test cannot go on with
    // an unbroken document.
    document.replace(document.find(R"("version":0)"), 11, R"("version":-1)");
    // Id 99 belongs to no object. A reference to nowhere is a note, while the version of -1 is an
    // error, so the two edits give one finding of each severity.
    document.replace(document.find(R"("rootIds":[1])"), 13, R"("rootIds":[1,99])");
    std::ofstream(path, std::ios::binary) << document;
    Result const run = reader("check --format=json '" + path.string() + "'");
    EXPECT_EQ(run.status, 1);
    simdjson::dom::parser parser;
    std::size_t lines = 0;
    std::string severities;
    // Lines are counted in the loop's header, and a last line without its line end stops the test
    // at the assertion instead of being counted.
    for (std::size_t at = 0; at < run.out.size(); ++lines) {
        std::size_t const end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        simdjson::dom::element line;
        ASSERT_EQ(parser.parse(run.out.substr(at, end - at)).get(line), simdjson::SUCCESS) << run.out;
        // The view points into the parser's own string buffer, not into the temporary that was
        // parsed, and holds until the next parse; the text is copied out before that. The summary
        // line has no severity, so it adds nothing here: three lines give two words.
        std::string_view severity;
        if (line["severity"].get(severity) == simdjson::SUCCESS)
            severities += std::string(severity) + " ";
        at = end + 1;
    }
    EXPECT_EQ(lines, 3u) << run.out;
    // The note comes first although it was edited in second: findings follow the order of the
    // file, where a graph's rootIds stand before its design objects.
    EXPECT_EQ(severities, "note error ") << run.out;
    EXPECT_NE(run.out.find(R"("pointer":"/designDescription/designGraphs/0/rootIds/1")"), std::string::npos);
    EXPECT_NE(run.out.find(R"("summary":true,"errors":1,"notes":1)"), std::string::npos) << run.out;

    // A file that cannot be read ends with a summary object too, the only
    // one for it, which says why.
    Result const missing = reader("check --format=json '" + (dir / "none.json").string() + "'");
    EXPECT_EQ(missing.status, 2);
    // The expected path goes through the reader's own jsonString, so the comparison holds for
    // whatever the temporary folder is called. The whole output is compared, which proves that no
    // second summary and no message on standard error came with it.
    EXPECT_EQ(missing.out,
              "{\"file\":" + ddtool::jsonString((dir / "none.json").string())
                  + ",\"summary\":true,\"unreadable\":\"No such file or directory\"}\n");
}

// Compares the whole summary with one built from the known example, so a changed word, count or
// plural shows up: one root is "1 root", three objects are "3 design objects".
TEST(ReaderCommands, ShowSummarisesTheDocument)
{
    TempDir dir;
    fs::path const path = dir / "example.json";
    std::string const document = writeExample(path);
    Result const run = reader("show '" + path.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    std::string const dateMember = R"("creationDate":")";
    // The creation date is set when the example is written and cannot be known beforehand, so it
    // is cut out of the document: the 19 characters that follow the member's opening quote.
    std::string const date = document.substr(document.find(dateMember) + dateMember.size(), 19);
    // The two metadata pairs are of different origin, the material on the bracket and the quantity
    // on its relationship with the bolt, and are counted together, in the total as in the list of
    // keys. "x-ref" is the type a reference has when it is made without one.
    std::string const expected = path.string() + ": " + std::to_string(document.size())
        + " bytes\n"
          "description \"design-42\", name \"Bracket assembly\", current version \"2\"\n"
          "1 design graph, 3 design objects, 1 root, 1 reference, 1 relationship, 2 metadata pairs\n"
          "  graph 0: created \""
        + date
        + "\" by \"modeler\", 3 design objects, 1 root\n"
          "references by type:\n"
          "  \"x-ref\" 1\n"
          "metadata keys most used:\n"
          "  \"material\" 1\n"
          "  \"quantity\" 1\n";
    EXPECT_EQ(run.out, expected);
}

// Checks the drawing twice: its text for the exact lines, then the SVG that Graphviz makes of it,
// since text that looks right may still not parse as DOT.
TEST(ReaderCommands, DotDrawsObjectsRootsAndReferencesThatGraphvizRenders)
{
    TempDir dir;
    fs::path const path = dir / "example.json";
    writeExample(path);
    Result const dot = reader("dot '" + path.string() + "'");
    ASSERT_EQ(dot.status, 0) << dot.out;
    // Only the bracket has the doubled, thicker border, as it is the graph's root. The washer,
    // which has no display name, is labelled with its path.
    for (char const *line : {R"("o1" [label="Bracket", peripheries=2, penwidth=2];)", R"("o2" [label="Bolt M8"];)",
                             R"("o3" [label="parts/washer.step"];)", R"("o1" -> "o2" [label="x-ref"];)"})
        EXPECT_NE(dot.out.find(line), std::string::npos) << line << "\n" << dot.out;

    // Graphviz draws it: every object a node, the reference an edge.
    std::ofstream(dir / "example.dot") << dot.out;
    std::string const render = std::string("'") + DESIGNDESCRIPTION_TEST_GRAPHVIZ_DOT + "' -Tsvg '"
        + (dir / "example.dot").string() + "' -o '" + (dir / "example.svg").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    std::string const svg = readFile(dir / "example.svg");
    // Graphviz puts the name of each node, edge and cluster in a title element and escapes the
    // arrow, so "o1->o2" is looked for as "o1&#45;&gt;o2".
    for (char const *title : {"<title>o1</title>", "<title>o2</title>", "<title>o3</title>",
                              "<title>o1&#45;&gt;o2</title>", "<title>cluster_0</title>"})
        EXPECT_NE(svg.find(title), std::string::npos) << title;

    // Past the limit, the roots and their nearest neighbours, and a word on
    // what was left out.
    Result const some = reader("dot --max-objects=2 '" + path.string() + "'");
    // Room for two of three: the bracket goes in as the root and the bolt as what it references.
    // The washer, which no reference reaches, is the one left out. Drawing only a part is not a
    // failure, so the status stays 0.
    EXPECT_EQ(some.status, 0);
    EXPECT_NE(some.out.find(R"("o1" [label)"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find(R"("o2" [label)"), std::string::npos) << some.out;
    EXPECT_EQ(some.out.find(R"("o3" [label)"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find("2 of 3 design objects drawn"), std::string::npos) << some.out;
}

// Control characters in a member's name, or in the file's, are shown
// escaped: each finding stays one line, and none reaches the terminal.
// Quotes and backslashes are no such danger and stand as they are.
TEST(ReaderCommands, ControlCharactersInPlacesStayEscaped)
{
    TempDir dir;
    // A line feed, an escape sequence, DEL, U+009B as its two UTF-8 bytes, a quote and a
    // backslash. There is no single quote among them, which would end the shell's quoting of the
    // path in the command.
    fs::path const path = dir / "line\nbreak\x1b[31m\x7f\xc2\x9b\"q\\.json";
    std::string document = writeExample(dir / "good.json");
    std::string const metadata = R"("metadata":{"material":"steel"})";
    document.replace(document.find(metadata), metadata.size(), R"("metadata":{"a\nb\u001b[31m":1})");
    std::ofstream(path, std::ios::binary) << document;
    Result const run = reader("check '" + path.string() + "'");
    EXPECT_EQ(run.status, 1);
    // One line for the finding and one for the summary. The line feed in the file's name, printed
    // as it is, would raise the count.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    for (char const *raw : {"\x1b", "\x7f", "\xc2\x9b"})
        EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("break\\u001b[31m\\u007f\\u009b\"q\\.json: 1 error"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/metadata/a\\u000ab\\u001b[31m: should be a text"), std::string::npos) << run.out;
}

// Under a limit on memory, from too little for anything to enough for every
// thread: check answers with fewer threads, or says that it cannot read the
// file (2); never a crash, never a finding that memory made up.
TEST(ReaderCommands, TooLittleMemoryIsSaidAndNeverAFinding)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#else
    TempDir dir;
    fs::path const path = dir / "large.json";
    {
        // This block ends before the first run, so the 150000 objects are freed by the time the
        // reader needs memory of its own.
        dd::DesignDescription description;
        dd::DesignGraph graph;
        // Held through pointers so that an object stays at its address while the vector grows; the
        // objects are passed on by reference right after they are made.
        std::vector<std::unique_ptr<dd::DesignObject>> objects;
        for (int i = 0; i < 150000; ++i) {
            objects.push_back(std::make_unique<dd::DesignObject>());
            objects.back()->displayName("part").metadata("material", "steel");
            if (i > 0)
                objects[static_cast<std::size_t>(i) - 1]->reference(*objects.back());
            graph.designObject(*objects.back());
        }
        description.designGraph(graph);
        ASSERT_TRUE(description.toJson(path.string().c_str()));
    }
    int answered = 0;
    // Small steps where memory is scarce, large ones after: 20, 50, 80 and so on to 200, then 450,
    // 700, 950 and 1200, eleven runs in all.
    for (int megabytes = 20; megabytes <= 1200; megabytes += megabytes < 200 ? 30 : 250) {
        Result const run =
            reader("check --jobs=64 '" + path.string() + "'", "ulimit -v " + std::to_string(megabytes * 1024));
        bool const clean = run.status == 0 && run.out.find(": 0 errors, 0 notes") != std::string::npos;
        bool const refused = run.status == 2 && run.out.find(": cannot be read: ") != std::string::npos;
        EXPECT_TRUE(clean || refused) << megabytes << " MB: status " << run.status << "\n" << run.out.substr(0, 400);
        answered += clean ? 1 : 0;
    }
    // Without this a reader that refuses at every limit would pass, since a refusal is accepted in
    // each single run.
    EXPECT_GT(answered, 0);
#endif
}

// A usage error is its line and a hint, not the help; an option's value
// follows it after '=' or as the next argument, and a wrong one is named.
TEST(ReaderCommands, UsageErrorsSayWhatIsWrongInOneLine)
{
    TempDir dir;
    fs::path const good = dir / "good.json";
    writeExample(good);
    std::string const file = " '" + good.string() + "'";
    struct Case {
        std::string arguments;
        int status;
        std::string says; // the whole output
    };
    std::string const hint = "\nTry 'designdescription --help'.\n";
    // The first two cases give a value as the next argument and after '='. "--jobs" without a
    // value has to stand last, after the file, or it would take the path as its value. "--graph"
    // belongs to dot, so show calls it unknown even with a good value, and 0 is an error for
    // --max-objects but means no limit for --max-findings.
    Case const cases[] = {
        {"check --jobs 4" + file, 0, good.string() + ": 0 errors, 0 notes\n"},
        {"check --format json --jobs=2" + file, 0,
         R"({"file":")" + good.string()
             + R"(","summary":true,"errors":0,"notes":0})"
               "\n"},
        {"check --format=xml" + file, 2, "designdescription: --format takes text or json, not xml" + hint},
        {"check" + file + " --jobs", 2, "designdescription: --jobs needs a value" + hint},
        {"check --jobs=many" + file, 2, "designdescription: --jobs takes a number from 1 to 1024, not many" + hint},
        {"dot --graph=-1" + file, 2,
         "designdescription: --graph takes a graph's number, counted from 0, not -1" + hint},
        {"dot --max-objects 0" + file, 2, "designdescription: --max-objects takes a number above 0, not 0" + hint},
        {"show --graph=0" + file, 2, "designdescription: unknown option for show: --graph=0" + hint},
        {"check --colour" + file, 2, "designdescription: unknown option for check: --colour" + hint},
        {"check --max-findings=-1" + file, 2,
         "designdescription: --max-findings takes a number, 0 for no limit, not -1" + hint},
        {"check --max-findings 0" + file, 0, good.string() + ": 0 errors, 0 notes\n"},
        {"draw" + file, 2, "designdescription: unknown command: draw" + hint},
        {"show", 2, "designdescription: show takes one file" + hint},
    };
    for (Case const &c : cases) {
        Result const run = reader(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ":\n" << run.out;
        EXPECT_EQ(run.out, c.says) << c.arguments;
    }
}

// Output that cannot be written is a failure with its reason, whatever the
// command: a full disk, a closed standard output.
TEST(ReaderCommands, OutputThatCannotBeWrittenIsExitStatus2)
{
    TempDir dir;
    fs::path const good = dir / "good.json";
    writeExample(good);
    fs::path const broken = dir / "broken.json";
    std::ofstream(broken) << R"({"name":"Velmarin Design Description"})";
    std::string const file = " '" + good.string() + "'";
    struct Case {
        std::string arguments;
        std::string output;
        std::string says;
    };
    // Writing to /dev/full fails with ENOSPC, the error of a full disk, and ">&-" starts the
    // reader with descriptor 1 closed. The broken document would give status 1 by itself and has
    // to give 2 here.
    Case const cases[] = {
        {"check" + file, ">/dev/full", "write error: No space left on device"},
        {"check --format=json '" + broken.string() + "'", ">/dev/full", "write error: No space left on device"},
        {"show" + file, ">/dev/full", "write error: No space left on device"},
        {"dot" + file, ">/dev/full", "write error: No space left on device"},
        {"--help", ">/dev/full", "write error: No space left on device"},
        {"--version", ">/dev/full", "write error: No space left on device"},
        {"show" + file, ">&-", "write error: Bad file descriptor"},
    };
    for (Case const &c : cases) {
        // As the output is given, run.out holds standard error alone, so the reason has to be said
        // there.
        Result const run = reader(c.arguments, ":", c.output);
        EXPECT_EQ(run.status, 2) << c.arguments << " " << c.output << ":\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.arguments << " " << c.output << ":\n" << run.out;
    }

    // A pipe whose reader has gone, with SIGPIPE ignored (as the child
    // inherits it): EPIPE, said on standard error.
    int out[2];
    int err[2];
    // The read end of `out` is closed before the fork, so neither process holds it and the child's
    // first write to standard output fails at once. `err` stays open for reading, as the parent
    // collects the message through it.
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    // Between fork and exec the child makes only system calls. If the exec fails, _exit ends it
    // without running the test program's exit handlers or flushing the buffers it copied, and 127
    // cannot be taken for the expected 2.
    if (child == 0) {
        // An ignored signal stays ignored across exec. Under the default action the signal would
        // end the process before write could return EPIPE, and there would be no exit status to
        // look at.
        std::signal(SIGPIPE, SIG_IGN);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(err[0]);
        ::execl(DESIGNDESCRIPTION_TEST_READER, DESIGNDESCRIPTION_TEST_READER, "show", good.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed its copies of the write ends by now; with its own err[1] open, read
    // would wait for more instead of returning 0 when the child ends. Reading comes before waitpid
    // so that a child with much to say cannot block on a full pipe while the parent waits for it.
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << ": " << said;
    EXPECT_EQ(said, "designdescription: write error: Broken pipe\n");
}

// Findings that the reader once gave as others: a byte-order mark, a line
// end after the document, a NUL in a text; and columns that count
// characters, not bytes, as an editor does.
TEST(ReaderCommands, FindingsOfTheirOwnAndColumnsInCharacters)
{
    TempDir dir;
    std::string const document = writeExample(dir / "good.json");
    std::string const bracket = R"("displayName":"Bracket")";
    // The part of the display name that is kept before the escape is put in; its length gives the
    // column of the escape's backslash.
    std::string const nulFrom = R"("displayName":"Br)";
    std::string const name = "Bracket assembly";
    std::string const version = R"("version":0)";
    struct Case {
        char const *what;
        std::string bytes;
        std::string line; // after "FILE:"
    };
    // In the last case the version is replaced before the name. Both places were found in the
    // unedited document and the name stands first, so replacing it first would move the version by
    // three bytes and spoil the second place. The column expected is that of the digit:
    // `"version":0` begins at some offset, its 0 stands 10 further on, and counting from 1 makes
    // it 11, the text's length.
    Case const cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + document,
         "1: error: (the document): a byte-order mark, which the library never writes"},
        {"a final line end", document + "\n",
         std::to_string(document.size() + 1) + ": error: (the document): a line end after the document"},
        {"a final CR LF", document + "\r\n",
         std::to_string(document.size() + 1) + ": error: (the document): a line end after the document"},
        {"spaces after the document", document + "  ",
         std::to_string(document.size() + 1) + ": error: (the document): whitespace after the document"},
        {"a NUL in a text",
         std::string(document).replace(document.find(bracket), bracket.size(), nulFrom + R"(\u0000acket")"),
         std::to_string(document.find(bracket) + nulFrom.size() + 1)
             + ": error: /designDescription/designGraphs/0/designObjects/0/displayName: a NUL (\\u0000), "
               "which the library never writes"},
        // Content, not layout: it decodes to no character.
        {"a lone surrogate",
         std::string(document).replace(document.find(bracket), bracket.size(), nulFrom + R"(\ud800acket")"),
         std::to_string(document.find(bracket) + nulFrom.size() + 1)
             + ": error: /designDescription/designGraphs/0/designObjects/0/displayName: half of a surrogate pair "
               "(\\ud800), which is no character"},
        // Three characters of two bytes before the wrong version: its
        // column is that of the document without them.
        {"characters of two bytes before it",
         std::string(document)
             .replace(document.find(version), version.size(), R"("version":-1)")
             .replace(document.find(name), name.size(), "Br\xC3\xA2\xC3\xA7k\xC3\xA9t assembly"),
         std::to_string(document.find(version) + version.size())
             + ": error: /designDescription/designGraphs/0/designObjects/0/version: outside the unsigned"},
    };
    for (Case const &c : cases) {
        fs::path const path = dir / "case.json";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Result const run = reader("check '" + path.string() + "'");
        EXPECT_EQ(run.status, 1) << c.what << ":\n" << run.out;
        // rfind from position 0 matches only at the very start, so the finding has to be the first
        // thing printed, with no other finding before it.
        EXPECT_EQ(run.out.rfind(path.string() + ":1:" + c.line, 0), 0u) << c.what << ":\n" << run.out;
        // Whitespace alone is a reformatted document's; the rest is not.
        bool const layoutOnly =
            c.line.find("line end after") != std::string::npos || c.line.find("whitespace after") != std::string::npos;
        std::string const summary = std::string(": 1 error, 0 notes")
            + (layoutOnly ? " (its layout only: a reformatted document, whose content is sound)" : "") + "\n";
        EXPECT_NE(run.out.find(summary), std::string::npos) << c.what << ":\n" << run.out;
    }
    // As JSON, the column in bytes beside it.
    Result const json = reader("check --format=json '" + (dir / "case.json").string() + "'");
    // case.json was written anew for each case and still holds the last one, so the document with
    // the two-byte characters has to stay at the end of the table. Its name has three such
    // characters, each one byte longer than the letter it replaces, hence a byte column larger by
    // 3.
    std::size_t const column = document.find(version) + version.size();
    EXPECT_NE(json.out.find("\"column\":" + std::to_string(column) + ",\"byteColumn\":" + std::to_string(column + 3)),
              std::string::npos)
        << json.out;
}

// What a terminal acts on, C1 controls and DEL, and what turns a line
// around, the bidirectional controls, reach no output as they stand: not
// the summary, the drawing, nor check's lines, as text or as JSON.
TEST(ReaderCommands, ControlsOfTextsAndNamesReachNoOutput)
{
    TempDir dir;
    // Then the line and paragraph separators, which end a line for some
    // readers, a zero-width joiner and a byte-order mark, which hide.
    std::string const controls = "\xC2\x9B"
                                 "31m\x7F\xC2\x9D"
                                 "0;t\xC2\x9C\xE2\x80\xAE"
                                 "fdp.exe\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\x8D\xEF\xBB\xBF";
    std::string const escapes = R"(\u009b31m\u007f\u009d0;t\u009c\u202efdp.exe\u2028\u2029\u200d\ufeff)";
    std::string const dotEscapes = R"(\\u009b31m\\u007f\\u009d0;t\\u009c\\u202efdp.exe\\u2028\\u2029\\u200d\\ufeff)";
    // The file's name carries the controls as well, since check of a clean document prints nothing
    // else in which they could show.
    fs::path const path = dir / ("name" + controls + ".json");
    {
        dd::DesignDescription description;
        dd::DesignGraph graph;
        dd::DesignObject part, other;
        // The controls go into each kind of text that show or dot prints: the description's name,
        // a display name, a metadata key and a reference's type.
        description.name(("Drawing" + controls).c_str());
        part.displayName(("Part" + controls).c_str()).metadata(("key" + controls).c_str(), "v");
        other.displayName("Other");
        part.reference(("type" + controls).c_str(), other);
        graph.designObject(part).designObject(other).rootDesignObject(part);
        description.designGraph(graph);
        ASSERT_TRUE(description.toJson(path.string().c_str()));
    }
    std::string const file = " '" + path.string() + "'";
    struct Case {
        std::string arguments;
        std::vector<std::string> shows; // escaped, as the reader prints it
    };
    // The last file was never made, so its name is printed by way of the summary for an unreadable
    // file, a path of its own through the output.
    Case const cases[] = {
        {"show" + file,
         {"name" + escapes + ".json: ", "name \"Drawing" + escapes + "\"", "\"type" + escapes + "\" 1",
          "\"key" + escapes + "\" 1"}},
        // DOT draws a backslash from "\\".
        {"dot" + file,
         {"digraph \"Drawing" + dotEscapes + "\"", "[label=\"Part" + dotEscapes + "\"",
          "[label=\"type" + dotEscapes + "\"]"}},
        {"check" + file, {"name" + escapes + ".json: 0 errors"}},
        {"check --format=json" + file, {"name" + escapes + R"(.json","summary":true)"}},
        {"check --format=json '" + (dir / ("gone" + controls)).string() + "'", {"gone" + escapes + "\""}},
    };
    // Two checks go together: no raw sequence is anywhere in the output, standard error included,
    // and the escaped form is present, so a reader that merely dropped the characters would fail
    // too.
    for (Case const &c : cases) {
        Result const run = reader(c.arguments);
        for (char const *raw : {"\xC2\x9B", "\xC2\x9C", "\xC2\x9D", "\x7F", "\xE2\x80\xAE", "\xE2\x80\xA8",
                                "\xE2\x80\xA9", "\xE2\x80\x8D", "\xEF\xBB\xBF"})
            EXPECT_EQ(run.out.find(raw), std::string::npos) << c.arguments << ":\n" << run.out;
        for (std::string const &shown : c.shows)
            EXPECT_NE(run.out.find(shown), std::string::npos) << c.arguments << ": " << shown << "\n" << run.out;
    }
    // Graphviz draws the escapes as they read.
    Result const dot = reader("dot" + file);
    std::ofstream(dir / "controls.dot") << dot.out;
    std::string const render = std::string("'") + DESIGNDESCRIPTION_TEST_GRAPHVIZ_DOT + "' -Tsvg '"
        + (dir / "controls.dot").string() + "' -o '" + (dir / "controls.svg").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    EXPECT_NE(readFile(dir / "controls.svg").find("Part" + escapes), std::string::npos);
}

// With --graph, a reference to an object of another graph is drawn to a
// small node that names its graph, and said, as what --max-objects leaves
// out is.
TEST(ReaderCommands, DotOfOneGraphDrawsReferencesToOthers)
{
    TempDir dir;
    fs::path const path = dir / "two.json";
    {
        dd::DesignDescription description;
        dd::DesignGraph sheets, frames;
        // Ids follow this order, not that of the graphs: the sheet is 1, the frame 2 and the bolt
        // 3, although the frame is the one in graph 1.
        dd::DesignObject sheet, frame, bolt;
        sheet.displayName("Sheet A1");
        frame.displayName("Frame");
        bolt.displayName("Bolt");
        // One reference leaves the graph and one stays in it, so the count of one in the message
        // also shows that the inner reference is not taken for an outer one.
        sheet.reference("uses", frame).reference("holds", bolt);
        sheets.designObject(sheet).designObject(bolt).rootDesignObject(sheet);
        frames.designObject(frame).rootDesignObject(frame);
        description.designGraph(sheets).designGraph(frames);
        ASSERT_TRUE(description.toJson(path.string().c_str()));
    }
    Result const first = reader("dot --graph=0 '" + path.string() + "'");
    // In the result this message follows the drawing's closing brace. It is not DOT, so the text
    // is cut after the last brace before Graphviz gets it.
    std::string const said =
        ": 1 reference leads to an object of another graph, drawn as a small node marked with its graph\n";
    EXPECT_EQ(first.status, 0) << first.out;
    for (char const *line : {R"("o1" -> "o3" [label="holds"];)", R"("o1" -> "o2" [label="uses"];)",
                             R"("o2" [label="Frame\nin graph 1", style="rounded,dotted")",
                             R"(label="1 reference leads to an object of another graph)", said.c_str()})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
    EXPECT_EQ(first.out.find("cluster_1"), std::string::npos) << first.out;
    // Graphviz draws the small node outside the graph's cluster.
    std::ofstream(dir / "first.dot") << first.out.substr(0, first.out.rfind("}\n") + 2);
    std::string const render = std::string("'") + DESIGNDESCRIPTION_TEST_GRAPHVIZ_DOT + "' -Tsvg '"
        + (dir / "first.dot").string() + "' -o '" + (dir / "first.svg").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    EXPECT_NE(readFile(dir / "first.svg").find("<title>o1&#45;&gt;o2</title>"), std::string::npos);

    // Graph 1 references nothing: nothing to say.
    Result const second = reader("dot --graph=1 '" + path.string() + "'");
    EXPECT_EQ(second.status, 0) << second.out;
    // The frame is the target of the sheet's reference, yet nothing is drawn for it here:
    // references are shown from the graph they start in.
    EXPECT_EQ(second.out.find("->"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("another graph"), std::string::npos) << second.out;
}

// With --metadata, references carry their relationship's pairs, objects
// their version, and the drawing the description's name; without it, none.
TEST(ReaderCommands, DotWithMetadataLabelsRelationshipsAndVersions)
{
    TempDir dir;
    fs::path const path = dir / "metadata.json";
    {
        dd::DesignDescription description;
        dd::DesignGraph graph;
        dd::DesignObject frame, bolt, nut;
        description.name("Frame \"A\"");
        frame.displayName("Frame").version(7);
        bolt.displayName("Bolt");
        nut.displayName("Nut");
        // The bolt's relationship gets two pairs and the nut's none, so that both a label with
        // extra lines and one left as it was are covered.
        frame.reference("uses", bolt).reference("uses", nut);
        frame.addReferenceMetadata("uses", bolt, "quantity", "4").addReferenceMetadata("uses", bolt, "torque", "25 Nm");
        graph.designObject(frame).designObject(bolt).designObject(nut).rootDesignObject(frame);
        description.designGraph(graph);
        ASSERT_TRUE(description.toJson(path.string().c_str()));
    }
    Result const plain = reader("dot '" + path.string() + "'");
    Result const run = reader("dot --metadata '" + path.string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The same element of the drawing as each of the two runs should print it.
    struct Line {
        std::string with; // with --metadata
        std::string without;
    };
    // The \n in these raw strings is the two characters that DOT reads as a line break. A version
    // is printed even when it was not set, as the nut's 0 shows, and the quotes in the
    // description's name are escaped.
    Line const lines[] = {
        {R"("o1" -> "o2" [label="uses\nquantity: 4\ntorque: 25 Nm"];)", R"("o1" -> "o2" [label="uses"];)"},
        {R"("o1" -> "o3" [label="uses"];)", R"("o1" -> "o3" [label="uses"];)"},
        {R"("o1" [label="Frame\nversion 7", peripheries=2)", R"("o1" [label="Frame", peripheries=2)"},
        {R"("o3" [label="Nut\nversion 0"];)", R"("o3" [label="Nut"];)"},
        {R"(label="Frame \"A\"";)", R"(labelloc=b];)"},
    };
    for (Line const &line : lines) {
        EXPECT_NE(run.out.find(line.with), std::string::npos) << line.with << "\n" << run.out;
        EXPECT_NE(plain.out.find(line.without), std::string::npos) << line.without << "\n" << plain.out;
    }
    EXPECT_EQ(plain.out.find("quantity"), std::string::npos) << plain.out;
    std::ofstream(dir / "metadata.dot") << run.out;
    std::string const render = std::string("'") + DESIGNDESCRIPTION_TEST_GRAPHVIZ_DOT + "' -Tsvg '"
        + (dir / "metadata.dot").string() + "' -o '" + (dir / "metadata.svg").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    // Graphviz gives each line of a label a text element of its own, so the pair has to fill one
    // from ">" to "</text>". Had the line break been drawn as characters, the text would not begin
    // with "torque".
    EXPECT_NE(readFile(dir / "metadata.svg").find(">torque: 25 Nm</text>"), std::string::npos);
}

// A text of 2 GiB or more, past what printf's formats take, is printed
// whole. It takes a few GiB of memory and disk, and time.
TEST(ReaderCommands, ATextOf2GiBIsPrintedWhole)
{
    TempDir dir;
    // 2147483664, which is 17 more than the largest signed 32-bit int.
    std::uint64_t const size = (1ull << 31) + 16;
    struct statvfs disk {};
    long const pages = ::sysconf(_SC_AVPHYS_PAGES);
    std::uint64_t const memory =
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    if (::statvfs(dir.path().c_str(), &disk) != 0 || disk.f_bavail * disk.f_frsize < size + (1ull << 30))
        GTEST_SKIP() << "less than 3 GiB of disk free beside " << dir.path();
    // A failed sysconf returns -1, which turns into a huge number in the unsigned product above;
    // the sign is tested as well so that this is skipped and not taken for plenty of memory.
    if (pages < 0 || memory < 5 * size)
        GTEST_SKIP() << "less than 10 GiB of memory free";
    std::string const document = writeExample(dir / "good.json");
    std::string const name = R"("name":"Bracket assembly")";
    std::size_t const at = document.find(name);
    fs::path const path = dir / "long.json";
    {
        // The document is copied up to the name, given the long one, and continued after the old.
        // Writing it in chunks of 16 MiB keeps the text out of this process's memory: 128 full
        // chunks make 2 GiB, and a last one is cut to the 16 bytes left. The stream closes with
        // the block, before the reader opens the file.
        std::ofstream out(path, std::ios::binary);
        out << document.substr(0, at) << R"("name":")";
        std::string const chunk(1 << 24, 'x');
        for (std::uint64_t written = 0; written < size; written += chunk.size())
            out.write(chunk.data(),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(chunk.size(), size - written)));
        out << '"' << document.substr(at + name.size());
        ASSERT_TRUE(out.good());
    }
    // Every x of the name arrives, and nothing in their place.
    std::string const command =
        std::string("'") + DESIGNDESCRIPTION_TEST_READER + "' show '" + path.string() + "' 2>&1";
    // A pipe instead of reader(), which would store the output in a file and then in a string,
    // each of more than 2 GiB.
    std::FILE *const pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string rest;
    std::uint64_t xs = 0;
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) != 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            // The x's are only counted; other characters are kept, up to 4096 of them, for the
            // checks and messages below.
            if (buffer[i] == 'x')
                ++xs;
            else if (rest.size() < 4096)
                rest.push_back(buffer[i]);
        }
    }
    int const status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
    EXPECT_EQ(xs, size + 1) << rest; // and the x of "x-ref"
    // With its x's taken out the long name is an empty pair of quotes, and the text after it has
    // to follow as usual.
    EXPECT_NE(rest.find("name \"\", current version \"2\"\n"), std::string::npos) << rest;
}

// A document another tool reformatted (whitespace, escapes of its own) has
// the library's content: check says so, and show and dot draw it. One that
// is also wrong in its content is drawn by neither.
TEST(ReaderCommands, AReformattedDocumentIsToldApartAndDrawn)
{
    TempDir folder;
    std::string document = writeExample(folder / "example.json");
    auto const replaceAll = [&document](std::string const &from, std::string const &to) {
        // The search goes on behind what was just put in. The replacement for `":` contains `":`
        // itself, so starting again at the same place would never end.
        for (std::size_t at = document.find(from); at != std::string::npos; at = document.find(from, at + to.size()))
            document.replace(at, from.size(), to);
    };
    // Structural only: a quote inside a text would be escaped.
    replaceAll(",\"", ",\n  \"");
    replaceAll("\":", "\": ");
    // The closing quote keeps this to the display name; "Bracket assembly" does not match. The
    // escape stands for the same letter, so the content is unchanged and dot has to print the name
    // as Bracket.
    replaceAll(R"("Bracket")", R"("Br\u0061cket")");
    document += "\n";
    fs::path const reformatted = folder / "reformatted.json";
    std::ofstream(reformatted, std::ios::binary) << document;
    std::string broken = document;
    // The text looked for has the space that the reformatting put after the colon, hence 12
    // characters. The other changes of layout stay in, so this document departs in both layout and
    // content.
    broken.replace(broken.find(R"("version": 0)"), 12, R"("version": "0")");
    fs::path const wrong = folder / "wrong.json";
    std::ofstream(wrong, std::ios::binary) << broken;

    struct Case {
        char const *what;
        std::string arguments;
        int status;
        char const *says;
        char const *saysNot;
    };
    std::string const r = "'" + reformatted.string() + "'";
    std::string const w = "'" + wrong.string() + "'";
    // Check still gives status 1 for a document that departs only in layout, while show and dot
    // accept it with 0. "noSuch" fills the last column where there is no text to rule out. For the
    // wrong document, show and dot have to stop before they print any of the summary or the
    // drawing.
    Case const cases[] = {
        {"check", "check " + r, 1, "(its layout only: a reformatted document, whose content is sound)", "noSuch"},
        {"check as JSON", "check --format=json " + r, 1, R"("layoutOnly":true})", "noSuch"},
        {"show", "show " + r, 0, "3 design objects", "error"},
        {"dot, the escaped name read", "dot " + r, 0, "Bracket", "error"},
        {"check of a wrong one", "check " + w, 1, "3 errors", "layout only"},
        {"show of a wrong one", "show " + w, 1, "check", "3 design objects"},
        {"dot of a wrong one", "dot " + w, 1, "check", "digraph"},
    };
    for (Case const &c : cases) {
        Result const run = reader(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.what << ":\n" << run.out;
        EXPECT_EQ(run.out.find(c.saysNot), std::string::npos) << c.what << ":\n" << run.out;
    }
}
