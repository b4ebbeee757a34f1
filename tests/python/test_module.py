"""The Python module against the command line: for the same scenarios its
arrays hold the command line's JSON figures, figure by figure and exactly;
arrays broadcast together; every refusal raises ValueError with the command
line's line for the same value; the map and the drawing are the command
line's; and the computation runs without the GIL.

Run by CTest with Debian's python3 and pytest:
    KESTRAVO_BINARY=build/kestravo PYTHONPATH=build/python /usr/bin/python3 -m pytest tests/python
"""
import csv
import io
import json
import math
import os
import subprocess
import threading
import time

import numpy as np
import pytest

import kestravo

BINARY = os.environ.get("KESTRAVO_BINARY", "kestravo")

# The command line's option for each keyword that has one (a pair of
# keywords makes one option), for the report's own scenarios.
SCENARIOS = [
    dict(yield_kt=20),
    dict(yield_kt=0.001, windspeed_mph=8),
    dict(yield_kt=150000, windspeed_mph=45),  # above 200 kt: the fusion warning
    dict(yield_kt=1.5, windspeed_mph=0),  # 0 is the default 15 mph
    dict(yield_kt=20, time_h=2, stay_start_h=1, stay_end_h=10, dose_limit_rad=100, shelter="basement",
         point_downwind_miles=30, point_crosswind_miles=1),
    dict(yield_kt=500, windspeed_mph=30, fission_fraction=0.5, terrain_factor=0.7, time_h=48, shelter=40,
         point_downwind_miles=-2),
    dict(yield_kt=20, stay_start_h=0, stay_end_h=math.inf, dose_limit_rad=5, shelter="frame-house"),
    dict(yield_kt=20, lat=51.5, lon=-0.1, bearing_deg=60, point_lat=51.9, point_lon=1.0, time_h=3,
         dose_limit_rad=50, stay_start_h=2, stay_end_h=200),
    dict(yield_kt=2000, windspeed_mph=12, dose_limit_rad=1e-3, stay_start_h=4000, stay_end_h=5000),
    # The earliest entry and the fall below a rate, outdoors and sheltered, inside the innermost contour too.
    dict(yield_kt=20, dose_limit_rad=10, stay_for_h=8, rate_below_r_per_hr=1, point_downwind_miles=30,
         point_crosswind_miles=1, shelter="basement"),
    dict(yield_kt=1000, windspeed_mph=20, stay_start_h=0, stay_end_h=24, dose_limit_rad=50, stay_for_h=4,
         rate_below_r_per_hr=10, point_downwind_miles=1),
]


def text(value):
    """A value as a scenario record gives it."""
    if isinstance(value, str):
        return value
    if math.isinf(value):
        return "inf"
    return repr(int(value)) if float(value).is_integer() and abs(value) < 1e15 else repr(float(value))


def record_run(fields, *extra):
    """The command line over one scenario record with these keys: its output
    and its error line (without "kestravo: <stdin>:2: ")."""
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(fields.keys())
    writer.writerow(text(v) for v in fields.values())
    shown = subprocess.run([BINARY, "--input", "-", *extra], input=out.getvalue(), capture_output=True, text=True,
                           timeout=60)
    error = shown.stderr.strip().splitlines()
    line = error[0] if error else ""
    for prefix in ("kestravo: <stdin>:2: ", "kestravo: "):
        if line.startswith(prefix):
            line = line[len(prefix):]
            break
    return shown, line


def program_json(fields):
    shown, line = record_run(fields, "--format", "json", "--quiet")
    assert shown.returncode == 0, line
    (answer,) = json.loads(shown.stdout)
    return answer


def flattened(answer):
    """The JSON's figures under the module's keys: {key: value or list}."""
    flat = {}
    for key, value in answer.items():
        if key == "kestravo":
            continue  # the provenance: the version, the sources, the caveats
        if key == "fallout_contours":
            for k in value[0]:
                flat[k] = [contour[k] for contour in value]
        elif key == "prompt_dose":
            for k in value[0]:
                flat["prompt_" + k] = [level[k] for level in value]
        elif key in ("point", "shelter"):
            for k, v in value.items():
                flat[f"{key}_{k}"] = v
        else:
            flat[key] = value
    return flat


