// Saving while the system fails: every file system call of one toJson fails
// in turn, is interrupted or cut short, or the process is killed before or
// after it. Whatever happens, the folder holds the old document or the new
// one, and toJson is true exactly when the new one is in place and on disk.

#include "SystemCallFaults.h"
#include "TestSupport.h"

#include <vexocore/io/FileDataWriteStream.h>

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dd = velmarin::quillmesh::designdescription;
namespace faults = systemcallfaults;
using namespace testsupport;

namespace {

constexpr char targetName[] = "document.json";
constexpr char linkName[] = "link.json";
std::string const oldDocument = R"({"an":"older document"})";

struct Scenario {
    char const *what;
    bool existing;    // a document is there before the save
    bool throughLink; // the save names a link to it
};
Scenario const scenarios[] = {
    {"a new file", false, false},
    {"an existing file", true, false},
    {"a link to an existing file", true, true},
};

// A document that takes several writes of the printer's buffer.
struct Document {
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject object;
    std::string bytes;

    Document()
    {
        object.displayName(std::string(std::size_t{700} * 1024, 'n').c_str()).metadata("k", "v");
        graph.designObject(object).rootDesignObject(object);
        description.id("saved").designGraph(graph);
        bytes = write(description);
    }
};

Document &document()
{
    static Document doc;
    return doc;
}

// A folder set up for one save of the scenario.
class Place {
public:
    explicit Place(Scenario const &scenario)
        : m_scenario(scenario)
    {
        if (scenario.existing)
            std::ofstream(m_dir / targetName, std::ios::binary) << oldDocument;
        if (scenario.throughLink)
            fs::create_symlink(targetName, m_dir / linkName);
    }
    std::string path() const { return (m_dir / (m_scenario.throughLink ? linkName : targetName)).string(); }

    // What the target holds: "old", "new", "none" or "torn".
    std::string state() const
    {
        fs::path const target = m_dir / targetName;
        if (!fs::exists(fs::symlink_status(target)))
            return "none";
        std::string const bytes = readFile(target);
        return bytes == document().bytes ? "new" : bytes == oldDocument ? "old" : "torn";
    }
    std::string oldState() const { return m_scenario.existing ? "old" : "none"; }

    // The names in the folder other than the target and the link, which
    // must stay a link to the same name.
    std::vector<std::string> others() const
    {
        std::vector<std::string> names;
        for (fs::directory_entry const &entry : fs::directory_iterator(m_dir.path())) {
            std::string const name = entry.path().filename().string();
            if (name == targetName)
                continue;
            if (m_scenario.throughLink && name == linkName) {
                EXPECT_TRUE(entry.is_symlink());
                EXPECT_EQ(fs::read_symlink(entry.path()), targetName);
                continue;
            }
            names.push_back(name);
        }
        return names;
    }

private:
    Scenario m_scenario;
    TempDir m_dir;
};

struct Outcome {
    bool result;
    int error;
    std::vector<std::string> calls;
};

Outcome save(Place const &place, faults::Plan const &plan)
{
    std::string const path = place.path();
    dd::DesignDescription &description = document().description;
    faults::arm(plan);
    errno = 0;
    bool const result = description.toJson(path.c_str());
    int const error = errno;
    return {result, error, faults::disarm()};
}

// The calls of one undisturbed save of the scenario.
std::vector<std::string> callsOf(Scenario const &scenario, bool noUnnamedFiles)
{
    Place const place(scenario);
    faults::Plan plan;
    plan.noUnnamedFiles = noUnnamedFiles;
    Outcome const outcome = save(place, plan);
    EXPECT_TRUE(outcome.result) << scenario.what;
    EXPECT_EQ(place.state(), "new") << scenario.what;
    EXPECT_TRUE(place.others().empty()) << scenario.what;
    return outcome.calls;
}

std::string label(Scenario const &scenario, bool noUnnamedFiles, std::vector<std::string> const &calls, int k)
{
    return std::string(scenario.what) + (noUnnamedFiles ? ", named temporary file" : ", unnamed file") + ", call "
        + std::to_string(k) + " (" + calls[static_cast<std::size_t>(k)] + ")";
}

int lastIndexOf(std::vector<std::string> const &calls, char const *name)
{
    auto const at = std::find(calls.rbegin(), calls.rend(), name);
    return at == calls.rend() ? -1 : static_cast<int>(calls.rend() - at) - 1;
}

struct Fault {
    char const *what;
    faults::Action action;
    int error;
};
Fault const failures[] = {
    {"EIO", faults::Action::fail, EIO},
    {"ENOSPC", faults::Action::fail, ENOSPC},
    {"EINTR", faults::Action::fail, EINTR},
    {"a short write", faults::Action::shortWrite, 0},
};

} // namespace

