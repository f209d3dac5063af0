#ifndef DESIGNDESCRIPTION_SRC_MODEL_HIDDEN_H
#define DESIGNDESCRIPTION_SRC_MODEL_HIDDEN_H

// Records nested in an exported class would be exported with it on ELF;
// this keeps them inside the library.
#if defined(_WIN32)
#  define DESIGNDESCRIPTION_HIDDEN
#else
#  define DESIGNDESCRIPTION_HIDDEN __attribute__((visibility("hidden")))
#endif

#endif
