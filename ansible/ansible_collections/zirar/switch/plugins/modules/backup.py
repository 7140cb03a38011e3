#!/usr/bin/python
# -*- coding: utf-8 -*-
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
  - Only downloads; it never sends anything to the switch.
  - A slot the switch does not hold (it answers that a file the download needs does not exist) is
    reported as absent with a warning; any other failure fails the task.
  - Runs on the controller through C(zvctl) in a private scratch folder; supports check mode.
version_added: "1.0.0"
author:
  - ZIRAR maintenance suite developers
extends_documentation_fragment:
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
"""

EXAMPLES = r"""
- name: Nightly copy of every slot, one archive per slot, in git or a backup folder
  zirar.switch.backup:
    host: "{{ ansible_host }}"
    user: admin
    dest: "/srv/switch-backups/{{ inventory_hostname }}"
    archive: true
  delegate_to: localhost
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
import shutil

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.zirar.switch.plugins.module_utils.zvctl import (
    CONNECTION_ARGS,
    SLOTS,
    Zvctl,
    same_content,
)


def counts(stats):
    out = dict(added=0, removed=0, changed=0)
    for s in stats:
        for k in out:
            out[k] += int(s.get(k, 0))
    return out


def replace_folder(new, old):
    """Puts the downloaded folder in place of the earlier copy; files of the user's stay."""
    if not os.path.isdir(old):
        os.makedirs(old)
    names = set(n.lower() for n in os.listdir(new))
    for name in os.listdir(old):
        full = os.path.join(old, name)
        if os.path.isfile(full) and name.lower().endswith((".csv", ".cfg")) and name.lower() not in names:
            os.remove(full)
        elif os.path.isfile(full) and name.lower() in names:
            os.remove(full)
    written = []
    for name in sorted(os.listdir(new)):
        shutil.copyfile(os.path.join(new, name), os.path.join(old, name))
        written.append(os.path.join(old, name))
    return written


def main():
    arguments = dict(CONNECTION_ARGS)
    arguments.update(
        slots=dict(type="list", elements="str", choices=SLOTS, default=list(SLOTS)),
        dest=dict(type="path", required=True),
        archive=dict(type="bool", default=False),
    )
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    p = module.params
    z = Zvctl(module)
    # One login first: an unreachable switch or a refused login fails the task with its reason,
    # instead of reading as four absent slots.
    z.login()

    files, slots, changed = [], {}, False
    for slot in p["slots"]:
        name = slot + (".ipzip" if p["archive"] else "")
        new = z.path("new", name)
        old = os.path.join(p["dest"], name)
        rc, err = z.download(slot, new, must=False)
        if rc != 0 and not Zvctl.slot_absent(err):
            z.fail("download of slot %s from %s:%s failed" % (slot, p["host"], p["port"]), rc, err)
        if rc != 0:
            module.warn("slot %s: %s" % (slot, Zvctl.message(err, "not downloaded")))
            slots[slot] = dict(added=None, removed=None, changed=None, present=False)
            continue
        if same_content(new, old):
            slots[slot] = dict(added=0, removed=0, changed=0, present=True)
            continue
        changed = True
        if os.path.exists(old):
            _, stats = z.diff(old, new, stat=True)
            slots[slot] = dict(counts(stats), present=True)
        else:
            slots[slot] = dict(added=None, removed=None, changed=None, present=True)
        if module.check_mode:
            continue
        if p["archive"]:
            if not os.path.isdir(p["dest"]):
                os.makedirs(p["dest"])
            temp = old + ".part"
            shutil.copyfile(new, temp)
            os.rename(temp, old)
            files.append(old)
        else:
            files += replace_folder(new, old)
    module.exit_json(changed=changed, files=files, slots=slots)


if __name__ == "__main__":
    main()
