"""Builds the designdescription package: Python classes over the library's
C interface (dd.h), through an extension compiled by cffi.

Where the headers and library are found (each a list joined by os.pathsep;
unset means the compiler's and linker's own folders, such as /usr/include
and /usr/lib/<multiarch> of an installed package):

  DESIGNDESCRIPTION_INCLUDE_DIR  folders holding designdescription/dd.h
  DESIGNDESCRIPTION_LIBRARY_DIR  folders holding libDesignDescription.so
  DESIGNDESCRIPTION_RPATH        run paths written into the extension, for
                                 a library outside the loader's folders
"""

import os
import re

from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "designdescription", "__init__.py"), encoding="utf-8") as source:
    version = re.search(r'^__version__ = "([^"]+)"', source.read(), re.M).group(1)

setup(
    name="designdescription",
    version=version,
    description="Describes a design and writes it as one JSON document",
    long_description=(
        "Python classes over the C interface of libDesignDescription: a host "
        "describes a design (graphs of design objects with texts, versions, "
        "metadata and typed references) and writes it to disk as one JSON "
        "document, byte for byte what the library's C++ classes write."
    ),
    packages=["designdescription"],
    package_data={"designdescription": ["py.typed"]},
    python_requires=">=3.7",
    install_requires=["cffi >= 1.0"],
    cffi_modules=["designdescription_build.py:ffibuilder"],
    zip_safe=False,
)
