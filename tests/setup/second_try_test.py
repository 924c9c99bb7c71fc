#!/usr/bin/env python3
"""The test command's second try (scripts/run_tests.py) on a throwaway CTest project of fake tests:
only the page and desktop tests (labels web and desktop) get one; a test that passes only on it is
named with its first failure's telling line; any other test that fails once fails the run; and
the closing line counts every test."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
RUN_TESTS = os.path.join(ROOT, 'scripts', 'run_tests.py')

# fake.sh NAME CODE...: the test's Nth try exits with the Nth code (the last one after that); a
# try that fails prints $LINES ("|" between lines) after a banner.
FAKE = '''#!/bin/sh
tries="$(dirname "$0")/tries.$1"
n=$(( $(cat "$tries" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$tries"
echo "== $1, try $n"
shift
code=$1
i=1
while [ "$i" -lt "$n" ] && [ "$#" -gt 1 ]; do shift; code=$1; i=$((i + 1)); done
[ "$code" = 0 ] || printf '%s\\n' "$LINES" | tr '|' '\\n'
exit "$code"
'''

PAGE = '▶ week board|  ✔ opens (3ms)|  ✖ drags a task to another day (5012ms)|    Error: timed out after 5000 ms'
UNIT = '[ RUN      ] Week.Starts|week_test.cpp:3: Failure|[  FAILED  ] Week.Starts'
DESKTOP = 'display :99 is up|an error dialog was not expected here|FAIL: the window did not appear'


def read(path, missing=''):
    if not os.path.exists(path):
        return missing
    with open(path) as f:
        return f.read()


def run(tests):
    """Exit code, output and each test's number of tries of the test command on a project of these
    tests: (name, labels, output of a failing try, exit codes of its tries)."""
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, 'fake.sh'), 'w') as f:
            f.write(FAKE)
        lines = ['cmake_minimum_required(VERSION 3.25)', 'project(fake NONE)', 'enable_testing()']
        for name, labels, output, codes in tests:
            if codes is None:
                lines.append(f'add_test(NAME {name} COMMAND "{root}/no-such-program")')
                continue
            lines.append(f'add_test(NAME {name} COMMAND sh "{root}/fake.sh" {name} {" ".join(map(str, codes))})')
            lines.append(f'set_tests_properties({name} PROPERTIES SKIP_RETURN_CODE 77 '
                         f'ENVIRONMENT [==[LINES={output}]==] LABELS "{labels}")')
        with open(os.path.join(root, 'CMakeLists.txt'), 'w') as f:
            f.write('\n'.join(lines) + '\n')
        build = os.path.join(root, 'build')
        subprocess.run(['cmake', '-S', root, '-B', build], check=True, capture_output=True)
        done = subprocess.run([sys.executable, RUN_TESTS], capture_output=True, text=True,
                              env=dict(os.environ, BUILD_DIR=build, TEST_JOBS='4'))
        tries = {}
        for name, *_ in tests:
            tries[name] = int(read(os.path.join(root, f'tries.{name}'), '0'))
        logged = read(os.path.join(build, 'Testing', 'Temporary', 'LastTestsFailed.log'))
        return done.returncode, done.stdout + done.stderr, tries, logged


def named_after(heading, output):
    """{test: its line} listed under the heading in the output's last lines."""
    block = output.split(f'\n{heading}\n')[-1].split('\n\n')[0] if f'\n{heading}\n' in output else ''
    return dict(line.strip().split(': ', 1) for line in block.splitlines() if line.startswith('  '))


SECOND_TRY = 'Passed only on a second try (the first line of the first failure):'


class SecondTry(unittest.TestCase):
    def test_second_try(self):
        # (what, tests, exit code fails, closing line, {name: tries}, passed on the second try,
        #  failed for good)
        cases = [
            ('all green',
             [('Week.Starts', '', UNIT, [0]), ('web_board_webkit', 'web;webkit', PAGE, [0]),
              ('desktop_window', 'desktop', DESKTOP, [0]), ('desktop_dialog_without_gpu', 'desktop', DESKTOP, [77])],
             False, 'Tests: 3 passed, 0 failed, 1 skipped',
             {'Week.Starts': 1, 'web_board_webkit': 1, 'desktop_window': 1}, {}, {}),
            ('a page test that fails once',
             [('Week.Starts', '', UNIT, [0]), ('web_board_webkit', 'web;webkit', PAGE, [1, 0]),
              ('web_board_chromium', 'web;chromium', PAGE, [0])],
             False, 'Tests: 3 passed, 0 failed, 0 skipped',
             {'Week.Starts': 1, 'web_board_webkit': 2, 'web_board_chromium': 1},
             {'web_board_webkit': '✖ drags a task to another day (5012ms)'}, {}),
            ('a unit test that fails once, beside a page test that fails once',
             [('Week.Starts', 'unit', UNIT, [1, 0]), ('web_board_webkit', 'web;webkit', PAGE, [1, 0])],
             True, 'Tests: 1 passed, 1 failed, 0 skipped',
             {'Week.Starts': 1, 'web_board_webkit': 2},
             {'web_board_webkit': '✖ drags a task to another day (5012ms)'},
             {'Week.Starts': 'week_test.cpp:3: Failure'}),
            ('a desktop test that fails twice',
             [('desktop_window', 'desktop', DESKTOP, [1, 1]), ('web_board_webkit', 'web;webkit', PAGE, [0])],
             True, 'Tests: 1 passed, 1 failed, 0 skipped',
             {'desktop_window': 2, 'web_board_webkit': 1}, {}, {'desktop_window': 'FAIL: the window did not appear'}),
            # The unit test is not tried again, and the desktop test's second failure does not
            # hide it: both are named with their first failures.
            ('a unit test that fails once, beside a desktop test that fails twice',
             [('Week.Starts', 'unit', UNIT, [1, 0]), ('desktop_window', 'desktop', DESKTOP, [1, 1])],
             True, 'Tests: 0 passed, 2 failed, 0 skipped',
             {'Week.Starts': 1, 'desktop_window': 2}, {},
             {'Week.Starts': 'week_test.cpp:3: Failure', 'desktop_window': 'FAIL: the window did not appear'}),
            ('a test whose program is missing',
             [('file_host_fuzz_seeds', '', '', None), ('Week.Starts', '', UNIT, [0])],
             True, 'Tests: 1 passed, 1 failed, 0 skipped', {'Week.Starts': 1}, {},
             {'file_host_fuzz_seeds': 'Not Run (last output: Unable to find executable: ' }),
        ]
        for what, tests, fails, closing, tries, flaky, failed in cases:
            with self.subTest(what):
                code, output, got_tries, logged = run(tests)
                self.assertEqual(code != 0, fails, output)
                last = output.rstrip('\n').splitlines()[-1]
                self.assertRegex(last, r'^(\w+: )?\d+ passed, \d+ failed(, \d+ skipped)?$', output)
                self.assertEqual(last, closing, output)
                self.assertEqual({name: got_tries[name] for name in tries}, tries, output)
                self.assertEqual(named_after(SECOND_TRY, output), flaky, output)
                got_failed = named_after('Failed:', output)
                self.assertEqual(set(got_failed), set(failed), output)
                for name, line in failed.items():
                    self.assertTrue(got_failed[name].startswith(line), output)
                # Every test that failed a try stays in CTest's list of failed tests.
                self.assertEqual(set(re.findall(r'^\d+:(.*)$', logged, re.M)), set(flaky) | set(failed), logged)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
