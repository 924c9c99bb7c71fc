#!/usr/bin/env python3
"""Every outside program the tests, benchmarks and scripts start, and every font the window draws
with, comes from a Debian package that scripts/debian-packages.txt lists, so that scripts/setup.sh
on a fresh machine brings it. A machine that has a program installed by hand passes its own tests
and still fails here.

The scripts are scanned for the programs they start (shell: the command words; JavaScript: the
literal programs given to spawn and to the drivers); each one found must come from a listed
package or from one Debian installs everywhere (priority "required"); one not installed here at
all must be named in PROGRAMS. Each program in PROGRAMS must be installed, from its package or
from one that its package pulls in, and its package must be listed, so a program missing here is
still caught.

Files that a test has a program load, rather than start, are held to the same: each one in LOADED
by the package that holds it, and each Xorg driver that a script's Xorg configuration names."""
import glob
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
LIST = os.path.join(ROOT, 'scripts', 'debian-packages.txt')

# Program -> the listed package that brings it.
PROGRAMS = {
    # the build and the fuzz build
    'cmake': 'cmake', 'ctest': 'cmake', 'ninja': 'ninja-build', 'c++': 'g++', 'clang++': 'clang',
    'pkg-config': 'pkg-config', 'make': 'make',
    # the desktop tests
    'Xvfb': 'xvfb', 'Xorg': 'xserver-xorg-core', 'xrandr': 'x11-xserver-utils',
    'openbox': 'openbox', 'xdotool': 'xdotool', 'wmctrl': 'wmctrl',
    'xprop': 'x11-utils', 'xwininfo': 'x11-utils',
    'import': 'imagemagick', 'compare': 'imagemagick', 'convert': 'imagemagick',
    'sqlite3': 'sqlite3', 'python3': 'python3', 'node': 'nodejs', 'ps': 'procps',
    'dbus-daemon': 'dbus-daemon', 'dbus-monitor': 'dbus-bin', 'fc-match': 'fontconfig',
    # the page tests and the benchmarks
    'chromium': 'chromium', '/usr/bin/chromium': 'chromium', 'chromedriver': 'chromium-driver',
    'WebKitWebDriver': 'webkit2gtk-driver',
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser': 'webkit2gtk-driver',
    # the app's web processes
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess': 'libwebkit2gtk-4.1-0',
}

# File a started program loads -> the listed package that holds it.
LOADED = {
    # the two-monitor test's Xorg, whose outputs xrandr switches
    '/usr/lib/xorg/modules/drivers/dummy_drv.so': 'xserver-xorg-video-dummy',
}
XORG_DRIVERS = '/usr/lib/xorg/modules/drivers'

# The page asks for web fonts it never gets (the tests refuse the outside world) and falls back to
# these; the fallback must come from a listed package.
FALLBACK_FONTS = ['sans-serif', 'serif']
# Characters the page shows that the text fonts lack, drawn from a colour font: the streak's fire.
COLOUR_GLYPHS = {'1f525': "the streak's fire mark"}

SCANNED_SHELL = ['tests/desktop/*.sh', 'tests/fuzz/*.sh', 'scripts/*.sh', 'bench/**/*.sh']
SCANNED_JS = ['tests/web/support/*.js', 'tests/desktop/*.js', 'bench/**/*.js']

SHELL_WORDS = set('''if then else elif fi for while until do done case esac in function select time
    coproc ! [[ ]] { } ( ) (( )) . : source alias bg bind break builtin caller cd command compgen
    complete continue declare dirs disown echo enable eval exec exit export false fc fg getopts hash
    help history jobs kill let local logout mapfile popd printf pushd pwd read readarray readonly
    return set shift shopt suspend test times trap true type typeset ulimit umask unalias unset wait
    sudo'''.split())

failures = []


def fail(message):
    failures.append(message)


def listed_packages():
    with open(LIST) as f:
        return {line.strip() for line in f if line.strip() and not line.startswith('#')}


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else ''


