/*
 * Makes one document by the route its contender needs: the library's build, toJson and destroy, a
 * plain write of ready bytes, or a peer's print to memory.
 */
#include "OneRun.h"

namespace bench {

bool writesOnly(Contender contender)
{
    return contender == Contender::write || contender == Contender::writeFsync;
}

bool runDocument(Contender contender, Workload &workload, std::string const &bytes, CaseSettings const &settings)
{
    switch (contender) {
    case Contender::library:
    case Contender::libraryC: {
        LibraryDocument document(contender);
        document.build(workload);
        // The result is kept so that destroy() also runs after a failed toJson.
        bool const ok = document.toJson(settings.fileTarget.c_str());
        document.destroy();
        return ok;
    }
    case Contender::write:
    case Contender::writeFsync:
        return writeBytes(settings.writeFile.c_str(), bytes, contender == Contender::writeFsync);
    default:
        // Has to precede printDocument, which reads the workload.
        workload.firstId = libraryNextId();
        return printDocument(contender, workload) > 0;
    }
}

} // namespace bench
