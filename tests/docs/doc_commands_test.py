#!/usr/bin/python3
"""The documents' command checker finds each kind of broken command, and passes good ones.

    doc_commands_test.py SOURCE_DIR BUILD_DIR
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_commands  # noqa: E402

SOURCE, BUILD = sys.argv.pop(1), sys.argv.pop(1)

# A block's info string and text, and the words the checker's complaint must hold.
BROKEN = {
    "a missing program": ("sh", "build/zorv-no-such-tool --help\n", "no such program"),
    "a command not on PATH": ("sh", "zorv-no-such-command\n", "no such command"),
    "an option the program does not know": ("sh", "build/zorv --no-such-option\n",
                                            "does not know --no-such-option"),
    "an option a forwarding script's program does not know": (
        "sh", "./run.sh --no-such-option\n", "does not know"),
    "a missing input": ("sh", "build/zorv-render --info assets/no-such.dat\n",
                        "no such file"),
    "an output in a missing folder": ("sh", "build/mod2dsmf tune.mod build/no/such.dat\n",
                                      "no folder build/no"),
    "a missing target": ("sh", "cmake --build build --target no_such_target\n",
                         "no target no_such_target"),
    "another build folder": ("sh", "cmake --build elsewhere\n", "build in build"),
    "a ctest selection of nothing": ("sh", "ctest --test-dir build -R '^NoSuchTest[.]'\n",
                                     "picks no test"),
    "ctest without its folder": ("sh", "ctest -R headless\n", "without --test-dir"),
    "a block that does not parse": ("sh", "build/zorv --headless 'unclosed\n",
                                    "does not parse"),
    "a run that fails": ("sh run", "build/zorv --headless --script no-such.script\n",
                         "ended with status 2"),
    "the start of a known option": ("sh", "build/zorv --scal 2\n", "does not know --scal"),
    "a missing program in a subshell": ("sh", "(cd build && ./zorv-no-such-tool)\n",
                                        "no such program"),
    "a cd into a missing folder": ("sh", "cd build/no-such && ls\n", "no such folder"),
    "a cd holds for its line only": ("sh", "cd tests\nls reliability/valgrind_session.sh\n",
                                     "no such file"),
    "a second command after a good one": ("sh", "build/zorv --help && build/zorv --bad\n",
                                          "does not know --bad"),
    "a continued line's option": ("sh", "build/zorv --headless \\\n    --no-such\n",
                                  "does not know --no-such"),
}

GOOD = {
    "options, paths and a piped run": (
        "sh run", "build/zorv-render --info assets/zorv.dat | grep -q SONG  # a comment\n"),
    "a configured folder of its own": (
        "sh", "cmake -S . -B build-other -DZORV_TSAN=ON\n"
              "cmake --build build-other --target anything\n"
              "ctest --test-dir build-other -R anything\n"),
    "a target and a selection": (
        "sh", "cmake --build build --target zorv\nctest --test-dir build -R '^headless[.]'\n"),
    "an output under build and a variable": (
        "sh", "SDL_AUDIODRIVER=dummy build/song_compiler assets/zorv_song.txt build/x.dat\n"),
    "a subshell and a home folder": (
        "sh", "(cd build && ./zorv --help)\ncmake --install build --prefix ~/.local\n"),
    "a text block is not read": ("text", "build/zorv [--fullscreen] [--scale N]\n"),
}


def problems_of(info, text):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "doc.md")
        with open(path, "w") as document:
            document.write(f"Some words.\n\n```{info}\n{text}```\n")
        return doc_commands.Checker(SOURCE, BUILD).check([path])


class DocCommandsTest(unittest.TestCase):
    def test_broken_commands_are_found(self):
        for name, (info, text, complaint) in BROKEN.items():
            with self.subTest(name):
                problems = problems_of(info, text)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(complaint, problems[0])
                self.assertIn("doc.md:3:", problems[0])

    def test_good_commands_pass(self):
        for name, (info, text) in GOOD.items():
            with self.subTest(name):
                self.assertEqual(problems_of(info, text), [])

    def test_an_unclosed_block_is_found(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "doc.md")
            with open(path, "w") as document:
                document.write("```sh\nbuild/zorv --help\n")
            problems = doc_commands.Checker(SOURCE, BUILD).check([path])
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("never closed", problems[0])

    def test_links_name_files_that_exist(self):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "docs"))
            open(os.path.join(folder, "docs", "there.md"), "w").close()
            path = os.path.join(folder, "doc.md")
            with open(path, "w") as document:
                document.write("[here](docs/there.md#part) and [web](https://example.org)\n"
                               "[anchor](#keys) ![picture](docs/missing.png)\n")
            problems = doc_commands.Checker(SOURCE, BUILD).check([path])
        self.assertEqual(problems, [f"{path}:2: no file docs/missing.png"])

    def test_a_run_block_runs_in_a_scratch_copy_of_the_tree(self):
        text = "test -f assets/zorv.dat && test -x build/zorv && touch made-here\n"
        self.assertEqual(problems_of("sh run", text), [])
        self.assertFalse(os.path.exists(os.path.join(SOURCE, "made-here")))


if __name__ == "__main__":
    unittest.main()
