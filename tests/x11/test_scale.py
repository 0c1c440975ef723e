"""The real kova at a scale of 2 on a 3840 x 2160 screen: 850 twips are
112 device pixels, and everything X11 sees is in device pixels. (The
checks: bar_matrix.py.)
"""

import unittest

from bar_matrix import BarMatrixTestCase, EdgesMixin


class ScaleFactorTest(EdgesMixin, BarMatrixTestCase):
    """QT_SCALE_FACTOR=2: the bar is 112 device pixels thick and everything
    X11 sees is in device pixels."""
    SCREEN = (3840, 2160)
    SCALE = 2


class XftDpiTest(EdgesMixin, BarMatrixTestCase):
    """Xft.dpi 192 in the X resources, as a desktop's settings set it: Qt
    scales by 2 of its own accord."""
    SCREEN = (3840, 2160)
    XFT_DPI = 192


if __name__ == "__main__":
    unittest.main()
