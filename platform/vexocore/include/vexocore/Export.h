#ifndef VEXOCORE_EXPORT_H
#define VEXOCORE_EXPORT_H

// One macro marks every exported class. The build of the library itself
// defines VEXOCORE_BUILDING; everyone else imports. With the static
// library everyone sees VEXOCORE_STATIC, and nothing is imported.
#if defined(VEXOCORE_STATIC)
#  define VEXOCORE_EXPORT
#elif defined(_WIN32)
#  if defined(VEXOCORE_BUILDING)
#    define VEXOCORE_EXPORT __declspec(dllexport)
#  else
#    define VEXOCORE_EXPORT __declspec(dllimport)
#  endif
#else
#  define VEXOCORE_EXPORT __attribute__((visibility("default")))
#endif

#endif
