#ifndef DESIGNDESCRIPTION_EXPORT_H
#define DESIGNDESCRIPTION_EXPORT_H

// One macro marks every exported class. The build of the library itself
// defines DESIGNDESCRIPTION_BUILDING; everyone else imports, except where
// DESIGNDESCRIPTION_STATIC says that the sources are linked in statically.
#if defined(_WIN32)
#  if defined(DESIGNDESCRIPTION_STATIC)
#    define DESIGNDESCRIPTION_EXPORT
#  elif defined(DESIGNDESCRIPTION_BUILDING)
#    define DESIGNDESCRIPTION_EXPORT __declspec(dllexport)
#  else
#    define DESIGNDESCRIPTION_EXPORT __declspec(dllimport)
#  endif
#else
#  define DESIGNDESCRIPTION_EXPORT __attribute__((visibility("default")))
#endif

#endif
