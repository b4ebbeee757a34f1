// The command line's reports: the figures of each scenario of a request,
// written as they are computed through one buffered writer, so that a run
// of any length holds one scenario at a time. Every figure comes from the
// effects model the screens use. Pure: the bytes go to sinks and come from a
// source the caller gives.
#pragma once

#include <memory>

#include "assess/Answer.h"
#include "request/CommandLine.h"
#include "formats/FalloutReport.h"
#include "request/ScenarioInput.h"
#include "formats/Writer.h"

namespace kestravo {

// One format's writing of a run's scenarios: begin, each scenario, end.
class ScenarioWriter {
public:
    virtual ~ScenarioWriter() = default;
    virtual void begin() {}
    // The run's inputs and their columns, before its first scenario: what
    // the command line gives, and what the input's columns may give (none
    // for a grid). They fix CSV's columns whatever the records hold.
    virtual void columns(const ScenarioInputs&, const InputColumns&) {}
    // Why the scenario's figures (or its carried values) cannot be written
    // with those before (CSV's columns are fixed by its header); "" when they
    // can.
    virtual std::string refusal(const Question&, const FalloutFigures&) const { return {}; }
    // The figures of one scenario. False after a fatal error, whose message
    // failure() then gives.
    virtual bool scenario(const Answer& answer, const FalloutFigures& fallout) = 0;
    virtual void end() {}
    const std::string& failure() const { return failure_; }

protected:
    std::string failure_;
};

// What the map formats take beyond the scenario: the decimals of their
// coordinates, the burst's time on the clock, the page's parts.
struct MapSettings {
    int decimals = kDefaultMapDecimals;
    std::optional<UtcMilliseconds> burstTime;  // none: kDefaultBurstTime
    MapPageRequest page;
};

// The writer of a format onto `out`. `oneObject`: json writes one object
// (one scenario from the options) rather than an array. `maps`: kept by
// the writer by reference. `units`: those of the figures written.
std::unique_ptr<ScenarioWriter> makeScenarioWriter(ReportFormat format, BufferedWriter& out, bool oneObject,
                                                   const MapSettings& maps, catalogue::Units units = {});

enum class ReportEnd {
    Done,
    OutputFailed,   // the output's sink failed
    Fatal,          // a fatal error (message written), or the input could not be read
    BadRecord,      // a bad record ended the run (message written)
    RecordsPassed,  // --keep-going passed over bad records (messages written)
};

// Writes the figures of every scenario of the request to `output`, and its
// warnings and errors to `messages`, each a line starting with "kestravo: ".
// `input` is the source of request.input, when there is one.
ReportEnd writeReport(const ReportRequest& request, Source* input, Sink& output, Sink& messages);

}  // namespace kestravo
