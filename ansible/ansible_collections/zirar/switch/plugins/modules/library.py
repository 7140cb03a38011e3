#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: library
short_description: Keep a library slot of a ZIRAR switch equal to a library folder or archive
description:
  - Downloads slot I(slot) of the switch, compares it with I(src) table by table and row by row,
    and uploads I(src) only when they differ. An upload to slot A is read back, its file sizes
    checked, and the database activated, as the upload of the maintenance suite does it.
  - A I(src) with library-check errors fails before anything is sent, naming the findings.
  - The upload rules of the suite stay; slots B to D take only a library downloaded from a
    switch, so a different I(src) for them fails with a clear message instead of being sent.
  - C(changed) says whether the slot's content changed. An upload the switch breaks off before it
    has taken a whole file fails with C(changed=false); once it has taken one, with C(changed=true).
  - Runs on the controller and reaches the switch over TCP through C(zvctl), in the module's
    temporary folder, so many hosts at once (forks) never share files.
  - Supports check mode (nothing is sent) and diff mode (the changed rows with their field titles).
version_added: "1.0.0"
author:
  - ZIRAR maintenance suite developers (@zirar)
extends_documentation_fragment:
  - zirar.switch.attributes
  - zirar.switch.connection
options:
  slot:
    description: The library slot of the switch.
    type: str
    choices: [A, B, C, D]
    default: A
  src:
    description: The library the slot should hold, a library folder or an C(.ipzip) archive.
    type: path
    required: true
  backup:
    description: Keep the slot as it was before a change, as an C(.ipzip) archive that C(zvctl diff) reads.
    type: bool
    default: false
  backup_options:
    description: Where the backup goes.
    type: dict
    suboptions:
      dir_path:
        description: Folder of the backup (created); default C(backup) in the current folder.
        type: path
      filename:
        description: File name; default C(<host>_<port>_slot<slot>_<date>@<time>.ipzip).
        type: str
attributes:
  check_mode:
    description: Downloads the slot to compare but sends nothing.
    support: full
  diff_mode:
    description: The changed rows with their field titles, old and new values.
    support: full
"""

EXAMPLES = r"""
- name: Slot A holds the site's library (address and login from the inventory; check first with --check --diff)
  zirar.switch.library:
    src: "libraries/{{ inventory_hostname }}"
    backup: true

- name: From an archive, to a switch given by address, in Traditional Chinese, with a longer timeout
  zirar.switch.library:
    host: 10.1.2.3
    port: 5003
    user: admin
    password: "{{ vault_switch_password }}"
    src: /srv/libraries/site-12.ipzip
    lang: 2
    timeout: 30
"""

RETURN = r"""
changes:
  description:
    - The row changes from what the slot held to I(src), as C(zvctl --json diff) gives them; empty when equal.
    - Each has C(table) (a stable id such as C(TP.csv)), C(title), C(kind) (added, removed, changed),
      C(key), C(keyTitle) and C(fields), each field with a stable C(field) id, its C(title), C(before) and C(after).
  returned: always
  type: list
  elements: dict
  sample: [{"table": "TP.csv", "kind": "changed", "key": "1", "fields": [{"field": "id002", "title": "Number", "before": "8001", "after": "8101"}]}]
backup_file:
  description: The slot as it was before the change (only when something changed).
  returned: when backup is true and the slot differed (not in check mode)
  type: str
  sample: backup/10.1.2.3_5003_slotA_2026-12-13@10-00-00.ipzip
findings:
  description: The library-check errors of I(src) that stopped the task.
  returned: failure by check errors
  type: list
  elements: dict
zvctl:
  description: The language-free part of a zvctl failure (C(code), C(switch_code), C(rule), C(exit)).
  returned: failure of a zvctl run
  type: dict
  sample: {"code": "switch", "switch_code": 4011, "rule": "4011", "exit": 5}
"""

import datetime
import os
import shutil

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import (
    CONNECTION_OPTIONS,
    Zvctl,
    argument_spec,
    extract_archive,
    problem_text,
)


def files_taken(run):
    """How many files an upload run got through the switch whole: a file's transfer starts only
    after the switch took the one before it, and all of them when the run went on to read back."""
    started = [o.get("position", 0) for o in run.of_type("progress") if o.get("direction") == "upload"]
    if run.ok:
        return max(started or [0])
    if any(o.get("direction") == "download" for o in run.of_type("progress")):
        return max(started or [0])
    return max(max(started or [0]) - 1, 0)


def main():
    module = AnsibleModule(
        argument_spec=argument_spec(
            CONNECTION_OPTIONS,
            slot=dict(type="str", default="A", choices=["A", "B", "C", "D"]),
            src=dict(type="path", required=True),
            backup=dict(type="bool", default=False),
            backup_options=dict(type="dict", options=dict(dir_path=dict(type="path"), filename=dict(type="str")))),
        supports_check_mode=True)
    p = module.params
    z = Zvctl(module)
    slot = p["slot"]

    # The library to send, as a folder.
    src = p["src"]
    if not os.path.exists(src):
        module.fail_json(msg="src %s does not exist" % src)
    if os.path.isfile(src):
        folder = z.path("src")
        try:
            extract_archive(src, folder)
        except Exception as e:  # a damaged or hostile archive
            module.fail_json(msg="cannot read the archive %s: %s" % (src, e))
    else:
        folder = src

    errors = [f for f in z.check(folder) if f.get("severity") == "error"]
    if errors:
        module.fail_json(msg="src %s has library-check errors; nothing was sent:\n%s"
                         % (src, "\n".join(problem_text(f) for f in errors)), findings=errors, changes=[])

    before = z.path("slot-%s.ipzip" % slot)
    run = z.download(slot, before)
    if not run.ok:
        z.fail("download of slot %s from %s failed" % (slot, z.where), run.failure())
    changes = z.diff(before, folder)[0]
    result = dict(changed=bool(changes), changes=changes)
    if changes and module._diff:
        result["diff"] = dict(prepared=z.diff_text(before, folder),
                              before_header="%s slot %s" % (z.where, slot), after_header=src)
    if not changes:
        module.exit_json(**result)

    if slot != "A":
        result["changed"] = False
        module.fail_json(msg="slot %s differs from src, but slot %s takes only a library downloaded from a switch "
                             "(the upload sends a folder library to slot A only); nothing was sent" % (slot, slot),
                         **result)

    if p["backup"]:
        options = p.get("backup_options") or {}
        folder_out = options.get("dir_path") or os.path.join(os.getcwd(), "backup")
        name = options.get("filename") or "%s_%s_slot%s_%s.ipzip" % (
            p["host"], p["port"], slot, datetime.datetime.now().strftime("%Y-%m-%d@%H-%M-%S"))
        target = os.path.join(folder_out, name)
        # Check mode writes nothing, so it names no backup file either.
        if not module.check_mode:
            if not os.path.isdir(folder_out):
                os.makedirs(folder_out)
            shutil.copyfile(before, target)
            result["backup_file"] = target

    if module.check_mode:
        module.exit_json(**result)

    run = z.run(["upload", slot, folder], device=True)
    if not run.ok:
        # The slot changed only if the switch took a file of the upload whole.
        result["changed"] = files_taken(run) > 0
        z.fail("upload to slot %s of %s failed" % (slot, z.where), run.failure(), **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
