import os
from typing import IO, Any, List, Literal, NamedTuple, Optional, Sequence, Tuple, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str
METHODS: Tuple[str, str]
OUTSIDE: Tuple[str, str, str]

Method = Literal["linear", "cubic spline", "spline", "cubic-spline"]
Outside = Literal["nan", "raise", "extend"]
Order = Literal["depth", "file"]
Reversals = Literal["reject", "keep"]
EnsembleOutside = Literal["nan", "extend"]
Delimiter = Literal["comma", "semicolon", "tab", "space", ",", ";", "\t", " "]
Column = Union[str, int]
Source = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]", IO[str], IO[bytes]]
# pandas Series and DataFrames and xarray DataArrays come back in their own type.
Frame = TypeVar("Frame")

class LoadError(Exception):
    path: str
    reason: str
    findings: List[Finding]
    line: Optional[int]
    def __init__(self, path: str, reason: str, findings: Sequence[Finding] = ..., line: Optional[int] = ...) -> None: ...

class OutsideError(ValueError):
    value: float
    index: Union[int, Tuple[int, ...]]
    range: Tuple[float, float]

class TableWarning(UserWarning): ...

class Finding(NamedTuple):
    kind: str
    line: Optional[int]
    row: Optional[int]
    message: str

class Check:
    findings: List[Finding]
    warnings: int
    notes: int
    rows: int
    depth_range: Tuple[float, float]
    age_range: Tuple[float, float]
    depth_direction: str
    age_direction: str
    rates: Optional[Tuple[float, float, float]]
    def __bool__(self) -> bool: ...

class Table:
    def __init__(self, depths: npt.ArrayLike, ages: npt.ArrayLike, sort: bool = ..., order: Order = ...,
                 age_errors: Optional[npt.ArrayLike] = ...) -> None: ...
    @classmethod
    def from_frame(cls, frame: Any, depth: Any = ..., age: Any = ..., dropna: bool = ..., sort: bool = ...) -> Table: ...
    @classmethod
    def load(cls, source: Source, strict: bool = ...) -> Table: ...
    @classmethod
    def read(cls, source: Source, depth: Column, age: Column, header: Optional[int] = ...,
             delimiter: Optional[Delimiter] = ..., decimal_comma: Optional[Literal[True]] = ...,
             na: Union[str, Sequence[str]] = ..., depth_scale: float = ..., age_scale: float = ...,
             age_error: Optional[Column] = ...) -> Table: ...
    @property
    def age_errors(self) -> Optional[npt.NDArray[np.float64]]: ...
    @property
    def depths(self) -> npt.NDArray[np.float64]: ...
    @property
    def ages(self) -> npt.NDArray[np.float64]: ...
    def __len__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    @overload
    def to_age(self, depths: float, method: Method = ..., outside: Outside = ...) -> float: ...
    @overload
    def to_age(self, depths: npt.ArrayLike, method: Method = ..., outside: Outside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_age(self, depths: Frame, method: Method = ..., outside: Outside = ...) -> Frame: ...
    @overload
    def to_depth(self, ages: float, method: Method = ..., outside: Outside = ...) -> float: ...
    @overload
    def to_depth(self, ages: npt.ArrayLike, method: Method = ..., outside: Outside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_depth(self, ages: Frame, method: Method = ..., outside: Outside = ...) -> Frame: ...
    @overload
    def to_age_ensemble(self, depths: npt.ArrayLike, n: int = ..., seed: int = ..., reversals: Reversals = ...,
                        method: Method = ..., outside: EnsembleOutside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_age_ensemble(self, depths: Frame, n: int = ..., seed: int = ..., reversals: Reversals = ...,
                        method: Method = ..., outside: EnsembleOutside = ...) -> Any: ...
    @overload
    def to_depth_ensemble(self, ages: npt.ArrayLike, n: int = ..., seed: int = ..., reversals: Reversals = ...,
                          method: Method = ..., outside: EnsembleOutside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_depth_ensemble(self, ages: Frame, n: int = ..., seed: int = ..., reversals: Reversals = ...,
                          method: Method = ..., outside: EnsembleOutside = ...) -> Any: ...
    @overload
    def to_age_quantiles(self, depths: npt.ArrayLike, q: Sequence[float] = ..., n: int = ..., seed: int = ...,
                         reversals: Reversals = ..., method: Method = ...,
                         outside: EnsembleOutside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_age_quantiles(self, depths: Frame, q: Sequence[float] = ..., n: int = ..., seed: int = ...,
                         reversals: Reversals = ..., method: Method = ..., outside: EnsembleOutside = ...) -> Any: ...
    @overload
    def to_depth_quantiles(self, ages: npt.ArrayLike, q: Sequence[float] = ..., n: int = ..., seed: int = ...,
                           reversals: Reversals = ..., method: Method = ...,
                           outside: EnsembleOutside = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def to_depth_quantiles(self, ages: Frame, q: Sequence[float] = ..., n: int = ..., seed: int = ...,
                           reversals: Reversals = ..., method: Method = ..., outside: EnsembleOutside = ...) -> Any: ...
    def curve(self, n: int = ...) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]: ...
    def sedimentation_rates(self) -> npt.NDArray[np.float64]: ...
    def check(self, method: Method = ...) -> Check: ...
    def plot(self, ax: Any = ..., method: Method = ..., samples: Optional[int] = ...) -> Any: ...
