// designdescription-load [--open-only] FILE: what a host pays to read a
// document back. Opens it through dd.h, as a host does, reads each
// object's display name and each id of its references (unless
// --open-only: the loading and indexing alone), and closes it; says the refusal of a
// document that is not one (exit status 1) or a file that cannot be read
// (2). For scripts/bench-reader, which times it from outside.

#include <designdescription/dd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    bool const openOnly = argc == 3 && std::strcmp(argv[1], "--open-only") == 0;
    if (argc != 2 && !openOnly) {
        std::fprintf(stderr, "usage: designdescription-load [--open-only] FILE\n");
        return 2;
    }
    dd_document *document = nullptr;
    dd_status const status = dd_document_open(argv[argc - 1], 0, &document);
    if (status != DD_OK) {
        std::fprintf(stderr, "%s\n", dd_last_error_message());
        return status == DD_E_FORMAT ? 1 : 2;
    }
    std::size_t objects = 0;
    std::uint64_t touched = 0;
    dd_document_object_count(document, &objects);
    for (std::size_t o = 0; o < objects && !openOnly; ++o) {
        char const *name = nullptr;
        std::size_t size = 0, entries = 0;
        dd_document_object_text(document, o, DD_OBJECT_DISPLAY_NAME, &name, &size);
        touched += size;
        dd_document_reference_count(document, o, &entries);
        for (std::size_t e = 0; e < entries; ++e) {
            char const *type = nullptr;
            std::size_t typeSize = 0, ids = 0, relationships = 0;
            dd_document_reference(document, o, e, &type, &typeSize, &ids, &relationships);
            for (std::size_t i = 0; i < ids; ++i) {
                std::int32_t id = 0;
                dd_document_reference_id(document, o, e, i, &id);
                touched += static_cast<std::uint32_t>(id);
            }
        }
    }
    std::printf("%zu objects (%llu)\n", objects, static_cast<unsigned long long>(touched));
    dd_document_close(document);
    return 0;
}
