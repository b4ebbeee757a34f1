// The compiled half of the Python package kestravo (kestravo/__init__.py
// takes the arguments apart, broadcasts them and puts the answers in their
// shapes): the public API over flat numpy arrays, computed with the GIL
// released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestravo/kestravo.h"

namespace py = pybind11;
namespace api = kestravo::api;
using namespace pybind11::literals;

namespace {

using Column = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The numeric fields of a question, each a flat column of values or absent.
struct Fields {
    // Holding the arrays here keeps their buffers alive, so pointers handed out by data() last as
    // long as this object does.
    std::map<std::string, Column> columns;
    std::optional<std::string> shelter;
    // Length of yield_kt; fieldsOf makes sure the other columns match it, so one index is valid in
    // all of them.
    py::ssize_t count = 0;

    // A key that was not passed gives null, which Reader takes to mean the field is absent for the
    // whole batch.
    const double* data(const char* key) const {
        const auto found = columns.find(key);
        return found == columns.end() ? nullptr : found->second.data();
    }
};

// The fields' pointers, taken while the GIL is held; read without it.
struct Reader {
    // Borrowed from the Fields, which must outlive the Reader. Null marks an absent column, except
    // yield, which question() dereferences unchecked because fieldsOf has refused a batch without
    // it.
    const double *yield = nullptr, *wind = nullptr, *lat = nullptr, *lon = nullptr, *bearing = nullptr,
                 *time = nullptr, *stayStart = nullptr, *stayEnd = nullptr, *doseLimit = nullptr,
                 *stayFor = nullptr, *rateBelow = nullptr, *fission = nullptr, *terrain = nullptr,
                 *pointDown = nullptr, *pointCross = nullptr, *pointLat = nullptr, *pointLon = nullptr;
    // One value for the whole batch rather than a column; question() copies it into each scenario.
    std::optional<std::string> shelter;

    // The keys must match the Python side's spelling exactly, since a key that is not found reads
    // as an absent field and raises no error.
    explicit Reader(const Fields& f)
        : yield(f.data("yield_kt")),
          wind(f.data("windspeed_mph")),
          lat(f.data("lat")),
          lon(f.data("lon")),
          bearing(f.data("bearing_deg")),
          time(f.data("time_h")),
          stayStart(f.data("stay_start_h")),
          stayEnd(f.data("stay_end_h")),
          doseLimit(f.data("dose_limit_rad")),
          stayFor(f.data("stay_for_h")),
          rateBelow(f.data("rate_below_r_per_hr")),
          fission(f.data("fission_fraction")),
          terrain(f.data("terrain_factor")),
          pointDown(f.data("point_downwind_miles")),
          pointCross(f.data("point_crosswind_miles")),
          pointLat(f.data("point_lat")),
          pointLon(f.data("point_lon")),
          shelter(f.shelter) {}

    // Absence belongs to the column, not to the row: once a column exists, whatever it holds at i,
    // a NaN included, is passed on as a given value.
    static std::optional<double> at(const double* column, py::ssize_t i) {
        if (column == nullptr) return std::nullopt;
        return column[i];
    }