def same_figure(module_value, json_value):
    """The module's value is the JSON's figure: the same double, or (for a
    law computed in single precision, whose JSON text is the shortest that
    reads back to the single) the single that text stands for; NaN or an
    infinity where the JSON has null; a mark or a word the same."""
    if isinstance(json_value, bool) or isinstance(json_value, str):
        return module_value == json_value
    if json_value is None:
        return not math.isfinite(module_value)
    # The single a law stored, widened, and the shortest text that reads back to it.
    return module_value == json_value or module_value == float(np.float32(json_value))


@pytest.mark.parametrize("fields", SCENARIOS, ids=lambda f: ",".join(f"{k}={v}" for k, v in f.items()))
def test_every_figure_is_the_command_lines(fields):
    expected = flattened(program_json(fields))
    answer = kestravo.assess(**fields)
    assert sorted(answer) == sorted(expected)
    for key, want in expected.items():
        got = answer[key]
        wanted = np.array(want, dtype=object).reshape(-1)
        values = got.reshape(-1).tolist()
        assert len(values) == len(wanted), key
        for got_value, want_value in zip(values, wanted):
            assert same_figure(got_value, want_value), f"{key}: module {got_value!r}, JSON {want_value!r}"


def test_single_precision_figures_are_the_singles_the_json_writes():
    # The JSON writes a single-precision figure as the shortest text that
    # reads back to it; the module holds that single, widened.
    answer = kestravo.assess(20)
    expected = flattened(program_json(dict(yield_kt=20)))
    for got, want in zip(answer["downwind_miles"], expected["downwind_miles"]):
        assert np.float32(got) == np.float32(want) and float(np.float32(got)) == got


def test_arrays_broadcast_together():
    yields = np.array([0.5, 20, 3000])
    winds = np.array([[8], [15], [45]])
    times = 6.0
    answer = kestravo.assess(yields, winds, time_h=times, shelter="basement")
    assert answer["downwind_miles"].shape == (3, 3, 8)
    assert answer["prompt_distance_miles"].shape == (3, 3, 12)
    assert answer["shelter_transmission"].shape == (3, 3, 2)
    assert answer["tip_rate_at_time_r_per_hr"].shape == (3, 3, 8)
    assert answer["display_unit"].shape == (3, 3)
    for i, wind in enumerate(winds[:, 0]):
        for j, yield_kt in enumerate(yields):
            one = kestravo.assess(float(yield_kt), float(wind), time_h=times, shelter="basement")
            for key, values in one.items():
                np.testing.assert_array_equal(answer[key][i, j], values, err_msg=key)


def test_no_scenarios_give_empty_arrays_of_the_right_shape():
    answer = kestravo.assess(np.array([]))
    assert answer["downwind_miles"].shape == (0, 8)
    assert answer["yield_kt"].shape == (0,)


# Values the command line refuses: the module's message is its line for the
# same value in a scenario record with the same keys.
REFUSED = [
    dict(yield_kt=0),
    dict(yield_kt=-1),
    dict(yield_kt=200000),
    dict(yield_kt=float("nan")),
    dict(yield_kt=20, windspeed_mph=46),
    dict(yield_kt=20, windspeed_mph=7.5),
    dict(yield_kt=20, lat=91, lon=0),
    dict(yield_kt=20, lat=0, lon=181),
    dict(yield_kt=20, lat=0, lon=0, bearing_deg=361),
    dict(yield_kt=20, time_h=0.25),
    dict(yield_kt=20, time_h=6000),
    dict(yield_kt=20, stay_start_h=5, stay_end_h=2),
    dict(yield_kt=20, stay_start_h=1),
    dict(yield_kt=20, dose_limit_rad=0),
    dict(yield_kt=20, dose_limit_rad=10, stay_for_h=0),
    dict(yield_kt=20, stay_for_h=4),
    dict(yield_kt=20, rate_below_r_per_hr=-1),
    dict(yield_kt=20, fission_fraction=1.5),
    dict(yield_kt=20, terrain_factor=0),
    dict(yield_kt=20, shelter="cave"),
    dict(yield_kt=20, shelter=0.5),
    dict(yield_kt=20, point_crosswind_miles=3),
    dict(yield_kt=20, point_lat=10, point_lon=10),
    dict(yield_kt=20, point_downwind_miles=3, lat=0, lon=0, point_lat=1, point_lon=1),
    dict(yield_kt=20, lat=0, lon=0, point_lat=95, point_lon=0),
]


