"""The real kova on openbox and on icewm.

icewm draws its task bar itself: no client, no strut. The bar's own strut
must come from its rectangle, not from what other clients reserve. (The
checks: bar_matrix.py.)
"""

import unittest

from bar_matrix import BarMatrixTestCase, EdgesMixin


class OpenboxTest(EdgesMixin, BarMatrixTestCase):
    SCREEN = (1024, 768)


class IcewmTest(EdgesMixin, BarMatrixTestCase):
    """icewm's own task bar takes the bottom of the screen without a strut:
    the bar's strut must come from its own rectangle, not from the struts of
    other clients."""
    SCREEN = (1024, 768)
    WM = "icewm"


if __name__ == "__main__":
    unittest.main()