    // Needs 0 <= i < count. It reads raw doubles and a C++ string but no Python object, which is
    // what lets assessColumns call it with the GIL released.
    api::Question question(py::ssize_t i) const {
        api::Question q;
        q.yieldKt = yield[i];
        if (wind) q.windspeedMph = wind[i];
        // Ground zero is set when both coordinates are present; without a bearing column the
        // fallout travels at 90 degrees, due east.
        if (lat && lon) q.groundZero = api::GroundZero{lat[i], lon[i], bearing ? bearing[i] : 90.0};
        q.timeH = at(time, i);
        q.stayStartH = at(stayStart, i);
        q.stayEndH = at(stayEnd, i);
        q.doseLimitRad = at(doseLimit, i);
        q.stayForH = at(stayFor, i);
        q.rateBelowRPerHr = at(rateBelow, i);
        q.fissionFraction = at(fission, i);
        q.terrainFactor = at(terrain, i);
        q.shelter = shelter;
        q.pointDownwindMiles = at(pointDown, i);
        q.pointCrosswindMiles = at(pointCross, i);
        q.pointLat = at(pointLat, i);
        q.pointLon = at(pointLon, i);
        return q;
    }
};

Fields fieldsOf(const py::dict& columns, const py::object& shelter) {
    Fields f;
    for (const auto& [key, value] : columns) {
        // ensure() converts to contiguous doubles where needed and returns an empty handle on
        // failure instead of throwing, hence the test before ndim().
        Column column = Column::ensure(value);
        if (!column || column.ndim() != 1) throw py::type_error("each field must be a flat array of numbers");
        f.columns.emplace(py::cast<std::string>(key), column);
    }
    // Has to come before the at() below, which would otherwise throw std::out_of_range for the
    // missing key.
    if (!f.data("yield_kt")) throw py::type_error("yield_kt is needed");
    f.count = f.columns.at("yield_kt").size();
    for (const auto& [key, column] : f.columns) {
        // Nothing is broadcast here: 3 yields with a wind column of length 1 are refused, because
        // row 2 would read past the end of the winds.
        if (column.size() != f.count) throw py::value_error("the fields' arrays must be of one length");
    }
    if (!shelter.is_none()) f.shelter = py::cast<std::string>(shelter);
    return f;
}

// The question of the first scenario, for its columns: every scenario
// gives the same fields.
api::Question firstQuestion(const Fields& fields) {
    if (fields.count > 0) return Reader(fields).question(0);
    api::Question q;
    q.yieldKt = 1;  // no scenario: the columns of any accepted one
    return q;
}

// Axes of length 1 are dropped: for 3 scenarios, 8 levels and 2 ends give shape (3, 8, 2), while 1
// level and 1 end give (3). The array starts uninitialised, so the caller has to write every cell.
py::array numberArray(py::ssize_t count, const api::FigureColumn& c, bool flag) {
    std::vector<py::ssize_t> shape{count};
    if (c.levels() > 1) shape.push_back(c.levels());
    if (c.ends > 1) shape.push_back(c.ends);
    if (flag) return py::array_t<bool>(shape);
    return py::array_t<double>(shape);
}

// Every figure of every scenario: {key: array}, each array's first axis the
// scenarios, then the contours or the prompt-dose levels, then [low, high].
// The units of --units and --dose-unit, refused in the command line's words.
api::Units unitsOf(const std::string& system, const std::string& dose) {
    // The match is exact and case-sensitive, so "Metric" is refused as well.
    if (system != "us" && system != "metric") throw py::value_error("--units '" + system + "': us or metric");
    if (dose != "rad" && dose != "gy") throw py::value_error("--dose-unit '" + dose + "': rad or gy");
    return {system == "metric", dose == "gy"};
}

py::dict assessColumns(const py::dict& columns, const py::object& shelter, const std::string& system,
                       const std::string& dose) {
    const Fields fields = fieldsOf(columns, shelter);
    const Reader reader(fields);
    const py::ssize_t count = fields.count;
    // Optional so that the table can be built inside the try, where a refusal becomes a
    // ValueError, and still be used after it.
    std::optional<api::FigureTable> made;
    try {
        made.emplace(firstQuestion(fields), unitsOf(system, dose));
    } catch (const api::Error& error) {
        throw py::value_error(error.what());
    }
    const api::FigureTable& table = *made;
    const auto& figureColumns = table.columns();

    // Both vectors run parallel to figureColumns. A word column gets a placeholder in each, so
    // that index c means the same column everywhere; its text array is made at the end, once the
    // widths are known.
    std::vector<py::array> outputs;
    std::vector<char*> targets;
    for (const api::FigureColumn& c : figureColumns) {
        if (c.kind == api::FigureKind::Word) {
            outputs.emplace_back();
            targets.push_back(nullptr);
            continue;
        }
        outputs.push_back(numberArray(count, c, c.kind == api::FigureKind::Flag));
        // Taken now because asking numpy for the pointer needs the GIL. It stays valid as outputs
        // grows, since only the handles move and not the buffers.
        targets.push_back(static_cast<char*>(outputs.back().mutable_data()));
    }
    // Row by row: the words of scenario i start at i * wordCount().
    std::vector<std::string> words(std::size_t(count) * table.wordCount());

    // Carries the message out of the block below, so that the Python exception is raised after the
    // GIL is held again.
    std::string refusal;
    {
        py::gil_scoped_release released;
        // One scenario's figures, overwritten on each pass and then scattered to the column
        // arrays.
        std::vector<double> values(table.size());
        for (py::ssize_t i = 0; i < count; ++i) {
            try {
                table.fill(reader.question(i), values.data(),
                           words.data() + std::size_t(i) * table.wordCount());
            } catch (const api::Error& error) {
                // The first refused scenario ends the run and no partial result is returned.
                refusal = error.what();
                break;
            }
            // Walks the row in column order. The step at the loop's end is taken for word columns
            // too, as they also occupy places in values; skipping it would shift each later
            // figure.
            const double* from = values.data();
            for (std::size_t c = 0; c < figureColumns.size(); ++c) {
                const api::FigureColumn& column = figureColumns[c];
                const std::size_t n = std::size_t(column.size());
                if (column.kind == api::FigureKind::Number) {
                    // targets are char pointers, so the offset is in bytes: with n = 16 and 8-byte
                    // doubles, scenario 2 starts at 2 * 16 * 8 = 256.
                    std::memcpy(targets[c] + std::size_t(i) * n * sizeof(double), from, n * sizeof(double));
                } else if (column.kind == api::FigureKind::Flag) {
                    bool* to = reinterpret_cast<bool*>(targets[c]) + std::size_t(i) * n;
                    for (std::size_t k = 0; k < n; ++k) to[k] = from[k] != 0;
                }
                from += n;
            }
        }
    }
    if (!refusal.empty()) throw py::value_error(refusal);

    py::dict out;
    // Offset of the current word column within one scenario's words; it advances for word columns
    // alone.
    std::size_t word = 0;
    for (std::size_t c = 0; c < figureColumns.size(); ++c) {
        const api::FigureColumn& column = figureColumns[c];
        if (column.kind != api::FigureKind::Word) {
            out[py::str(column.key)] = outputs[c];
            continue;
        }
        // A numpy array of fixed-width text, filled in place (the words are
        // ASCII); a column over the contours has a word for each.
        const std::size_t levels = std::size_t(column.size());
        // Starts at 1 so that a column of empty words, or a batch of no scenarios, still gets a
        // cell of one character.
        std::size_t width = 1;
        for (py::ssize_t i = 0; i < count; ++i)
            for (std::size_t l = 0; l < levels; ++l)
                width = std::max(width, words[std::size_t(i) * table.wordCount() + word + l].size());
        std::vector<py::ssize_t> shape{count};
        if (levels > 1) shape.push_back(py::ssize_t(levels));
        py::array texts(py::dtype("<U" + std::to_string(width)), shape);
        // numpy's U type stores four bytes per character, the size of char32_t, so each cell is
        // width elements long.
        auto* to = static_cast<char32_t*>(texts.mutable_data());
        for (py::ssize_t i = 0; i < count; ++i) {
            for (std::size_t l = 0; l < levels; ++l) {
                const std::string& text = words[std::size_t(i) * table.wordCount() + word + l];
                // With 8 levels and width 5, scenario 1 at level 2 starts at (1 * 8 + 2) * 5 = 50.
                char32_t* cell = to + (std::size_t(i) * levels + l) * width;
                // Shorter words are padded with NULs, which numpy drops on reading; the padding
                // must be written because the new array's memory is not cleared.
                for (std::size_t k = 0; k < width; ++k) cell[k] = k < text.size() ? char32_t(text[k]) : U'\0';
            }
        }
        out[py::str(column.key)] = texts;
        word += levels;
    }
    return out;
}

// The figures' meanings: {key: (meaning, what a missing value means)}.
py::dict figureMeanings(const py::dict& columns, const py::object& shelter, const std::string& system,
                        const std::string& dose) {
    // Takes the same arguments as assessColumns and builds its table the same way, so the keys
    // agree, but never fills it: no figure is computed.
    const Fields fields = fieldsOf(columns, shelter);
    const api::Units units = unitsOf(system, dose);
    try {
        const api::FigureTable table(firstQuestion(fields), units);
        py::dict out;
        for (const api::FigureColumn& c : table.columns())
            out[py::str(c.key)] = py::make_tuple(c.meaning, c.null);
        return out;
    } catch (const api::Error& error) {
        throw py::value_error(error.what());
    }
}

// One question from scalars, for the map and the drawing.
api::Question scalarQuestion(const py::dict& columns, const py::object& shelter) {
    const Fields fields = fieldsOf(columns, shelter);
    // Zero scenarios are refused as well as several, so row 0 exists below.
    if (fields.count != 1) throw py::value_error("a map or a drawing is of one scenario");
    // The question holds copies of the values, so it outlives fields and the arrays behind it.
    return Reader(fields).question(0);
}

// The writer is a template argument, so each instantiation is a plain function with the signature
// m.def binds. The writer runs without the GIL and must not touch Python objects.
template <std::string (*write)(const api::Question&)>
std::string written(const py::dict& columns, const py::object& shelter) {
    const api::Question question = scalarQuestion(columns, shelter);
    try {
        // Destroyed on return and also during unwinding, so the GIL is held again before the catch
        // below runs and before the string is converted for Python.
        py::gil_scoped_release released;
        return write(question);
    } catch (const api::Error& error) {
        throw py::value_error(error.what());
    }
}

}  // namespace

// The name here must equal the extension module's file name, or Python's import will not find its
// init function.
PYBIND11_MODULE(_kestravo, m) {
    m.doc() = "The compiled functions of the kestravo package; use them from kestravo.";
    m.attr("__version__") = api::version();
    // The defaults given here are values unitsOf accepts, and the quoted argument names are the
    // keywords Python callers use.
    m.def("assess_columns", &assessColumns, "columns"_a, "shelter"_a = py::none(), "units"_a = "us",
          "dose_unit"_a = "rad", "Every figure of the scenarios of flat columns: {key: array}.");
    m.def("figure_meanings", &figureMeanings, "columns"_a, "shelter"_a = py::none(), "units"_a = "us",
          "dose_unit"_a = "rad", "{key: (meaning, what a missing value means)} for such scenarios.");
    m.def("geojson_text", &written<api::geojson>, "columns"_a, "shelter"_a = py::none(),
          "The command line's GeoJSON for one scenario.");
    m.def("svg_text", &written<api::svg>, "columns"_a, "shelter"_a = py::none(),
          "The command line's SVG drawing for one scenario.");
}
