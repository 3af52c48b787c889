#!/usr/bin/env python3
"""The layer check on small source trees: what it must refuse and what it must let through."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")


def run(files):
    """Runs the check on a tree of {path under src: text}; gives its exit code and the offending places."""
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, "src")
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)
        places = sorted(line.split(": ")[0] for line in done.stderr.splitlines() if line.startswith("src/"))
        return done.returncode, places


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        headers = {
            "platform/window/window.h": "",
            "core/diag/log.h": '#include "platform/window/window.h"\n',
            "core/app/application.h": '#include "gui/widget.h"\n#include "sound/audio.h"\n',
            "graphics/renderer.h": '#include "res/package.h"\n#include "misc/imagelib/png.h"\n',
            "misc/imagelib/png.h": '#include "core/diag/log.h"\n',
            "gui/widget.h": "#include <vector>\n#include <SDL2/SDL.h>\n#include \"graphics/renderer.h\"\n",
            "res/package.h": '#include "package_detail.h"\n',
            "res/package_detail.h": "",
            "sound/audio.h": "",
            "main/main.cpp": '#include "core/app/application.h"\n',
        }
        cases = [
            ("downward and own includes pass", {}, []),
            ("core reaches the application", {"core/fs/files.cpp": '// x\n#include "core/app/application.h"\n'},
             ["src/core/fs/files.cpp:2"]),
            ("sound and graphics both ways",
             {"sound/mix.cpp": '#include "graphics/renderer.h"\n', "graphics/fx.cpp": '#  include "sound/audio.h"\n'},
             ["src/graphics/fx.cpp:1", "src/sound/mix.cpp:1"]),
            ("a relative path upward", {"res/loader.cpp": '#include "../gui/widget.h"\n'}, ["src/res/loader.cpp:1"]),
            ("an angle include of our own header", {"platform/sys/x.cpp": "#include <core/diag/log.h>\n"},
             ["src/platform/sys/x.cpp:1"]),
            ("a header not written yet counts by its folder", {"res/a.cpp": '#include "gui/later.h"\n'},
             ["src/res/a.cpp:1"]),
            ("imagelib sits with graphics, above res", {"res/b.cpp": '#include "misc/imagelib/png.h"\n'},
             ["src/res/b.cpp:1"]),
            ("a folder of no library", {"tools/packer.cpp": ""}, ["src/tools/packer.cpp"]),
        ]
        for title, extra, expected in cases:
            with self.subTest(title):
                code, places = run({**headers, **extra})
                self.assertEqual(places, expected)
                self.assertEqual(code, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
