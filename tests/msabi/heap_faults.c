/* Heap faults that the check of the hosts' runs under Wine must see: run
   with a case's name, the program commits that fault and carries on. Not a
   host; it shows that the check would catch a host that did the same. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

typedef void *(__cdecl *allocator)(size_t size);

static char not_from_a_heap[64];

/* A block of msvcrt.dll, the runtime of the MinGW-built DLL, freed by this
   program's own runtime: what a host would do with memory the library
   handed it. */
static void free_another_runtimes_block(void)
{
    HMODULE runtime = LoadLibraryA("msvcrt.dll");
    allocator other_malloc = runtime ? (allocator)GetProcAddress(runtime, "malloc") : NULL;
    if (!other_malloc) {
        fputs("msvcrt.dll has no malloc\n", stderr);
        exit(2);
    }
    free(other_malloc(64));
}

static void free_twice(void)
{
    void *block = malloc(64);
    free(block);
    free(block);
}

static void free_static_data(void)
{
    free(not_from_a_heap + 16);
}

static const struct {
    const char *name;
    void (*commit)(void);
} faults[] = {
    {"another-runtimes-block", free_another_runtimes_block},
    {"freed-twice", free_twice},
    {"static-data", free_static_data},
};

int main(int argc, char **argv)
{
    size_t i;
    for (i = 0; argc == 2 && i < sizeof faults / sizeof faults[0]; ++i) {
        if (strcmp(argv[1], faults[i].name) == 0) {
            faults[i].commit();
            return 0;
        }
    }
    fputs("usage: heap_faults another-runtimes-block|freed-twice|static-data\n", stderr);
    return 2;
}
