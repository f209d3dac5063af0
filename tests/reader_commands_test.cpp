// The command-line reader as people run it: exit statuses, the lines of
// check, show and dot, and DOT that Graphviz draws.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

struct Result {
    int status = -1;
    std::string out; // standard output and error, in that order
};

// Runs the reader with the arguments, in the shell, after `before`.
Result reader(std::string const &arguments, std::string const &before = ":")
{
    Result run;
    TempDir dir;
    std::string const command = before + "; '" + DESIGNDESCRIPTION_TEST_READER + "' " + arguments + " >'"
        + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    int const status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(dir / "out") + readFile(dir / "err");
    return run;
}

// The example's bracket and bolt, and a washer that nothing references.
std::string writeExample(fs::path const &path)
{
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject bracket, bolt, washer;
    description.id("design-42").name("Bracket assembly").currentVersion("2");
    graph.creatingService("modeler");
    bracket.relativePath("parts/bracket.step").displayName("Bracket").metadata("material", "steel");
    bolt.relativePath("parts/bolt.step").displayName("Bolt M8");
    washer.relativePath("parts/washer.step");
    bracket.reference(bolt).addReferenceMetadata(bolt, "quantity", "4");
    graph.designObject(bracket).designObject(bolt).designObject(washer).rootDesignObject(bracket);
    description.designGraph(graph);
    EXPECT_TRUE(description.toJson(path.string().c_str()));
    return readFile(path);
}

} // namespace

TEST(ReaderCommands, ExitStatusesSayCleanFoundOrUnreadable)
{
    TempDir dir;
    fs::path const good = dir / "good.json";
    writeExample(good);
    std::ofstream(dir / "empty.json").close();
    std::ofstream(dir / "broken.json") << R"({"name":"Velmarin Design Description"})";
    struct Case {
        char const *what;
        std::string arguments;
        int status;
        std::string says;
    };
    Case const cases[] = {
        {"a clean document", "check '" + good.string() + "'", 0, good.string() + ": 0 errors, 0 notes"},
        {"an empty file", "check '" + (dir / "empty.json").string() + "'", 1, "empty"},
        {"a broken document", "check '" + (dir / "broken.json").string() + "'", 1, "the member \"version\" is missing"},
        {"a missing file", "check '" + (dir / "none.json").string() + "'", 2, "No such file or directory"},
        {"a folder", "check '" + dir.path().string() + "'", 2, "a folder, not a file"},
        {"the worst of several", "check '" + good.string() + "' '" + (dir / "none.json").string() + "'", 2, "0 errors"},
        {"standard input", "check - <'" + good.string() + "'", 0, "-: 0 errors, 0 notes"},
        {"no command", "", 2, "Usage:"},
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

TEST(ReaderCommands, JsonFormatPrintsOneObjectALine)
{
    TempDir dir;
    fs::path const path = dir / "broken.json";
    std::string document = writeExample(dir / "good.json");
    document.replace(document.find(R"("version":0)"), 11, R"("version":-1)");
    document.replace(document.find(R"("rootIds":[1])"), 13, R"("rootIds":[1,99])");
    std::ofstream(path, std::ios::binary) << document;
    Result const run = reader("check --format=json '" + path.string() + "'");
    EXPECT_EQ(run.status, 1);
    simdjson::dom::parser parser;
    std::size_t lines = 0;
    std::string severities;
    for (std::size_t at = 0; at < run.out.size(); ++lines) {
        std::size_t const end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        simdjson::dom::element line;
        ASSERT_EQ(parser.parse(run.out.substr(at, end - at)).get(line), simdjson::SUCCESS) << run.out;
        std::string_view severity;
        if (line["severity"].get(severity) == simdjson::SUCCESS)
            severities += std::string(severity) + " ";
        at = end + 1;
    }
    EXPECT_EQ(lines, 3u) << run.out;
    EXPECT_EQ(severities, "note error ") << run.out;
    EXPECT_NE(run.out.find(R"("pointer":"/designDescription/designGraphs/0/rootIds/1")"), std::string::npos);
    EXPECT_NE(run.out.find(R"("summary":true,"errors":1,"notes":1)"), std::string::npos) << run.out;
}

TEST(ReaderCommands, ShowSummarisesTheDocument)
{
    TempDir dir;
    fs::path const path = dir / "example.json";
    std::string const document = writeExample(path);
    Result const run = reader("show '" + path.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    std::string const dateMember = R"("creationDate":")";
    std::string const date = document.substr(document.find(dateMember) + dateMember.size(), 19);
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

TEST(ReaderCommands, DotDrawsObjectsRootsAndReferencesThatGraphvizRenders)
{
    TempDir dir;
    fs::path const path = dir / "example.json";
    writeExample(path);
    Result const dot = reader("dot '" + path.string() + "'");
    ASSERT_EQ(dot.status, 0) << dot.out;
    for (char const *line : {R"("o1" [label="Bracket", peripheries=2, penwidth=2];)", R"("o2" [label="Bolt M8"];)",
                             R"("o3" [label="parts/washer.step"];)", R"("o1" -> "o2" [label="x-ref"];)"})
        EXPECT_NE(dot.out.find(line), std::string::npos) << line << "\n" << dot.out;

    // Graphviz draws it: every object a node, the reference an edge.
    std::ofstream(dir / "example.dot") << dot.out;
    std::string const render = std::string("'") + DESIGNDESCRIPTION_TEST_GRAPHVIZ_DOT + "' -Tsvg '"
        + (dir / "example.dot").string() + "' -o '" + (dir / "example.svg").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    std::string const svg = readFile(dir / "example.svg");
    for (char const *title : {"<title>o1</title>", "<title>o2</title>", "<title>o3</title>",
                              "<title>o1&#45;&gt;o2</title>", "<title>cluster_0</title>"})
        EXPECT_NE(svg.find(title), std::string::npos) << title;

    // Past the limit, the roots and their nearest neighbours, and a word on
    // what was left out.
    Result const some = reader("dot --max-objects=2 '" + path.string() + "'");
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
    fs::path const path = dir / "line\nbreak\x1b[31m\x7f\xc2\x9b\"q\\.json";
    std::string document = writeExample(dir / "good.json");
    std::string const metadata = R"("metadata":{"material":"steel"})";
    document.replace(document.find(metadata), metadata.size(), R"("metadata":{"a\nb\u001b[31m":1})");
    std::ofstream(path, std::ios::binary) << document;
    Result const run = reader("check '" + path.string() + "'");
    EXPECT_EQ(run.status, 1);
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
        dd::DesignDescription description;
        dd::DesignGraph graph;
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
    for (int megabytes = 20; megabytes <= 1200; megabytes += megabytes < 200 ? 30 : 250) {
        Result const run =
            reader("check --jobs=64 '" + path.string() + "'", "ulimit -v " + std::to_string(megabytes * 1024));
        bool const clean = run.status == 0 && run.out.find(": 0 errors, 0 notes") != std::string::npos;
        bool const refused = run.status == 2 && run.out.find(": cannot be read: ") != std::string::npos;
        EXPECT_TRUE(clean || refused) << megabytes << " MB: status " << run.status << "\n" << run.out.substr(0, 400);
        answered += clean ? 1 : 0;
    }
    EXPECT_GT(answered, 0);
#endif
}