TEST(SaveFaults, EveryCallFailingInTurnLeavesTheOldOrTheNewDocumentAndSaysWhich)
{
    for (Scenario const &scenario : scenarios) {
        for (bool const noUnnamedFiles : {false, true}) {
            std::vector<std::string> const calls = callsOf(scenario, noUnnamedFiles);
            ASSERT_GT(std::count(calls.begin(), calls.end(), "write"), 1) << "the document takes one write";
            // The call that puts the new document at the target's name.
            int const placing = std::max(
                {lastIndexOf(calls, "renameat"), lastIndexOf(calls, "renameat2"), lastIndexOf(calls, "linkat")});
            ASSERT_GE(placing, 0);
            for (Fault const &fault : failures) {
                for (int k = 0; k < static_cast<int>(calls.size()); ++k) {
                    if (fault.action == faults::Action::shortWrite && calls[static_cast<std::size_t>(k)] != "write")
                        continue;
                    // Each failure once alone, and once with the removal of
                    // the temporary file failing too.
                    for (bool const failNextRemoval : {false, true}) {
                        std::string const what = label(scenario, noUnnamedFiles, calls, k) + ": " + fault.what
                            + (failNextRemoval ? ", then a removal" : "");
                        Place const place(scenario);
                        faults::Plan plan;
                        plan.target = k;
                        plan.action = fault.action;
                        plan.error = fault.error;
                        plan.noUnnamedFiles = noUnnamedFiles;
                        plan.failNextRemoval = failNextRemoval;
                        Outcome const outcome = save(place, plan);
                        std::string const state = place.state();

                        EXPECT_TRUE(place.others().empty()) << what;
                        EXPECT_TRUE(state == place.oldState() || state == "new") << what << ": " << state;
                        if (fault.error == EINTR || fault.action == faults::Action::shortWrite) {
                            // Interrupted calls are made again, short writes
                            // finished.
                            EXPECT_TRUE(outcome.result) << what;
                            EXPECT_EQ(state, "new") << what;
                        } else if (outcome.result) {
                            EXPECT_EQ(state, "new") << what;
                            // True means on disk: no sync may have failed.
                            EXPECT_NE(calls[static_cast<std::size_t>(k)], "fsync") << what;
                        } else {
                            EXPECT_EQ(outcome.error, fault.error) << what;
                            // The only false with the new document in place:
                            // the folder's sync after it was put there.
                            if (state == "new") {
                                EXPECT_GT(k, placing) << what;
                                EXPECT_EQ(calls[static_cast<std::size_t>(k)], "fsync") << what;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(SaveFaults, AKillBeforeOrAfterAnyCallLeavesTheOldOrTheNewDocument)
{
    for (Scenario const &scenario : scenarios) {
        for (bool const noUnnamedFiles : {false, true}) {
            std::vector<std::string> const calls = callsOf(scenario, noUnnamedFiles);
            int const renamed = std::max(lastIndexOf(calls, "renameat"), lastIndexOf(calls, "renameat2"));
            int const placing = std::max(renamed, lastIndexOf(calls, "linkat"));
            // The call after which a temporary file has a name in the folder:
            // its creation, or the link that names the unnamed file before
            // the rename. A new unnamed file takes the target's name at once.
            int named = -1;
            if (renamed >= 0)
                named = noUnnamedFiles ? lastIndexOf(calls, "openat+create") : renamed - 1;
            if (!noUnnamedFiles && renamed >= 0) {
                ASSERT_EQ(calls[static_cast<std::size_t>(named)], "linkat")
                    << scenario.what << ": the unnamed file is named right before the rename";
            }
            for (faults::Action const action : {faults::Action::killBefore, faults::Action::killAfter}) {
                for (int k = 0; k < static_cast<int>(calls.size()); ++k) {
                    std::string const what = label(scenario, noUnnamedFiles, calls, k)
                        + (action == faults::Action::killBefore ? ": killed before" : ": killed after");
                    Place const place(scenario);
                    std::string const path = place.path();
                    dd::DesignDescription &description = document().description;
                    pid_t const child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        faults::Plan plan;
                        plan.target = k;
                        plan.action = action;
                        plan.noUnnamedFiles = noUnnamedFiles;
                        faults::arm(plan);
                        description.toJson(path.c_str());
                        std::_Exit(0);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;

                    int const done = action == faults::Action::killAfter ? k : k - 1;
                    EXPECT_EQ(place.state(), done >= placing ? "new" : place.oldState()) << what;
                    std::vector<std::string> const others = place.others();
                    bool const strayExpected = named >= 0 && done >= named && done < renamed;
                    if (!strayExpected) {
                        EXPECT_TRUE(others.empty()) << what << ": " << (others.empty() ? "" : others[0]);
                    } else {
                        // The one thing a kill can leave: the hidden temporary
                        // file beside the target.
                        ASSERT_EQ(others.size(), 1u) << what;
                        EXPECT_EQ(others[0].rfind(std::string(".") + targetName + ".", 0), 0u) << others[0];
                        EXPECT_EQ(others[0].size(), sizeof targetName + 13) << others[0];
                    }
                }
            }
        }
    }
}

// Something that takes a new file's name while the file is written: a file
// of the writer's own is replaced, as a second save would be; a link or a
// pipe is left alone, with or without a file system that makes unnamed files.
TEST(SaveFaults, WhatTakesTheNameWhileWritingIsReplacedOnlyWhenOpeningWouldHave)
{
    struct Case {
        char const *what;
        int plant; // 0 a file, 1 a link, 2 a pipe
        int error; // 0: replaced
    };
    Case const cases[] = {
        {"the writer's own file", 0, 0},
        {"a link", 1, EEXIST},
        {"a pipe", 2, EEXIST},
    };
    for (bool const noUnnamedFiles : {false, true}) {
        for (Case const &c : cases) {
            std::string const what = std::string(c.what) + (noUnnamedFiles ? ", named temporary file" : "");
            TempDir dir;
            fs::path const path = dir / targetName;
            std::ofstream(dir / "other") << oldDocument;
            faults::Plan plan;
            plan.noUnnamedFiles = noUnnamedFiles;
            faults::arm(plan);
            velmarin::quillmesh::core::io::FileDataWriteStream stream(path.wstring().c_str(), 4096);
            ASSERT_TRUE(stream.openForWrite()) << what;
            stream.write(document().bytes.data(), document().bytes.size());
            if (c.plant == 0)
                std::ofstream(path) << oldDocument;
            else if (c.plant == 1)
                fs::create_symlink("other", path);
            else
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            errno = 0;
            bool const closed = stream.closeForWrite();
            int const error = errno;
            faults::disarm();
            EXPECT_EQ(closed, c.error == 0) << what;
            if (c.error == 0) {
                EXPECT_EQ(readFile(path), document().bytes) << what;
            } else {
                EXPECT_EQ(error, c.error) << what;
                EXPECT_EQ(fs::symlink_status(path).type(), c.plant == 1 ? fs::file_type::symlink : fs::file_type::fifo)
                    << what;
            }
            EXPECT_EQ(readFile(dir / "other"), oldDocument) << what;
            std::size_t names = 0;
            for (auto const &entry : fs::directory_iterator(dir.path()))
                names += entry.path().filename() == targetName || entry.path().filename() == "other" ? 1 : 100;
            EXPECT_EQ(names, 2u) << what;
        }
    }
}
