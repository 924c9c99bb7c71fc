#!/usr/bin/env python3
"""The set-up check fails, naming the package or file, when a file that a test loads is not
brought by a listed package: it runs on a copy of the repository's tree with the package list or
a script changed."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'set_up_check.py')
LIST = 'debian-packages.txt'


def run_check(drop_packages=(), extra_script=None):
    """The check's exit code and output on the tree with these packages left out of the list and,
    when given, one more script under scripts/."""
    with tempfile.TemporaryDirectory() as root:
        for name in os.listdir(ROOT):
            if name != 'scripts':
                os.symlink(os.path.join(ROOT, name), os.path.join(root, name))
        scripts = os.path.join(root, 'scripts')
        os.mkdir(scripts)
        for name in os.listdir(os.path.join(ROOT, 'scripts')):
            if name != LIST:
                os.symlink(os.path.join(ROOT, 'scripts', name), os.path.join(scripts, name))
        with open(os.path.join(ROOT, 'scripts', LIST)) as f:
            kept = [line for line in f if line.strip() not in drop_packages]
        with open(os.path.join(scripts, LIST), 'w') as f:
            f.writelines(kept)
        if extra_script:
            with open(os.path.join(scripts, 'extra.sh'), 'w') as f:
                f.write(extra_script)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def xorg_config(driver):
    return f'''#!/usr/bin/env bash
cat >"$WORK/xorg.conf" <<'CONF'
Section "Device"
  Identifier "Card0"
  Driver "{driver}"
EndSection
CONF
'''


class LoadedFiles(unittest.TestCase):
    def test_loaded_files(self):
        # (what, packages left out, extra script, exit code, lines the output must hold)
        cases = [
            ('the dummy driver\'s package left out of the list', ['xserver-xorg-video-dummy'], None, 1,
             ['FAIL: "/usr/lib/xorg/modules/drivers/dummy_drv.so" comes from package xserver-xorg-video-dummy, '
              'which scripts/debian-packages.txt does not list']),
            ('a configuration naming a driver that no package installed', [], xorg_config('nonesuch'), 1,
             ['FAIL: scripts/extra.sh:5 loads "/usr/lib/xorg/modules/drivers/nonesuch_drv.so", '
              'which is not installed here and has no package in the table']),
            ('a configuration naming a driver of a listed package', [], xorg_config('modesetting'), 0,
             ['every program, loaded file and font the tests use comes from a listed package']),
        ]
        for what, dropped, script, code, lines in cases:
            with self.subTest(what):
                got_code, output = run_check(dropped, script)
                self.assertEqual(got_code, code, output)
                for line in lines:
                    self.assertIn(line, output.splitlines(), output)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
