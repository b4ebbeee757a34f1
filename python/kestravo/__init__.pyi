# Type stubs of the kestravo package (see help(kestravo)).
from typing import Any, Dict, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Number = Union[float, int, npt.ArrayLike]

def assess(
    yield_kt: _Number,
    windspeed_mph: _Number = ...,
    *,
    lat: Optional[_Number] = ...,
    lon: Optional[_Number] = ...,
    bearing_deg: Optional[_Number] = ...,
    time_h: Optional[_Number] = ...,
    stay_start_h: Optional[_Number] = ...,
    stay_end_h: Optional[_Number] = ...,
    dose_limit_rad: Optional[_Number] = ...,
    stay_for_h: Optional[_Number] = ...,
    rate_below_r_per_hr: Optional[_Number] = ...,
    fission_fraction: Optional[_Number] = ...,
    terrain_factor: Optional[_Number] = ...,
    shelter: Optional[Union[str, float]] = ...,
    point_downwind_miles: Optional[_Number] = ...,
    point_crosswind_miles: Optional[_Number] = ...,
    point_lat: Optional[_Number] = ...,
    point_lon: Optional[_Number] = ...,
    units: str = ...,
    dose_unit: str = ...,
) -> Dict[str, np.ndarray]: ...

def geojson(
    yield_kt: float,
    windspeed_mph: float = ...,
    *,
    lat: float,
    lon: float,
    bearing_deg: Optional[float] = ...,
    time_h: Optional[float] = ...,
    stay_start_h: Optional[float] = ...,
    stay_end_h: Optional[float] = ...,
    dose_limit_rad: Optional[float] = ...,
    stay_for_h: Optional[float] = ...,
    rate_below_r_per_hr: Optional[float] = ...,
    fission_fraction: Optional[float] = ...,
    terrain_factor: Optional[float] = ...,
    shelter: Optional[Union[str, float]] = ...,
    point_downwind_miles: Optional[float] = ...,
    point_crosswind_miles: Optional[float] = ...,
    point_lat: Optional[float] = ...,
    point_lon: Optional[float] = ...,
) -> Dict[str, Any]: ...

def svg(
    yield_kt: float,
    windspeed_mph: float = ...,
    *,
    time_h: Optional[float] = ...,
    stay_start_h: Optional[float] = ...,
    stay_end_h: Optional[float] = ...,
    dose_limit_rad: Optional[float] = ...,
    stay_for_h: Optional[float] = ...,
    rate_below_r_per_hr: Optional[float] = ...,
    fission_fraction: Optional[float] = ...,
    terrain_factor: Optional[float] = ...,
    shelter: Optional[Union[str, float]] = ...,
    point_downwind_miles: Optional[float] = ...,
    point_crosswind_miles: Optional[float] = ...,
    lat: Optional[float] = ...,
    lon: Optional[float] = ...,
    bearing_deg: Optional[float] = ...,
    point_lat: Optional[float] = ...,
    point_lon: Optional[float] = ...,
) -> str: ...

def meanings(
    yield_kt: float = ..., windspeed_mph: float = ..., *, units: str = ..., dose_unit: str = ..., **options: Any
) -> Dict[str, Tuple[str, str]]: ...
