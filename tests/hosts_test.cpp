// The README's host program, as the README shows it on the classes, the
// same program on the handles over the C interface, and a strict C99 host
// doing the same through the C functions: all three write the same bytes.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
