"""The real kova at a scale of 2 on a 3840 x 2160 screen and of 1.5 on a
2560 x 1440 one: 850 twips are 112 and 84 device pixels, everything X11 sees
is in device pixels, and the bar lies flush with its edge also where no
logical pixel meets it. Its gauges tick at every scale. (The checks:
bar_matrix.py.)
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


class ScaleOneAndAHalfTest(EdgesMixin, BarMatrixTestCase):
    """QT_SCALE_FACTOR=1.5: the bar is 84 device pixels thick, at x 2476 on
    the right, which is no whole logical pixel (1650.67)."""
    SCREEN = (2560, 1440)
    SCALE = 1.5


class XftDpi144Test(EdgesMixin, BarMatrixTestCase):
    """Xft.dpi 144: Qt scales by 1.5 of its own accord."""
    SCREEN = (2560, 1440)
    XFT_DPI = 144


if __name__ == "__main__":
    unittest.main()
