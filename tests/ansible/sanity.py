#!/usr/bin/python3
# ansible-test sanity for the zirar.switch collection, offline: run from a copy laid out as
# ansible_collections/zirar/switch, with the Debian packages of the tests' tools (pylint,
# pycodestyle, yamllint, voluptuous) instead of the virtual environments that ansible-test would
# fill from PyPI. Its environments are made with the system's packages visible and nothing installed.
#
#   python3 tests/ansible/sanity.py [ansible-test sanity options]
import os
import shutil
import sys
import tempfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COLLECTION = os.path.join(SOURCE, "ansible", "ansible_collections", "zirar", "switch")


def offline_environments():
    import ansible_test._internal.commands.sanity as sanity

    make = sanity.create_virtual_environment

    def with_system_packages(args, python, path, system_site_packages=False, pip=False):
        return make(args, python, path, system_site_packages=True, pip=False)

    sanity.create_virtual_environment = with_system_packages
    sanity.run_pip = lambda *args, **kwargs: None


def main():
    work = tempfile.mkdtemp(prefix="zirar-sanity-")
    try:
        copy = os.path.join(work, "ansible_collections", "zirar", "switch")
        shutil.copytree(COLLECTION, copy, ignore=shutil.ignore_patterns("__pycache__", "*.pyc", "output"))
        # ansible-test keeps its environments under the home folder: a private one per run.
        os.environ["HOME"] = os.path.join(work, "home")
        os.environ.setdefault("ANSIBLE_NOCOLOR", "1")
        os.chdir(copy)
        offline_environments()
        from ansible_test._internal import main as ansible_test

        sys.argv = ["ansible-test", "sanity", "--local", "--python", "%d.%d" % sys.version_info[:2], "--color", "no"] + sys.argv[1:]
        ansible_test(sys.argv)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
