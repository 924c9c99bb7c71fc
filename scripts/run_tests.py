#!/usr/bin/env python3
"""Runs the tests of a built tree (BUILD_DIR, default build/) in one CTest run, TEST_JOBS at once
(default: one per processor); further arguments go to that run. The tests that drive a real engine
or window (labels web and desktop) and failed get one more CTest run, as their second try: a loaded
machine's timing alone can fail them. Any other test that fails fails the run, as does an engine
test that fails twice.

The last lines name each test that passed only on its second try, with the first line of its first
failure, and each test that failed; the closing line counts every test of the run. The exit code is
non-zero when a test failed for good. Testing/Temporary/LastTestsFailed.log keeps every test that
failed a try."""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(os.environ.get('BUILD_DIR') or os.path.join(ROOT, 'build'))
JOBS = os.environ.get('TEST_JOBS') or str(len(os.sched_getaffinity(0)))
SECOND_TRY_LABELS = {'web', 'desktop'}
CTEST = ['ctest', '--output-on-failure', '--parallel', JOBS, '--timeout', '600']
TEMPORARY = os.path.join(BUILD, 'Testing', 'Temporary')

# The line that tells what went wrong: a test runner's failure mark first, then an error or assertion.
FAILURE_MARK = re.compile(r'^\s*(not ok\b|FAIL\b|FAILED\b|✖|\[  FAILED  \])|: Failure$')
ERROR_WORD = re.compile(r'error|assert', re.IGNORECASE)


def ctest(args, report):
    """CTest's exit code, its output (streamed as it comes) and, when it wrote its report,
    {test name: (passed | failed | skipped, the test's output)}."""
    if os.path.exists(report):
        os.remove(report)
    output = []
    with subprocess.Popen(CTEST + ['--output-junit', report] + args, cwd=BUILD, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors='replace') as run:
        for line in run.stdout:
            sys.stdout.write(line)
            sys.stdout.flush()
            output.append(line.rstrip('\n'))
    if not os.path.exists(report):
        return run.returncode, output, None
    results = {}
    for case in ET.parse(report).getroot().iter('testcase'):
        status, skipped = case.get('status'), case.find('skipped')
        # A test that could not start is "notrun" too, and CTest counts it as failed.
        if status == 'run':
            outcome = 'passed'
        elif status == 'disabled' or (skipped is not None and skipped.get('message', '').startswith('SKIP_')):
            outcome = 'skipped'
        else:
            outcome = 'failed'
        results[case.get('name')] = (outcome, case.findtext('system-out') or '')
    return run.returncode, output, results


def first_failure_line(name, test_output, ctest_output):
    """The line of a failed try's output that tells what went wrong; else CTest's verdict on it
    (a timeout, a crash) and where the output stopped."""
    lines = [line.strip() for line in test_output.splitlines() if line.strip()]
    for pattern in (FAILURE_MARK, ERROR_WORD):
        found = next((line for line in lines if pattern.search(line)), None)
        if found:
            return found
    verdict = re.compile(r'Test +#\d+: ' + re.escape(name) + r' \.*\s*\*\*\*(.*?)\s+[\d.]+ sec$')
    said = next((m.group(1) for m in map(verdict.search, ctest_output) if m), 'Failed')
    if not lines:
        return f'{said}, with no output'
    return lines[-1] if said == 'Failed' else f'{said} (last output: {lines[-1]})'


def labels():
    """{test name: its labels}, as CTest lists them."""
    listing = subprocess.run(['ctest', '--show-only=json-v1'], cwd=BUILD, capture_output=True, text=True)
    tests = json.loads(listing.stdout).get('tests', []) if listing.returncode == 0 else []
    return {test['name']: {label for prop in test.get('properties', []) if prop['name'] == 'LABELS'
                           for label in prop['value']} for test in tests}


def main(args):
    code, output, first = ctest(args, os.path.join(TEMPORARY, 'FirstTry.xml'))
    if first is None:
        print(f'CTest ended with code {code} and ran no test: see its output above.')
        return code or 1
    failed = [name for name, (outcome, _) in first.items() if outcome == 'failed']
    reasons = {name: first_failure_line(name, first[name][1], output) for name in failed}
    known = labels() if failed else {}
    retried = [name for name in failed if known.get(name, set()) & SECOND_TRY_LABELS]
    second = {}
    if retried:
        failed_log = os.path.join(TEMPORARY, 'LastTestsFailed.log')
        with open(failed_log) as f:
            first_failed_log = f.read()
        print(f'\nSecond try of {len(retried)} page or desktop test(s) that failed: {", ".join(retried)}', flush=True)
        pattern = '^(' + '|'.join(re.sub(r'(\W)', r'\\\1', name) for name in retried) + ')$'
        second = ctest(['-R', pattern], os.path.join(TEMPORARY, 'SecondTry.xml'))[2] or {}
        with open(failed_log, 'w') as f:
            f.write(first_failed_log)
    flaky = [name for name in retried if second.get(name, ('failed',))[0] == 'passed']
    for_good = [name for name in failed if name not in flaky]
    if flaky:
        print('\nPassed only on a second try (the first line of the first failure):')
        print(''.join(f'  {name}: {reasons[name]}\n' for name in flaky), end='')
    if for_good:
        print('\nFailed:')
        print(''.join(f'  {name}: {reasons[name]}\n' for name in for_good), end='')
    if code != 0 and not failed:
        print(f'\nCTest ended with code {code} although no test failed: see its output above.')
    skipped = sum(outcome == 'skipped' for outcome, _ in first.values())
    print(f'\nTests: {len(first) - skipped - len(for_good)} passed, {len(for_good)} failed, {skipped} skipped')
    return 1 if for_good else (code if not failed else 0)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
