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
    Text atTime;                      // under it with a time: "tip at H+2 h: 435 R/HR"; empty otherwise
    Segment leader;                   // from the label to the tip
    bool labelAbove = false;
};

// An arrival isochrone of the row: its arc in picture units and its hours,
// written at the arc's upper or lower end where nothing crosses them, or
// else in a row of labels with a leader to that end.
struct IsochroneFigure {
    double hours = 0, radiusMiles = 0;
    std::vector<PlanePoint> points;
    bool closed = false;
    Text label;                     // "2 h"
    std::optional<Segment> leader;  // when the label stands in a row of labels
};

// The place marked on the row: a ring, and its label in a row of labels
// (its name, then its figures) with a leader to it.
struct MarkFigure {
    double x = 0, y = 0;
    double radius = 4;
    std::vector<Text> lines;
    Segment leader;
    Box ring() const { return {x - radius, y - radius, x + radius, y + radius}; }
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
    std::vector<IsochroneFigure> isochrones;  // the earliest first
    std::optional<MarkFigure> mark;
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
    Text title, windLabel;
    std::vector<Text> notes;  // what the rates are, wrapped: the first line left of the wind arrow
    Segment windArrow;
    std::vector<PlanePoint> windArrowHead;  // the triangle at its downwind end
    ScaleBar miles, kilometres;             // in metric units the kilometres' bar is the upper one
    // The contours' colours, right of the scale bars in two rows of four, or
    // under them when too wide for that; the highest rate first.
    std::vector<LegendEntry> legend;

    // Every text on the picture.
    std::vector<Text> texts() const;
    // Every leader line: the contours', the mark's and the isochrones' that
    // stand in a row.
    std::vector<Segment> leaders() const;
};

// The units the picture's words are in: the laws' own, or metric (the
// kilometres' scale bar first), and the rates in R/HR or in a unit of their
// own (Gy/h) by the factor from R/HR that the caller takes from its
// catalogue, with what the note says of that conversion.
struct PictureUnits {
    bool metric = false;
    double rateFactor = 1;
    std::string rateUnit = "R/HR";
    std::string rateNote = {};  // "1 R taken as 0.01 Gy"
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
    // The plume's title; plumeTitle's when empty.
    std::string title = {};
    // The time the rates under the labels are at, and each contour's words
    // then: "tip at H+2 h: 435 R/HR" (empty without a time).
    std::optional<double> timeHours = std::nullopt;
    std::array<std::string, kContourCount> atTime = {};
    // The mark's label, its name first: none, an unlabelled ring.
    std::vector<std::string> markLines = {};
};

// A contour's label: "300 R/HR", or with the factors "150 R/HR (pattern
// 300)", in the rate unit of `units` ("15 Gy/h (pattern 30)").
std::string contourLabel(int contour, double rateFactor, const PictureUnits& units = {});
// The factors in words: "fission fraction 0.5, terrain factor 1".
std::string factorsText(double fissionFraction, double terrainFactor);

// One plume drawn to its own scale, or several (a sweep) one per row, all
// on one scale so that they compare at a glance.
PlumePicture layOutPlumes(const std::vector<PlumeScenario>& plumes, const PictureUnits& units = {});
PlumePicture layOutPlume(const Scenario& scenario, const EffectsResult& effects);

// What the drawing and the map are titled: "Early fallout from 20 kilotons
// with a windspeed of 15 miles per hour".
std::string plumeTitle(const Scenario& scenario, const EffectsResult& effects);

// A time as the picture writes it: "H+2 h", "H+0.5 h".
std::string hoursAfterBurst(double hours);

// The shortest plain decimal (never an exponent) that reads back as the same
// value: "0.001", "199.999", "15"; whatever the locale.
std::string plainNumber(float value);
std::string plainNumber(double value);
// A plain decimal with `decimals` digits after the point: "12.50".
std::string plainNumber(double value, int decimals);

}  // namespace kestravo::plume
