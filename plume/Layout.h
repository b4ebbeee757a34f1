// Where everything goes on the drawing of the plume: the scale, ground
// zero, the contours in picture units, their labels with leader lines, the
// title, the note, the wind arrow and the scale bars. Pure arithmetic, so
// that the placement can be checked without an SVG reader.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plume/Outline.h"
#include "model/Effects.h"

namespace kestravo::plume {

// A rectangle in picture units (y grows downwards).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};
// Whether two boxes share any area (touching edges do not count).
bool overlap(const Box& a, const Box& b);

enum class Anchor { Start, Middle, End };

struct Text {
    std::string text;
    double x = 0;
    double baseline = 0;
    double size = 13;  // font size, picture units
    bool bold = false;
    Anchor anchor = Anchor::Start;
    // The room it takes: an estimate on the wide side of the sans-serif
    // faces the drawing names, so that boxes that stay apart here stay apart
    // on the page.
    Box box() const;
};

// Estimated advance of a text in the drawing's sans-serif face.
double textWidth(std::string_view text, double size, bool bold);

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Whether a segment passes through a box's interior.
bool crosses(const Segment& s, const Box& b);

struct ContourFigure {
    std::vector<PlanePoint> outline;  // picture units
    double tipX = 0;                  // the downwind tip, on the axis
    Text label;                       // "1000 R/HR"
    Segment leader;                   // from the label to the tip
    bool labelAbove = false;
};

struct ScaleBar {
    double length = 0;    // in its unit: 1, 2 or 5 times a power of ten
    std::string unit;     // "mi" or "km"
    double x = 0, y = 0;  // left end
    double lengthPx = 0;
    Text label;
};

// One plume of the picture: its contours with their labels above and below
// it, and ground zero.
struct PlumeRow {
    float yieldKt = 0;
    double gzX = 0, gzY = 0;                            // ground zero; the wind blows towards +x
    double top = 0, bottom = 0;                         // the room the row takes
    std::array<ContourFigure, kContourCount> contours;  // in the effects' order, 3000 R/HR first
    Text title;  // in a sweep: the plume's own title; empty for a single plume
    Text gzLabel;
    // Under the row when a contour reaches farther than the map carries it
    // (just short of the antipode), which the plane draws to scale and the
    // map cuts; empty otherwise.
    Text beyondHalfEarth;
    // Ground zero's marker: a small open ring with the arms of a cross
    // outside it, so that the innermost contours around it stay visible.
    double gzRingRadius = 0;
    std::vector<Segment> gzArms;
};

// One contour's entry in the colour legend: its fill's swatch and its name.
struct LegendEntry {
    int contour = 0;  // into the effects' contours, 3000 R/HR first
    Box swatch;
    Text label;
};

struct PlumePicture {
    double width = 0, height = 0;
    double pxPerMile = 0;        // the one scale of every row
    std::vector<PlumeRow> rows;  // one per plume, top down
    Text title, note, windLabel;
    Segment windArrow;
    std::vector<PlanePoint> windArrowHead;  // the triangle at its downwind end
    ScaleBar miles, kilometres;
    // The contours' colours, right of the scale bars: two rows of four, the
    // highest rate first.
    std::vector<LegendEntry> legend;

    // Every text on the picture.
    std::vector<Text> texts() const;
};

struct PlumeScenario {
    Scenario scenario;
    EffectsResult effects;
    // A place marked on the plume, in miles in its frame (x downwind, y to
    // the left): the picture's scale takes it in, wherever it lies.
    std::optional<PlanePoint> mark = std::nullopt;
    // What the fallout options take off every H+1 rate of the pattern: the
    // labels give the scaled rate with the pattern's beside it when F * T != 1.
    double fissionFraction = 1;
    double terrainFactor = 1;
    double rateFactor() const { return fissionFraction * terrainFactor; }
};

// A contour's label: "300 R/HR", or with the factors "150 R/HR (pattern 300)".
std::string contourLabel(int contour, double rateFactor);
// The factors in words: "fission fraction 0.5, terrain factor 1".
std::string factorsText(double fissionFraction, double terrainFactor);

// One plume drawn to its own scale, or several (a sweep) one per row, all
// on one scale so that they compare at a glance.
PlumePicture layOutPlumes(const std::vector<PlumeScenario>& plumes);
PlumePicture layOutPlume(const Scenario& scenario, const EffectsResult& effects);

// What the drawing and the map are titled: "Early fallout from 20 kilotons
// with a windspeed of 15 miles per hour".
std::string plumeTitle(const Scenario& scenario, const EffectsResult& effects);

// The shortest plain decimal (never an exponent) that reads back as the same
// value: "0.001", "199.999", "15"; whatever the locale.
std::string plainNumber(float value);
std::string plainNumber(double value);
// A plain decimal with `decimals` digits after the point: "12.50".
std::string plainNumber(double value, int decimals);

}  // namespace kestravo::plume
