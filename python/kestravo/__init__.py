"""kestravo: idealized nuclear detonation effects and early fallout by the
closed-form scaling laws of The Effects of Nuclear Weapons (1977)."""

from ._kestravo import __version__

__all__ = ["__version__"]
