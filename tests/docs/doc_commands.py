#!/usr/bin/python3
"""Checks the shell commands of the project's documents against the tree and a build.

    doc_commands.py SOURCE_DIR BUILD_DIR [FILE.md ...]

Every fenced `sh` block is read from the project's root, with `build` standing for BUILD_DIR.
Each block must parse; each command's program must exist (a path in the tree or the build,
or a command on PATH) and know the options given to it; `cmake --build build --target T`
must name targets of the build; a `ctest --test-dir build` selection must pick at least one
test; a path named in the tree must exist (one under build/ or /tmp/ may be an output). A
block marked `sh run` is also run, in a scratch folder that holds the tree, and must end with
status 0. A link or picture to a file of the tree must name one that exists. The files are
README.md, CONTRIBUTING.md and docs/*.md unless others are given.
"""
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

RUN_TIMEOUT_SECONDS = 300
# A benchmark run here only has to work: each case runs for Google Benchmark's least time
# rather than the half second that its figures need.
RUN_ENVIRONMENT = dict(os.environ, BENCHMARK_MIN_TIME="0.01")
OPERATORS = {"|", "||", "&&", ";", "&", "(", ")"}
REDIRECTIONS = {">", ">>", "<", ">&", "&>"}
LINK = re.compile(r"\]\(([^)\s]+)\)")
# Scripts that hand their options on to another program.
FORWARDED_OPTIONS = {"run.sh": "build/zorv", "window_cpu.sh": "build/zorv"}


class Block:
    def __init__(self, path, line, info, text, closed=True):
        self.path, self.line, self.text, self.closed = path, line, text, closed
        words = info.split()
        self.shell = bool(words) and words[0] == "sh"
        self.run = self.shell and "run" in words[1:]

    def where(self):
        return f"{self.path}:{self.line}"


def read_blocks(path):
    """The fenced blocks of a Markdown file, each with the line of its opening fence."""
    blocks, open_fence = [], None
    with open(path, encoding="utf-8") as document:
        for number, line in enumerate(document, start=1):
            stripped = line.strip()
            if open_fence is None:
                if stripped.startswith("```"):
                    open_fence = (number, stripped[3:].strip(), [])
            elif stripped.startswith("```"):
                start, info, lines = open_fence
                blocks.append(Block(path, start, info, "".join(lines)))
                open_fence = None
            else:
                open_fence[2].append(line)
    if open_fence is not None:
        start, info, lines = open_fence
        blocks.append(Block(path, start, info, "".join(lines), closed=False))
    return blocks


def simple_commands(text):
    """Each simple command of a block as its line's number and its words, without its
    redirections."""
    joined = text.replace("\\\n", " ")
    for number, line in enumerate(joined.splitlines()):
        lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
        lexer.whitespace_split = True
        lexer.commenters = "#"
        words, skip_next = [], False
        for token in lexer:
            if skip_next:
                skip_next = False
            elif token in OPERATORS:
                if words:
                    yield number, words
                words = []
            elif token in REDIRECTIONS:
                skip_next = True
            else:
                words.append(token)
        if words:
            yield number, words


