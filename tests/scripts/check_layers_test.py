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
            "app/application.h": '#include "gui/widget.h"\n#include "sound/audio.h"\n',
            "graphics/renderer.h": '#include "res/package.h"\n#include "imagelib/png.h"\n',
            "imagelib/png.h": '#include "core/diag/log.h"\n',
            "gui/widget.h": "#include <vector>\n#include <SDL2/SDL.h>\n#include \"graphics/renderer.h\"\n",
            "res/package.h": '#include "package_detail.h"\n',
            "res/package_detail.h": "",
            "sound/audio.h": "",
            "main/main.cpp": '#include "app/application.h"\n',
        }
        cases = [
            ("downward and own includes pass", {}, []),
            ("core reaches the application", {"core/fs/files.cpp": '// x\n#include "app/application.h"\n'},
             ["src/core/fs/files.cpp:2"]),
            ("sound and graphics both ways",
             {"sound/mix.cpp": '#include "graphics/renderer.h"\n', "graphics/fx.cpp": '#  include "sound/audio.h"\n'},
             ["src/graphics/fx.cpp:1", "src/sound/mix.cpp:1"]),
            ("a relative path upward", {"res/loader.cpp": '#include "../gui/widget.h"\n'}, ["src/res/loader.cpp:1"]),
            ("an angle include of our own header", {"platform/sys/x.cpp": "#include <core/diag/log.h>\n"},
             ["src/platform/sys/x.cpp:1"]),
            ("a header not written yet counts by its folder", {"res/a.cpp": '#include "gui/later.h"\n'},
             ["src/res/a.cpp:1"]),
            ("imagelib sits with graphics, above res", {"res/b.cpp": '#include "imagelib/png.h"\n'},
             ["src/res/b.cpp:1"]),
            ("a folder of no library", {"tools/packer.cpp": ""}, ["src/tools/packer.cpp"]),
            ("the game's application over the engine's", {"game/app/game_app.h": '#include "app/application.h"\n'},
             []),
            ("the application reaches the game", {"app/shell.cpp": '#include "game/app/game_app.h"\n'},
             ["src/app/shell.cpp:1"]),
            ("the showcase and the entry over the game and the services",
             {"showcase/page.cpp": '#include "game/app/game_app.h"\n#include "services/registration.h"\n',
              "main/x.cpp": '#include "game/app/game_app.h"\n#include "services/registration.h"\n'}, []),
            ("the showcase and the entry do not include each other",
             {"main/x.cpp": '#include "showcase/page.h"\n', "showcase/program/main.cpp": '#include "main/entry.h"\n'},
             ["src/main/x.cpp:1", "src/showcase/program/main.cpp:1"]),
            ("the game reaches the showcase", {"game/app/y.cpp": '#include "showcase/page.h"\n'},
             ["src/game/app/y.cpp:1"]),
            ("quest engine over saved state, not below it",
             {"qe/level.cpp": '#include "gamestate/tree.h"\n', "gamestate/z.cpp": '#include "qe/level.h"\n'},
             ["src/gamestate/z.cpp:1"]),
            ("fonts live in graphics", {"graphics/fonts/font.cpp": '#include "graphics/renderer.h"\n',
                                         "sound/s.cpp": '#include "graphics/fonts/font.h"\n'}, ["src/sound/s.cpp:1"]),
            ("leaf helpers of core reach the log or files",
             {"core/misc/text.cpp": '#include "core/diag/log.h"\n', "core/misc/crc.cpp": '#include "core/fs/f.h"\n',
              "core/misc/x.cpp": '#include "core/misc/text.h"\n'},
             ["src/core/misc/crc.cpp:1", "src/core/misc/text.cpp:1"]),
            ("files reach io; io reaches files and the log",
             {"core/fs/f.cpp": '#include "core/io/xml_writer.h"\n',
              "core/io/xml_writer.cpp": '#include "core/fs/f.h"\n#include "core/diag/log.h"\n'},
             ["src/core/fs/f.cpp:1"]),
            ("time and threads do not include each other; the log reaches time",
             {"core/time/t.cpp": '#include "core/mt/thread.h"\n', "core/diag/l.cpp": '#include "core/time/t.h"\n'},
             ["src/core/diag/l.cpp:1", "src/core/time/t.cpp:1"]),
            ("a file at the top of core", {"core/loose.h": ""}, ["src/core/loose.h"]),
            ("scene play reaches the game window and the HUD",
             {"game/scene/view.cpp": '#include "game/app/game_window.h"\n#include "game/hud/hud.h"\n'},
             ["src/game/scene/view.cpp:1", "src/game/scene/view.cpp:2"]),
            ("rooms reach the rooms below them",
             {"game/app/w.cpp": '#include "game/frontend/menu.h"\n#include "game/base/events.h"\n',
              "game/hud/h.cpp": '#include "game/scene/view.h"\n#include "game/widgets/layout.h"\n',
              "game/minigames/m.cpp": '#include "game/play/commands.h"\n#include "game/profile/p.h"\n'}, []),
            ("the base of the game reaches the widgets; a file at the top of the game",
             {"game/base/b.cpp": '#include "game/widgets/layout.h"\n', "game/registration.cpp": ""},
             ["src/game/base/b.cpp:1", "src/game/registration.cpp"]),
        ]
        for title, extra, expected in cases:
            with self.subTest(title):
                code, places = run({**headers, **extra})
                self.assertEqual(places, expected)
                self.assertEqual(code, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
