// The answers' figures as columns, for programs that hold many answers in
// arrays (the Python module does): each column is one figure of the
// catalogue the command line writes, under its JSON key, with its meaning
// and what its absence means.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kestravo/Export.h"
#include "kestravo/Question.h"

namespace kestravo::api {

enum class FigureKind {
    Number,  // a value, NaN where the JSON has null
    Flag,    // 1 for true, 0 for false
    Word,    // a text ("KILOTONS"), given apart from the numbers
};

// What a column's values run over beside the answers.
enum class FigureAxis {
    None,
    Contour,     // the eight dose-rate contours, 3000 R/HR first
    PromptDose,  // the twelve prompt-dose levels, 18000 rad first
};

// The units the columns are in: the laws' own (miles, feet, mph, R/hr and
// rad), or metric (km, m, km/h) and grays, as the command line's --units
// and --dose-unit: each value converted once from the computed one by an
// exact factor (1 mi = 1.609344 km), 1 R taken as 1 rad = 0.01 Gy, and the
// key saying its unit ("downwind_km", "dose_rate_gy_per_h").
struct Units {
    bool metric = false;
    bool grays = false;
};

struct FigureColumn {
    // The JSON key; a figure of the JSON's "point", "shelter" and
    // "prompt_dose" objects has the object's name before it, as the CSV
    // columns do: "point_distance_miles", "shelter_name", "prompt_distance_miles".
    std::string key;
    FigureKind kind = FigureKind::Number;
    FigureAxis axis = FigureAxis::None;
    int ends = 1;  // 2 for a [low, high] band
    std::string meaning;
    std::string null;  // what a missing value means; "" for a figure never missing

    int levels() const { return axis == FigureAxis::Contour ? 8 : axis == FigureAxis::PromptDose ? 12 : 1; }
    // How many values one answer has in this column: levels x ends.
    int size() const { return levels() * ends; }
};

// The columns of the answers to questions that give the same fields as
// `like` (the JSON of such answers has the same keys), and their values.
class KESTRAVO_API FigureTable {
public:
    // Throws Error when `like` is refused.
    explicit FigureTable(const Question& like, Units units = {});

    const std::vector<FigureColumn>& columns() const { return columns_; }
    // The values of one answer in every column: the sum of the columns' sizes.
    std::size_t size() const { return size_; }
    std::size_t wordCount() const { return words_; }

    // The answer to `question`, which gives the same fields as `like`: its
    // values column after column, each column level after level and within
    // a level low before high, into values[0, size()); its words, word
    // column after word column, into words[0, wordCount()) (their values
    // are NaN). Throws Error when the question is refused.
    void fill(const Question& question, double* values, std::string* words) const;

private:
    std::vector<FigureColumn> columns_;
    std::vector<int> sources_;     // where each column's values come from
    std::vector<double> factors_;  // what each column's values are multiplied by
    std::vector<bool> singles_;    // whether a column's figures are kept in single precision
    std::size_t size_ = 0;
    std::size_t words_ = 0;
};

}  // namespace kestravo::api
