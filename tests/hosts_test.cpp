// The README's host program, as the README shows it on the classes, the
// same program on the handles over the C interface, and a strict C99 host
// doing the same through the C functions: all three write the same bytes.
// And the README's readers in C and C++: they list what it wrote, and say
// where a broken document breaks.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace testsupport;

namespace {

std::string run(char const *program, TempDir const &folder)
{
    std::string const path = (folder / (fs::path(program).filename().string() + ".json")).string();
    std::string const command = std::string("'") + program + "' '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(path);
}

TEST(Hosts, TheReadmeProgramWritesTheSameBytesThroughEveryInterface)
{
    TempDir folder;
    std::string const classes = maskDates(run(DESIGNDESCRIPTION_TEST_README_CLASSES, folder));
    EXPECT_EQ(classes.size(), 668u);
    EXPECT_EQ(maskDates(run(DESIGNDESCRIPTION_TEST_README_PORTABLE, folder)), classes);
    EXPECT_EQ(maskDates(run(DESIGNDESCRIPTION_TEST_README_C, folder)), classes);
}

TEST(Hosts, WithoutExceptionsFailuresAreKeptInTheHandle)
{
    TempDir folder;
    std::string const command =
        std::string("'") + DESIGNDESCRIPTION_TEST_PORTABLE_NOEXCEPT + "' '" + folder.path().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace

namespace {

// What `program` prints for the file, its standard error after it, and its
// exit status.
std::string output(char const *program, fs::path const &file, TempDir const &folder, int &status)
{
    fs::path const out = folder / "out.txt";
    std::string const command = std::string("'") + program + "' '" + file.string() + "' >'" + out.string() + "' 2>&1";
    status = std::system(command.c_str());
    return readFile(out);
}

} // namespace

TEST(Hosts, TheReadmeReadersListWhatTheReadmeProgramWrote)
{
    TempDir folder;
    fs::path const document = folder / "readme_classes.json";
    std::string const bytes = run(DESIGNDESCRIPTION_TEST_README_CLASSES, folder);
    ASSERT_FALSE(bytes.empty());
    fs::path const broken = folder / "broken.json";
    {
        std::ofstream out(broken, std::ios::binary);
        out << bytes.substr(0, bytes.find(R"("version":3)")) << R"("version":"3")"
            << bytes.substr(bytes.find(R"(,"about")"));
    }
    for (char const *program : {DESIGNDESCRIPTION_TEST_README_READING_C, DESIGNDESCRIPTION_TEST_README_READING_CPP}) {
        int status = 0;
        EXPECT_EQ(output(program, document, folder, status), "1 Bracket\n  x-ref -> 2\n2 Bolt M8\n") << program;
        EXPECT_EQ(status, 0) << program;
        std::string const refused = output(program, broken, folder, status);
        EXPECT_NE(status, 0) << program;
        EXPECT_NE(refused.find("/designDescription/designGraphs/0/designObjects/0/version: should be an integer"),
                  std::string::npos)
            << program << ": " << refused;
    }
}
