#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: backup
short_description: Back up the library slots of a ZIRAR switch
description:
  - Downloads the library slots I(slots) of the switch into I(dest), one folder per slot
    (C(dest/A/), ...) or, with I(archive), one C(.ipzip) archive per slot (C(dest/A.ipzip), ...).
  - Reports C(changed) only when a slot's files differ from the copy already in I(dest), by their
    content (not their time), so a nightly job rewrites nothing on a quiet night.
  - Every slot is downloaded before anything in I(dest) is written. A new copy is written whole
    beside the earlier one and put in its place only when complete, so a failure at any point
    leaves the earlier copy as it was. Files of your own in a slot's folder are kept.
  - Only downloads; it never sends anything to the switch.
  - A slot the switch does not hold is reported as C(present=false); any other failure fails the task.
version_added: "1.0.0"
author:
  - ZIRAR maintenance suite developers (@zirar)
extends_documentation_fragment:
  - zirar.switch.attributes
  - zirar.switch.connection
  - zirar.switch.slots
options:
  dest:
    description: The folder of the copies (created).
    type: path
    required: true
  archive:
    description: One C(.ipzip) archive per slot instead of a folder.
    type: bool
    default: false
attributes:
  check_mode:
    description: Downloads and compares; writes nothing.
    support: full
  diff_mode:
    description: The row counts are in C(slots); no diff.
    support: none
"""

EXAMPLES = r"""
- name: Nightly copy of every slot, one archive per slot, in git or a backup folder
  zirar.switch.backup:
    dest: "/srv/switch-backups/{{ inventory_hostname }}"
    archive: true
"""

RETURN = r"""
files:
  description: The paths written (none when nothing changed or in check mode).
  returned: always
  type: list
  elements: str
  sample: ["/srv/switch-backups/site-1/A.ipzip"]
slots:
  description:
    - Per slot letter, the rows C(added), C(removed) and C(changed) since the copy that was in I(dest)
      (all C(0) when equal); C(null) counts when there was no earlier copy, and C(present) false
      for a slot the switch does not hold.
  returned: always
  type: dict
  sample: {"A": {"added": 0, "removed": 0, "changed": 1, "present": true}}
"""

import os

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_native
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import (
    CONNECTION_OPTIONS,
    SLOTS_OPTION,
    Zvctl,
    argument_spec,
    recover_copy,
    same_content,
    swap_in_file,
    swap_in_folder,
)


def counts(stats):
    out = dict(added=0, removed=0, changed=0)
    for s in stats:
        for k in out:
            out[k] += int(s.get(k, 0))
    return out


def main():
    module = AnsibleModule(
        argument_spec=argument_spec(CONNECTION_OPTIONS, SLOTS_OPTION,
                                    dest=dict(type="path", required=True),
                                    archive=dict(type="bool", default=False)),
        supports_check_mode=True)
    p = module.params
    z = Zvctl(module)

    # Every slot first: a switch that fails half-way has nothing of this run written.
    slots, fetched = {}, []
    for slot in p["slots"]:
        name = slot + (".ipzip" if p["archive"] else "")
        new = z.path("new", name)
        run = z.download(slot, new)
        failure = run.failure()
        if failure and failure.slot_absent:
            slots[slot] = dict(added=None, removed=None, changed=None, present=False)
            continue
        if failure:
            z.fail("download of slot %s from %s failed" % (slot, z.where), failure, slots=slots, files=[])
        fetched.append((slot, new, os.path.join(p["dest"], name)))

    files, changed = [], False
    for slot, new, old in fetched:
        if not module.check_mode:
            recover_copy(old)
        if same_content(new, old):
            slots[slot] = dict(added=0, removed=0, changed=0, present=True)
            continue
        changed = True
        if os.path.exists(old):
            stats = z.diff(old, new, stat=True)[1]
            slots[slot] = dict(counts(stats), present=True)
        else:
            slots[slot] = dict(added=None, removed=None, changed=None, present=True)
        if module.check_mode:
            continue
        try:
            if p["archive"]:
                files.append(swap_in_file(new, old))
            else:
                files += swap_in_folder(new, old)
        except (IOError, OSError) as e:
            module.fail_json(msg="cannot write the copy of slot %s into %s (the earlier copy stays): %s"
                             % (slot, old, to_native(e)), changed=bool(files), files=files, slots=slots)
    module.exit_json(changed=changed, files=files, slots=slots)


if __name__ == "__main__":
    main()