class Checker:
    def __init__(self, source, build):
        self.source, self.build = os.path.abspath(source), os.path.abspath(build)
        self.problems = []
        self._targets = None
        self._help = {}

    def resolve(self, word, folder=""):
        """The file a path of the documents names from folder (relative to the root): build/
        is the build, the rest the tree."""
        if os.path.isabs(word):
            return word
        word = os.path.normpath(os.path.join(folder, word))
        if word == "build" or word.startswith("build/"):
            return os.path.join(self.build, word[len("build/"):])
        return os.path.join(self.source, word)

    def complain(self, block, message):
        self.problems.append(f"{block.where()}: {message}")

    def targets(self):
        if self._targets is None:
            listing = os.path.join(self.build, "CMakeFiles", "TargetDirectories.txt")
            with open(listing) as directories:
                self._targets = {os.path.basename(line.strip())[: -len(".dir")]
                                 for line in directories if line.strip().endswith(".dir")}
        return self._targets

    def knows_option(self, program, option):
        """True when the option's name is in the program's file or in what its --help prints."""
        name = re.compile(rb"(?<![\w-])" + re.escape(option.split("=", 1)[0].encode())
                          + rb"(?![\w-])")
        with open(program, "rb") as file:
            contents = file.read()
        if name.search(contents):
            return True
        if not contents.startswith(b"\x7fELF"):
            return False
        if program not in self._help:
            try:
                result = subprocess.run([program, "--help"], capture_output=True, timeout=30,
                                        stdin=subprocess.DEVNULL)
                self._help[program] = result.stdout + result.stderr
            except subprocess.TimeoutExpired:
                self._help[program] = b""
        return name.search(self._help[program]) is not None

    def check_block(self, block):
        syntax = subprocess.run(["bash", "-n"], input=block.text.encode(), capture_output=True)
        if syntax.returncode != 0:
            self.complain(block, "does not parse: " + syntax.stderr.decode().strip())
            return
        configured, folder, line = set(), "", None
        for number, words in simple_commands(block.text):
            if number != line:
                # A cd holds for the rest of its line, as in the subshell (cd DIR && ...).
                folder, line = "", number
            while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
                words = words[1:]
            if words and words[0] == "cd":
                folder = os.path.join(folder, words[1] if len(words) > 1 else "")
                if not os.path.isdir(self.resolve(folder)):
                    self.complain(block, f"cd {folder}: no such folder")
            elif words:
                self.check_command(block, words, configured, folder)

    def check_command(self, block, words, configured, folder=""):
        program, arguments = words[0], words[1:]
        if "/" in program:
            path = self.resolve(program, folder)
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                self.complain(block, f"{program}: no such program")
                return
            knowing = [path]
            if os.path.basename(program) in FORWARDED_OPTIONS:
                knowing.append(self.resolve(FORWARDED_OPTIONS[os.path.basename(program)], folder))
            for option in (a for a in arguments if a.startswith("-") and a != "-"):
                if not any(self.knows_option(p, option) for p in knowing if os.path.isfile(p)):
                    self.complain(block, f"{program} does not know {option}")
        elif shutil.which(program) is None and subprocess.run(
                ["bash", "-c", f"type -t {shlex.quote(program)}"],
                capture_output=True).returncode != 0:
            self.complain(block, f"{program}: no such command")
            return
        self.check_paths(block, arguments, folder)
        if program == "cmake":
            self.check_cmake(block, arguments, configured)
        elif program == "ctest":
            self.check_ctest(block, arguments, configured)

    def check_paths(self, block, arguments, folder):
        for argument in arguments:
            word = argument.split("=", 1)[1] if argument.startswith("-") and "=" in argument \
                else argument
            if "/" not in word or word.startswith(("-", "~")) or any(c in word for c in "*?[]$"):
                continue
            path = self.resolve(word.rstrip("/"), folder)
            if word.startswith("/tmp/") or path.startswith(self.build + os.sep):
                if not os.path.isdir(os.path.dirname(path)):
                    self.complain(block, f"{word}: no folder {os.path.dirname(word)}")
            elif not os.path.exists(path):
                self.complain(block, f"{word}: no such file or folder")

    def check_cmake(self, block, arguments, configured):
        if "-B" in arguments[:-1]:
            configured.add(arguments[arguments.index("-B") + 1])
            return
        if "--build" not in arguments[:-1]:
            return
        folder = arguments[arguments.index("--build") + 1]
        if folder in configured:
            return
        if folder != "build":
            self.complain(block, f"cmake --build {folder}: the documents build in build")
            return
        if "--target" in arguments:
            named = arguments[arguments.index("--target") + 1:]
            for target in [t for t in named if not t.startswith("-")]:
                if target not in self.targets():
                    self.complain(block, f"cmake --build: no target {target}")

    def check_ctest(self, block, arguments, configured):
        if "--test-dir" not in arguments[:-1]:
            self.complain(block, "ctest without --test-dir runs wherever it is started")
            return
        folder = arguments[arguments.index("--test-dir") + 1]
        if folder in configured:
            return
        selection = [self.build if a == folder else a for a in arguments]
        listed = subprocess.run(["ctest", *selection, "-N"], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        total = re.search(r"Total Tests: (\d+)", listed.stdout)
        if listed.returncode != 0 or total is None or int(total.group(1)) == 0:
            self.complain(block, "ctest " + " ".join(arguments) + ": picks no test")

    def run_block(self, block):
        with tempfile.TemporaryDirectory(prefix="zorv-doc-commands-") as root:
            for entry in os.listdir(self.source):
                if entry != ".git" and not entry.startswith("build"):
                    os.symlink(os.path.join(self.source, entry), os.path.join(root, entry))
            os.symlink(self.build, os.path.join(root, "build"))
            try:
                result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.text],
                                        cwd=root, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, env=RUN_ENVIRONMENT,
                                        timeout=RUN_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                self.complain(block, f"still running after {RUN_TIMEOUT_SECONDS} s")
                return
        if result.returncode != 0:
            output = (result.stdout + result.stderr).strip()
            self.complain(block, f"ended with status {result.returncode}:\n{output}")

    def check_links(self, path):
        with open(path, encoding="utf-8") as document:
            for number, line in enumerate(document, start=1):
                for target in LINK.findall(line):
                    if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                        continue
                    named = os.path.join(os.path.dirname(path), target.split("#", 1)[0])
                    if not os.path.exists(named):
                        self.problems.append(f"{path}:{number}: no file {target}")

    def check(self, paths):
        for path in paths:
            self.check_links(path)
            for block in read_blocks(path):
                if not block.closed:
                    self.complain(block, "a block that is never closed")
                elif not block.shell:
                    continue
                problems_before = len(self.problems)
                self.check_block(block)
                if block.run and len(self.problems) == problems_before:
                    self.run_block(block)
        return self.problems


def documents(source):
    found = [os.path.join(source, name) for name in ("README.md", "CONTRIBUTING.md")]
    return [p for p in found if os.path.exists(p)] + \
        sorted(glob.glob(os.path.join(source, "docs", "*.md")))


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, build = sys.argv[1], sys.argv[2]
    problems = Checker(source, build).check(sys.argv[3:] or documents(source))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
