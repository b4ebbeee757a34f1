// The compiled half of the Python package kestravo (kestravo/__init__.py
// re-exports it): the public API over numpy arrays.
#include <pybind11/pybind11.h>

#include "kestravo/kestravo.h"

namespace py = pybind11;

PYBIND11_MODULE(_kestravo, m) {
    m.doc() = "The compiled functions of the kestravo package; use them from kestravo.";
    m.attr("__version__") = kestravo::api::version();
}
