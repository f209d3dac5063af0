/* The one piece of Microsoft's C++ runtime that a host compiled with C++
   exceptions needs and Wine does not ship: type_info's virtual table, which
   every type descriptor of a thrown type points at. It lives in the static
   part of that runtime, not in a DLL. Matching a thrown type compares the
   descriptors' names only; no type_info of a descriptor is ever destroyed,
   so the table's one entry, the deleting destructor, is never called. */
#include <stdio.h>
#include <stdlib.h>

struct type_info_vftable {
    void *(*deleting_destructor)(void *self, unsigned int flags);
};

static void *deleting_destructor(void *self, unsigned int flags)
{
    (void)self;
    (void)flags;
    fputs("a type_info was destroyed\n", stderr);
    abort();
}

const struct type_info_vftable type_info_vftable __asm__("??_7type_info@@6B@") = {deleting_destructor};