class Packages:
    """What dpkg knows of the installed packages: who owns each file, each one's priority and
    dependencies. Read once; asking dpkg per program is slow on a loaded machine."""

    def __init__(self):
        self.owners = {}
        for listing in glob.glob('/var/lib/dpkg/info/*.list'):
            package = os.path.basename(listing)[:-len('.list')].split(':')[0]
            with open(listing, errors='replace') as f:
                for line in f:
                    self.owners.setdefault(line.rstrip('\n'), package)
        self.priority, self.depends, self.providers = {}, {}, {}
        fields = '${Package}\t${Status}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n'
        for line in run('dpkg-query', '-W', '-f', fields).splitlines():
            name, status, priority, depends, provides = line.split('\t')
            if not status.endswith(' installed'):
                continue
            self.priority[name] = priority
            # Each alternative counts: whichever is installed is the one brought.
            self.depends[name] = {re.split(r'[ :(]', d.strip())[0] for d in re.split(r'[,|]', depends) if d.strip()}
            for virtual in provides.split(','):
                if virtual.strip():
                    self.providers.setdefault(re.split(r'[ (]', virtual.strip())[0], set()).add(name)
        self._closure = {}

    def owner(self, path):
        """The package that installed the file; links followed, and /bin and /usr/bin taken as one."""
        for candidate in (path, os.path.realpath(path)):
            for form in (candidate, re.sub(r'^/usr/', '/', candidate), '/usr' + candidate):
                if form in self.owners:
                    return self.owners[form]
        return ''

    def required_everywhere(self, package):
        return self.priority.get(package) == 'required'

    def brings(self, package, other):
        """Whether installing package installs other (itself or a dependency, recursively)."""
        if package not in self._closure:
            seen, todo = set(), [package]
            while todo:
                name = todo.pop()
                if name in seen:
                    continue
                seen.add(name)
                for dep in self.depends.get(name, ()):
                    todo += [dep, *self.providers.get(dep, ())]
            self._closure[package] = seen
        return other in self._closure[package]


# Where Debian's packages put programs; what lies elsewhere (/usr/local, a home) a fresh machine lacks.
SYSTEM_PATH = ['/usr/sbin', '/usr/bin', '/sbin', '/bin']


def resolve(program):
    if program.startswith('/'):
        return program if os.access(program, os.X_OK) else ''
    return shutil.which(program, path=os.pathsep.join(SYSTEM_PATH)) or ''


# Words after which the next word is still in command position.
LEADING = {'if', 'then', 'else', 'elif', 'do', 'while', 'until', '!', '{', 'time', 'exec', 'command',
           'sudo', '$sudo'}
WORD_END = set(' \t\n;&|()<>')


