// The DLLs as a host sees them: loaded under their own names, each exported
// function reached in its DLL through the import table (dllimport), not
// through a stub that the linker put into the program.

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <vexocore/io/FileDataWriteStream.h>
#include <vexocore/string/StringAlgorithm.h>
#include <vexocore/string/UTF8String.h>
#include <vexocore/string/WideString.h>

#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>

namespace dd = velmarin::quillmesh::designdescription;
namespace core = velmarin::quillmesh::core;

namespace {

// The address of a function, or of a non-virtual member function: the first
// word of the member pointer in the Itanium ABI that MinGW follows.
template <typename Function>
void const *addressOf(Function function)
{
    static_assert(sizeof function == sizeof(void *) || sizeof function == 2 * sizeof(void *));
    void const *address = nullptr;
    std::memcpy(&address, &function, sizeof address);
    return address;
}

HMODULE moduleAt(void const *address)
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module);
    return module;
}

} // namespace

TEST(Dlls, EveryExportedClassIsImportedFromItsDll)
{
    HMODULE const library = ::GetModuleHandleW(L"DesignDescription.dll");
    HMODULE const coreLibrary = ::GetModuleHandleW(L"VexoCore.dll");
    HMODULE const program = ::GetModuleHandleW(nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(coreLibrary, nullptr);

    using Reference = dd::DesignObject &(dd::DesignObject::*)(dd::DesignObject const &);
    struct Case {
        char const *what;
        void const *address;
        HMODULE module;
    };
    Case const cases[] = {
        {"DesignDescription::toJson", addressOf(&dd::DesignDescription::toJson), library},
        {"DesignDescription::designGraph", addressOf(&dd::DesignDescription::designGraph), library},
        {"DesignGraph::rootDesignObject", addressOf(&dd::DesignGraph::rootDesignObject), library},
        {"DesignObject::reference", addressOf(static_cast<Reference>(&dd::DesignObject::reference)), library},
        {"UTF8String::string", addressOf(&core::string::UTF8String::string), coreLibrary},
        {"WideString::value", addressOf(&core::string::WideString::value), coreLibrary},
        {"StringAlgorithm::UTF8Decode", addressOf(&core::string::StringAlgorithm::UTF8Decode), coreLibrary},
        {"FileDataWriteStream::closeForWrite", addressOf(&core::io::FileDataWriteStream::closeForWrite), coreLibrary},
    };
    for (Case const &c : cases) {
        HMODULE const module = moduleAt(c.address);
        EXPECT_EQ(module, c.module) << c.what << (module == program ? ": a stub in the program" : "");
    }
}