@pytest.mark.parametrize("fields", REFUSED, ids=lambda f: ",".join(f"{k}={v}" for k, v in f.items()))
def test_a_refused_value_raises_the_command_lines_line(fields):
    shown, line = record_run(fields)
    assert shown.returncode == 2 and line, shown.stderr
    with pytest.raises(ValueError) as raised:
        kestravo.assess(**fields)
    assert str(raised.value) == line


def test_one_refused_element_refuses_the_call_with_its_line():
    with pytest.raises(ValueError) as raised:
        kestravo.assess(np.array([20, 10, -4, 0]))
    assert str(raised.value) == record_run(dict(yield_kt=-4))[1]


@pytest.mark.parametrize("call, message", [
    (lambda: kestravo.assess(20, lat=10), "lat and lon go together"),
    (lambda: kestravo.assess(20, bearing_deg=10), "bearing_deg needs lat and lon"),
    (lambda: kestravo.geojson(20), "--format geojson needs --at LAT,LON"),
    (lambda: kestravo.svg(np.array([20, 30])), "a map or a drawing is of one scenario"),
    (lambda: kestravo.assess(np.array([1, 2]), np.array([8, 9, 10])), "shape mismatch"),
])
def test_questions_the_module_itself_refuses(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_an_unknown_option_is_a_type_error():
    with pytest.raises(TypeError, match="unknown option 'yield'"):
        kestravo.assess(20, **{"yield": 3})


def test_the_map_and_the_drawing_are_the_command_lines():
    fields = dict(yield_kt=20, windspeed_mph=20, lat=40.7, lon=-74.0, bearing_deg=45, point_downwind_miles=25,
                  shelter="basement", time_h=4)
    shown = subprocess.run([BINARY, "--yield", "20", "--wind", "20", "--at", "40.7,-74", "--bearing", "45",
                            "--point", "25", "--shelter", "basement", "--time", "4", "--format", "geojson"],
                           capture_output=True, text=True, timeout=60, check=True)
    assert kestravo.geojson(**fields) == json.loads(shown.stdout)
    shown = subprocess.run([BINARY, "--yield", "20", "--wind", "20", "--point", "25", "--format", "svg"],
                           capture_output=True, text=True, timeout=60, check=True)
    assert kestravo.svg(20, 20, point_downwind_miles=25) == shown.stdout


def test_the_computation_runs_without_the_gil():
    # A thread that needs the GIL for every step records its steps while
    # another computes many scenarios: were the GIL held through the
    # computation, no step could fall in its middle.
    steps, done = [], threading.Event()

    def stepping():
        while not done.is_set():
            steps.append(time.monotonic())

    stepper = threading.Thread(target=stepping)
    stepper.start()
    try:
        begin = time.monotonic()
        kestravo.assess(np.geomspace(1, 1000, 200_000))
        end = time.monotonic()
    finally:
        done.set()
        stepper.join()
    middle = [t for t in steps if begin + (end - begin) / 4 < t < end - (end - begin) / 4]
    assert middle, f"no step of the other thread within the {end - begin:.3f} s computation"


def test_meanings_name_every_figure_and_what_a_null_means():
    meanings = kestravo.meanings(time_h=2, dose_limit_rad=100)
    answer = kestravo.assess(20, time_h=2, dose_limit_rad=100)
    assert sorted(meanings) == sorted(answer)
    meaning, null = meanings["tip_stay_limit_h"]
    assert meaning and "not a safe stay" in null
    assert meanings["yield_kt"][1] == ""


def test_the_documented_sweep_runs(tmp_path, monkeypatch):
    # doc/python.md's sweep, as scripts/docs.sh runs it for its picture.
    pytest.importorskip("matplotlib")
    source = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    import importlib.util
    spec = importlib.util.spec_from_file_location("doc_block", os.path.join(source, "scripts", "doc_block.py"))
    doc_block = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(doc_block)
    monkeypatch.chdir(tmp_path)
    scope = {"__name__": "__main__"}
    exec(doc_block.block(os.path.join(source, "doc", "python.md"), "python"), scope)
    with open(tmp_path / "python-sweep.png", "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
    # What it plots is the 1 R/hr contour's reach at each yield and wind.
    assert scope["reach"].shape == (4, 200)
    assert scope["reach"][1, 0] == kestravo.assess(0.1, 15)["downwind_miles"][7]


def test_the_help_examples_give_what_they_show():
    import doctest
    failed, tried = doctest.testmod(kestravo, optionflags=doctest.ELLIPSIS)
    assert tried and not failed


def option_run(fields, *extra):
    """The command line's JSON for the fields given as its options (those
    whose option takes the scenario files' units whatever --units says)."""
    args = [BINARY, "--yield", text(fields["yield_kt"]), "--format", "json", "--quiet", *extra]
    names = {"windspeed_mph": "--wind", "time_h": "--time", "shelter": "--shelter", "fission_fraction": "--fission",
             "terrain_factor": "--terrain"}
    for key, option in names.items():
        if key in fields:
            args += [option, text(fields[key])]
    if "stay_start_h" in fields:
        args += ["--stay", f"{text(fields['stay_start_h'])},{text(fields['stay_end_h'])}"]
    shown = subprocess.run(args, capture_output=True, text=True, timeout=60)
    assert shown.returncode == 0, shown.stderr
    return json.loads(shown.stdout)


@pytest.mark.parametrize("units, dose_unit", [("metric", "rad"), ("us", "gy"), ("metric", "gy")])
@pytest.mark.parametrize("fields", [
    dict(yield_kt=20),
    dict(yield_kt=350, time_h=2, stay_start_h=1, stay_end_h=48, shelter="basement",
         fission_fraction=0.5),
], ids=["plain", "fallout"])
def test_units_are_the_command_lines(fields, units, dose_unit):
    expected = flattened(option_run(fields, "--units", units, "--dose-unit", dose_unit))
    answer = kestravo.assess(**fields, units=units, dose_unit=dose_unit)
    assert sorted(answer) == sorted(expected)
    for key, want in expected.items():
        values = answer[key].reshape(-1).tolist()
        wanted = np.array(want, dtype=object).reshape(-1)
        for got_value, want_value in zip(values, wanted):
            assert same_figure(got_value, want_value), f"{key}: module {got_value!r}, JSON {want_value!r}"
    assert set(kestravo.meanings(**fields, units=units, dose_unit=dose_unit)) == set(answer)


@pytest.mark.parametrize("option, value, line", [
    ("units", "imperial", "--units 'imperial': us or metric"),
    ("dose_unit", "sv", "--dose-unit 'sv': rad or gy"),
])
def test_an_unknown_unit_is_the_command_lines_refusal(option, value, line):
    shown = subprocess.run([BINARY, "--yield", "20", "--" + option.replace("_", "-"), value], capture_output=True,
                           text=True, timeout=60)
    assert shown.returncode == 2 and shown.stderr.splitlines()[0] == "kestravo: " + line
    with pytest.raises(ValueError) as raised:
        kestravo.assess(20, **{option: value})
    assert str(raised.value) == line