class ShellScan:
    """The command words of a bash script: the first word of each simple command, at any depth of
    command substitution. Quoted text, heredoc bodies, comments and arithmetic are data."""

    def __init__(self, text):
        self.text = text
        self.found = []  # (offset, word)
        self.heredocs = []
        self.code(0, None)

    def line_of(self, offset):
        return self.text.count('\n', 0, offset) + 1

    def skip_arithmetic(self, i):
        """From just after '((' to just after the matching '))'."""
        depth = 2
        while i < len(self.text) and depth:
            depth += {'(': 1, ')': -1}.get(self.text[i], 0)
            i += 1
        return i

    def skip_braces(self, i):
        """From just after '${' to just after the matching '}'."""
        depth = 1
        while i < len(self.text) and depth:
            c = self.text[i]
            if c == '\\':
                i += 1
            depth += {'{': 1, '}': -1}.get(c, 0)
            i += 1
        return i

    def expansion(self, i):
        """At an escape, '$' or '`' (quoted or not): past it, command substitutions scanned; else None."""
        t = self.text
        c = t[i]
        if c == '\\':
            return i + 2
        if c == '`':
            return self.code(i + 1, '`')
        if c != '$':
            return None
        if t.startswith('$((', i):
            return self.skip_arithmetic(i + 3)
        if t.startswith('$(', i):
            return self.code(i + 2, ')')
        if t.startswith('${', i):
            return self.skip_braces(i + 2)
        return i + 1

    def double_quoted(self, i):
        """From just after '"' to just after the closing one."""
        t = self.text
        while i < len(t) and t[i] != '"':
            i = self.expansion(i) or i + 1
        return i + 1

    def word(self, i, end):
        t = self.text
        start = i
        while i < len(t) and t[i] not in WORD_END and t[i] != end:
            if t[i] == "'":
                close = t.find("'", i + 1)
                i = len(t) if close < 0 else close + 1
            elif t[i] == '"':
                i = self.double_quoted(i + 1)
            else:
                i = self.expansion(i) or i + 1
        return t[start:i], i

    def skip_heredocs(self, i):
        """At the start of a line after heredoc operators: past their bodies."""
        t = self.text
        for delimiter in self.heredocs:
            while i < len(t):
                eol = t.find('\n', i)
                eol = len(t) if eol < 0 else eol
                line = t[i:eol]
                i = eol + 1
                if line.strip() == delimiter:
                    break
        self.heredocs = []
        return i

    def code(self, i, end):
        """Shell code from i to just after `end` (None: the end of the text)."""
        t = self.text
        at_start = True
        in_case = False
        pattern = False
        while i < len(t):
            c = t[i]
            if end and c == end:
                return i + 1
            if c == '\n':
                i = self.skip_heredocs(i + 1) if self.heredocs else i + 1
                at_start = True
            elif c in ' \t':
                i += 1
            elif c == '\\':
                i += 2
            elif c == '#':
                eol = t.find('\n', i)
                i = len(t) if eol < 0 else eol
            elif c in ';&|':
                if t.startswith(';;', i) and in_case:
                    pattern = True
                at_start = True
                i += 1
            elif c in '<>':
                if t.startswith('<<<', i):
                    i += 3
                elif t.startswith('<<', i):
                    delimiter, i = self.word(i + 2 + (t[i + 2:i + 3] == '-'), end)
                    if not delimiter:
                        delimiter, i = self.word(i + len(t[i:]) - len(t[i:].lstrip(' \t')), end)
                    self.heredocs.append(delimiter.strip('\'"'))
                elif t.startswith('<(', i) or t.startswith('>(', i):
                    i = self.code(i + 2, ')')
                else:
                    while i < len(t) and t[i] in '<>&':
                        i += 1
            elif c == '(':
                if t.startswith('((', i):
                    i = self.skip_arithmetic(i + 2)
                else:
                    i = self.code(i + 1, ')')
                at_start = False
            elif c == ')':
                # A case pattern's end.
                pattern = False
                at_start = True
                i += 1
            else:
                offset = i
                word, i = self.word(i, end)
                if not word:
                    i += 1
                    continue
                if word == 'case':
                    in_case = True
                elif in_case and word == 'in' and not pattern:
                    pattern = True
                    continue
                elif word == 'esac':
                    in_case = pattern = False
                if pattern:
                    continue
                if word == '{':  # a function's or a group's body
                    at_start = True
                    continue
                if at_start:
                    if re.match(r'^[A-Za-z_]\w*(\[[^\]]*\])?\+?=', word) or word in LEADING:
                        continue
                    self.found.append((offset, word))
                at_start = False
        return i


def shell_commands(path):
    """(line number, program) for each command word of the script, and the functions it defines."""
    with open(path) as f:
        text = f.read()
    functions = set(re.findall(r'^\s*(?:function\s+)?([\w-]+)\s*\(\)', text, re.M))
    scan = ShellScan(text)
    found = []
    for offset, word in scan.found:
        word = word.strip('"')
        if re.fullmatch(r'[A-Za-z/][\w./+-]*', word) and word not in SHELL_WORDS and word not in functions:
            found.append((scan.line_of(offset), word))
    return found, functions

def js_commands(path):
    """(line number, program) for each literal program the file starts."""
    found = []
    patterns = [r"spawn(?:Sync)?\(\s*'([^']+)'", r"exec(?:File)?(?:Sync)?\(\s*'([^']+)'", r"startDriver\(\s*'([^']+)'",
                r"\bbinary:\s*'([^']+)'", r"\bcommand\s*=\s*'([^']+)'", r"=\s*'(/usr/[^']+)'"]
    with open(path) as f:
        for number, line in enumerate(f, 1):
            for pattern in patterns:
                found += [(number, m) for m in re.findall(pattern, line)]
    return found


