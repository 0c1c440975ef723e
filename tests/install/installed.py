"""An installed copy of the build: `cmake --install` into a temporary prefix."""

import os
import shutil
import subprocess
import tempfile


def env(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set: run these tests through ctest" % name)
    return value


class InstalledCopy:
    """`cmake --install` of the build into a fresh temporary prefix; close() removes it."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kova-install-")
        self.prefix = os.path.join(self.root, "prefix")
        result = subprocess.run([env("CMAKE_COMMAND"), "--install", env("KOVA_BUILD_DIR"), "--prefix", self.prefix],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            self.close()
            raise RuntimeError("cmake --install failed:\n" + result.stdout.decode("utf-8", "replace"))

    def path(self, relpath):
        return os.path.join(self.prefix, relpath)

    def files(self):
        """Every file and link under the prefix, as sorted paths relative to it."""
        found = []
        for top, dirs, names in os.walk(self.prefix):
            for name in names:
                found.append(os.path.relpath(os.path.join(top, name), self.prefix))
        return sorted(found)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def quiet_env(**extra):
    """The environment of a terminal with no display at all."""
    e = dict(os.environ)
    for key in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KOVA_HOME", "XDG_CONFIG_HOME"):
        e.pop(key, None)
    e.update(extra)
    return e