def loaded_files(path):
    """(line number, file) for each Xorg driver that an Xorg configuration in the script names."""
    found = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            found += [(number, f'{XORG_DRIVERS}/{name}_drv.so') for name in re.findall(r'^\s*Driver\s+"([\w-]+)"', line)]
    return found


def files(patterns):
    return sorted({p for pattern in patterns for p in glob.glob(os.path.join(ROOT, pattern), recursive=True)})


def check_programs(listed, packages):
    started = {}
    functions = set()
    for path in files(SCANNED_SHELL):
        commands, defined = shell_commands(path)
        functions |= defined
        for number, word in commands:
            started.setdefault(word, f'{os.path.relpath(path, ROOT)}:{number}')
    for path in files(SCANNED_JS):
        for number, word in js_commands(path):
            started.setdefault(word, f'{os.path.relpath(path, ROOT)}:{number}')
    for program, where in sorted(started.items()):
        if program in PROGRAMS or program in functions or program.startswith('./'):
            continue
        check_found(listed, packages, where, 'starts', program, resolve(program))
    check_table(listed, packages, PROGRAMS, resolve)


def check_loaded(listed, packages):
    loaded = {}
    for path in files(SCANNED_SHELL):
        for number, name in loaded_files(path):
            loaded.setdefault(name, f'{os.path.relpath(path, ROOT)}:{number}')
    for name, where in sorted(loaded.items()):
        if name not in LOADED:
            check_found(listed, packages, where, 'loads', name, name if os.path.exists(name) else '')
    check_table(listed, packages, LOADED, lambda name: name if os.path.exists(name) else '')


def check_found(listed, packages, where, verb, name, path):
    """A program or file that a script was found to use, not in a table: its package must be listed
    or installed everywhere."""
    if not path:
        fail(f'{where} {verb} "{name}", which is not installed here and has no package in the table')
        return
    package = packages.owner(path)
    if not package:
        fail(f'{where} {verb} "{name}" ({path}), which no Debian package installed')
    elif package not in listed and not packages.required_everywhere(package):
        fail(f'{where} {verb} "{name}" from package {package}, which scripts/debian-packages.txt does not list')


def check_table(listed, packages, table, locate):
    """Each name of a table must be listed by its package, be installed, and come from that package
    or one it brings."""
    for name, package in sorted(table.items()):
        if package not in listed:
            fail(f'"{name}" comes from package {package}, which scripts/debian-packages.txt does not list')
            continue
        path = locate(name)
        if not path:
            fail(f'"{name}" is not installed although {package} is listed: run scripts/setup.sh')
            continue
        actual = packages.owner(path)
        if not actual or not packages.brings(package, actual):
            fail(f'"{name}" ({path}) comes from {actual or "no package"}, which {package} does not bring')


def check_fonts(listed, packages):
    for request in FALLBACK_FONTS:
        out = run('fc-match', '--format=%{file}\\n%{family}\\n', request).splitlines()
        if len(out) < 2:
            fail(f'fc-match found no font for "{request}"')
            continue
        path, family = out[:2]
        package = packages.owner(path)
        if package not in listed:
            fail(f'the font for "{request}" is {family} ({path}) from {package or "no package"}, '
                 'which scripts/debian-packages.txt does not list')
    for code, name in sorted(COLOUR_GLYPHS.items()):
        fonts = run('fc-list', '--format=%{file}\\n', f':charset={code}:color=true').split()
        owners = {packages.owner(path) for path in fonts}
        if not owners & listed:
            fail(f'no colour font from a listed package draws {name} (U+{code.upper()}); '
                 f'colour fonts with it: {", ".join(fonts) or "none"}')


def main():
    listed = listed_packages()
    packages = Packages()
    check_programs(listed, packages)
    check_loaded(listed, packages)
    check_fonts(listed, packages)
    for message in failures:
        print('FAIL:', message)
    if failures:
        return 1
    print('every program, loaded file and font the tests use comes from a listed package')
    return 0


if __name__ == '__main__':
    sys.exit(main())
